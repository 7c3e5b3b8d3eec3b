/*
 * Simulates a microphone by computing each captured sample on demand from one shared State: a
 * clock, a tape of timed sounds and a ring of recent game output. Feeding adds to the tape, Played
 * fills the ring and Advance moves the clock; a stream's Read then turns the time passed since its
 * last read into samples. A sound fed after Open is therefore still heard wherever the stream has
 * not read yet.
 */
#include "engine/audio/HeadlessMicrophone.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"

namespace engine {

std::unique_ptr<MicrophoneStream> NoMicrophoneBackend::Open(const std::string& device, int) {
  audio_detail::LogWarning("no microphone to open" +
                           (device.empty() ? std::string() : " (asked for \"" + device + "\")"));
  return nullptr;
}

// Shared by the microphone and its open streams, so a stream can still read after the microphone
// is destroyed.
struct HeadlessMicrophone::State {
  struct Sound {
    std::vector<float> samples;
    int frequency;
    double start;
    double end;
  };
  std::string name;
  double now = 0;
  std::vector<Sound> tape;  // later entries win
  // The room's echo of the game: a mono ring of what was played, by output frame.
  float leakGain = 0;
  double leakLatency = 0.05;
  int playedRate = 0;
  int64_t playedTo = 0;  // output frames played so far (the ring holds the last ones)
  std::vector<float> played;

  // The index counts samples from clock zero at the stream's rate. The echo is found by time:
  // index 4800 at 48000 Hz is 0.1 s, less 0.05 s of latency gives 0.05 s, which is frame 1200 of
  // output played at 24000 Hz.
  float SampleAt(int64_t index, int frequency) const {
    float v = TapeAt(index, frequency);
    if (leakGain > 0 && playedRate > 0) {
      const double t = static_cast<double>(index) / frequency - leakLatency;
      const int64_t j = std::llround(t * playedRate);
      const int64_t size = static_cast<int64_t>(played.size());
      // Frames from playedTo on are not played yet, and those more than a ring's length behind it
      // have been overwritten.
      if (j >= 0 && j < playedTo && j >= playedTo - size) v += leakGain * played[static_cast<size_t>(j % size)];
    }
    return v;
  }

  float TapeAt(int64_t index, int frequency) const {
    const double t = static_cast<double>(index) / frequency;
    for (auto it = tape.rbegin(); it != tape.rend(); ++it) {
      if (it->frequency == frequency && !it->samples.empty()) {
        // Integer arithmetic so a sound fed at the capture rate arrives bit for bit.
        const int64_t k = index - std::llround(it->start * frequency);
        // A sound starting at 0.5 s at 16000 Hz begins at index 8000, so index 8003 reads its
        // sample 3. Outside the sound the search goes on to earlier entries.
        if (k >= 0 && k < static_cast<int64_t>(it->samples.size())) {
          return it->samples[static_cast<size_t>(k)];
        }
        continue;
      }
      if (t < it->start || t >= it->end) continue;
      // Returning here instead of continuing is what lets fed silence hide older sounds.
      if (it->samples.empty()) return 0.0f;
      // An 8000 Hz sound starting at time 0 and read at 16000 Hz has index 3 at position 1.5,
      // halfway between samples 1 and 2.
      const double pos = (t - it->start) * it->frequency;
      const size_t i = static_cast<size_t>(pos);
      const float frac = static_cast<float>(pos - static_cast<double>(i));
      const float a = it->samples[std::min(i, it->samples.size() - 1)];
      const float b = it->samples[std::min(i + 1, it->samples.size() - 1)];
      return a + (b - a) * frac;
    }
    return 0.0f;
  }

  void Prune() {
    // Sounds that ended over a minute ago can no longer be captured.
    std::erase_if(tape, [this](const Sound& s) { return s.end < now - 60.0; });
  }
};

class HeadlessMicrophone::Stream : public MicrophoneStream {
 public:
  // Capture begins at the current clock time. Due() needs state_ and frequency_, so next_ must
  // stay declared after both.
  Stream(std::shared_ptr<State> state, int frequency)
      : state_(std::move(state)), frequency_(frequency), next_(Due()) {}

