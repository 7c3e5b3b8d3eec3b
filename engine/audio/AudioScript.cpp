/*
 * Registers script commands that feed the simulated microphone or check that an object is
 * sounding. The result tells the script what went wrong: BadArgs for a malformed argument,
 * GameError when the microphone is absent or a file cannot be read, and Expectation when a check
 * does not hold. The handlers capture nothing and look up the microphone or object on each call,
 * so they can be registered before either exists.
 */
#include "engine/audio/AudioScript.h"

#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessMicrophone.h"
#include "engine/core/GameObject.h"
#include "engine/script/ScriptRegistry.h"

namespace engine {

namespace {

// The simulated microphone, or why there is none.
HeadlessMicrophone* SimulatedMicrophone(Engine& engine) { return engine.System<AudioSystem>().Headless(); }

}  // namespace

void RegisterAudioScriptCommands(ScriptRegistry& registry) {
  registry.Add({"mic", "FILE.wav", "feed a WAV into the simulated microphone from now", ScriptArgs::Exactly(1),
                [](Engine& engine, const ScriptWords& args) {
                  if (args[0].empty()) return ScriptResult::BadArgs("missing argument");
                  HeadlessMicrophone* mic = SimulatedMicrophone(engine);
                  if (!mic) return ScriptResult::GameError("there is no simulated microphone");
                  if (!mic->FeedWav(args[0], mic->Now())) return ScriptResult::GameError("cannot read " + args[0]);
                  return ScriptResult::Ok();
                }});
  registry.Add({"mic-silence", "SECONDS", "silence on the microphone for that long from now", ScriptArgs::Exactly(1),
                [](Engine& engine, const ScriptWords& args) {
                  const std::string& argument = args[0];
                  char* end = nullptr;
                  const double seconds = std::strtod(argument.c_str(), &end);
                  // The whole word must be a number: "abc" leaves end at the start and "2.5s"
                  // leaves it on the "s". strtod also accepts "inf" and "nan", and NaN would pass
                  // the comparison with 0, hence isfinite.
                  if (end == argument.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0)
                    return ScriptResult::BadArgs("not a positive number of seconds: " + argument);
                  // Looked up after the argument check, so a bad number is reported as such even
                  // without a microphone.
                  HeadlessMicrophone* mic = SimulatedMicrophone(engine);
                  if (!mic) return ScriptResult::GameError("there is no simulated microphone");
                  mic->FeedSilence(seconds, mic->Now());
                  return ScriptResult::Ok();
                }});
  registry.Add({"expect-audio-playing", "NAME", "the object NAME has an audio source that is playing",
                ScriptArgs::Exactly(1), [](Engine&, const ScriptWords& args) {
                  GameObject* go = GameObject::Find(args[0]);
                  if (!go) return ScriptResult::Expectation("no object named \"" + args[0] + "\"");
                  // One playing source is enough, and a one-shot counts as well as the clip. An
                  // object with no audio source fails in the same way as a silent one.
                  for (AudioSource* source : go->GetComponents<AudioSource>())
                    if (source->isPlaying()) return ScriptResult::Ok();
                  return ScriptResult::Expectation("nothing plays on \"" + args[0] + "\"");
                }});
}

}  // namespace engine
