#pragma once
// The talking dinosaur's face lives: its pupils follow the player's finger while it is
// on the screen, and otherwise look at the player (the camera); and its eyes show the
// reaction it is playing: a happy squint when its head or belly is stroked, a wince
// when a foot is poked, round eyes when it is swung round, a fierce glare as it roars,
// stomps or charges, wide attentive eyes while it listens. The blink and the sleep keep
// their own shapes; the face only moves the reaction shapes and the pupils.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class SkinnedMeshRenderer;
class Transform;
}  // namespace engine

class DinoFace : public engine::Behaviour {
 public:
  enum class Mood { Calm, Happy, Surprised, Hurt, Fierce, Attentive };

  engine::Ref<engine::SkinnedMeshRenderer> face;  // the talking head with the reaction shapes
  engine::Ref<engine::Animator> animator;         // whose state says what the dinosaur is doing
  std::vector<engine::Ref<engine::Transform>> pupils;  // turn about the eye's centre, gaze along +Z
  float maxLookDegrees = 50;  // how far a pupil turns from its eye's outward axis
  float lookSpeed = 16;       // how quickly the eyes catch up (per second)
  float moodInSeconds = 0.12f;
  float moodOutSeconds = 0.35f;

  void Start() override;
  void LateUpdate() override;  // after the animation, so the gaze starts from the drawn head

  // What the face shows for an animator state's name ("touchHead", "Trex|Listen"...) and
  // how strongly, 0..1.
  static Mood MoodOf(const std::string& stateName, float* strength = nullptr);
  Mood mood() const { return mood_; }

 private:
  void Look(float dt);
  void Feel(float dt);
  std::vector<engine::Quaternion> rest_;
  std::vector<float> weights_;  // per mood, 0..1
  Mood mood_ = Mood::Calm;
};
