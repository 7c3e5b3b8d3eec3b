#include "engine/audio/AudioScript.h"

#include <cstdlib>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessMicrophone.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// Script runners may hand the argument over quoted (file names with spaces); the
// quotes are not part of the name.
std::string Unquote(std::string_view s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return std::string(s);
}

AudioScriptResult Fail(std::string message) { return AudioScriptResult{true, false, std::move(message)}; }

}  // namespace

AudioScriptResult RunAudioScriptCommand(Engine& engine, std::string_view line) {
  line = Trim(line);
  const auto space = line.find_first_of(" \t");
  const std::string_view command = line.substr(0, space);
  const std::string argument = Unquote(space == std::string_view::npos ? std::string_view{} : Trim(line.substr(space)));
  if (command != "mic" && command != "mic-silence" && command != "expect-audio-playing") return {};
  if (argument.empty()) return Fail(std::string(command) + ": missing argument");

  AudioSystem& audio = engine.System<AudioSystem>();
  if (command == "expect-audio-playing") {
    GameObject* go = GameObject::Find(argument);
    if (!go) return Fail("expect-audio-playing: no object named \"" + argument + "\"");
    for (AudioSource* source : go->GetComponents<AudioSource>()) {
      if (source->isPlaying()) return AudioScriptResult{true, true, {}};
    }
    return Fail("expect-audio-playing: nothing plays on \"" + argument + "\"");
  }

  HeadlessMicrophone* mic = audio.Headless();
  if (!mic) return Fail(std::string(command) + ": there is no simulated microphone");
  if (command == "mic") {
    if (!mic->FeedWav(argument, mic->Now())) return Fail("mic: cannot read " + argument);
    return AudioScriptResult{true, true, {}};
  }
  char* end = nullptr;
  const double seconds = std::strtod(argument.c_str(), &end);
  if (end == argument.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0) {
    return Fail("mic-silence: not a positive number of seconds: " + argument);
  }
  mic->FeedSilence(seconds, mic->Now());
  return AudioScriptResult{true, true, {}};
}

}  // namespace engine
