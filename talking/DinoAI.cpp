/*
 * Runs the dinosaur as a small state machine: Update steps the current state, then reads the
 * touch, so a tap can replace what the state just decided. The Enter methods set the animator, the
 * navigation agent and the voice together, and EnterIdle is the common way out, undoing what the
 * others set up. Walking lowers the hunger and thirst meters, and the end of an idle wait picks
 * the next state from them. On top of this, SpeciesUpdate turns animation time into a frame count
 * that decides when PlaySound may sound a cue.
 */
#include "talking/DinoAI.h"

#include <algorithm>
#include <cmath>

#include "app/PlayerPrefsKey.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "talking/PlayerAniController.h"
#include "talking/RepeatStateMachine.h"
#include "talking/UIOutDoor.h"

using namespace engine;

namespace {
constexpr float kTouchRayLength = 500;
constexpr float kGroundRayLength = 100;
// Seconds added to the first idle wait only: with IdleStayTime 10 the first wait lasts 16.
constexpr float kFirstIdleExtra = 6;
// Added once per frame, not per second: a meter at 20 needs 160 frames to reach 100.
constexpr float kRefillPerFrame = 0.5f;
// Shared by both meters; at this value or below, the next idle decision goes to feeding or
// drinking.
constexpr float kHungry = 20;
// A patrol action is asked for on arrival, but the gait first blends back to standing;
// this long the step waits for the action to begin before it counts as over.
constexpr float kActionStartWait = 1.5f;

// Distance on the ground plane; height is left out so a pivot above or below the mesh does not
// delay arrival.
float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Sorts its ends first, since a camera corner called left can have the larger x or z, depending on
// which way the camera faces.
float RangeOf(float a, float b) { return Random::Range(std::min(a, b), std::max(a, b)); }

// An unknown layer gives 0, which adds nothing to a combined mask and avoids shifting by a
// negative number. Layer 4 gives 16.
int LayerBit(const char* name) {
  int layer = Engine::Get().NameToLayer(name);
  return layer >= 0 ? 1 << layer : 0;
}

bool OnLayer(const RaycastHit& hit, const char* name) {
  int layer = Engine::Get().NameToLayer(name);
  return layer >= 0 && hit.collider && hit.collider->gameObject()->layer() == layer;
}
}  // namespace

// The components are taken from the dinosaur's own object. A missing agent only warns, because
// StartAgentTo then fails and the walking states fall back to idle.
void DinoAI::Awake() {
  GameObject* go = gameObject();
  PlayerAni = go->GetComponent<Animator>();
  PlayerSet = go->GetComponent<PlayerAniController>();
  RepeatSet = go->GetComponent<RepeatStateMachine>();
  Agent = go->GetComponent<NavMeshAgent>();
  PlayerTrans = transform();
  FindCamera();
  if (!Agent) Log::Warning("DinoAI on " + go->name() + ": no navigation agent, the dinosaur will not walk");
}

// Fills CameraTrans only when it is empty, so an assigned transform is kept. It is called again
// later in case Cam is set after Awake.
void DinoAI::FindCamera() {
  if (!CameraTrans && Cam) CameraTrans = Cam->transform();
}

void DinoAI::Start() {
  FindCamera();
  EnterIdle();
}

void DinoAI::Update() {
  switch (CurrentState) {
    case ActionState::Idle: UpdateIdle(); break;
    case ActionState::Patrol: UpdatePatrol(); break;
    case ActionState::Eat: UpdateFeeding(false); break;
    case ActionState::Drink: UpdateFeeding(true); break;
    case ActionState::Target: UpdateTarget(); break;
  }
  JudgeTouchScreen();
}

// --- states ----------------------------------------------------------------------------

void DinoAI::EnterIdle() {
  CurrentState = ActionState::Idle;
  SetMove(0);
  SetAIAction(0);
  IdleTime = 0;
  isAction = false;
  SetAgentState(false);
  if (RepeatSet && RepeatSet->currentState() == RepeatStates::Stop) {
    UIOutDoor* ui = UIOutDoor::instance.get();
    bool skinPanelShown = ui && ui->DressPanel && ui->DressPanel->activeInHierarchy();
    // Walking parked the voice; standing again it may listen, unless the skin panel
    // parked it.
    if (!skinPanelShown) RepeatSet->currentState(RepeatStates::PlayAction);
  }
  if (ClickEffect && ClickEffect->isPlaying()) ClickEffect->Stop();
  if (WaterEffect && WaterEffect->isPlaying()) WaterEffect->Stop();
  stayTime = IdleStayTime + (isFirstIdle ? kFirstIdleExtra : 0);
  isFirstIdle = false;
}

