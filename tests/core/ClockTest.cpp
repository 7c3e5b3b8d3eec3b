// The injectable local clock and its text form, which the loading screen's
// once-a-day advertisement gate stores and parses back.
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "tests/core/Fixture.h"

using namespace engine;
using enginetest::EngineTest;

// Covers three things that depend on time or chance: DateTime's text and second arithmetic, the
// settable Clock, and Random. The DateTime tests work on plain values, while the Clock and range
// tests run on the fixture's engine. The last test builds its own engines, because the seed is
// given when an engine is made.
TEST(DateTimeTest, TextRoundTripsAndBadTextIsRejected) {
  DateTime d{2023, 10, 3, 14, 5, 9};
  EXPECT_EQ(d.ToString(), "2023-10-03 14:05:09");
  EXPECT_EQ(DateTime::Parse(d.ToString()), d);
  EXPECT_EQ(DateTime::Parse("2025-08-20T10:00:00"), (DateTime{2025, 8, 20, 10, 0, 0}));
  // 30 February is in the list because the day must be checked against its month, not just against
  // 31.
  for (const char* bad : {"", "yesterday", "2023-13-01 00:00:00", "2023-02-30 10:00:00", "2023-10-03 25:00:00",
                          "2023-10-03 10:00:00 trailing"})
    EXPECT_FALSE(DateTime::Parse(bad).has_value()) << bad;
}

TEST(DateTimeTest, SecondsArithmeticCrossesMonthsAndLeapDays) {
  DateTime d{2024, 2, 28, 23, 0, 0};
  // 23:00 plus two hours is 01:00 the next day, and 2024 has a 29 February.
  EXPECT_EQ(d.AddSeconds(2 * 3600), (DateTime{2024, 2, 29, 1, 0, 0}));
  EXPECT_EQ((DateTime{2023, 12, 31, 23, 59, 59}).AddSeconds(1), (DateTime{2024, 1, 1, 0, 0, 0}));
  EXPECT_EQ(DateTime::FromSeconds(d.ToSeconds()), d);
}

TEST_F(EngineTest, ClockSetByTestsMovesWithSimulatedTime) {
  Clock::Set(DateTime{2023, 10, 3, 12, 0, 0});
  // 90 seconds after noon is 12:01:30; the seconds are left unchecked.
  engine->RunSeconds(90);
  DateTime now = Clock::Now();
  EXPECT_EQ(now.minute, 1);
  EXPECT_EQ(now.hour, 12);
}

TEST_F(EngineTest, RandomRangesHaveExclusiveIntAndInclusiveFloatBounds) {
  bool sawZero = false, sawOne = false;
  for (int i = 0; i < 1000; ++i) {
    int v = Random::Range(0, 2);
    ASSERT_TRUE(v == 0 || v == 1);
    (v == 0 ? sawZero : sawOne) = true;
    float f = Random::Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawZero && sawOne);
  EXPECT_EQ(Random::Range(5, 5), 5);  // an empty range answers its lower bound
}

TEST(RandomSeedTest, SameSeedGivesSameSequence) {
  auto a = MakeHeadlessEngine({}, 7);
  std::vector<int> first;
  for (int i = 0; i < 5; ++i) first.push_back(Random::Range(0, 1000));
  // Random is reached through static calls, so the first engine goes before the second is made and
  // seeded.
  a.reset();
  auto b = MakeHeadlessEngine({}, 7);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::Range(0, 1000), first[i]);
}
