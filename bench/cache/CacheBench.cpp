// Making the things the game keeps between runs against reading them back, for one
// species each: the skin (content::MakeBodyMesh) and the talking scene's sounds. The
// read goes through the cache file as a start does (file, checksum, decoding); the
// difference is what a start with a warm cache saves.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "content/rigs/BodyMesh.h"
#include "content/rigs/BodyMeshCache.h"
#include "content/talking/TalkingSoundsCache.h"
#include "engine/audio/AudioClip.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/platform/CacheFile.h"

using namespace engine;
using content::DinoSpecies;

namespace {

// A data folder of its own for the run, removed at the end.
struct DataFolder {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("dino-cachebench-" + std::to_string(::getpid()));
  DataFolder() { std::filesystem::create_directories(dir); }
  ~DataFolder() { std::filesystem::remove_all(dir); }
};

DinoSpecies SpeciesOf(const benchmark::State& state) {
  return state.range(0) == 0 ? DinoSpecies::Tyrannosaurus : DinoSpecies::Raptor;
}

void BM_SkinMade(benchmark::State& state) {
  const content::RigLayout rig = content::Layout(SpeciesOf(state));
  size_t vertices = 0;
  for (auto _ : state) vertices = content::MakeBodyMesh(rig)->vertices.size();
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_SkinMade)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SkinRead(benchmark::State& state) {
  DataFolder folder;
  auto eng = MakeHeadlessEngine();
  eng->application().dataPath = folder.dir.string();
  const content::RigLayout rig = content::Layout(SpeciesOf(state));
  content::LoadOrMakeBodyMesh(*eng, rig);  // made once and kept
  size_t vertices = 0, bytes = 0;
  for (auto _ : state) vertices = content::LoadOrMakeBodyMesh(*eng, rig)->vertices.size();
  for (const auto& e : std::filesystem::directory_iterator(folder.dir / "cache")) bytes += e.file_size();
  if (eng->log().Contains("making it again")) state.SkipWithError("the kept skin was not read");
  state.counters["vertices"] = static_cast<double>(vertices);
  state.counters["fileBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SkinRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TalkingSoundsMade(benchmark::State& state) {
  size_t clips = 0;
  for (auto _ : state) clips = outdoor::MakeTalkingSounds(SpeciesOf(state)).bigActions.size();
  state.counters["bigActions"] = static_cast<double>(clips);
}
BENCHMARK(BM_TalkingSoundsMade)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TalkingSoundsRead(benchmark::State& state) {
  DataFolder folder;
  auto eng = MakeHeadlessEngine();
  eng->application().dataPath = folder.dir.string();
  outdoor::LoadOrMakeTalkingSounds(*eng, SpeciesOf(state));
  size_t clips = 0;
  for (auto _ : state) clips = outdoor::LoadOrMakeTalkingSounds(*eng, SpeciesOf(state)).bigActions.size();
  if (eng->log().Contains("making them again")) state.SkipWithError("the kept sounds were not read");
  state.counters["bigActions"] = static_cast<double>(clips);
}
BENCHMARK(BM_TalkingSoundsRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
