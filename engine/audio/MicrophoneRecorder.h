#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/MicrophoneBackend.h"

namespace engine {

class AudioClip;

/// Records microphones into clips used as ring buffers: the game's microphone API.
/// Device names are those of Devices(); "" means the default (first) device.
/// Main thread only; Update runs once per frame before the game reads positions.
class MicrophoneRecorder {
 public:
  explicit MicrophoneRecorder(std::unique_ptr<MicrophoneBackend> backend);
  ~MicrophoneRecorder();

  std::vector<std::string> Devices() const;

  /// Starts recording into a new mono clip of lengthSec * frequency samples, named
  /// "Microphone". With loop the recording wraps to the start of the clip and goes on;
  /// without, it stops when the clip is full. Restarts a device that already records.
  /// Empty pointer (and a log line) when there is no such device or bad arguments.
  std::shared_ptr<AudioClip> Start(const std::string& device, bool loop, int lengthSec,
                                   int frequency);
  /// Stops recording; the clip keeps what was recorded.
  void End(const std::string& device);
  bool IsRecording(const std::string& device) const;
  /// Index of the next sample to be written into the clip, in [0, clip samples); 0 when
  /// the device does not record.
  int GetPosition(const std::string& device) const;

  /// Moves what the devices captured since the last call into their clips.
  void Update(double realDt);

  MicrophoneBackend& Backend() { return *backend_; }

 private:
  struct Recording {
    std::string device;  // resolved name
    std::unique_ptr<MicrophoneStream> stream;
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    int position = 0;
  };
  std::string Resolve(const std::string& device) const;
  const Recording* Find(const std::string& device) const;

  std::unique_ptr<MicrophoneBackend> backend_;
  std::vector<Recording> recordings_;
  std::vector<float> scratch_;
};

}  // namespace engine
