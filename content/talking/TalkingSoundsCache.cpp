#include "content/talking/TalkingSoundsCache.h"

#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "TalkingSoundsFingerprint.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/CacheFile.h"

namespace outdoor {

using engine::AudioClip;

namespace {

// Moves whenever the layout written by SaveTalkingSounds changes.
constexpr uint32_t kFormat = 1;
// Far more than the sounds (a few megabytes); a bigger file is not one of ours.
constexpr size_t kMaxBytes = 64u << 20;
// No clip of ours is longer than a minute.
constexpr int64_t kMaxFrames = 60 * 48000;

class Writer {
 public:
  template <class T>
  void Value(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    out_.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void Floats(const float* data, size_t n) {
    Value(static_cast<uint64_t>(n));
    out_.append(reinterpret_cast<const char*>(data), n * sizeof(float));
  }
  void Text(const std::string& s) {
    Value(static_cast<uint64_t>(s.size()));
    out_.append(s);
  }
  void Clips(const std::vector<std::shared_ptr<AudioClip>>& clips) {
    Value(static_cast<uint64_t>(clips.size()));
    for (const auto& c : clips) {
      Value(static_cast<uint8_t>(c != nullptr));
      if (!c) continue;
      Text(c->name());
      Value(static_cast<int32_t>(c->channels()));
      Value(static_cast<int32_t>(c->frequency()));
      Floats(c->Data(), static_cast<size_t>(c->samples()) * static_cast<size_t>(c->channels()));
    }
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// Every read checks there is enough left, so a file that passed its checksum but lies
// about a size still cannot read past its end.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  template <class T>
  bool Value(T& v) {
    if (in_.size() - pos_ < sizeof v) return false;
    std::memcpy(&v, in_.data() + pos_, sizeof v);
    pos_ += sizeof v;
    return true;
  }
  bool Text(std::string& s) {
    uint64_t n = 0;
    if (!Value(n) || n > in_.size() - pos_) return false;
    s.assign(in_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  bool Floats(std::vector<float>& v) {
    uint64_t n = 0;
    if (!Value(n) || n > (in_.size() - pos_) / sizeof(float)) return false;
    v.resize(n);
    std::memcpy(v.data(), in_.data() + pos_, n * sizeof(float));
    pos_ += n * sizeof(float);
    return true;
  }
  bool Clips(std::vector<std::shared_ptr<AudioClip>>& out) {
    uint64_t count = 0;
    if (!Value(count) || count > 64) return false;
    std::vector<float> data;
    for (uint64_t i = 0; i < count; ++i) {
      uint8_t present = 0;
      if (!Value(present) || present > 1) return false;
      if (!present) {
        out.push_back(nullptr);
        continue;
      }
      std::string name;
      int32_t channels = 0, frequency = 0;
      if (!Text(name) || !Value(channels) || !Value(frequency) || !Floats(data)) return false;
      if (channels < 1 || channels > 8 || frequency < 8000 || frequency > 192000 || data.empty() ||
          data.size() % static_cast<size_t>(channels) != 0 ||
          static_cast<int64_t>(data.size() / static_cast<size_t>(channels)) > kMaxFrames)
        return false;
      auto clip = AudioClip::Create(std::move(name), static_cast<int>(data.size() / static_cast<size_t>(channels)),
                                    channels, frequency);
      if (!clip || !clip->SetData(std::span<const float>(data), 0)) return false;
      out.push_back(std::move(clip));
    }
    return true;
  }
  bool done() const { return pos_ == in_.size(); }

 private:
  std::string_view in_;
  size_t pos_ = 0;
};

}  // namespace

std::string_view TalkingSoundsCodeFingerprint() { return kTalkingSoundsFingerprint; }
std::string_view TalkingSoundsCodeFiles() { return kTalkingSoundsFingerprintFiles; }

engine::CacheFiles TalkingSoundsFiles(content::DinoSpecies species) {
  return engine::CacheFiles(std::string("voice-") + content::Info(species).displayName, "DSND", kFormat);
}

uint64_t TalkingSoundsKey(content::DinoSpecies species, std::string_view codeFingerprint) {
  return engine::ContentHash().Text(codeFingerprint).Value(kFormat).Value(static_cast<int>(species)).value();
}

std::string SaveTalkingSounds(const TalkingSounds& sounds) {
  Writer w;
  w.Clips(sounds.touch);
  w.Value(static_cast<uint64_t>(sounds.touchDelay.size()));
  for (float d : sounds.touchDelay) w.Value(d);
  w.Clips(sounds.bigActions);
  return w.take();
}

bool LoadTalkingSounds(std::string_view bytes, TalkingSounds& out) {
  Reader r(bytes);
  TalkingSounds s;
  uint64_t delays = 0;
  if (!r.Clips(s.touch) || !r.Value(delays) || delays > 64) return false;
  s.touchDelay.resize(delays);
  for (float& d : s.touchDelay)
    if (!r.Value(d) || !(d >= 0 && d < 60)) return false;
  if (!r.Clips(s.bigActions) || !r.done()) return false;
  out = std::move(s);
  return true;
}

TalkingSounds LoadOrMakeTalkingSounds(engine::Engine& engine, content::DinoSpecies species) {
  const engine::CacheFiles files = TalkingSoundsFiles(species);
  const uint64_t key = TalkingSoundsKey(species, TalkingSoundsCodeFingerprint());
  const std::string path = files.PathFor(engine.application(), key);
  const char* name = content::Info(species).displayName;
  engine::CacheReadResult cached = files.Read(path, key, kMaxBytes);
  if (cached.ok()) {
    TalkingSounds sounds;
    if (LoadTalkingSounds(cached.payload, sounds)) return sounds;
    cached.status = engine::CacheReadStatus::Damaged;
    cached.why = "it holds no whole set of sounds";
  }
  if (cached.status == engine::CacheReadStatus::Damaged)
    engine.log().Write(engine::LogLevel::Warning, std::string("TalkingSounds: the cached ") + name + " sounds " + path +
                                                      " are damaged (" + cached.why + "); making them again");
  else if (cached.status == engine::CacheReadStatus::Stale)
    engine.log().Write(engine::LogLevel::Info, std::string("TalkingSounds: the cached ") + name + " sounds were " +
                                                   cached.why + "; making them again");
  TalkingSounds sounds = MakeTalkingSounds(species);
  if (!path.empty() && !files.Write(path, key, SaveTalkingSounds(sounds)))
    engine.log().Write(engine::LogLevel::Warning,
                       std::string("TalkingSounds: could not keep the ") + name + " sounds in " + path);
  return sounds;
}

}  // namespace outdoor
