/*
 * Moves captured microphone samples into clips. Start opens a backend stream and stores it with a
 * new clip in recordings_; Update then advances the backend's clock, drains each stream through
 * one reused scratch buffer and writes the samples at that recording's position. Lookups by device
 * go through Resolve, so an empty name and the default device's real name reach the same
 * recording.
 */
#include "engine/audio/MicrophoneRecorder.h"

#include <algorithm>
#include <span>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"

namespace engine {

MicrophoneRecorder::MicrophoneRecorder(std::unique_ptr<MicrophoneBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NoMicrophoneBackend>()) {}

MicrophoneRecorder::~MicrophoneRecorder() = default;

std::vector<std::string> MicrophoneRecorder::Devices() const { return backend_->Devices(); }

// Gives an empty string both for an unknown name and when there are no devices; callers treat that
// as no match. The default is looked up on each call, so it follows the backend's current list.
std::string MicrophoneRecorder::Resolve(const std::string& device) const {
  const auto names = backend_->Devices();
  if (device.empty()) return names.empty() ? std::string() : names.front();
  return std::find(names.begin(), names.end(), device) != names.end() ? device : std::string();
}

const MicrophoneRecorder::Recording* MicrophoneRecorder::Find(const std::string& device) const {
  const std::string name = Resolve(device);
  if (name.empty()) return nullptr;
  for (const auto& r : recordings_) {
    if (r.device == name) return &r;
  }
  return nullptr;
}

std::shared_ptr<AudioClip> MicrophoneRecorder::Start(const std::string& device, bool loop,
                                                     int lengthSec, int frequency) {
  const std::string name = Resolve(device);
  if (name.empty()) {
    audio_detail::LogWarning(device.empty() ? "no microphone to record from"
                                            : "no microphone named \"" + device + "\"");
    return nullptr;
  }
  // Ring buffers of more than an hour are a caller's mistake, not a wish.
  if (lengthSec <= 0 || lengthSec > 3600 || frequency <= 0 || frequency > 192000) {
    audio_detail::LogWarning("cannot record " + std::to_string(lengthSec) + " s at " +
                             std::to_string(frequency) + " Hz");
    return nullptr;
  }
  // Keeps at most one recording per device. The old one is gone even if opening the new stream
  // fails below.
  End(name);
  auto stream = backend_->Open(name, frequency);
  if (!stream) return nullptr;
  // The limits above keep the product at or below 3600 * 192000 = 691,200,000, which fits a 32-bit
  // int.
  auto clip = AudioClip::Create("Microphone", lengthSec * frequency, 1, frequency);
  if (!clip) return nullptr;
  recordings_.push_back(Recording{name, std::move(stream), clip, loop, 0});
  return clip;
}

void MicrophoneRecorder::End(const std::string& device) {
  const std::string name = Resolve(device);
  std::erase_if(recordings_, [&](const Recording& r) { return r.device == name; });
}

bool MicrophoneRecorder::IsRecording(const std::string& device) const {
  return Find(device) != nullptr;
}

int MicrophoneRecorder::GetPosition(const std::string& device) const {
  const Recording* r = Find(device);
  return r ? r->position : 0;
}

void MicrophoneRecorder::Update(double realDt) {
  backend_->Advance(realDt);
  for (auto it = recordings_.begin(); it != recordings_.end();) {
    scratch_.clear();
    it->stream->Read(scratch_);
    const int length = it->clip->samples();
    bool finished = false;
    std::span<const float> data(scratch_);
    if (!it->loop) {
      // With 16000 samples in the clip and position 15900, room is 100: a read of 250 is cut to
      // 100 and the recording ends.
      const size_t room = static_cast<size_t>(length - it->position);
      if (data.size() >= room) {
        data = data.first(room);
        finished = true;
      }
    }
    if (!data.empty()) {
      it->clip->SetData(data, it->position);
      // Keeps position inside the clip: when looping, 15900 + 250 in a clip of 16000 becomes 150.
      it->position = static_cast<int>((it->position + static_cast<int64_t>(data.size())) % length);
    }
    if (finished) {
      it = recordings_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