void DinoAI::StopAI() {
  if (AudioSet) AudioSet->Stop();
  EnterIdle();
}

// Decides only once the wait is over. Eating is tested before drinking, so hunger wins when both
// meters are low.
void DinoAI::UpdateIdle() {
  IdleTime += Time::deltaTime();
  if (IdleTime < stayTime) return;
  IdleTime = 0;
  const bool voiceBusy = RepeatSet && (RepeatSet->currentState() == RepeatStates::Listen ||
                                       RepeatSet->currentState() == RepeatStates::Speak);
  if (TagNow("Talk") || TagNext("Talk") || voiceBusy) return;  // another full wait
  if (TagNow("PartsAni") || TagNow("BigAction") || TagNext("BigAction")) {
    // An action is expected to end sooner than a conversation, so only half the wait is repeated:
    // with stayTime 10 the next try comes after 5 seconds.
    IdleTime = stayTime / 2;
    return;
  }
  if (eatingValue <= kHungry) EnterEat();
  else if (CanDrink && drinkingValue <= kHungry) EnterDrink();
  else EnterPatrol();
}

// Runs in two phases split by isAction: first the walk, then the small action at its end. In the
// second phase the step ends when the action has been seen, its tag is gone and the sound is over.
void DinoAI::UpdatePatrol() {
  if (!isAction) {
    LowerMeters();
    if (!Arrived()) return;
    SetMove(0);
    SetAgentState(false);
    static constexpr int kActions[] = {1, 2, 5, 6};
    // The upper bound is exclusive, so 0 to 3 of ten values pick an action, a 40 percent chance;
    // otherwise the dinosaur just idles. Actions 3 and 4 are left out because UpdateFeeding uses
    // them for drinking and eating.
    int pick = Random::Range(0, 10);
    if (pick < 4) {
      SetAIAction(kActions[pick]);
      isAction = true;
      actionSeen_ = false;
      actionWait_ = 0;
    } else {
      EnterIdle();
    }
    return;
  }
  if (TagNow("AIAction") || TagNext("AIAction")) {
    // The action plays once.
    SetAIAction(0);
    actionSeen_ = true;
    return;
  }
  if (!actionSeen_) {
    // Without this grace period, the frame after the request would look like a finished action,
    // since the tag has not appeared yet.
    actionWait_ += Time::deltaTime();
    if (actionWait_ < kActionStartWait) return;
  }
  if (!AudioSet || !AudioSet->isPlaying()) EnterIdle();
}

// One routine serves both needs; the references choose which flag and meter it works on. It first
// waits for arrival, then starts the action once, and from the next frame refills until 100.
// EnterIdle then clears the action and stops the water.
void DinoAI::UpdateFeeding(bool drinking) {
  bool& busy = drinking ? isDrinking : isEating;
  float& meter = drinking ? drinkingValue : eatingValue;
  if (!busy) {
    if (!Arrived()) return;
    busy = true;
    SetAgentState(false);
    SetMove(0);
    SetAIAction(drinking ? 3 : 4);
    if (drinking && WaterEffect) {
      WaterEffect->transform()->SetPosition(PlayerTrans->position());
      WaterEffect->Play();
    }
    return;
  }
  meter = std::min(100.0f, meter + kRefillPerFrame);
  if (meter >= 100) EnterIdle();
}

void DinoAI::UpdateTarget() {
  LowerMeters();
  if (Arrived()) EnterIdle();
}

// Lowers the meters per call, so per frame of walking in Patrol and Target; at 0.15 a full meter
// reaches the threshold of 20 after about 533 frames. Neither drops below 0, and thirst stands
// still when CanDrink is off.
void DinoAI::LowerMeters() {
  eatingValue = std::max(0.0f, eatingValue - eatDecreaseValue);
  if (CanDrink) drinkingValue = std::max(0.0f, drinkingValue - drinkDecreaseValue);
}

void DinoAI::SetStateValue() { LowerMeters(); }

