#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// PCM audio held in memory as interleaved floats in [-1, 1].
///
/// A clip is shared by pointer: sources play it, the microphone writes into it as a
/// ring buffer. All access happens on the main thread (mixing runs there too), so a
/// clip needs no locking. Sample offsets and counts are in frames (one value per
/// channel), as the game's microphone positions are.
class AudioClip {
 public:
  /// A silent clip. Returns an empty pointer (and logs) for a non-positive length,
  /// channel count or frequency.
  static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels,
                                           int frequency);

  /// Reads a WAV (or any format libsndfile knows). Empty pointer and a log line when the
  /// file is missing or corrupt. The clip is named after the file's stem.
  static std::shared_ptr<AudioClip> LoadWav(const std::string& path);

  /// Writes 16-bit PCM WAV. False (and a log line) when the file cannot be written.
  bool SaveWav(const std::string& path) const;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  /// Length in frames.
  int samples() const { return samples_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  /// Length in seconds.
  float length() const { return static_cast<float>(samples_) / static_cast<float>(frequency_); }

  /// Copies data.size() values (interleaved) starting at frame offsetSamples. Reads past
  /// the end wrap to the start, so a ring buffer can be read across its seam. The
  /// offset may be any integer; it is taken modulo the length. False for an empty clip.
  bool GetData(std::span<float> data, int offsetSamples) const;

  /// Writes data.size() values (interleaved) from frame offsetSamples, wrapping past the
  /// end like GetData. Data longer than the clip keeps only its last clip-length part.
  bool SetData(std::span<const float> data, int offsetSamples);

  /// Direct read access for the mixer: samples() * channels() interleaved values.
  const float* Data() const { return data_.data(); }

 private:
  AudioClip(std::string name, int lengthSamples, int channels, int frequency);

  std::string name_;
  int samples_ = 0;
  int channels_ = 1;
  int frequency_ = 44100;
  std::vector<float> data_;
};

}  // namespace engine
