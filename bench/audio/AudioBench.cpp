// Real-time factors of the voice effects and of the mixer. The "realtime" counter is
// seconds of audio processed per second of wall time: goals are 500x for every voice on
// a 10 kHz mono bus and 50x for 32 sources through the voices at 48 kHz stereo.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerEngine.h"
#include "engine/audio/AudioVoice.h"
#include "engine/audio/VoiceEffect.h"
#include "engine/audio/VoiceMixer.h"

namespace {

using namespace engine;

// A voiced, speech-like signal: a gliding buzz with noise, so pitch shifters and
// reverbs work as hard as they do on a voice (silence would let some of them idle).
std::vector<float> Voiceish(int rate, int channels, float seconds) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  const size_t frames = static_cast<size_t>(seconds * rate);
  std::vector<float> out(frames * channels);
  double phase = 0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    phase += (120.0 + 30.0 * std::sin(2 * std::numbers::pi * 0.7 * t)) / rate;
    const float saw = static_cast<float>(2.0 * (phase - std::floor(phase)) - 1.0);
    const float v = 0.25f * saw + 0.03f * noise(rng);
    for (int c = 0; c < channels; ++c) out[i * channels + c] = v;
  }
  return out;
}

void BM_VoiceEffect(benchmark::State& state) {
  const auto kind = static_cast<VoiceEffectKind>(state.range(0));
  const int rate = static_cast<int>(state.range(1));
  const int channels = static_cast<int>(state.range(2));
  constexpr int kBlock = 512;
  VoiceEffect effect(kind);
  effect.Prepare(rate, channels, kBlock);
  const auto input = Voiceish(rate, channels, 2.0f);
  std::vector<float> block(static_cast<size_t>(kBlock) * channels);
  size_t pos = 0;
  for (auto _ : state) {
    if (pos + block.size() > input.size()) pos = 0;
    std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(pos), block.size(), block.begin());
    pos += block.size();
    effect.Process(block.data(), kBlock);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetLabel(VoiceEffect::Name(kind));
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / rate, benchmark::Counter::kIsRate);
}

void EffectArgs(benchmark::internal::Benchmark* b) {
  for (int k = 0; k < 10; ++k) {
    b->Args({k, 10000, 1});
    b->Args({k, 48000, 2});
  }
}
BENCHMARK(BM_VoiceEffect)->Apply(EffectArgs)->ArgNames({"voice", "rate", "channels"});

// 32 playing 10 kHz sources mixed to 48 kHz stereo in 1/60 s frames. groups = 10
// spreads them over all ten voice groups (every chain running at once, the worst case);
// 1 sends one source through the dearest voice and the rest dry, as the talking scene
// does with its repeated voice among the other sounds; 0 is all dry.
void BM_Mixer32Sources(benchmark::State& state) {
  constexpr int kRate = 48000;
  constexpr int kFrame = kRate / 60;
  AudioMixerEngine mix(kRate, 2);
  auto mixer = VoiceMixer::Create();
  const auto mono = Voiceish(10000, 1, 3.0f);
  auto clip = AudioClip::Create("voice", static_cast<int>(mono.size()), 1, 10000);
  clip->SetData(mono, 0);
  std::vector<std::shared_ptr<AudioVoice>> voices;
  const int groups = static_cast<int>(state.range(0));
  for (int i = 0; i < 32; ++i) {
    auto v = std::make_shared<AudioVoice>();
    v->clip = clip;
    v->loop = true;
    v->volume = 0.05f;
    v->pitch = 0.9f + 0.01f * static_cast<float>(i);
    if (groups == 10) v->outputGroup = mixer->FindGroup(VoiceEffect::Name(static_cast<VoiceEffectKind>(i % 10)));
    if (groups == 1 && i == 0) v->outputGroup = mixer->FindGroup("Ghost");
    mix.AddVoice(v);
    v->Play();
    voices.push_back(v);
  }
  std::vector<float> out(static_cast<size_t>(kFrame) * 2);
  for (auto _ : state) {
    mix.Render(out.data(), kFrame);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(groups == 10 ? "spread over the ten voices" : groups == 1 ? "one through a voice" : "dry");
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrame / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mixer32Sources)->Arg(10)->Arg(1)->Arg(0)->ArgName("groups");

}  // namespace
