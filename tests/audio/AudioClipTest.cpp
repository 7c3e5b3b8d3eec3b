// Clips: creation limits, sample access across the ring seam, WAV files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"

namespace {

using engine::AudioClip;

// Tests clips as ring buffers of interleaved samples and as WAV files on disk. Writes and reads
// start at a frame offset that wraps around the clip's length, and most tests write a few known
// values and compare the whole ring. Tests that look for log lines create a headless engine first
// and read its log. File tests take their paths from the helper here, which creates a shared
// temporary folder when needed and leaves the files there, so each test needs its own file name.
std::string TempPath(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / "dino_audio_tests";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

TEST(AudioClip, CreateRejectsUnusableFormatsWithALogLine) {
  auto eng = engine::MakeHeadlessEngine();
  struct Case { int samples, channels, frequency; };
  // Each case breaks one limit: no samples, a negative count, no channels, too many channels, and
  // no frequency.
  for (const Case c : {Case{0, 1, 10000}, Case{-5, 1, 10000}, Case{100, 0, 10000}, Case{100, 9, 10000},
                       Case{100, 1, 0}}) {
    EXPECT_EQ(AudioClip::Create("bad", c.samples, c.channels, c.frequency), nullptr)
        << c.samples << " " << c.channels << " " << c.frequency;
  }
  EXPECT_TRUE(eng->log().Contains("cannot create clip \"bad\"", engine::LogLevel::Error));
  auto ok = AudioClip::Create("ok", 200, 2, 10000);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->samples(), 200);
  // The sample count is per channel: 200 frames at 10000 Hz last 0.02 s, although the clip holds
  // 400 values.
  EXPECT_FLOAT_EQ(ok->length(), 0.02f);
}

TEST(AudioClip, GetAndSetWrapAcrossTheEnd) {
  auto clip = AudioClip::Create("ring", 10, 1, 1000);
  std::vector<float> in = {1, 2, 3, 4};
  // Offsets past the end and negative ones are taken modulo the length.
  ASSERT_TRUE(clip->SetData(in, 8));
  std::vector<float> all(10);
  clip->GetData(all, 0);
  // Writing from slot 8 puts 1 and 2 in slots 8 and 9, then 3 and 4 in slots 0 and 1.
  EXPECT_EQ(all, (std::vector<float>{3, 4, 0, 0, 0, 0, 0, 0, 1, 2}));
  std::vector<float> seam(4);
  clip->GetData(seam, -2);  // the same place as 8
  EXPECT_EQ(seam, in);
  // 18 modulo 10 is 8, the same start again.
  clip->GetData(seam, 18);
  EXPECT_EQ(seam, in);
}

TEST(AudioClip, DataLongerThanTheClipKeepsItsLastPartInRingOrder) {
  auto clip = AudioClip::Create("ring", 4, 1, 1000);
  // Writing 6 values from 1 wraps: slots get 1..6 in order, the last four survive.
  std::vector<float> in = {1, 2, 3, 4, 5, 6};
  clip->SetData(in, 1);
  std::vector<float> all(4);
  clip->GetData(all, 0);
  // Slots 1, 2, 3 and 0 take 1 to 4, then 5 and 6 overwrite slots 1 and 2. Slot 3 keeps its 3.
  EXPECT_EQ(all, (std::vector<float>{4, 5, 6, 3}));
}

TEST(AudioClip, StereoOffsetsCountFrames) {
  auto clip = AudioClip::Create("st", 3, 2, 1000);
  std::vector<float> frame = {0.25f, -0.25f};
  // Frame 2 of a stereo clip begins at value 2 * 2 = 4. An offset counted in single values would
  // have hit the middle frame.
  clip->SetData(frame, 2);
  std::vector<float> all(6);
  clip->GetData(all, 0);
  EXPECT_EQ(all, (std::vector<float>{0, 0, 0, 0, 0.25f, -0.25f}));
}

TEST(AudioClip, WavRoundTripKeepsFormatAndSamples) {
  auto clip = AudioClip::Create("tone", 1000, 2, 22050);
  // 1000 frames of two channels are 2000 interleaved values.
  std::vector<float> data(2000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = std::sin(static_cast<float>(i) * 0.05f) * 0.8f;
  data[10] = 1.7f;  // beyond full scale: clipped, not wrapped around
  clip->SetData(data, 0);
  const std::string path = TempPath("roundtrip.wav");
  ASSERT_TRUE(clip->SaveWav(path));
  auto back = AudioClip::LoadWav(path);
  ASSERT_NE(back, nullptr);
  // The loaded clip is named after the file without its extension, not after the saved clip,
  // "tone".
  EXPECT_EQ(back->name(), "roundtrip");
  EXPECT_EQ(back->samples(), 1000);
  EXPECT_EQ(back->channels(), 2);
  EXPECT_EQ(back->frequency(), 22050);
  std::vector<float> read(2000);
  back->GetData(read, 0);
  for (size_t i = 0; i < read.size(); ++i) {
    // The value 1.7 is expected back as 1.0; the rest stay within 0.8 and are not changed by the
    // clamp.
    const float expected = std::clamp(data[i], -1.0f, 1.0f);
    ASSERT_NEAR(read[i], expected, 1.0f / 16000) << i;
  }
}

TEST(AudioClip, MissingOrCorruptFilesGiveNoClipAndALogLine) {
  auto eng = engine::MakeHeadlessEngine();
  EXPECT_EQ(AudioClip::LoadWav(TempPath("does-not-exist.wav")), nullptr);
  const std::string junk = TempPath("junk.wav");
  {
    // The enclosing block closes the stream, so the bytes are on disk before LoadWav opens the
    // file.
    std::ofstream f(junk, std::ios::binary);
    f << "RIFF\x10\x00\x00\x00WAVEnot really a sound file";
  }
  EXPECT_EQ(AudioClip::LoadWav(junk), nullptr);
  // One line for the missing file and one for the corrupt one.
  EXPECT_EQ(eng->log().Count("cannot read sound file"), 2);
  auto clip = AudioClip::Create("x", 10, 1, 1000);
  // SaveWav does not create the missing folder; it returns false and logs.
  EXPECT_FALSE(clip->SaveWav("/nonexistent-dir/x.wav"));
  EXPECT_TRUE(eng->log().Contains("cannot write sound file"));
}

}  // namespace