// Gives up to idle when the chosen point is hidden by water or the agent refuses it. The voice is
// parked only after the water test.
void DinoAI::EnterPatrol() {
  CurrentState = ActionState::Patrol;
  isAction = false;
  SetTargertPos();
  SetMoveSpeed(TargetPos);
  if (Cam) {
    // A point whose line of sight meets the pond first lies in or behind the water.
    FindCamera();
    Vector3 from = CameraTrans->position();
    Vector3 dir = TargetPos - from;
    RaycastHit hit;
    // A target at the camera itself has no direction to normalize, so the test is skipped.
    if (dir.sqrMagnitude() > 1e-8f &&
        Physics::Raycast(from, dir.normalized(), hit, kTouchRayLength, LayerBit("Water") | LayerBit("Land"),
                         QueryTriggerInteraction::Collide) &&
        OnLayer(hit, "Water")) {
      EnterIdle();
      return;
    }
  }
  SetVoice(static_cast<int>(RepeatStates::Stop), false);
  if (!StartAgentTo(TargetPos)) EnterIdle();
}

// Clears isEating first, because a meal broken off by a tap leaves it set and the refill would
// then begin before arrival. When the spot is missing or unreachable, the meter stays low and the
// next idle decision tries again.
void DinoAI::EnterEat() {
  isEating = false;
  CurrentState = ActionState::Eat;
  SetVoice(static_cast<int>(RepeatStates::PlayAction), true);
  if (!PlayerEatPos) {
    Log::Warning("DinoAI: no feeding spot (PlayerEatPos); the dinosaur stays hungry");
    EnterIdle();
    return;
  }
  SetMoveSpeed(PlayerEatPos->position());
  if (!StartAgentTo(PlayerEatPos->position())) {
    Log::Warning("DinoAI: the feeding spot cannot be reached on the navigation mesh");
    EnterIdle();
    return;
  }
  SetVoice(static_cast<int>(RepeatStates::Stop), false);
  SetMove(1);
}

// Follows the same steps as EnterEat, with the watering spot and isDrinking.
void DinoAI::EnterDrink() {
  isDrinking = false;
  CurrentState = ActionState::Drink;
  SetVoice(static_cast<int>(RepeatStates::PlayAction), true);
  if (!PlayerDrinkPos) {
    Log::Warning("DinoAI: no watering spot (PlayerDrinkPos); the dinosaur stays thirsty");
    EnterIdle();
    return;
  }
  SetMoveSpeed(PlayerDrinkPos->position());
  if (!StartAgentTo(PlayerDrinkPos->position())) {
    Log::Warning("DinoAI: the watering spot cannot be reached on the navigation mesh");
    EnterIdle();
    return;
  }
  SetVoice(static_cast<int>(RepeatStates::Stop), false);
  SetMove(1);
}

// TargetPos must be set before the call. If no path starts, EnterIdle also stops the click effect
// and lets the voice listen again.
void DinoAI::EnterTarget() {
  CurrentState = ActionState::Target;
  isAction = false;
  SetVoice(static_cast<int>(RepeatStates::PlayAction), true);
  SetMoveSpeed(TargetPos);
  if (!StartAgentTo(TargetPos)) {
    EnterIdle();
    return;
  }
  SetVoice(static_cast<int>(RepeatStates::Stop), false);
}

// --- movement --------------------------------------------------------------------------

void DinoAI::SetMoveSpeed(const Vector3& pos) {
  const bool run = PlayerTrans && Vector3::Distance(PlayerTrans->position(), pos) >= WalkLimitSpeed;
  SetMove(run ? 2 : 1);
  if (Agent) Agent->speed = run ? runSpeed : walkSpeed;
}

// The agent is enabled before it is released, and on stopping its path is dropped before it is
// disabled, so no old route is left for the next start.
void DinoAI::SetAgentState(bool isMove) {
  if (!Agent) return;
  if (isMove) {
    if (!Agent->enabled()) Agent->SetEnabled(true);
    Agent->isStopped = false;
    return;
  }
  if (Agent->isActiveAndEnabled()) {
    Agent->isStopped = true;
    Agent->ResetPath();
    Agent->SetEnabled(false);
  }
}

// The agent has to be enabled before it can take a destination; if it refuses, it is switched off
// again and the caller must choose another state.
bool DinoAI::StartAgentTo(const Vector3& pos) {
  if (!Agent) return false;
  SetAgentState(true);
  if (Agent->SetDestination(pos)) return true;
  SetAgentState(false);
  return false;
}

