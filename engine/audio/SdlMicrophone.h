#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/MicrophoneBackend.h"

namespace engine {

/// Desktop capture through SDL2. SDL converts from the hardware's format to mono float
/// at the requested rate; samples are queued by SDL and dequeued once per frame.
class SdlMicrophone : public MicrophoneBackend {
 public:
  /// Initialises SDL's audio subsystem; with no audio driver Devices() is empty.
  SdlMicrophone();
  ~SdlMicrophone() override;
  SdlMicrophone(const SdlMicrophone&) = delete;
  SdlMicrophone& operator=(const SdlMicrophone&) = delete;

  std::vector<std::string> Devices() override;
  std::unique_ptr<MicrophoneStream> Open(const std::string& device, int frequency) override;

 private:
  bool initialised_ = false;
};

}  // namespace engine
