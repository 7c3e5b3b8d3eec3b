#pragma once
// Makes the talking dinosaur repeat what the player says: records the microphone into a
// 20-second ring, listens when the level rises above a threshold that follows the room's
// noise, and plays the spoken segment back through the chosen voice effect.
#include <array>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "talking/RepeatStates.h"

namespace engine {
class AudioSource;
class AudioClip;
}
class PlayerAniController;

class RepeatStateMachine : public engine::Behaviour {
 public:
  static constexpr int kRingSeconds = 20;
  static constexpr int kPlaybackFrequency = 10000;

  float _RecLowLimit = 0.05f;
  float _RecCurrent = 0.05f;
  int ArrayIndex = 0;
  float ArrayTime = 0;
  float MaxAvgVol = 0.05f;
  std::array<float, 5> _RecArray{0.04f, 0.04f, 0.04f, 0.04f, 0.04f};
  int _Mic_Rec_Freq = 10000;
  int _Mic_Max_Rec_Sec = 15;
  float _Had_Rec_Secs = 0;
  float _Had_Ply_Secs = 0;
  float _AvgVol = 0;
  float _AvgVol_Duration = 1;
  float _AvgVol_DurationStart = 0.8f;
  engine::Ref<engine::AudioSource> AudioSouceListen;
  engine::Ref<engine::AudioSource> AudioSoucePlay;
  engine::Ref<PlayerAniController> PlayerAni;
  RepeatStates state = RepeatStates::Stop;
  std::array<float, 256> m_dataForCalAvgVol{};
  float IdleStartTime = 0;
  int m_rec_start_pos = 0;
  int m_rec_end_pos = 0;
  std::array<float, 64> spectrum{};
  bool IsPaused = false;
  bool IsActive = false;

  RepeatStates currentState() const { return state; }
  void currentState(RepeatStates value);

  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;

  void CalAvgVol(bool setCurrent);
  void SetRecCurrent();
  void StopReset();
  void StopRecord();

 private:
  void Enter(RepeatStates s);
  void Exit(RepeatStates s);
  void EnterIdle();
  void EnterListen();
  void EnterPlayAction();
  engine::Coroutine SpeakRoutine();
  void UpdateIdle();
  void UpdateListen();
  void UpdateSpeak();
  bool PermissionHeld() const;
  bool HasDevice() const;
  bool Recording() const;
  void StartRingRecording(bool loop);
  std::shared_ptr<engine::AudioClip> RingClip() const;
};
