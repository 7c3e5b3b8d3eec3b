// The script's advertisement commands on both kinds of full-screen ad.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ads/AdScriptCommands.h"
#include "ads/BrelkAdManager.h"
#include "ads/BrelkAdUIManager.h"
#include "ads/MobileAdsManager.h"
#include "content/scenes/HouseAdDefaults.h"
#include "tests/ads/AdsTestSupport.h"

using namespace engine;

namespace {

// Runs one set of commands over a network interstitial, the house ad, a skippable video and a
// rewarded ad in turn. Each section relies on the one before having closed its ad.
TEST(AdScriptCommands, CloseDismissSkipAndWatchWorkOnWhateverIsOnScreen) {
  auto eng = MakeAdsEngine(nullptr);
  auto* ads = GameObject::Create("MobileAdsManager")->AddComponent<MobileAdsManager>();
  auto* client = GameObject::Create("BrelkAdManager")->AddComponent<BrelkAdManager>();
  // With no ad server to answer on this port, the house ads shown below are the defaults set here.
  client->serverBaseUrl = "http://127.0.0.1:1";
  client->cacheFolder = (std::filesystem::temp_directory_path() / "ad_script_cache_unused").string();
  client->defaultFullscreenAd = MakeDefaultFullscreenAd();
  client->defaultBannerAd = MakeDefaultBannerAd();
  auto* views = GameObject::Create("BrelkAdUIManager")->AddComponent<BrelkAdUIManager>();
  eng->RunFrames(40);

  EXPECT_FALSE(AdScript::IsFullScreenAdShowing(*eng));
  EXPECT_FALSE(AdScript::DismissAds(*eng));  // nothing up: no error
  EXPECT_FALSE(AdScript::CloseAd(*eng));
  // With nothing on screen the step reports that watching is done, which is also what ends the
  // loop further down.
  EXPECT_TRUE(AdScript::WatchAdStep(*eng));

  // A network interstitial.
  ads->ShowInterstitial();
  EXPECT_TRUE(AdScript::IsFullScreenAdShowing(*eng));
  EXPECT_TRUE(AdScript::CloseAd(*eng));
  EXPECT_FALSE(AdScript::IsFullScreenAdShowing(*eng));

  // The house ad.
  ASSERT_TRUE(views->IsFullscreenAdReady());
  views->ShowFullscreenAd();
  EXPECT_TRUE(AdScript::IsFullScreenAdShowing(*eng));
  EXPECT_TRUE(AdScript::CloseAd(*eng));
  EXPECT_FALSE(AdScript::IsFullScreenAdShowing(*eng));

  // A skippable video: close is refused while it plays, skip comes after a second.
  ads->ShowKorvaNonRewardedAd();
  EXPECT_FALSE(AdScript::CloseAd(*eng));
  EXPECT_FALSE(AdScript::SkipAd(*eng));
  // The test settings allow skipping after one second of video; these frames carry the video past
  // that point.
  eng->RunFrames(70);
  EXPECT_TRUE(AdScript::SkipAd(*eng));
  eng->RunFrames(2);

  // A rewarded ad watched to its reward.
  eng->RunUntil([&] { return ads->IsRewardedAdReady(); }, 100);
  bool rewarded = false;
  // The handler stays subscribed for both rewarded ads and overwrites the flag at each close. The
  // first ad leaves it true, so the false expected at the end shows that the dismissed ad raised
  // the event too, with no reward.
  ads->RewardAdClosed.Add([&] { rewarded = ads->IsRewardFinished; });
  ads->ShowRewardedAd();
  // The frame limit makes an ad that never finishes fail the check below instead of hanging the
  // test.
  int frames = 0;
  while (!AdScript::WatchAdStep(*eng) && frames++ < 200) eng->Step();
  eng->RunFrames(3);
  EXPECT_TRUE(rewarded);

  // Dismiss closes a rewarded ad at once, without its reward.
  eng->RunUntil([&] { return ads->IsRewardedAdReady(); }, 100);
  ads->ShowRewardedAd();
  EXPECT_TRUE(AdScript::DismissAds(*eng));
  eng->RunFrames(3);
  EXPECT_FALSE(rewarded);
}

// Follows the mode through its sources: the file sets Slow, a mode argument overrides the file,
// and SetMode replaces both. An unknown name is refused and leaves the mode in force, here NoFill.
TEST(AdScriptCommands, ModesComeFromTheSettingsFileAndTheCommandLine) {
  auto eng = MakeAdsEngine(nullptr);
  // The process id keeps test processes running at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("ad_script_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "ads.json") << R"({"mode": "slow", "slowLatencySeconds": 3})";
  EXPECT_TRUE(AdScript::ConfigureStandIns(*eng, dir.string()));
  EXPECT_EQ(AdSdk().settings().mode, AdFillMode::Slow);
  EXPECT_EQ(AdSdk().settings().slowLatencySeconds, 3);
  EXPECT_TRUE(AdScript::ConfigureStandIns(*eng, dir.string(), "nofill"));  // the option wins
  EXPECT_EQ(AdSdk().settings().mode, AdFillMode::NoFill);
  EXPECT_FALSE(AdScript::SetMode(*eng, "always"));
  EXPECT_EQ(AdSdk().settings().mode, AdFillMode::NoFill);
  EXPECT_TRUE(AdScript::SetMode(*eng, "fail-show"));
  EXPECT_EQ(AdSdk().settings().mode, AdFillMode::FailShow);
  std::filesystem::remove_all(dir);
}

}  // namespace

#include "engine/ui/Button.h"
#include "engine/ui/UiBuilder.h"

namespace {

// The button fills the whole canvas, so both the middle of the screen and the ad's close button
// lie over it. A tap that leaked through the page would raise the count.
TEST(AdPagesOverTheInterface, ATapOnAnAdPageNeverPressesTheButtonBeneath) {
  auto eng = MakeAdsEngine(nullptr);
  auto* ads = GameObject::Create("MobileAdsManager")->AddComponent<MobileAdsManager>();
  ui::MakeCanvas("Canvas", {1280, 720}, 1);
  int clicks = 0;
  auto* button = ui::MakeButton("Play", GameObject::Find("Canvas")->transform(), UiRect::Fill(), Color::white(), "Play");
  button->onClick.Add([&] { ++clicks; });
  eng->RunFrames(40);
  TapAt(*eng, {640, 360});
  EXPECT_EQ(clicks, 1);  // the button works while no ad is up
  ads->ShowInterstitial();
  eng->Step();
  TapAt(*eng, {640, 360});
  EXPECT_EQ(clicks, 1);
  // This tap closes the page and must be used up by it: the count stays at 1 although the button
  // lies beneath. The next tap reaches the button again.
  TapAt(*eng, AdSdk().CloseButtonRect().center());
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(AdSdk().IsPageShowing());
  TapAt(*eng, {640, 360});
  EXPECT_EQ(clicks, 2);
}

}  // namespace