bool DinoAI::Arrived() const {
  // Without an agent this counts as arrived, so a walking state ends instead of waiting for ever.
  if (!Agent || !PlayerTrans) return true;
  if (!Agent->hasPath()) return true;  // nothing left to walk
  const Vector3 here = PlayerTrans->position();
  // A destination off the mesh (the pond's deep middle, behind a rock) is reached only
  // as near as the mesh allows: the end of the planned path counts as the destination,
  // or the dinosaur would walk on the spot for ever.
  return Flat(here, Agent->destination()) <= ArriveDistance || Flat(here, Agent->pathEndPosition()) <= ArriveDistance;
}

// Draws x and z between the two upper corners of the view at a random depth, then drops the point
// to the ground. If no Land lies within 100 units below, the point keeps the height of the corner.
void DinoAI::SetTargertPos() {
  FindCamera();
  const float d = RangeOf(AreaZ.x, AreaZ.y);
  auto corners = GetCorners(d);
  TargetPos = {RangeOf(corners[0].x, corners[1].x), corners[1].y, RangeOf(corners[0].z, corners[1].z)};
  if (TestTrans) TestTrans->SetPosition(TargetPos);
  RaycastHit hit;
  if (Physics::Raycast(TargetPos, Vector3::down(), hit, kGroundRayLength, LayerBit("Land"),
                       QueryTriggerInteraction::Ignore))
    TargetPos = hit.point;
}

// The order is top left, top right, bottom right, bottom left, and SetTargertPos relies on the
// first two. With a 60 degree field of view and distance 10, half the height is 10 * tan(30),
// about 5.77; the half width is that times the aspect. Without a camera all four are zero.
std::array<Vector3, 4> DinoAI::GetCorners(float distance) const {
  if (!Cam || !CameraTrans) return {};
  const float h = std::tan(Cam->fieldOfView * 0.5f * Mathf::Deg2Rad) * distance;
  const float w = h * Cam->aspect();
  const Vector3 p = CameraTrans->position(), r = CameraTrans->right(), u = CameraTrans->up(),
                v = CameraTrans->forward();
  return {p - r * w + u * h + v * distance, p + r * w + u * h + v * distance, p + r * w - u * h + v * distance,
          p - r * w - u * h + v * distance};
}

// --- touches ---------------------------------------------------------------------------

bool DinoAI::IsCanTouch() const { return !TagNow("BigAction") && !TagNext("BigAction"); }

// Acts on the release, but remembers where the press began: a touch that started on the interface
// is ignored, and one that started on the dinosaur cannot send it walking when the finger slides
// to the ground.
void DinoAI::JudgeTouchScreen() {
  if (!IsCanTouch()) return;
  if (Input::touchCount() == 0) return;
  const Touch t = Input::GetTouch(0);
  const bool press = t.phase == TouchPhase::Began;
  const bool release = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  if (!press && !release) return;
  Camera* cam = Camera::main();
  auto cast = [&](RaycastHit& hit) {
    return cam && Physics::Raycast(cam->ScreenPointToRay(t.position), hit, kTouchRayLength, TouchLayers,
                                   QueryTriggerInteraction::Collide);
  };
  if (press) {
    if (PlayerPrefsKey::IsMouseOverUGUI()) {
      hasTouchUI = true;
      return;
    }
    hasTouchUI = false;
    RaycastHit hit;
    isBeginTouch = cast(hit) && OnLayer(hit, "PlayerAni");
    return;
  }
  if (PlayerPrefsKey::IsMouseOverUGUI() || hasTouchUI) return;
  RaycastHit hit;
  if (!cast(hit)) return;
  if (OnLayer(hit, "PlayerAni")) {
    if (AudioSet) AudioSet->Stop();
    EnterIdle();
    return;
  }
  if (!OnLayer(hit, "Land") || isBeginTouch) return;
  const float distance = Vector3::Distance(cam->transform()->position(), hit.point);
  // Taps nearer or farther than the patrol depth range are dropped, by default under 4 or over 30
  // units from the camera.
  if (distance < AreaZ.x || distance > AreaZ.y) return;
  TargetPos = hit.point;
  if (ClickEffect) {
    ClickEffect->transform()->SetPosition(hit.point + Vector3{0, 0.5f, 0});
    ClickEffect->Play();
  }
  // EnterTarget leaves the action number alone, so a patrol action or a meal must be cancelled
  // here before the walk.
  SetAIAction(0);
  EnterTarget();
}

