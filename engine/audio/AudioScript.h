#pragma once
#include <string>
#include <string_view>

namespace engine {

class Engine;

/// The audio lines of a headless input script, for the script runner to hand over:
///   mic FILE                     feed a sound file into the simulated microphone from now
///   mic-silence SECONDS          silence on the microphone for that long from now
///                                (replacing whatever was fed there)
///   expect-audio-playing NAME    the object NAME has an AudioSource that is playing
/// The argument may be wrapped in double quotes (a name with spaces).
struct AudioScriptResult {
  /// False when the line is not an audio command (the runner tries its own).
  bool handled = false;
  /// False when the command failed or its expectation did not hold; message says why.
  bool ok = true;
  std::string message;
};

AudioScriptResult RunAudioScriptCommand(Engine& engine, std::string_view line);

}  // namespace engine
