/*
 * Turns touches and button presses into animator triggers, sounds and MoveComplete events. Update
 * filters the touches, TouchStep classifies a release and ClickPartsAni starts the reaction, while
 * buttons go through AnimalAniSet to DelayAction. Both paths put the voice machine in PlayAction
 * and drop pending reaction sounds before starting new ones. Animator state tags decide what may
 * interrupt what: a big action blocks body touches. The end of a big action may bring an
 * advertisement, and a video's end or failure leads back to DelayAction.
 */
#include "talking/PlayerAniController.h"

#include "engine/core/Application.h"

#include <algorithm>

#include "ads/BrelkAdUIManager.h"
#include "ads/MobileAdsManager.h"
#include "app/AnalyticsManager.h"
#include "app/PlayerPrefsKey.h"
#include "engine/core/Application.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "talking/DinoAI.h"
#include "talking/RepeatStateMachine.h"

using namespace engine;

namespace {

// Sideways travel that a swipe must exceed; anything shorter is judged by what lies under the
// release point.
constexpr float kSwipePixels = 80;
constexpr float kRayLength = 800;

void ReportAd(AnalyticsAdAction action, AnalyticsAdType type, const std::string& network, const std::string& what) {
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->TrackEventAds(action, type, network, what);
}

}  // namespace

void PlayerAniController::SendDesign(const std::string& name) {
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->TrackEventDesign(name, -1);
}

void PlayerAniController::SetVoiceState(int s) {
  if (repeatSet) repeatSet->currentState(static_cast<RepeatStates>(s));
}

void PlayerAniController::Awake() {
  Application::SetKeepScreenOn(true);
  Expose("EnterSleep", &PlayerAniController::EnterSleep);
  Expose("ExitSleep", &PlayerAniController::ExitSleep);
  // DelayAction schedules this one by name, so the string must match the one given to Invoke.
  Expose("ResetPlayerAfterSleep", &PlayerAniController::ResetPlayerAfterSleep);
  playerAni = gameObject()->GetComponent<Animator>();
  AIControl = gameObject()->GetComponent<DinoAI>();
  repeatSet = gameObject()->GetComponent<RepeatStateMachine>();
  SetVoiceState(static_cast<int>(RepeatStates::PlayAction));
  // Recorded before Start runs EnterScreen, which puts the dinosaur back into this pose.
  startPosition = transform()->localPosition();
  startRatate = transform()->localRotation();
}

void PlayerAniController::Start() {
  if (playerAni) playerAni->SetEnabled(true);
  EnterScreen();
}

void PlayerAniController::OnEnable() {
  if (playerAni) playerAni->SetEnabled(true);
}

void PlayerAniController::OnDisable() {
  if (playerAni) playerAni->SetEnabled(false);
}

// Restarts the entry: listeners get -1 first, then the eyes open and the pose is reset before the
// entry animation is triggered.
void PlayerAniController::EnterScreen() {
  MoveComplete.Invoke(this, -1);
  ExitSleep();
  ResetPlayerStartPos();
  if (playerAni) playerAni->SetTrigger("EnterGame");
  MovePrologue.Invoke(this, 0);
  // The seventh clip belongs to the entry; touch types 1 to 6 use indices 0 to 5.
  if (TouchActions.size() > 6) PlayAudio(TouchActions[6], true);
  SetVoiceState(static_cast<int>(RepeatStates::PlayAction));
}

void PlayerAniController::Update() {
  if (isMove) return;
  bool press = false, release = false;
  if (Input::touchCount() > 0) {
    TouchPhase phase = Input::GetTouch(0).phase;
    press = phase == TouchPhase::Began;
    release = phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
  }
  if ((press || release) && PlayerPrefsKey::IsMouseOverUGUI()) {
    // A press or release over the interface switches swipes off until a later press lands on the
    // dinosaur.
    isCanClick = false;
    return;
  }
  TouchStep();
}

