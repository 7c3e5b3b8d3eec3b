// What the game remembers and the shared tuning values: defaults of a fresh install,
// coin clamping, the write-only flags, ad spacing and the interface touch guard.
#include <gtest/gtest.h>

#include "app/PlayerPrefsKey.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"

using namespace engine;

// Checks the static game values in PlayerPrefsKey against what PlayerPrefs really holds. The
// fixture builds a headless engine for each test, and the last test shows why that matters: the
// values are static, and a new engine is what puts them back. Several tests change these statics
// or leave listeners behind without undoing it, so they rely on the next fixture's engine for a
// clean start. Setters and getters share one name and differ only in taking an argument.
class PlayerPrefsKeyTest : public ::testing::Test {
 protected:
  std::unique_ptr<Engine> eng = MakeHeadlessEngine();
};

TEST_F(PlayerPrefsKeyTest, FreshInstallDefaults) {
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), 200);
  EXPECT_EQ(PlayerPrefsKey::PlayerLevel(), 0);
  EXPECT_EQ(PlayerPrefsKey::PlayerCurrentExp(), 0);
  EXPECT_EQ(PlayerPrefsKey::WeatherID(), 11);
  EXPECT_TRUE(PlayerPrefsKey::IsAutoWeather());
  EXPECT_FALSE(PlayerPrefsKey::HaveRate());
  EXPECT_EQ(PlayerPrefsKey::LastLoadingAdsTime(), "");
  EXPECT_EQ(PlayerPrefs::GetString("MixerName", "Child"), "Child");
  EXPECT_EQ(PlayerPrefsKey::PlayerAttack(), 10);
  EXPECT_EQ(PlayerPrefsKey::PlayerLevelExp.size(), 19u);
  EXPECT_EQ(PlayerPrefsKey::PlayerLevelDamage.back(), 30);
}

TEST_F(PlayerPrefsKeyTest, CoinsClampAtZeroAndRaiseTheReadBackBalance) {
  std::vector<int> heard;
  // The listener captures a local by reference and is not removed, so it must not be called after
  // this test; a new engine drops it.
  PlayerPrefsKey::CoinChange.Add([&](int n) { heard.push_back(n); });
  PlayerPrefs::SetInt("GameCoins", 50);
  // 50 - 100 stops at 0, so the next 10 gives 10 rather than -40. Listeners receive the new
  // balance, not the amount added, and the direct SetInt above raises no event.
  PlayerPrefsKey::AddGameCoins(-100);
  PlayerPrefsKey::AddGameCoins(10);
  EXPECT_EQ(PlayerPrefs::GetInt("GameCoins"), 10);
  EXPECT_EQ(heard, (std::vector<int>{0, 10}));
}

TEST_F(PlayerPrefsKeyTest, WriteOnlyFlagsStoreFixedValues) {
  // The argument does not matter here: passing false still stores 1.
  PlayerPrefsKey::HaveRate(false);
  EXPECT_EQ(PlayerPrefs::GetInt("HaveRate"), 1);
  Clock::Set(DateTime{2023, 10, 3, 9, 30, 0});
  // The text is ignored and the current clock time is stored, which is why the clock is fixed
  // first.
  PlayerPrefsKey::LastLoadingAdsTime("not a time");
  auto stored = DateTime::Parse(PlayerPrefsKey::LastLoadingAdsTime());
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, (DateTime{2023, 10, 3, 9, 30, 0}));
  PlayerPrefsKey::IsAutoWeather(true);
  // The stored value is the reverse of the argument: true gives 0, false gives 1. The fallback of
  // -1 tells a stored 0 from a missing key.
  EXPECT_EQ(PlayerPrefs::GetInt("IsAutoWeather", -1), 0);
  PlayerPrefsKey::IsAutoWeather(false);
  EXPECT_EQ(PlayerPrefs::GetInt("IsAutoWeather", -1), 1);
  EXPECT_FALSE(PlayerPrefsKey::IsAutoWeather());
}

