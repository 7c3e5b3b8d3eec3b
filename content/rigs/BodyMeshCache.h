#pragma once
// Making a species' skin takes a good part of a second, so a run keeps each one it made
// in the game's data folder and later runs read it back. A file is named by a hash of
// the rig and of the code that makes skins (fingerprinted at build time), so a changed
// rig or an edited generator makes a new skin; a damaged file is made again. Private to
// content/rigs.
#include <cstdint>
#include <string>
#include <string_view>

#include "content/rigs/RigLayout.h"
#include "engine/render/Mesh.h"

namespace engine {
class CacheFiles;
class Engine;
}

namespace content {

// The fingerprint of the skin generator's code in this build.
std::string_view SkinCodeFingerprint();
// The files the fingerprint was made from, relative to the source folder, one a line.
std::string_view SkinCodeFiles();

// Where a species' skins are kept (one file a species, the latest).
engine::CacheFiles BodyMeshFiles(DinoSpecies species);

// What names the skin of `rig` made by code with `codeFingerprint`.
uint64_t BodyMeshKey(const RigLayout& rig, std::string_view codeFingerprint);

// The skin of `rig`: read from the cache when an intact file for it is there, else made
// (MakeBodyMesh) and kept for the next run. Without a writable data folder it is just
// made.
engine::MeshPtr LoadOrMakeBodyMesh(engine::Engine& engine, const RigLayout& rig);

// The skin as bytes and back; false (and `out` untouched) when the bytes do not hold
// a whole, valid mesh.
std::string SaveBodyMesh(const engine::Mesh& mesh);
bool LoadBodyMesh(std::string_view bytes, engine::Mesh& out);

}  // namespace content
