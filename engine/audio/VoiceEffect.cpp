/*
 * Runs a voice through a chain of effect stages chosen by kind, in place. The constructor builds
 * the chain, and Configure turns the level and sample rate into stage settings; it runs again
 * after each SetLevel and Prepare. Configure finds stages by index with unchecked casts, so its
 * switch and the constructor's must agree on the order and type of stages. On a bus of several
 * channels, Process runs the stages before firstWide_ on a mono mix, copies the result to the
 * channels and runs the rest on all of them.
 */
#include "engine/audio/VoiceEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/PitchShifter.h"
#include "engine/audio/VoiceEffectStages.h"

namespace engine {

using namespace voice_detail;

namespace {

// Indexed by the enum's value, so the order must match VoiceEffectKind. A new kind also needs the
// loop limit in FromName raised.
constexpr const char* kNames[] = {"Common", "Robot", "Zombie", "Child", "Deep",
                                  "Giant",  "Echo",  "Ghost",  "Cave",  "Chipmunk"};

template <typename T>
T* Add(std::vector<std::unique_ptr<AudioEffect>>& stages) {
  stages.push_back(std::make_unique<T>());
  return static_cast<T*>(stages.back().get());
}

template <typename T>
T* Stage(std::vector<std::unique_ptr<AudioEffect>>& stages, size_t index) {
  return static_cast<T*>(stages[index].get());
}

// 0 dB gives 1, 20 dB gives 10, and 6 dB is close to 2.
float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

}  // namespace

const char* VoiceEffect::Name(VoiceEffectKind kind) { return kNames[static_cast<int>(kind)]; }

// Matches the exact spelling, case included; an unknown name gives nullopt.
std::optional<VoiceEffectKind> VoiceEffect::FromName(std::string_view name) {
  for (int i = 0; i < 10; ++i) {
    if (name == kNames[i]) return static_cast<VoiceEffectKind>(i);
  }
  return std::nullopt;
}

VoiceEffect::VoiceEffect(VoiceEffectKind kind) : kind_(kind) {
  // The chain's shape is fixed per kind; Configure maps the level onto its settings.
  auto& s = stages_;
  switch (kind_) {
    case VoiceEffectKind::Common:
      Add<Gain>(s);
      break;
    case VoiceEffectKind::Robot:
      Add<Filters>(s);  // telephone band
      Add<RingModulator>(s);
      Add<Comb>(s);
      Add<Gain>(s);
      break;
    case VoiceEffectKind::Zombie:
      Add<PitchShifter>(s);
      Add<Filters>(s);  // chesty low-mids before the drive
      Add<Waveshaper>(s);
      Add<Tremolo>(s);
      Add<Filters>(s);  // tame the fizz
      break;
    case VoiceEffectKind::Child:
      Add<PitchShifter>(s);
      Add<Filters>(s);
      break;
    case VoiceEffectKind::Deep:
      Add<PitchShifter>(s);
      Add<Filters>(s);
      break;
    case VoiceEffectKind::Giant:
      Add<PitchShifter>(s);
      Add<Filters>(s);
      Add<Reverb>(s);
      Add<Gain>(s);
      break;
    case VoiceEffectKind::Echo:
      Add<Echo>(s);
      Add<Gain>(s);
      break;
    case VoiceEffectKind::Ghost:
      Add<Filters>(s);
      Add<ModulatedDelay>(s);  // wavering pitch
      Add<ModulatedDelay>(s);  // breathy flanged double
      Add<Tremolo>(s);
      Add<Reverb>(s);
      Add<Gain>(s);
      break;
    case VoiceEffectKind::Cave:
      Add<Filters>(s);
      Add<EarlyReflections>(s);
      Add<Reverb>(s);
      Add<Gain>(s);
      break;
    case VoiceEffectKind::Chipmunk:
      Add<PitchShifter>(s);
      Add<Filters>(s);
      break;
  }
  // Without a reverb or early reflections the whole chain runs in mono. Robot keeps 4, its number
  // of stages, while Giant gets 2, the index of its Reverb, so the Gain behind it handles all
  // channels.
  firstWide_ = stages_.size();
  for (size_t i = 0; i < stages_.size(); ++i) {
    if (dynamic_cast<Reverb*>(stages_[i].get()) || dynamic_cast<EarlyReflections*>(stages_[i].get())) {
      firstWide_ = i;
      break;
    }
  }
  Configure();
}

VoiceEffect::~VoiceEffect() = default;

void VoiceEffect::SetLevel(float level) {
  // The finite check comes first because clamp would let a NaN through, and from there it would
  // reach the settings of the stages.
  level_ = std::clamp(std::isfinite(level) ? level : kDefaultLevel, kMinLevel, kMaxLevel);
  Configure();
}

void VoiceEffect::Prepare(int sampleRate, int channels, int maxFrames) {
  sampleRate_ = sampleRate;
  channels_ = channels;
  // Until the chain makes width the channels carry the same voice: run that part once,
  // on their mix, instead of once per channel.
  for (size_t i = 0; i < stages_.size(); ++i) {
    stages_[i]->Prepare(sampleRate, i < firstWide_ ? 1 : channels, maxFrames);
  }
  // Sized ahead of time so that Process need not allocate for blocks up to maxFrames.
  mono_.assign(static_cast<size_t>(std::max(1, maxFrames)), 0.0f);
  // Filter coefficients depend on the sample rate, so they are worked out again for the new one.
  Configure();
}

void VoiceEffect::Configure() {
  const float L = level_;
  // The constructor configures the chain before Prepare has supplied a rate; 48000 stands in until
  // then.
  const float rate = sampleRate_ > 0 ? static_cast<float>(sampleRate_) : 48000.0f;
  auto& s = stages_;
  auto filters = [&](size_t i) -> std::vector<Biquad>& { return Stage<Filters>(s, i)->filters; };
  // Resizing to the count already there leaves the existing filters in place, so a change of level
  // does not replace them with new ones.
  auto setFilters = [&](size_t i, size_t count) -> std::vector<Biquad>& {
    auto& f = filters(i);
    f.resize(count);
    return f;
  };
  switch (kind_) {
    case VoiceEffectKind::Common:
      // Level 5 leaves the voice unchanged; each step is 1.2 dB, so level 10 gives 6 dB, about
      // double.
      Stage<Gain>(s, 0)->gain = DbToGain((L - 5.0f) * 1.2f);
      break;
    case VoiceEffectKind::Robot: {
      auto& f = setFilters(0, 2);
      f[0].HighPass(rate, 280.0f);
      f[1].LowPass(rate, 3800.0f);
      auto* ring = Stage<RingModulator>(s, 1);
      ring->frequency = 50.0f + 10.0f * L;
      ring->mix = 0.45f + 0.05f * L;
      auto* comb = Stage<Comb>(s, 2);
      comb->delaySeconds = 0.006f;
      // Feedback has to stay below 1 for the comb to die away; level 10 gives 0.75.
      comb->feedback = 0.3f + 0.045f * L;
      Stage<Gain>(s, 3)->gain = 2.5f;  // the band limit, ring modulation and comb cost loudness
      break;
    }
    case VoiceEffectKind::Zombie: {
      // Level 5 shifts down 3 semitones. The shift, the drive, the tremolo depth and the final
      // low-pass all follow the level, so the voice gets lower, harsher and duller together.
      Stage<PitchShifter>(s, 0)->SetSemitones(-(1.0f + 0.4f * L));
      auto& pre = setFilters(1, 1);
      pre[0].Peak(rate, 320.0f, 0.9f, 5.0f);
      auto* shaper = Stage<Waveshaper>(s, 2);
      shaper->drive = 1.5f + 0.9f * L;
      shaper->output = 0.3f;  // saturation packs the level; this keeps it with the other voices
      auto* trem = Stage<Tremolo>(s, 3);
      trem->frequency = 6.0f;
      trem->depth = 0.15f + 0.03f * L;
      auto& post = setFilters(4, 2);
      post[0].LowPass(rate, 2600.0f - 80.0f * L);
      post[1].HighPass(rate, 90.0f);
      break;
    }
    case VoiceEffectKind::Child: {
      // Level 5 gives 6 semitones up, half an octave.
      Stage<PitchShifter>(s, 0)->SetSemitones(3.0f + 0.6f * L);
      auto& f = setFilters(1, 2);
      f[0].HighPass(rate, 160.0f);
      f[1].HighShelf(rate, 3000.0f, 1.0f + 0.4f * L);
      break;
    }
    case VoiceEffectKind::Deep: {
      // Level 5 gives 5 semitones down, with the low shelf raised by 3.5 dB and the high shelf cut
      // by 2.5 dB.
      Stage<PitchShifter>(s, 0)->SetSemitones(-(2.0f + 0.6f * L));
      auto& f = setFilters(1, 2);
      f[0].LowShelf(rate, 220.0f, 1.0f + 0.5f * L);
      f[1].HighShelf(rate, 4000.0f, -(1.0f + 0.3f * L));
      break;
    }
    case VoiceEffectKind::Giant: {
      // Level 5 gives 10 semitones down and, with the line below, a tempo of 0.94.
      Stage<PitchShifter>(s, 0)->SetSemitones(-(6.0f + 0.8f * L));
      // A giant takes its time: slower speech at the same pitch.
      Stage<PitchShifter>(s, 0)->SetTempo(1.0f - 0.012f * L);
      auto& f = setFilters(1, 2);
      f[0].Peak(rate, 110.0f, 1.0f, 4.0f + 0.4f * L);
      f[1].LowPass(rate, 5000.0f);
      auto* rev = Stage<Reverb>(s, 2);
      rev->roomSize = 0.7f + 0.02f * L;
      rev->damping = 0.5f;
      rev->reverb.wet = 0.15f + 0.03f * L;
      rev->reverb.dry = 1.0f;
      Stage<Gain>(s, 3)->gain = 0.85f;
      break;
    }
    case VoiceEffectKind::Echo: {
      auto* echo = Stage<Echo>(s, 0);
      echo->delaySeconds = 0.3f;
      // Each repeat feeds the next, so this too must stay below 1: level 5 gives 0.475, level 10
      // gives 0.75.
      echo->feedback = 0.2f + 0.055f * L;
      echo->wet = 0.5f + 0.03f * L;
      echo->dampingHz = 3500.0f;
      Stage<Gain>(s, 1)->gain = 0.8f;
      break;
    }
    case VoiceEffectKind::Ghost: {
      auto& f = setFilters(0, 2);
      f[0].HighPass(rate, 350.0f);
      f[1].HighShelf(rate, 5000.0f, 4.0f);
      auto* vib = Stage<ModulatedDelay>(s, 1);
      vib->baseDelaySeconds = 0.008f;
      // The swing must stay smaller than the base delay, or the delay would go below zero. At
      // level 10 it is 3.3 ms against 8 ms.
      vib->depthSeconds = 0.0008f + 0.00025f * L;
      vib->rate = 3.5f;
      vib->mix = 1.0f;
      vib->feedback = 0.0f;
      auto* flange = Stage<ModulatedDelay>(s, 2);
      flange->baseDelaySeconds = 0.004f;
      flange->depthSeconds = 0.003f;
      flange->rate = 0.25f;
      flange->mix = 0.5f;
      flange->feedback = 0.5f;
      auto* trem = Stage<Tremolo>(s, 3);
      trem->frequency = 2.0f;
      trem->depth = 0.1f + 0.03f * L;
      auto* rev = Stage<Reverb>(s, 4);
      rev->roomSize = 0.88f + 0.01f * L;
      rev->damping = 0.15f;
      rev->reverb.wet = 0.25f + 0.035f * L;
      // The direct voice gives way as the reverb grows: at level 5 wet is 0.425 and dry 0.75.
      rev->reverb.dry = 0.85f - 0.02f * L;
      Stage<Gain>(s, 5)->gain = 1.5f;
      break;
    }
    case VoiceEffectKind::Cave: {
      auto& f = setFilters(0, 1);
      f[0].LowPass(rate, 7000.0f);
      Stage<EarlyReflections>(s, 1)->wet = 0.25f + 0.03f * L;
      auto* rev = Stage<Reverb>(s, 2);
      rev->roomSize = 0.75f + 0.02f * L;
      rev->damping = 0.35f;
      rev->reverb.wet = 0.3f + 0.04f * L;
      rev->reverb.dry = 0.9f;
      Stage<Gain>(s, 3)->gain = 0.8f;
      break;
    }
    case VoiceEffectKind::Chipmunk: {
      // Level 5 gives 12 semitones, exactly one octave up.
      Stage<PitchShifter>(s, 0)->SetSemitones(7.0f + L);
      auto& f = setFilters(1, 1);
      f[0].HighPass(rate, 200.0f);
      break;
    }
  }
}

void VoiceEffect::Process(float* data, int frames) {
  // With one channel there is nothing to mix down, and with a wide first stage no mono part to
  // run.
  if (channels_ <= 1 || firstWide_ == 0) {
    for (auto& st : stages_) st->Process(data, frames);
    return;
  }
  const size_t n = static_cast<size_t>(frames);
  // Covers blocks longer than the maxFrames given to Prepare, at the price of an allocation.
  if (mono_.size() < n) mono_.resize(n);
  float* mono = mono_.data();
  if (channels_ == 2) {
    // An average, not a sum, so a voice that is equal on both sides keeps its level: 0.4 and 0.4
    // give 0.4.
    for (size_t f = 0; f < n; ++f) mono[f] = 0.5f * (data[2 * f] + data[2 * f + 1]);
  } else {
    const float scale = 1.0f / static_cast<float>(channels_);
    for (size_t f = 0; f < n; ++f) {
      float sum = 0;
      for (int c = 0; c < channels_; ++c) sum += data[f * channels_ + c];
      mono[f] = sum * scale;
    }
  }
  // Prepare set these stages up for one channel, so they must get the mono buffer; the split here
  // has to match the one there.
  for (size_t i = 0; i < firstWide_; ++i) stages_[i]->Process(mono, frames);
  if (channels_ == 2) {
    // Overwrites the channels with the processed mix, so differences between them on input are
    // gone from here on.
    for (size_t f = 0; f < n; ++f) data[2 * f] = data[2 * f + 1] = mono[f];
  } else {
    for (size_t f = 0; f < n; ++f) {
      for (int c = 0; c < channels_; ++c) data[f * channels_ + c] = mono[f];
    }
  }
  for (size_t i = firstWide_; i < stages_.size(); ++i) stages_[i]->Process(data, frames);
}

void VoiceEffect::EndOfInput() {
  // Only the pitch shifter holds audio back; later stages then ring on what it pushes out.
  for (auto& st : stages_) st->EndOfInput();
}

bool VoiceEffect::IsRinging(int64_t framesSinceInput) const {
  // One stage still sounding is enough to keep the whole chain going, for example a reverb tail
  // after the other stages have gone quiet.
  for (const auto& st : stages_) {
    if (st->IsRinging(framesSinceInput)) return true;
  }
  return false;
}

}  // namespace engine