TEST_F(PlayerPrefsKeyTest, AdSpacingRefusesOneMoreChanceAfterEachShownAdUpToNine) {
  // Each chance: ask, and show the ad whenever the answer is yes.
  std::string answers;
  for (int chance = 0; chance < 9; ++chance) {
    bool yes = PlayerPrefsKey::CanShowAds();
    answers += yes ? 'T' : 'F';
    if (yes) PlayerPrefsKey::AddShowNumber();
  }
  // The refusals between ads are 1, 2, then 3. CurrentAdsNumber is one more than the refusals due
  // before the next yes.
  EXPECT_EQ(answers, "TFTFFTFFF");
  // After many ads the gap stops growing at nine refused chances.
  for (int i = 0; i < 200; ++i)
    if (PlayerPrefsKey::CanShowAds()) PlayerPrefsKey::AddShowNumber();
  // With gaps growing by one, 10 is reached 36 chances into the loop, so the other 164 would push
  // it higher without a cap.
  EXPECT_EQ(PlayerPrefsKey::CurrentAdsNumber, 10);
}

TEST_F(PlayerPrefsKeyTest, TrueWithoutAShownAdStaysTrue) {
  // A target of 3 with the count at 1 leaves two refusals. Only AddShowNumber starts a new gap, so
  // asking again after a yes costs nothing.
  PlayerPrefsKey::CurrentAdsNumber = 3;
  PlayerPrefsKey::ShowAdsNumber = 1;
  EXPECT_FALSE(PlayerPrefsKey::CanShowAds());
  EXPECT_FALSE(PlayerPrefsKey::CanShowAds());
  EXPECT_TRUE(PlayerPrefsKey::CanShowAds());
  EXPECT_TRUE(PlayerPrefsKey::CanShowAds());
}

TEST_F(PlayerPrefsKeyTest, TouchGuardHoldsForHalfASecondAfterAVoiceControlWasUsed) {
  eng->RunSeconds(2.0);
  EXPECT_FALSE(PlayerPrefsKey::IsMouseOverUGUI());
  PlayerPrefsKey::MoreCloseTime = Time::time();
  eng->RunSeconds(0.4);
  EXPECT_TRUE(PlayerPrefsKey::IsMouseOverUGUI());  // no finger on the screen, still true
  // 0.4 s plus 0.2 s is 0.6 s since the stamp, past the half second, so the checks below depend on
  // the hit test alone.
  eng->RunSeconds(0.2);
  EXPECT_FALSE(PlayerPrefsKey::IsMouseOverUGUI());
  // With a finger down, the input layer's interface hit test decides.
  Input::State().pointerOverUI = [](int) { return true; };
  Input::State().PointerDown(0, {10, 10});
  eng->Step();
  EXPECT_TRUE(PlayerPrefsKey::IsMouseOverUGUI());
  // No Step follows, so the hit test must be asked during the call and not remembered from the
  // last frame.
  Input::State().pointerOverUI = [](int) { return false; };
  EXPECT_FALSE(PlayerPrefsKey::IsMouseOverUGUI());
}

TEST_F(PlayerPrefsKeyTest, ANewEngineRestoresTheStaticValues) {
  PlayerPrefsKey::RestartCoin = 99;
  PlayerPrefsKey::CurrentAdsNumber = 7;
  PlayerPrefsKey::CoinChange.Add([](int) {});
  // Destroying the old engine first keeps the two from existing at once; plain assignment would
  // build the new one before the old one went.
  eng.reset();
  eng = MakeHeadlessEngine();
  EXPECT_EQ(PlayerPrefsKey::RestartCoin, 20);
  EXPECT_EQ(PlayerPrefsKey::CurrentAdsNumber, 1);
  EXPECT_FALSE(PlayerPrefsKey::CoinChange.HasListeners());
}
