#pragma once
// The controller of the island's wild dinosaurs (the computer-driven population): it
// holds the body on the ground or the water the record finds while the animations carry
// it (root motion), marks attacks, rests and deaths from the animator's state names,
// bends the neck toward the record's look target, runs the leg IK and the ground probe
// after animation and hands the creature to the AI, in the order the record expects.
// The player's dinosaur has its own species controller; this one takes no input.
#include <string>
#include <vector>

#include "creature/shared.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class Rigidbody;
class Transform;
}  // namespace engine

enum class WildLegKind { Quadruped, SmallBiped, LargeBiped };

class WildController : public engine::Behaviour {
 public:
  WildLegKind legs = WildLegKind::Quadruped;
  // Animator indices of the species (0 where there is none).
  int idle1 = 1, idle2 = 2, idle3 = 0, idle4 = 0, eat = 3, drink = 3, sleep = 4;
  float maxYaw = 25, maxPitch = 10, maxCrouch = 2, angT = 0.05f;
  float groundSpring = 64;
  float airForce = 128;

  // Sounds of the species, set by whoever builds the scene (empty ones stay silent).
  std::vector<shared::ClipPtr> painClips;
  shared::ClipPtr hitJaw, hitHead, hitTail;

  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  // Blows and obstacles: every physics step while the body touches another collider.
  void OnCollisionEnter(const engine::Collision& c) override;
  void OnCollisionStay(const engine::Collision& c) override;

  // Leg joints, hip to foot: front right, front left, back right, back left (bipeds
  // use the last two, four joints each).
  std::vector<engine::Transform*> FR, FL, BR, BL;

 private:
  engine::Ref<shared> record_;
  engine::Ref<engine::Rigidbody> body_;
  engine::Ref<engine::Animator> anm_;
  engine::Transform* head_ = nullptr;
  std::vector<engine::Transform*> neck_;
  float spineX_ = 0, spineY_ = 0, crouch_ = 0;
  bool relax_ = false;
  engine::Vector3 dir_{0, 0, 1};
  shared::Sources sources_;
};
