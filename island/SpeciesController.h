#pragma once
// The one controller every player dinosaur runs (see SpeciesTable.h for what a species
// changes). It sits on the dinosaur's root object beside the creature record `shared`,
// the rigid body, the animator and the audio sources (0 the voice, 1 the body):
//   - every frame, the stick and touch drags orbit the camera and turn the body toward
//     the camera's heading;
//   - every physics step, water, ground and air forces, the stick's push, then the
//     species' state table (per-step flags on `shared`, sound cues on animation
//     frames, attack turns and jump impulses);
//   - every frame after animation, the look chain and tail bend on top of the animated
//     pose, the leg IK and ground probe run through `shared`, and control goes to the
//     AI or to the player's input mapping;
//   - on contact, `shared` handles the blow.
// The ten documented classes (SpeciesControllers.h) are this class with their table.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "creature/shared.h"
#include "engine/animation/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "island/SpeciesTable.h"

namespace engine {
class AudioClip;
class AudioSource;
class FreeLookCamera;
class Rigidbody;
class Transform;
}  // namespace engine

namespace island {

class SpeciesController : public engine::Behaviour {
 public:
  using ClipPtr = std::shared_ptr<engine::AudioClip>;

  explicit SpeciesController(const SpeciesTable& table);
  const SpeciesTable& table() const { return table_; }

  // ---- settings, set on the object ----
  // Sound clip fields by name ("Waterflush", "Hit_jaw", ..., "Rap1"); see table().clips.
  std::unordered_map<std::string, ClipPtr> clips;
  // Bone fields by name ("Head", "Tail0", ...): found by path on creation, or set on
  // the object for the species whose bones are (MicroraptorMove).
  std::unordered_map<std::string, engine::Ref<engine::Transform>> bones;
  float MoveSpeed = 10;
  engine::Ref<engine::FreeLookCamera> freeLookCam;
  engine::Ref<engine::Transform> CameraTrans;

  // ---- run-time state ----
  float crouch = 0;
  float spineX = 0, spineY = 0;
  float tailX = 0;
  bool reset = false;
  float MAXYAW, MAXPITCH, MAXCROUCH, ANGT;
  engine::Vector3 dir;
  engine::Ref<::shared> shared;
  std::vector<engine::Ref<engine::AudioSource>> source;
  engine::Ref<engine::Animator> anm;
  engine::Ref<engine::Rigidbody> body;
  engine::Vector3 MoveVec;
  bool fingerCanTouch_1 = false, fingerCanTouch_2 = false;
  bool OneFingerTouched = false, TwoFingerTouched = false;
  bool IsTouchBegin = false;
  engine::Vector2 touchDeltaPosition;
  engine::Vector3 _begin_point;  // the older drag scheme's last finger position
  bool CanXValue = true;
  float _move_value = 0, _move_value2 = 0;
  float StepTime = 0;
  engine::Vector3 rot1, rot2, rot3, rotHead;

  // ---- the engine's calls ----
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnCollisionStay(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider* other) override;

  // ---- operations ----
  void MoveFixedUpdate(const engine::AnimatorStateInfo& current);
  void PlaySound(const std::string& name, int frame);
  void PlaySoundStep();
  bool IsCanTouch(int index) const;
  void TouchMove(int index);
  void TouchBegin() { IsTouchBegin = true; }
  void TouchEnd() { IsTouchBegin = false; }
  // The older scheme's forms, with the finger's position.
  void TouchBegin(const engine::Vector3& position);
  void TouchMove(const engine::Vector3& position);

  // A bone field, null when absent.
  engine::Transform* Bone(const std::string& field) const;
  ClipPtr Clip(const std::string& field) const;
  // "Prefix|State" for a short state name.
  std::string StateName(const std::string& shortName) const { return table_.prefix + "|" + shortName; }
  // Creation found the record, body, animator and every bone the table names.
  bool IsReady() const { return ready_; }

 private:
  void Create();
  void StickAndCamera();
  // The stick as this dinosaur feels it.
  engine::Vector2 Stick() const;
  void TouchDragCurrent();
  void TouchDragOlder();
  void Forces(const engine::AnimatorStateInfo& cur);
  bool RunDeathRow(const engine::AnimatorStateInfo& cur, const engine::AnimatorStateInfo& next);
  // Runs one row's clauses; false when the step ends there.
  bool RunRow(const Row& row, const engine::AnimatorStateInfo& cur, const engine::AnimatorStateInfo& next);
  bool Holds(const StateTest& test, const engine::AnimatorStateInfo& cur, const engine::AnimatorStateInfo& next) const;
  bool Matches(const std::vector<StateTest>& any, const engine::AnimatorStateInfo& cur,
               const engine::AnimatorStateInfo& next) const;
  // False when the effect ends the step.
  bool Apply(const Effect& effect);
  void TurnBody(float degrees);
  void PlayCue(const CueDef& cue);
  engine::AudioSource* Source(int index) const;
  void BendLook();
  void BendTail();
  void RunIk();

  const SpeciesTable& table_;
  bool created_ = false;
  bool ready_ = false;
  // Bones used every frame, looked up once.
  std::vector<engine::Transform*> look_;
  std::vector<engine::Transform*> tail_;
  engine::Transform* head_ = nullptr;
  engine::Transform* arm1_ = nullptr;
  engine::Transform* arm2_ = nullptr;
  std::vector<engine::Transform*> ik_;
  // Names with the prefix, made once: the state tests compare against these.
  std::unordered_map<std::string, std::string> fullNames_;
  const std::string& Full(const std::string& shortName) const;
};

}  // namespace island
