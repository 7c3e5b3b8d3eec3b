#pragma once
// Lets the talking dinosaur live by itself when nobody plays with it: it idles, walks to
// random points in front of the camera and plays small actions there, walks to its
// feeding or watering spot when its own hunger or thirst runs low, and walks to any
// point of the ground the player taps. It gives way at once to touch reactions, the
// voice repetition and big actions, and stops when the dinosaur itself is tapped.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Camera;
class NavMeshAgent;
class ParticleSystem;
class Transform;
}  // namespace engine
class PlayerAniController;
class RepeatStateMachine;

enum class ActionState { Idle = 0, Eat = 1, Target = 2, Patrol = 3, Drink = 4 };

class DinoAI : public engine::Behaviour {
 public:
  // A sound cue of a species: its clips (one picked with equal chance), pitch range and
  // volume range.
  struct Cue {
    std::string name;
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    float minPitch = 1, maxPitch = 1;
    float minVolume = 1, maxVolume = 1;
  };
  // The cues of a group of states: `now` are current states, `next` states a transition
  // runs to; the first group that matches plays its (cue, frame) pairs. With `before`
  // set, a current state counts only before that normalized time of it.
  struct SoundRule {
    std::vector<std::string> now;
    std::vector<std::string> next;
    std::vector<std::pair<std::string, int>> cues;
    float before = 0;
  };

  engine::Ref<engine::Camera> Cam;
  engine::Ref<engine::Transform> CameraTrans;
  engine::Vector2 AreaZ{4, 30};  // (nearest, farthest) depth in front of the camera
  ActionState CurrentState = ActionState::Idle;
  engine::Ref<engine::Animator> PlayerAni;
  engine::Ref<PlayerAniController> PlayerSet;
  engine::Ref<RepeatStateMachine> RepeatSet;
  engine::Ref<engine::NavMeshAgent> Agent;
  engine::Ref<engine::Transform> PlayerTrans;
  engine::Ref<engine::Transform> PlayerEatPos;
  engine::Ref<engine::Transform> PlayerDrinkPos;
  int TouchLayers = 0;
  engine::Ref<engine::ParticleSystem> ClickEffect;
  engine::Ref<engine::ParticleSystem> WaterEffect;
  engine::Vector3 TargetPos;
  float WalkLimitSpeed = 6;
  float ArriveDistance = 1;
  float IdleStayTime = 10;
  float walkSpeed = 2;
  float runSpeed = 3;
  float currframe = 0;
  float lastframe = 0;
  bool CanDrink = true;
  float drinkingValue = 100;
  float eatingValue = 100;
  float drinkDecreaseValue = 0.15f;
  float eatDecreaseValue = 0.15f;
  bool isBeginTouch = false;
  engine::Ref<engine::AudioSource> AudioSet;
  bool hasTouchUI = false;
  float IdleTime = 0;
  bool isFirstIdle = true;
  float stayTime = 0;
  bool isAction = false;
  engine::Ref<engine::Transform> TestTrans;
  bool isEating = false;
  bool isDrinking = false;

  void Awake() override;
  void Start() override;
  void Update() override;

  void EnterIdle();
  void StopAI();
  void EnterPatrol();
  void EnterEat();
  void EnterDrink();
  void EnterTarget();
  void SetMoveSpeed(const engine::Vector3& pos);
  void SetAgentState(bool isMove);
  void SetTargertPos();
  std::array<engine::Vector3, 4> GetCorners(float distance) const;
  bool IsCanTouch() const;
  void SetStateValue();

 protected:
  // The species' step: the base step, then the frame counter, then the cues of the
  // state that plays (SpeciesSounds).
  void SpeciesUpdate();
  virtual void SpeciesSounds() {}
  void PlaySound(const std::string& name, int time);
  // The species' cues, read from its clip fields when a cue is due (SpeciesAI).
  virtual std::vector<Cue> SpeciesCues() const { return {}; }
  bool PlayFirstRule(const std::vector<SoundRule>& rules);
  // Whether the current (or, for `next`, the next) state of layer 0 is `prefix|state`.
  bool IsState(const std::string& state, bool next = false) const;
  float CurrentNormalizedTime() const;
  // The state name prefix of this species' animations ("Anky", "Carn", ...).
  std::string statePrefix_;

 private:
  void UpdateIdle();
  void UpdatePatrol();
  void UpdateFeeding(bool drinking);
  void UpdateTarget();
  void JudgeTouchScreen();
  bool Arrived() const;
  bool TagNow(const char* tag) const;
  bool TagNext(const char* tag) const;
  void SetVoice(int state, bool onlyWhenEnabled);
  bool StartAgentTo(const engine::Vector3& pos);
  void SetMove(int move);
  void SetAIAction(int action);
  void LowerMeters();
  void FindCamera();
  bool actionSeen_ = false;  // the patrol action asked for has begun
  float actionWait_ = 0;     // seconds waited for it to begin
};