  void Read(std::vector<float>& out) override {
    const int64_t due = Due();
    // A stalled game cannot make a stream allocate without bound: keep at most a minute.
    const int64_t cap = static_cast<int64_t>(frequency_) * 60;
    if (due - next_ > cap) next_ = due - cap;
    out.reserve(out.size() + static_cast<size_t>(std::max<int64_t>(0, due - next_)));
    for (; next_ < due; ++next_) out.push_back(state_->SampleAt(next_, frequency_));
  }

 private:
  // The small addition absorbs rounding in the summed clock: ten steps of 0.1 s add up to just
  // under 1.0, which at 16000 Hz would floor to 15999 instead of 16000.
  int64_t Due() const {
    return static_cast<int64_t>(std::floor(state_->now * frequency_ + 1e-6));
  }
  std::shared_ptr<State> state_;
  int frequency_;
  int64_t next_;
};

HeadlessMicrophone::HeadlessMicrophone(std::string deviceName) : state_(std::make_shared<State>()) {
  state_->name = std::move(deviceName);
}

HeadlessMicrophone::~HeadlessMicrophone() = default;

std::vector<std::string> HeadlessMicrophone::Devices() { return {state_->name}; }

std::unique_ptr<MicrophoneStream> HeadlessMicrophone::Open(const std::string& device, int frequency) {
  if (!device.empty() && device != state_->name) {
    audio_detail::LogWarning("no microphone named \"" + device + "\"");
    return nullptr;
  }
  if (frequency <= 0 || frequency > 192000) {
    audio_detail::LogWarning("cannot record at " + std::to_string(frequency) + " Hz");
    return nullptr;
  }
  return std::make_unique<Stream>(state_, frequency);
}

void HeadlessMicrophone::Advance(double realDt) {
  if (realDt > 0) state_->now += realDt;
  state_->Prune();
}

double HeadlessMicrophone::Now() const { return state_->now; }

void HeadlessMicrophone::Feed(std::vector<float> samples, int frequency, double startTime) {
  if (frequency <= 0) return;
  const double end = startTime + static_cast<double>(samples.size()) / frequency;
  state_->tape.push_back(State::Sound{std::move(samples), frequency, startTime, end});
}

bool HeadlessMicrophone::FeedWav(const std::string& path, double startTime) {
  auto clip = AudioClip::LoadWav(path);
  if (!clip) return false;
  std::vector<float> mono(static_cast<size_t>(clip->samples()));
  const int ch = clip->channels();
  const float* d = clip->Data();
  for (size_t i = 0; i < mono.size(); ++i) {
    float sum = 0;
    for (int c = 0; c < ch; ++c) sum += d[i * ch + c];
    mono[i] = sum / ch;
  }
  Feed(std::move(mono), clip->frequency(), startTime);
  return true;
}

void HeadlessMicrophone::HearOutput(float gain, double latencySeconds) {
  state_->leakGain = std::isfinite(gain) ? std::max(0.0f, gain) : 0.0f;
  state_->leakLatency = std::max(0.0, latencySeconds);
}

void HeadlessMicrophone::Played(const float* data, int frames, int channels, int rate) {
  State& s = *state_;
  if (s.leakGain <= 0 || frames <= 0 || channels <= 0 || rate <= 0) return;
  if (rate != s.playedRate) {
    // Two seconds of what was played: more than any latency a room needs.
    s.playedRate = rate;
    s.played.assign(static_cast<size_t>(rate) * 2, 0.0f);
  }
  // The block ends now on this clock; frames are counted from the clock's start.
  const int64_t end = static_cast<int64_t>(std::llround(s.now * rate));
  const int64_t size = static_cast<int64_t>(s.played.size());
  for (int f = 0; f < frames; ++f) {
    float mono = 0;
    for (int c = 0; c < channels; ++c) mono += data[static_cast<size_t>(f) * channels + c];
    // At clock 1.0 s and 48000 Hz a block of 480 frames fills frames 47520 to 47999. Frames that
    // would fall before clock zero are dropped.
    const int64_t j = end - frames + f;
    if (j >= 0) s.played[static_cast<size_t>(j % size)] = mono / channels;
  }
  s.playedTo = std::max(s.playedTo, end);
}

void HeadlessMicrophone::FeedSilence(double seconds, double startTime) {
  if (!(seconds > 0)) return;
  // The rate of 1 is never used for lookup: with no samples, TapeAt checks only the time range.
  state_->tape.push_back(State::Sound{{}, 1, startTime, startTime + seconds});
}

}  // namespace engine
