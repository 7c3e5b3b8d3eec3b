// Costs the game pays on the main thread: preference reads (every frame in places),
// preference writes (each one a committed transaction), and PNG work for the house-ad
// cache and screenshots.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/PngCodec.h"
#include "engine/platform/PreferencesStore.h"

namespace {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dino-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

engine::PreferencesStore OpenStore(const TempFolder& dir) {
  engine::PreferencesStoreSettings settings;
  settings.path = dir.File("prefs.sqlite");
  settings.log = [](int, const std::string&) {};
  return engine::PreferencesStore(std::move(settings));
}

// Reads come from memory; this is the price of a lookup among a realistic number of keys.
void BM_PrefsGetInt(benchmark::State& state) {
  TempFolder dir;
  auto store = OpenStore(dir);
  for (int i = 0; i < 500; ++i) store.SetInt("Album1-Shape2-Element" + std::to_string(i) + "-position", i);
  store.SetInt("GameCoins", 200);
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("GameCoins", 0));
}
BENCHMARK(BM_PrefsGetInt);

// Every Set is committed before it returns: the cost of the crash safety.
void BM_PrefsSetInt(benchmark::State& state) {
  TempFolder dir;
  auto store = OpenStore(dir);
  int value = 0;
  for (auto _ : state) store.SetInt("GameCoins", ++value);
}
BENCHMARK(BM_PrefsSetInt)->Unit(benchmark::kMicrosecond);

// The colouring book writes three strings per fill step when it saves its history.
void BM_PrefsSaveHistoryOf100Steps(benchmark::State& state) {
  TempFolder dir;
  auto store = OpenStore(dir);
  for (auto _ : state) {
    for (int j = 0; j < 100; ++j) {
      const std::string prefix = "Album1-Shape3-Element" + std::to_string(j);
      store.SetString(prefix + "-position", "123.5,456.25");
      store.SetString(prefix + "-oldColor", "255,255,255,255");
      store.SetString(prefix + "-newColor", "12,200,40,255");
    }
    store.Save();
  }
}
BENCHMARK(BM_PrefsSaveHistoryOf100Steps)->Unit(benchmark::kMillisecond);

engine::PixelImage Poster(int width, int height) {
  engine::PixelImage image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y / 4);
      p[2] = static_cast<std::uint8_t>((x ^ y) & 0x30);
      p[3] = 255;
    }
  return image;
}

// A full-screen house-ad picture, as cached after each download.
void BM_PngEncodeAdPicture(benchmark::State& state) {
  const engine::PixelImage image = Poster(480, 800);
  const engine::PngCodec codec;
  for (auto _ : state) benchmark::DoNotOptimize(codec.Encode(image));
}
BENCHMARK(BM_PngEncodeAdPicture)->Unit(benchmark::kMillisecond);

void BM_PngDecodeAdPicture(benchmark::State& state) {
  const engine::PngCodec codec;
  const auto bytes = codec.Encode(Poster(480, 800));
  for (auto _ : state) benchmark::DoNotOptimize(codec.Decode(*bytes));
}
BENCHMARK(BM_PngDecodeAdPicture)->Unit(benchmark::kMillisecond);

}  // namespace