bool PlayerAniController::RayHitsDinosaur(Vector2 screen, std::string* colliderName) {
  Camera* cam = Camera::main();
  if (!cam) return false;
  RaycastHit hit;
  // Restricts the ray to the "PlayerAni" layer, so other objects in front of the dinosaur do not
  // block it; trigger colliders count as hits.
  int mask = 1 << Engine::Get().NameToLayer("PlayerAni");
  if (!Physics::Raycast(cam->ScreenPointToRay(screen), hit, kRayLength, mask, QueryTriggerInteraction::Collide))
    return false;
  if (colliderName && hit.collider) *colliderName = hit.collider->gameObject()->name();
  return true;
}

// Swipes are tested before colliders, so a long swipe ending on "Head" is still a swipe. With a
// press at x 400, a release at 310 gives -90 and type 5; a release at 320 gives exactly -80, which
// is no swipe, and the collider decides.
int PlayerAniController::TouchTypeFor(Vector2 releasePosition) {
  float dx = releasePosition.x - TouchBegin.x;
  if (dx < -kSwipePixels && isCanClick) return 5;
  if (dx > kSwipePixels && isCanClick) return 6;
  std::string name;
  if (!RayHitsDinosaur(releasePosition, &name)) return 0;
  if (name == "Head") return 1;
  if (name == "Belly") return 2;
  if (name == "LeftFeet") return 3;
  if (name == "RightFeet") return 4;
  return 0;
}

void PlayerAniController::TouchStep() {
  if (Input::touchCount() == 0) return;
  Touch t = Input::GetTouch(0);
  if (t.phase == TouchPhase::Began) {
    if (!Camera::main()) return;
    TouchBegin = t.position;
    if (RayHitsDinosaur(t.position, nullptr)) isCanClick = true;
  } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
    int type = TouchTypeFor(t.position);
    if (type != 0) ClickPartsAni(type);
  }
}

// Each turn type matches two states, so a turn counts as playing in either of them.
bool PlayerAniController::IsReactionPlaying(int type) const {
  if (!playerAni) return false;
  AnimatorStateInfo s = playerAni->GetCurrentAnimatorStateInfo(0);
  switch (type) {
    case 1: return s.IsName("touchHead");
    case 2: return s.IsName("touchBelly");
    case 3: return s.IsName("touchFeet1");
    case 4: return s.IsName("touchFeet2");
    case 5: return s.IsName("turnLeft") || s.IsName("turnRight_1");
    case 6: return s.IsName("turnRight") || s.IsName("turnLeft_1");
    default: return false;
  }
}

// Starts the reaction for types 1 to 6 unless an entry or a big action has priority or the same
// reaction is already playing.
void PlayerAniController::ClickPartsAni(int type) {
  if (type < 1 || type > 6) return;
  if (playerAni) {
    AnimatorStateInfo s = playerAni->GetCurrentAnimatorStateInfo(0);
    if (s.IsTag("BigAction") || s.IsTag("EnterGame")) return;
    // During a blend the current state is still the old one, so the next state must be checked as
    // well.
    if (playerAni->IsInTransition(0) && playerAni->GetNextAnimatorStateInfo(0).IsTag("BigAction")) return;
    playerAni->SetInteger("TouchType", type);
  }
  if (IsReactionPlaying(type)) return;
  SendDesign("Click:PartsAni");
  // Types 1 to 4 are announced as 6 to 9, and the turns as 11 and 12, which tells listeners them
  // apart from the entry's -1.
  MoveComplete.Invoke(this, type == 5 ? 11 : type == 6 ? 12 : type + 5);
  SetVoiceState(static_cast<int>(RepeatStates::PlayAction));
  StopDelayedSounds();
  ResetPlayerIdlePos();
  // For these species the trigger is set even when a reaction is running; the others then get only
  // the new TouchType.
  bool alwaysRestart = CurrentPlayerType == PlayerType::Raptor || CurrentPlayerType == PlayerType::CartoonRaptor ||
                       CurrentPlayerType == PlayerType::Ankylosaurus ||
                       CurrentPlayerType == PlayerType::Compsognathus;
  if (playerAni && (alwaysRestart || !playerAni->GetCurrentAnimatorStateInfo(0).IsTag("PartsAni")))
    playerAni->SetTrigger("EnterTouch");
  if (!IsReactionPlaying(type)) {
    size_t i = static_cast<size_t>(type - 1);
    // A missing delay means zero, and a missing clip ends in PlayAudio, which ignores null.
    float delay = i < TouchDelayTime.size() ? TouchDelayTime[i] : 0;
    auto clip = i < TouchActions.size() ? TouchActions[i] : nullptr;
    delayedSounds_.push_back(StartCoroutine(DelayedSound(delay, clip)));
  }
}

