// The stand-in player of a headless run closes whatever full-screen house ad is on
// screen, also when a fresh ad from the server arrived while the built-in one showed
// (the shown view is then the previous one and the fresh one waits, hidden).
#include <gtest/gtest.h>

#include "ads/BrelkAdManager.h"
#include "ads/BrelkAdUIManager.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "tools/dino/HeadlessPlayer.h"

using namespace engine;

namespace {

std::shared_ptr<AdData> HouseAd(int id, const char* name) {
  auto ad = std::make_shared<AdData>();
  ad->id = id;
  ad->app_name = name;
  ad->link_url = "https://example.org/app";
  ad->image_url = "/img/full.png";
  ad->iconTexture = std::make_shared<Texture2D>(8, 8);
  ad->imageTexture = std::make_shared<Texture2D>(100, 50);
  return ad;
}

TEST(HeadlessPlayerTest, ClosesTheShownHouseAdWhenAFresherOneWaitsBehindIt) {
  auto eng = MakeHeadlessEngine();
  eng->log().SetEchoToStderr(false);
  auto* client = GameObject::Create("BrelkAdManager")->AddComponent<BrelkAdManager>();
  client->serverBaseUrl = "http://127.0.0.1:1";
  client->defaultFullscreenAd = HouseAd(0, "Built in");
  client->defaultBannerAd = HouseAd(0, "Built in banner");
  auto* views = GameObject::Create("BrelkAdUIManager")->AddComponent<BrelkAdUIManager>();
  eng->Step();
  auto& player = eng->System<HeadlessPlayer>();
  player.patienceSeconds = 0.2;
  int closed = 0;
  views->FullscreenAdClosed.Add([&] { ++closed; });

  views->ShowFullscreenAd();
  auto* shown = views->currentFullscreen();
  ASSERT_TRUE(shown);
  client->fullscreenAd = HouseAd(5, "From the server");
  views->BuildFullscreenAd();
  ASSERT_EQ(views->previousFullscreen(), shown);
  eng->RunFrames(60);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(player.closedAds(), 1);
  EXPECT_EQ(views->previousFullscreen(), nullptr);
  EXPECT_FALSE(views->currentFullscreen()->gameObject()->activeSelf());
}

}  // namespace
