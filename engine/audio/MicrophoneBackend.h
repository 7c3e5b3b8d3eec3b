#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// An open capture: mono float samples at the rate it was opened with.
class MicrophoneStream {
 public:
  virtual ~MicrophoneStream() = default;
  /// Appends every sample captured since the previous call. Called once per frame on
  /// the main thread.
  virtual void Read(std::vector<float>& out) = 0;
};

/// The microphones a platform offers. An empty Devices() list is a supported case: the
/// game then simply never hears anything.
class MicrophoneBackend {
 public:
  virtual ~MicrophoneBackend() = default;
  virtual std::vector<std::string> Devices() = 0;
  /// Opens a device ("" = the default one) capturing mono at frequency. Empty pointer
  /// (and a log line) when it does not exist or cannot be opened.
  virtual std::unique_ptr<MicrophoneStream> Open(const std::string& device, int frequency) = 0;
  /// Advances the backend's clock by realDt seconds before streams are read. Real
  /// devices run on their own clock and ignore it.
  virtual void Advance(double realDt) { (void)realDt; }
};

/// A platform without any microphone.
class NoMicrophoneBackend : public MicrophoneBackend {
 public:
  std::vector<std::string> Devices() override { return {}; }
  std::unique_ptr<MicrophoneStream> Open(const std::string& device, int frequency) override;
};

}  // namespace engine
