/*
 * Runs hearing and repeating as a state machine that Update polls and currentState moves through
 * Exit and Enter. Idle tracks the loudness threshold, Listen marks a stretch of the ring,
 * SpeakRoutine copies that stretch into a playback clip, and UpdateSpeak returns to Idle. The ring
 * stays in the listening source's clip and the two positions are sample indices into it, so the
 * microphone must still be recording when Speak begins.
 */
#include "talking/RepeatStateMachine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Microphone.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Permission.h"
#include "talking/PlayerAniController.h"

using namespace engine;

namespace {
// The default microphone.
const std::string kDevice;
}  // namespace

bool RepeatStateMachine::PermissionHeld() const { return Permission::HasUserAuthorizedPermission(Permission::Microphone); }
bool RepeatStateMachine::HasDevice() const { return !Microphone::devices().empty(); }
bool RepeatStateMachine::Recording() const { return Microphone::IsRecording(kDevice); }

std::shared_ptr<AudioClip> RepeatStateMachine::RingClip() const {
  return AudioSouceListen ? AudioSouceListen->clip : nullptr;
}

void RepeatStateMachine::StartRingRecording(bool loop) {
  auto clip = Microphone::Start(kDevice, loop, kRingSeconds, _Mic_Rec_Freq);
  if (AudioSouceListen) AudioSouceListen->clip = clip;
}

// The state is stored before Enter runs, so Enter may change it again: EnterIdle moves on to Stop
// when permission is missing. Setting the present state does nothing.
void RepeatStateMachine::currentState(RepeatStates value) {
  if (value == state) return;
  Exit(state);
  state = value;
  Enter(value);
}

void RepeatStateMachine::Exit(RepeatStates s) {
  switch (s) {
    case RepeatStates::Speak:
      if (PlayerAni) PlayerAni->SetSpeakState(false);
      _AvgVol = 0;
      break;
    case RepeatStates::Listen:
      // Exit runs before Enter, so SpeakRoutine finds the segment's end already stored.
      m_rec_end_pos = Microphone::GetPosition(kDevice);
      if (PlayerAni) PlayerAni->SetListenState(false);
      break;
    default:
      break;
  }
}

void RepeatStateMachine::Enter(RepeatStates s) {
  switch (s) {
    case RepeatStates::Idle: EnterIdle(); break;
    case RepeatStates::Listen: EnterListen(); break;
    case RepeatStates::Speak: StartCoroutine(SpeakRoutine()); break;
    case RepeatStates::PlayAction: EnterPlayAction(); break;
    case RepeatStates::Stop: StopReset(); break;
  }
}

void RepeatStateMachine::Start() {
  currentState(RepeatStates::PlayAction);
  if (!PlayerAni) PlayerAni = gameObject()->GetComponent<PlayerAniController>();
}

void RepeatStateMachine::OnEnable() { IsActive = true; }

void RepeatStateMachine::OnDisable() {
  IsActive = false;
  StopRecord();
}

void RepeatStateMachine::OnApplicationPause(bool paused) {
  if (paused) {
    if (IsActive) {
      IsPaused = true;
      StopRecord();
    }
  } else if (IsPaused && IsActive) {
    IsPaused = false;
    // StopRecord left the state at Stop, so this is a real transition and EnterIdle runs.
    currentState(RepeatStates::Idle);
  }
}

void RepeatStateMachine::Update() {
  switch (state) {
    case RepeatStates::Idle: UpdateIdle(); break;
    case RepeatStates::Listen: UpdateListen(); break;
    case RepeatStates::Speak: UpdateSpeak(); break;
    case RepeatStates::PlayAction:
      if (PlayerAni && PlayerAni->IsCanSpeak()) currentState(RepeatStates::Idle);
      break;
    case RepeatStates::Stop: break;
  }
}

