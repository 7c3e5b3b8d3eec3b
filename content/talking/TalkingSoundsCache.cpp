/*
 * Turns a species' synthesised sounds into bytes and back, so they can be kept between runs.
 * LoadOrMakeTalkingSounds hands the engine's CachedOrMade the file, the key, a size limit and
 * three functions: load, save and make. Saving and loading walk the same sequence, touch clips,
 * delays, then big action clips, and the bytes carry no field names, so both sides must change
 * together. Loading checks counts and ranges as it goes and gives up at the first value that does
 * not fit.
 */
#include "content/talking/TalkingSoundsCache.h"

#include <span>
#include <vector>

#include "TalkingSoundsFingerprint.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/CacheBytes.h"
#include "engine/platform/CacheFile.h"
#include "engine/platform/CachedOrMade.h"

namespace outdoor {

using engine::AudioClip;

namespace {

// Moves whenever the layout written by SaveTalkingSounds changes.
constexpr uint32_t kFormat = 1;
// Far more than the sounds (a few megabytes); a bigger file is not one of ours.
constexpr size_t kMaxBytes = 64u << 20;
// No clip of ours is longer than a minute.
constexpr int64_t kMaxFrames = 60 * 48000;

void WriteClips(engine::CacheWriter& w, const std::vector<std::shared_ptr<AudioClip>>& clips) {
  w.Value(static_cast<uint64_t>(clips.size()));
  for (const auto& c : clips) {
    // A null clip is a single zero byte with nothing after it, so the clips behind it keep their
    // index.
    w.Value(static_cast<uint8_t>(c != nullptr));
    if (!c) continue;
    w.Text(c->name());
    w.Value(static_cast<int32_t>(c->channels()));
    w.Value(static_cast<int32_t>(c->frequency()));
    // The length is in floats, not frames: 3 stereo frames are written as 6 values.
    w.Array(c->Data(), static_cast<size_t>(c->samples()) * static_cast<size_t>(c->channels()));
  }
}

bool ReadClips(engine::CacheReader& r, std::vector<std::shared_ptr<AudioClip>>& out) {
  uint64_t count = 0;
  // The limit keeps a damaged count from driving a huge loop.
  if (!r.Value(count) || count > 64) return false;
  std::vector<float> data;
  for (uint64_t i = 0; i < count; ++i) {
    uint8_t present = 0;
    if (!r.Value(present) || present > 1) return false;
    if (!present) {
      out.push_back(nullptr);
      continue;
    }
    std::string name;
    int32_t channels = 0, frequency = 0;
    if (!r.Text(name) || !r.Value(channels) || !r.Value(frequency) || !r.Array(data)) return false;
    // The floats must divide evenly into frames: with 2 channels, 6 make 3 frames and 7 are
    // refused. The frame limit also keeps the cast to int below in range.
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

}  // namespace

std::string_view TalkingSoundsCodeFingerprint() { return kTalkingSoundsFingerprint; }
std::string_view TalkingSoundsCodeFiles() { return kTalkingSoundsFingerprintFiles; }

engine::CacheFiles TalkingSoundsFiles(content::DinoSpecies species) {
  return engine::CacheFiles(std::string("voice-") + content::Info(species).displayName, "DSND", kFormat);
}

uint64_t TalkingSoundsKey(content::DinoSpecies species, std::string_view codeFingerprint) {
  // A change of fingerprint, format or species gives different input to the hash.
  return engine::ContentHash().Text(codeFingerprint).Value(kFormat).Value(static_cast<int>(species)).value();
}

std::string SaveTalkingSounds(const TalkingSounds& sounds) {
  engine::CacheWriter w;
  WriteClips(w, sounds.touch);
  w.Value(static_cast<uint64_t>(sounds.touchDelay.size()));
  for (float d : sounds.touchDelay) w.Value(d);
  WriteClips(w, sounds.bigActions);
  return w.take();
}

bool LoadTalkingSounds(std::string_view bytes, TalkingSounds& out) {
  engine::CacheReader r(bytes);
  TalkingSounds s;
  uint64_t delays = 0;
  if (!ReadClips(r, s.touch) || !r.Value(delays) || delays > 64) return false;
  s.touchDelay.resize(delays);
  // The range test is negated so that NaN, which fails both comparisons, is refused too.
  for (float& d : s.touchDelay)
    if (!r.Value(d) || !(d >= 0 && d < 60)) return false;
  // Bytes left over after the last clip count as a failure.
  if (!ReadClips(r, s.bigActions) || !r.done()) return false;
  out = std::move(s);
  return true;
}

TalkingSounds LoadOrMakeTalkingSounds(engine::Engine& engine, content::DinoSpecies species) {
  const engine::CachedThing what{"TalkingSounds", std::string(content::Info(species).displayName) + " sounds", true,
                                 "set of sounds"};
  return engine::CachedOrMade<TalkingSounds>(
      engine, TalkingSoundsFiles(species), TalkingSoundsKey(species, TalkingSoundsCodeFingerprint()), kMaxBytes, what,
      LoadTalkingSounds, SaveTalkingSounds, [species] { return MakeTalkingSounds(species); });
}

}  // namespace outdoor
