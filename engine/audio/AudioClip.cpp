#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <filesystem>

#include "engine/audio/AudioLog.h"

namespace engine {

using audio_detail::LogError;

AudioClip::AudioClip(std::string name, int lengthSamples, int channels, int frequency)
    : name_(std::move(name)),
      samples_(lengthSamples),
      channels_(channels),
      frequency_(frequency),
      data_(static_cast<size_t>(lengthSamples) * static_cast<size_t>(channels), 0.0f) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels,
                                             int frequency) {
  // Half a billion values (2 GB) is far beyond any sound the game makes or loads; a
  // request past it is a bad header or a bad argument, not something to try to allocate.
  constexpr int64_t kMaxValues = int64_t{1} << 29;
  if (lengthSamples <= 0 || channels <= 0 || channels > 8 || frequency <= 0 ||
      static_cast<int64_t>(lengthSamples) * channels > kMaxValues) {
    LogError("cannot create clip \"" + name + "\" with " + std::to_string(lengthSamples) +
             " samples, " + std::to_string(channels) + " channels at " +
             std::to_string(frequency) + " Hz");
    return nullptr;
  }
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), lengthSamples, channels, frequency));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    LogError("cannot read sound file " + path + ": " + sf_strerror(nullptr));
    return nullptr;
  }
  // A hostile header could claim an absurd length; an hour of audio is far beyond any
  // sound this game loads.
  const sf_count_t kMaxFrames = static_cast<sf_count_t>(3600) * 192000;
  if (info.frames <= 0 || info.frames > kMaxFrames || info.channels <= 0 || info.channels > 8 ||
      info.samplerate <= 0 || info.samplerate > 384000) {
    LogError("sound file " + path + " has an unusable format");
    sf_close(file);
    return nullptr;
  }
  auto clip = Create(std::filesystem::path(path).stem().string(), static_cast<int>(info.frames),
                     info.channels, info.samplerate);
  if (!clip) {
    sf_close(file);
    return nullptr;
  }
  const sf_count_t read = sf_readf_float(file, clip->data_.data(), info.frames);
  sf_close(file);
  if (read <= 0) {
    LogError("sound file " + path + " holds no readable samples");
    return nullptr;
  }
  if (read < info.frames) {
    // Truncated file: keep what was there rather than a tail of silence.
    clip->samples_ = static_cast<int>(read);
    clip->data_.resize(static_cast<size_t>(read) * static_cast<size_t>(info.channels));
  }
  return clip;
}

bool AudioClip::SaveWav(const std::string& path) const {
  SF_INFO info{};
  info.samplerate = frequency_;
  info.channels = channels_;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    LogError("cannot write sound file " + path + ": " + sf_strerror(nullptr));
    return false;
  }
  // Clip values beyond full scale rather than letting the converter wrap them.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  const sf_count_t written = sf_writef_float(file, data_.data(), samples_);
  sf_close(file);
  if (written != samples_) {
    LogError("sound file " + path + " was written incompletely");
    return false;
  }
  return true;
}

bool AudioClip::GetData(std::span<float> data, int offsetSamples) const {
  if (samples_ <= 0) return false;
  const size_t total = data_.size();
  size_t pos = static_cast<size_t>(((static_cast<int64_t>(offsetSamples) % samples_) + samples_) %
                                   samples_) *
               static_cast<size_t>(channels_);
  size_t done = 0;
  while (done < data.size()) {
    const size_t n = std::min(data.size() - done, total - pos);
    std::copy_n(data_.data() + pos, n, data.data() + done);
    done += n;
    pos = 0;
  }
  return true;
}

bool AudioClip::SetData(std::span<const float> data, int offsetSamples) {
  if (samples_ <= 0) return false;
  const size_t total = data_.size();
  int64_t offset = offsetSamples;
  if (data.size() > total) {
    // Only the last clip-length of the input survives a full wrap; write just that.
    const size_t skipFrames = (data.size() - total + channels_ - 1) / channels_;
    offset += static_cast<int64_t>(skipFrames);
    data = data.subspan(skipFrames * channels_);
  }
  size_t pos = static_cast<size_t>(((offset % samples_) + samples_) % samples_) *
               static_cast<size_t>(channels_);
  size_t done = 0;
  while (done < data.size()) {
    const size_t n = std::min(data.size() - done, total - pos);
    std::copy_n(data.data() + done, n, data_.data() + pos);
    done += n;
    pos = 0;
  }
  return true;
}

}  // namespace engine
