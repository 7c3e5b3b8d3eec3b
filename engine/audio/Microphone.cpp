/*
 * Forwards each static call to the microphones of the current AudioSystem, which is looked up
 * afresh every time, so no state is kept here. Without a current system the queries answer empty,
 * false or 0, End does nothing and Start returns null.
 */
#include "engine/audio/Microphone.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

std::vector<std::string> Microphone::devices() {
  AudioSystem* audio = AudioSystem::Current();
  return audio ? audio->Microphones().Devices() : std::vector<std::string>{};
}

std::shared_ptr<AudioClip> Microphone::Start(const std::string& deviceName, bool loop, int lengthSec,
                                             int frequency) {
  AudioSystem* audio = AudioSystem::Current();
  if (!audio) {
    audio_detail::LogWarning("no engine to record with");
    return nullptr;
  }
  return audio->Microphones().Start(deviceName, loop, lengthSec, frequency);
}

void Microphone::End(const std::string& deviceName) {
  if (AudioSystem* audio = AudioSystem::Current()) audio->Microphones().End(deviceName);
}

bool Microphone::IsRecording(const std::string& deviceName) {
  AudioSystem* audio = AudioSystem::Current();
  return audio && audio->Microphones().IsRecording(deviceName);
}

int Microphone::GetPosition(const std::string& deviceName) {
  AudioSystem* audio = AudioSystem::Current();
  // 0 is also a real position, at the start or just after a wrap; IsRecording tells the cases
  // apart.
  return audio ? audio->Microphones().GetPosition(deviceName) : 0;
}

}  // namespace engine
