#pragma once
// Sizes a background picture so it covers screens of any aspect: on a screen wider than
// the reference aspect it grows, keeping its own aspect, to the full width.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

class BgAdjust : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> rectTransform;  // empty: its own rectangle
  engine::Vector2 referenceResolution{800, 480};

  void Awake() override;
  void AdjustSize();
};