// The clip is taken by value so that the coroutine keeps it alive across the wait.
Coroutine PlayerAniController::DelayedSound(float seconds, std::shared_ptr<AudioClip> clip) {
  co_await WaitForSeconds(seconds);
  PlayAudio(clip, true);
}

// Keeps the sound of an interrupted reaction from starting over the next action.
void PlayerAniController::StopDelayedSounds() {
  for (auto& h : delayedSounds_) StopCoroutine(h);
  delayedSounds_.clear();
}

void PlayerAniController::ClickAniButton(int actionName) { AnimalAniSet(actionName); }

void PlayerAniController::AnimalAniSet(int actionNumber) {
  if (playerAni && playerAni->GetCurrentAnimatorStateInfo(0).IsTag("EnterGame")) return;
  CurrentButtonNumber = actionNumber;
  SetVoiceState(static_cast<int>(RepeatStates::PlayAction));
  // Counts accepted presses, including a repeat press on the running action.
  ++showAdsNumber;
  DelayAction();
}

// Starts the action in CurrentButtonNumber. The video callbacks also enter here, so a replay does
// not raise showAdsNumber.
void PlayerAniController::DelayAction() {
  SendDesign("Click:BigAction");
  StopDelayedSounds();
  if (!AIControl) AIControl = gameObject()->GetComponent<DinoAI>();  // an AI added after waking
  if (AIControl) AIControl->StopAI();
  bool inBig = false, nextBig = false;
  if (playerAni) {
    inBig = playerAni->GetCurrentAnimatorStateInfo(0).IsTag("BigAction");
    nextBig = playerAni->IsInTransition(0) && playerAni->GetNextAnimatorStateInfo(0).IsTag("BigAction");
    if (!inBig && !nextBig) playerAni->SetTrigger("EnterAction");
  }
  // Pressing the button of the action already playing or blending in does not restart it; the same
  // button starts it again once it is over.
  if (CurrentButtonNumber == BigActionNumber && (inBig || nextBig)) {
    ExitSleep();
    return;
  }
  BigActionNumber = CurrentButtonNumber;
  if (playerAni) {
    playerAni->SetTrigger("EnterAction");
    playerAni->SetInteger("ActionType", CurrentButtonNumber);
  }
  // Button numbers start at 1, so button 3 plays BigActions[2]; zero or less falls back to the
  // first clip.
  size_t i = static_cast<size_t>(std::max(0, CurrentButtonNumber - 1));
  if (i < BigActions.size()) PlayAudio(BigActions[i], true);
  MoveComplete.Invoke(this, CurrentButtonNumber);
  // Clears a reset still pending from a quick earlier press, so only one runs, 0.15 seconds after
  // the latest.
  CancelInvoke("ResetPlayerAfterSleep");
  Invoke("ResetPlayerAfterSleep", 0.15f);
  ExitSleep();
}

void PlayerAniController::ResetPlayerAfterSleep() { ResetPlayerIdlePos(); }

// Offers an advertisement from the third counted press on, trying the interstitial, then the
// video, then the native one. If none is ready the count stays, so the next completion tries
// again.
void PlayerAniController::OnBigActionAnimationComplete() {
  if (showAdsNumber <= 2 || !MobileAdsManager::Instance) return;
  auto* ads = MobileAdsManager::Instance.get();
  if (ads->IsInterstitialReady()) {
    ReportAd(AnalyticsAdAction::Show, AnalyticsAdType::Interstitial, MobileAdsManager::AdNetworkName, "BigActionComplete");
    showAdsNumber = 0;
    ads->ShowInterstitial();
  } else if (ads->IsVideoReady()) {
    ReportAd(AnalyticsAdAction::Show, AnalyticsAdType::Video, MobileAdsManager::KorvaNetworkName, "BigActionComplete");
    showAdsNumber = 0;
    VideoAdNetwork::Show(MobileAdsManager::VideoPlacement, this);
  } else if (BrelkAdUIManager::Instance && BrelkAdUIManager::Instance->IsFullscreenAdReady()) {
    ReportAd(AnalyticsAdAction::Show, AnalyticsAdType::Interstitial, "Native", "BigActionComplete");
    showAdsNumber = 0;
    BrelkAdUIManager::Instance->ShowFullscreenAd();
  }
}

