#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;

/// The current engine's microphones, in the usual game-engine spelling. Device names
/// come from devices(); "" (or null) means the default device. With no device at all
/// devices() is empty, Start returns an empty clip and nothing records.
class Microphone {
 public:
  static std::vector<std::string> devices();
  /// Starts recording into a new mono clip of lengthSec * frequency samples used as a
  /// ring buffer: with loop the recording wraps to sample 0 and goes on, without it
  /// stops when the clip is full. The clip fills once per frame, before Update.
  static std::shared_ptr<AudioClip> Start(const std::string& deviceName, bool loop, int lengthSec,
                                          int frequency);
  static void End(const std::string& deviceName);
  static bool IsRecording(const std::string& deviceName);
  /// Index of the next sample to be written into the recording's clip; 0 when the
  /// device does not record.
  static int GetPosition(const std::string& deviceName);
};

}  // namespace engine
