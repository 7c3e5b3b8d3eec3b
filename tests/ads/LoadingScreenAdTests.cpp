// The start loading screen against the real ad managers on the stand-ins: whichever
// way the advertisement goes (closed, failed to show, house ad, none at all), the
// talking scene is let in.
#include <gtest/gtest.h>

#include <filesystem>

#include "ads/AdScriptCommands.h"
#include "ads/BrelkAdManager.h"
#include "ads/BrelkAdUIManager.h"
#include "ads/MobileAdsManager.h"
#include "app/flow/LoadingSceneManager.h"
#include "content/scenes/HouseAdDefaults.h"
#include "tests/ads/AdsTestSupport.h"

using namespace engine;

namespace {

TEST(StartLoadingScreenAds, TheSceneIsLetInWhateverTheAdvertisementDoes) {
  struct Case {
    const char* name;
    AdFillMode mode;
    bool houseAd;
    bool expectPage;  // an ad covers the screen and must be closed
  };
  Case cases[] = {
      {"interstitial shown and closed", AdFillMode::Fill, true, true},
      {"interstitial ready but fails to show", AdFillMode::FailShow, true, false},
      {"no interstitial, the house ad", AdFillMode::NoFill, true, true},
      {"nothing at all", AdFillMode::NoFill, false, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto eng = MakeAdsEngine(nullptr);
    auto folder = std::filesystem::temp_directory_path() / ("loading_ads_" + std::to_string(::getpid()));
    AdSdk().SetMode(c.mode == AdFillMode::FailShow ? AdFillMode::Fill : c.mode);
    eng->scenes().Register("OutDoor", [](Engine&) { GameObject::Create("OutDoorRoot"); });
    GameObject::Create("MobileAdsManager")->AddComponent<MobileAdsManager>();
    if (c.houseAd) {
      auto* client = GameObject::Create("BrelkAdManager")->AddComponent<BrelkAdManager>();
      client->serverBaseUrl = "http://127.0.0.1:1";
      client->cacheFolder = folder.string();
      client->defaultFullscreenAd = MakeDefaultFullscreenAd();
      client->defaultBannerAd = MakeDefaultBannerAd();
      GameObject::Create("BrelkAdUIManager")->AddComponent<BrelkAdUIManager>();
    }
    eng->RunFrames(30);  // the networks start and fill
    if (c.mode == AdFillMode::FailShow) AdSdk().SetMode(AdFillMode::FailShow);
    GameObject::Create("LoadingSceneManager")->AddComponent<LoadingSceneManager>();
    bool sawPage = false;
    for (int i = 0; i < 600 && eng->scenes().GetActiveScene().name != "OutDoor"; ++i) {
      eng->Step();
      if (AdScript::IsFullScreenAdShowing(*eng)) {
        sawPage = true;
        eng->RunFrames(10);
        EXPECT_NE(eng->scenes().GetActiveScene().name, "OutDoor");  // held for the ad
        EXPECT_TRUE(AdScript::CloseAd(*eng));
      }
    }
    EXPECT_EQ(eng->scenes().GetActiveScene().name, "OutDoor");
    EXPECT_EQ(sawPage, c.expectPage);
    eng.reset();
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