// Sets _AvgVol to the highest absolute sample of the newest 256, a peak and not a mean. With
// setCurrent, as in Idle, the first half second is skipped, so the zero left by StopReset cannot
// trigger Listen. Listen passes false, which leaves the threshold alone during a phrase.
void RepeatStateMachine::CalAvgVol(bool setCurrent) {
  if (setCurrent && Time::time() - IdleStartTime < 0.5f) return;
  int a = Microphone::GetPosition(kDevice) - 256;
  if (HasDevice()) {
    if (auto ring = RingClip()) ring->GetData(std::span<float>(m_dataForCalAvgVol), std::max(a, 0));
  }
  // Near the start of the ring fewer samples precede the position: at 200, a is -56 and 200
  // samples count. With 100 or fewer, _AvgVol keeps its earlier value.
  int usable = a < 0 ? 256 + a : 256;
  if (usable <= 100) return;
  float peak = 0;
  for (int i = 0; i < usable; ++i) peak = std::max(peak, std::fabs(m_dataForCalAvgVol[static_cast<size_t>(i)]));
  _AvgVol = peak;
  // About every half second the window's peak goes into the next of five slots and the window
  // restarts at the low limit. Four slots at 0.05 and one at 0.30 average to a threshold of 0.10.
  if (ArrayTime >= 0.5f) {
    ArrayIndex = (ArrayIndex + 1) % static_cast<int>(_RecArray.size());
    _RecArray[static_cast<size_t>(ArrayIndex)] = MaxAvgVol;
    MaxAvgVol = _RecLowLimit;
    ArrayTime = 0;
    if (setCurrent) SetRecCurrent();
  } else {
    ArrayTime += Time::deltaTime();
    if (_AvgVol >= _RecLowLimit && _AvgVol > MaxAvgVol) MaxAvgVol = _AvgVol;
  }
}

void RepeatStateMachine::SetRecCurrent() {
  float sum = 0;
  for (float v : _RecArray) sum += v;
  _RecCurrent = sum / static_cast<float>(_RecArray.size());
}

// Clears playback but keeps the microphone running, or starts it, since EnterListen reaches back
// for sound recorded before the trigger. Cancelling coroutines keeps a waiting SpeakRoutine from
// calling Play later.
void RepeatStateMachine::StopReset() {
  StopAllCoroutines();
  _AvgVol = 0;
  if (AudioSoucePlay) {
    AudioSoucePlay->Stop();
    AudioSoucePlay->clip = nullptr;
  }
  if (AudioSouceListen) AudioSouceListen->Stop();
  if (PermissionHeld() && HasDevice() && !Recording()) StartRingRecording(true);
}

void RepeatStateMachine::StopRecord() {
  // Set directly, because entering Stop through currentState runs StopReset, which can start the
  // microphone again.
  state = RepeatStates::Stop;
  StopAllCoroutines();
  if (AudioSoucePlay) {
    AudioSoucePlay->Stop();
    AudioSoucePlay->clip = nullptr;
  }
  if (AudioSouceListen) {
    AudioSouceListen->Stop();
    AudioSouceListen->clip = nullptr;
  }
  if (PermissionHeld() && HasDevice() && Recording()) {
    Log::Info("End Reocrd");
    Microphone::End(kDevice);
  }
}

void RepeatStateMachine::EnterIdle() {
  if (PlayerAni) {
    PlayerAni->SetListenState(false);
    PlayerAni->SetSpeakState(false);
  }
  if (!PermissionHeld()) {
    currentState(RepeatStates::Stop);
    return;
  }
  StopReset();
  IdleStartTime = Time::time();
}

void RepeatStateMachine::UpdateIdle() {
  if (!PermissionHeld() || !Recording()) return;
  CalAvgVol(true);
  m_rec_start_pos = Microphone::GetPosition(kDevice);
  if (_AvgVol > _RecCurrent) currentState(RepeatStates::Listen);
}

void RepeatStateMachine::EnterListen() {
  if (PlayerAni) PlayerAni->SetListenState(true);
  _Had_Rec_Secs = 0;
  _AvgVol = 0;
  _AvgVol_Duration = _AvgVol_DurationStart;
  if (AudioSoucePlay) AudioSoucePlay->Stop();
  if (Recording()) {
    m_rec_end_pos = m_rec_start_pos;
    // The pre-roll counts as recorded time, so the length limit and the playback cut include it.
    _Had_Rec_Secs = 0.5f;
    // Half a second of pre-roll, so the first syllable is not cut.
    m_rec_start_pos = Microphone::GetPosition(kDevice) - _Mic_Rec_Freq / 2;
    // A negative start wraps to the end of the ring: with 200000 samples, position 2000 gives
    // -3000 and then 197000.
    if (m_rec_start_pos < 0) {
      auto ring = RingClip();
      m_rec_start_pos += ring ? ring->samples() : kRingSeconds * _Mic_Rec_Freq;
    }
  } else {
    StartRingRecording(false);
    m_rec_start_pos = 0;
    m_rec_end_pos = 0;
  }
}

void RepeatStateMachine::UpdateListen() {
  if (PlayerAni && !PlayerAni->IsCanSpeak()) {
    currentState(RepeatStates::PlayAction);
    return;
  }
  CalAvgVol(false);
  _Had_Rec_Secs += Time::deltaTime();
  if (_AvgVol >= _RecCurrent)
    _AvgVol_Duration = _AvgVol_DurationStart;
  else
    _AvgVol_Duration -= Time::deltaTime();
  // A loud frame refills the countdown, so 0.8 seconds of quiet ends the phrase. The length limit,
  // 14.4 seconds for a maximum of 15, stays short of the 20-second ring.
  if (_AvgVol_Duration <= 0 || _Had_Rec_Secs + 0.6f >= static_cast<float>(_Mic_Max_Rec_Sec))
    currentState(RepeatStates::Speak);
}

