#pragma once
// A button whose colour states tint every text and image on it, not only its own
// picture: a label stays readable in the button's pressed and disabled colours.
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

class ButtonColorText : public engine::Button {
 public:
  // Empty lists are filled on first use: every text below the button, every image on
  // it and below it.
  std::vector<engine::Ref<engine::Text>> text;
  std::vector<engine::Ref<engine::Image>> images;

  // Cross-fades the button's picture, its texts and its images to `targetColor` over
  // the fade duration (at once when `instant`), on unscaled time, alpha included.
  void ColorTween(const engine::Color& targetColor, bool instant);

 protected:
  void DoStateTransition(engine::SelectionState state, bool instant) override;
};
