#pragma once
namespace engine {

class ScriptRegistry;

/// The audio lines of a headless input script:
///   mic FILE                     feed a sound file into the simulated microphone from now
///   mic-silence SECONDS          silence on the microphone for that long from now
///                                (replacing whatever was fed there)
///   expect-audio-playing NAME    the object NAME has an AudioSource that is playing
void RegisterAudioScriptCommands(ScriptRegistry& registry);

}  // namespace engine
