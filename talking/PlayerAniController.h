/*
 * Joins touch input, animation, sound, the voice machine and advertisements around one dinosaur.
 * Awake fills the component references and the start pose that later calls rely on. Body touches
 * and buttons both announce themselves through MoveComplete, which lets move scenes follow along.
 * The class is its own video listener, so it must outlive a video it has started.
 */
#pragma once
// The talking dinosaur: touches on its body become reactions with their sounds, the
// action buttons become big actions, it tells the voice machine when it is busy, and
// every third big action offers an advertisement.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/sdk/ads/VideoAdNetwork.h"
#include "talking/EyeBlink.h"
#include "talking/PlayerType.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class SkinnedMeshRenderer;
class GameObject;
}
class RepeatStateMachine;
class DinoAI;

class PlayerAniController : public engine::Behaviour, public engine::VideoAdsShowListener {
 public:
  // (sender, name)
  using EventHandler = engine::Event<engine::Object*, int>;

  PlayerType CurrentPlayerType = PlayerType::Tyrannosaurus;
  engine::Ref<DinoAI> AIControl;
  std::vector<std::shared_ptr<engine::AudioClip>> BigActions;
  // Index is the touch type minus one; index 6 holds the entry sound.
  std::vector<std::shared_ptr<engine::AudioClip>> TouchActions;
  // Seconds before the sound of the same index in TouchActions; a short list means no delay.
  std::vector<float> TouchDelayTime;
  engine::Ref<engine::AudioSource> AudioSet;
  engine::Ref<engine::SkinnedMeshRenderer> BlendShapes;
  engine::Ref<EyeBlink> EyeSet;
  engine::Ref<engine::GameObject> PlayerPos;
  engine::Vector3 startPosition;
  engine::Quaternion startRatate;
  engine::Ref<engine::Animator> playerAni;
  engine::Vector2 TouchBegin;
  // Gates swipes only; taps on a collider work without it.
  bool isCanClick = true;
  // While true, Update ignores touches.
  bool isMove = false;
  // The big action last started, compared with CurrentButtonNumber to spot a repeat press; -1
  // before the first.
  int BigActionNumber = -1;
  // Presses since the last advertisement, set to zero just before one is shown.
  int showAdsNumber = 0;
  // Carries -1 for the entry, the button number for a big action, and 6 to 9, 11 or 12 for
  // touches.
  EventHandler MoveComplete;
  EventHandler MovePrologue;
  engine::Ref<RepeatStateMachine> repeatSet;
  int CurrentButtonNumber = 1;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void ClickAniButton(int actionName);
  void ClickPartsAni(int type);
  void EnterScreen();
  void OnBigActionAnimationComplete();
  void EnterSleep();
  void ExitSleep();
  void ResetPlayerStartPos();
  void ResetPlayerIdlePos();
  bool IsCanSpeak();
  void SetSpeakState(bool IsTalk);
  void SetListenState(bool IsListen);
  void PlayAudio(const std::shared_ptr<engine::AudioClip>& clip, bool Repeat);
  void AnimalAniSet(int actionNumber);
  void DelayAction();
  void ResetPlayerAfterSleep();

  void OnVideoShowFailure(const std::string& placementId, engine::VideoAdsShowError error,
                          const std::string& message) override;
  void OnVideoShowStart(const std::string& placementId) override;
  void OnVideoShowClick(const std::string& placementId) override;
  void OnVideoShowComplete(const std::string& placementId, engine::VideoAdsShowCompletionState state) override;

  // Which touch type a released press gives (0: none), by the swipe and the collider hit.
  int TouchTypeFor(engine::Vector2 releasePosition);

 private:
  void TouchStep();
  bool RayHitsDinosaur(engine::Vector2 screen, std::string* colliderName);
  bool IsReactionPlaying(int type) const;
  void StopDelayedSounds();
  engine::Coroutine DelayedSound(float seconds, std::shared_ptr<engine::AudioClip> clip);
  // Takes a RepeatStates value as an int, as the voice machine is only forward-declared here.
  void SetVoiceState(int state);
  void SendDesign(const std::string& name);
  std::vector<engine::CoroutineHandle> delayedSounds_;
};
