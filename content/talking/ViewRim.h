#pragma once
// The rim of sky light that lifts the talking dinosaur off the meadow reads as a milky
// film when the camera sees its back: the shaded side faces the camera and the tail,
// seen end on, is nearly all edge. The rim eases from `front`, seen from ahead or the
// side, to `back`, seen squarely from behind, which still parts it from the grass.
#include "content/rigs/DinoRig.h"
#include "engine/core/Behaviour.h"

namespace outdoor {

class ViewRim : public engine::Behaviour {
 public:
  float front = content::kBodyRim;
  float back = 0.15f;
  void LateUpdate() override;
};

// The rim the talking dinosaur's body is drawn with now (its skin's property block);
// negative when the scene has none.
float TalkingBodyRim(engine::GameObject* dinosaur);

}  // namespace outdoor