// --- helpers ---------------------------------------------------------------------------

bool DinoAI::TagNow(const char* tag) const {
  return PlayerAni && PlayerAni->GetCurrentAnimatorStateInfo(0).IsTag(tag);
}

// The next state is read only during a transition, as there is no meaningful one otherwise.
bool DinoAI::TagNext(const char* tag) const {
  return PlayerAni && PlayerAni->IsInTransition(0) && PlayerAni->GetNextAnimatorStateInfo(0).IsTag(tag);
}

void DinoAI::SetVoice(int state, bool onlyWhenEnabled) {
  if (!RepeatSet) return;
  if (onlyWhenEnabled && !RepeatSet->isActiveAndEnabled()) return;
  RepeatSet->currentState(static_cast<RepeatStates>(state));
}

void DinoAI::SetMove(int move) {
  if (PlayerAni) PlayerAni->SetInteger("Move", move);
}

void DinoAI::SetAIAction(int action) {
  if (PlayerAni) PlayerAni->SetInteger("AIAction", action);
}

// --- species sounds --------------------------------------------------------------------

void DinoAI::SpeciesUpdate() {
  DinoAI::Update();
  if (!PlayerAni) return;
  const bool pastMidBlend =
      PlayerAni->IsInTransition(0) && PlayerAni->GetAnimatorTransitionInfo(0).normalizedTime > 0.5f;
  if (currframe == 15 || pastMidBlend) {
    currframe = 0;
    lastframe = -1;
  } else {
    float t = CurrentNormalizedTime();
    currframe = std::nearbyint((t - std::floor(t)) * 15);  // ties to even
  }
  SpeciesSounds();
}

float DinoAI::CurrentNormalizedTime() const {
  return PlayerAni ? PlayerAni->GetCurrentAnimatorStateInfo(0).normalizedTime : 0;
}

// Compares the whole name with the prefix, so statePrefix_ must match the animator: "Carn" and
// "Walk" match only "Carn|Walk".
bool DinoAI::IsState(const std::string& state, bool next) const {
  if (!PlayerAni) return false;
  if (next && !PlayerAni->IsInTransition(0)) return false;
  AnimatorStateInfo info = next ? PlayerAni->GetNextAnimatorStateInfo(0) : PlayerAni->GetCurrentAnimatorStateInfo(0);
  return info.valid && info.name() == statePrefix_ + "|" + state;
}

void DinoAI::PlaySound(const std::string& name, int time) {
  // Several updates can fall on one frame, so lastframe lets a cue sound once there. It is shared
  // by all cues: of two on the same frame, only the first is heard. The exact float comparison
  // works because currframe is a whole number.
  if (currframe != static_cast<float>(time) || lastframe == currframe) return;
  if (!AudioSet) return;
  const std::vector<Cue> cues = SpeciesCues();
  auto cue = std::find_if(cues.begin(), cues.end(), [&](const Cue& c) { return c.name == name; });
  if (cue == cues.end()) return;
  std::vector<std::shared_ptr<AudioClip>> clips;
  // Empty clip slots are removed before the draw, so the assigned clips keep equal chances.
  for (const auto& c : cue->clips)
    if (c) clips.push_back(c);
  if (clips.empty()) return;  // the species has no clip for it
  AudioSet->pitch = Random::Range(cue->minPitch, cue->maxPitch);
  auto clip = clips[static_cast<size_t>(Random::Range(0, static_cast<int>(clips.size())))];
  AudioSet->PlayOneShot(clip, Random::Range(cue->minVolume, cue->maxVolume));
  lastframe = currframe;
}

// Returns true as soon as a rule matches, even if none of its cues was due on this frame; later
// rules are then not looked at. The before limit applies to current states only, not to next ones.
bool DinoAI::PlayFirstRule(const std::vector<SoundRule>& rules) {
  for (const SoundRule& rule : rules) {
    bool match = false;
    for (const std::string& n : rule.now)
      match = match || (IsState(n) && (rule.before <= 0 || CurrentNormalizedTime() < rule.before));
    for (const std::string& n : rule.next) match = match || IsState(n, true);
    if (!match) continue;
    for (const auto& cue : rule.cues) PlaySound(cue.first, cue.second);
    return true;
  }
  return false;
}