void PlayerAniController::OnVideoShowFailure(const std::string& placementId, VideoAdsShowError error,
                                             const std::string& message) {
  Log::Info(std::string("Video show failed: ") + ToString(error) + " - " + message);
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->ReloadKorvaAds(placementId);
  DelayAction();
}

void PlayerAniController::OnVideoShowStart(const std::string& placementId) { Log::Info("Video show start: " + placementId); }

void PlayerAniController::OnVideoShowClick(const std::string& placementId) {
  Log::Info("Video show click: " + placementId);
  ReportAd(AnalyticsAdAction::Clicked, AnalyticsAdType::Video, MobileAdsManager::KorvaNetworkName, "BigAction");
}

void PlayerAniController::OnVideoShowComplete(const std::string& placementId, VideoAdsShowCompletionState state) {
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->ReloadKorvaAds(placementId);
  Log::Info(std::string("Video show complete: ") + placementId + " " + ToString(state));
  DelayAction();
}

// Closes the eyes by setting the species' blend shape to 100, with blinking turned off first so
// that it does not work against the held lids. Species without such a shape are left alone.
void PlayerAniController::EnterSleep() {
  int shape = EyesClosedBlendShape(CurrentPlayerType);
  if (shape < 0) return;
  if (EyeSet) EyeSet->enableBlink = false;
  if (BlendShapes && BlendShapes->GetBlendShapeWeight(shape) != 100.0f) BlendShapes->SetBlendShapeWeight(shape, 100.0f);
}

void PlayerAniController::ExitSleep() {
  int shape = EyesClosedBlendShape(CurrentPlayerType);
  if (shape < 0) return;
  if (EyeSet) EyeSet->enableBlink = true;
  if (BlendShapes && BlendShapes->GetBlendShapeWeight(shape) != 0.0f) BlendShapes->SetBlendShapeWeight(shape, 0.0f);
}

void PlayerAniController::ResetPlayerStartPos() {
  transform()->SetLocalPosition(startPosition);
  transform()->SetLocalRotation(startRatate);
}

// Position is copied in world space but rotation in local space, so the facing matches PlayerPos
// only if both parents are turned alike.
void PlayerAniController::ResetPlayerIdlePos() {
  if (!PlayerPos) return;
  transform()->SetPosition(PlayerPos->transform()->position());
  transform()->SetLocalRotation(PlayerPos->transform()->localRotation());
}

// Speech needs a silent AudioSet and a current state tagged "Idle" or "Talk"; without an animator
// the answer is no.
bool PlayerAniController::IsCanSpeak() {
  if (AudioSet && AudioSet->isPlaying()) return false;
  if (!playerAni) return false;
  AnimatorStateInfo s = playerAni->GetCurrentAnimatorStateInfo(0);
  return s.IsTag("Idle") || s.IsTag("Talk");
}

void PlayerAniController::SetSpeakState(bool IsTalk) {
  if (playerAni) playerAni->SetBool("Speak", IsTalk);
}

void PlayerAniController::SetListenState(bool IsListen) {
  if (playerAni) playerAni->SetBool("Listen", IsListen);
}

void PlayerAniController::PlayAudio(const std::shared_ptr<AudioClip>& clip, bool Repeat) {
  if (!clip || !AudioSet) return;
  // Without Repeat, a clip that is already playing runs on; with it, the clip starts again from
  // the beginning.
  if (!Repeat && AudioSet->isPlaying() && AudioSet->clip == clip) return;
  AudioSet->clip = clip;
  AudioSet->Stop();
  AudioSet->Play();
}
