#pragma once
// A tappable object beside a map point: while the player stands at the point, a tap on
// it plays a sound and gives it a random bright colour. The first time one becomes
// tappable, the HUD's guide points at it until the player has tapped one.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class AudioClip;
class AudioSource;
class Renderer;
}  // namespace engine

class TouchPoint : public engine::Behaviour {
 public:
  std::shared_ptr<engine::AudioClip> Audio;
  engine::Ref<engine::AudioSource> AudioSet;
  engine::Ref<engine::Renderer> rendererSet;

  void SetTouchState(bool value);
  bool touchState() const { return TouchState; }
  // The player tapped its collider.
  void OnTap();
  // Taps reach the point through a ray from the main camera, like every world touch.
  void Update() override;

 private:
  bool TouchState = false;
};
