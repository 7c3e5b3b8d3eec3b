#pragma once
// Dresses a dinosaur model in the worn skin when its scene starts.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "talking/UIDress.h"

namespace engine {
class SkinnedMeshRenderer;
}

class DressControl : public engine::Behaviour {
 public:
  engine::Ref<engine::SkinnedMeshRenderer> SkinRender;
  SkinTints Tints;
  void Start() override;
};