Coroutine RepeatStateMachine::SpeakRoutine() {
  if (PlayerAni) PlayerAni->SetSpeakState(true);
  _Had_Ply_Secs = 0;
  _AvgVol = 0;
  if (AudioSouceListen) {
    AudioSouceListen->Stop();
    AudioSouceListen->loop = false;
    AudioSouceListen->mute = false;
  }
  if (AudioSoucePlay) AudioSoucePlay->clip = nullptr;

  auto ring = RingClip();
  if (Recording() && ring && AudioSoucePlay) {
    const int total = ring->samples();
    std::vector<float> whole(static_cast<size_t>(total) * static_cast<size_t>(ring->channels()));
    // The clip gets the whole ring first, then the segment overwrites its beginning. What follows
    // is other ring content, so UpdateSpeak has to stop playback by time.
    ring->GetData(whole, 0);
    // Playback is always at 10 kHz: a microphone rate other than that changes the voice's speed.
    auto voice = AudioClip::Create("audio", total, 1, kPlaybackFrequency);
    if (ring->channels() == 1) {
      voice->SetData(whole, 0);
    } else {
      std::vector<float> mono(static_cast<size_t>(total));
      for (int i = 0; i < total; ++i) mono[static_cast<size_t>(i)] = whole[static_cast<size_t>(i * ring->channels())];
      voice->SetData(mono, 0);
    }
    AudioSoucePlay->clip = voice;
    const int start = std::clamp(m_rec_start_pos, 0, total);
    const int end = std::clamp(m_rec_end_pos, 0, total);
    if (end >= start) {
      std::vector<float> segment(static_cast<size_t>(end - start));
      ring->GetData(segment, start);
      voice->SetData(segment, 0);
    } else {
      // The segment wraps: from 197000 to 30000 in a ring of 200000, a head of 3000 samples and a
      // tail of 30000 are joined.
      std::vector<float> head(static_cast<size_t>(total - start));
      ring->GetData(head, start);
      co_await WaitForSeconds(0.1f);
      std::vector<float> tail(static_cast<size_t>(end));
      ring->GetData(tail, 0);
      co_await WaitForSeconds(0.1f);
      head.insert(head.end(), tail.begin(), tail.end());
      // Other code runs during the waits, so write only if the source still holds this clip.
      if (AudioSoucePlay && AudioSoucePlay->clip == voice) voice->SetData(head, 0);
      co_await WaitForSeconds(0.1f);
    }
  }
  if (AudioSoucePlay) AudioSoucePlay->Play();
}

void RepeatStateMachine::UpdateSpeak() {
  // Leaves off a third of the closing silence: 3 seconds recorded minus 0.8 / 3 plays about 2.73.
  const float cut = _Had_Rec_Secs - _AvgVol_DurationStart / 3;
  if (_Had_Ply_Secs < cut) {
    // With nothing to play (no recording) the watch runs on frame time, so the
    // dinosaur still goes back to listening instead of waiting for good.
    bool playing = AudioSoucePlay && AudioSoucePlay->clip && AudioSoucePlay->isPlaying();
    // A clip that is set but not yet playing leaves the watch still, so SpeakRoutine's waits do
    // not count as playback.
    if (playing)
      _Had_Ply_Secs = AudioSoucePlay->time();
    else if (!AudioSoucePlay || !AudioSoucePlay->clip)
      _Had_Ply_Secs += Time::deltaTime();
    return;
  }
  if (AudioSoucePlay && AudioSoucePlay->isPlaying()) AudioSoucePlay->Stop();
  _Had_Ply_Secs += Time::deltaTime();
  // From one second after the cut, the four lowest and four highest bins of the game's own output
  // must be nearly silent before Idle, which keeps the playback from triggering Listen.
  if (_Had_Ply_Secs - 1 >= cut) {
    AudioListener::GetSpectrumData(std::span<float>(spectrum), 0, FFTWindow::Rectangular);
    float edges = 0;
    for (int i = 0; i < 4; ++i) edges += spectrum[static_cast<size_t>(i)] + spectrum[static_cast<size_t>(60 + i)];
    if (edges < 0.01f) currentState(RepeatStates::Idle);
  }
}

void RepeatStateMachine::EnterPlayAction() {
  if (PlayerAni) {
    PlayerAni->SetSpeakState(false);
    PlayerAni->SetListenState(false);
  }
  if (AudioSoucePlay) AudioSoucePlay->Stop();
}
