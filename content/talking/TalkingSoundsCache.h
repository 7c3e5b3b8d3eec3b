#pragma once
// The talking dinosaur's sounds take a noticeable part of the scene's start to
// synthesise, so a run keeps them in the game's data folder and later runs read them
// back. The file is named by the species and a build-time fingerprint of the code that
// makes them (the sound recipes and the synthesiser), so an edit to either makes them
// anew; a damaged file is made again.
#include <cstdint>
#include <string>
#include <string_view>

#include "content/talking/TalkingSounds.h"

namespace engine {
class CacheFiles;
class Engine;
}  // namespace engine

namespace outdoor {

// The fingerprint of the sounds' code in this build, and its files (one a line).
std::string_view TalkingSoundsCodeFingerprint();
std::string_view TalkingSoundsCodeFiles();

// Where a species' sounds are kept (one file a species, the latest).
engine::CacheFiles TalkingSoundsFiles(content::DinoSpecies species);
uint64_t TalkingSoundsKey(content::DinoSpecies species, std::string_view codeFingerprint);

// The species' sounds: read from the cache when an intact file for them is there, else
// made (MakeTalkingSounds) and kept for the next run.
TalkingSounds LoadOrMakeTalkingSounds(engine::Engine& engine, content::DinoSpecies species);

// The sounds as bytes and back; false (and `out` untouched) unless the bytes hold them
// all, whole.
std::string SaveTalkingSounds(const TalkingSounds& sounds);
bool LoadTalkingSounds(std::string_view bytes, TalkingSounds& out);

}  // namespace outdoor
