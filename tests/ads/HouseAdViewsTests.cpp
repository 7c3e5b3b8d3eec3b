// The house-ad views: which template a house ad gets, how its picture and banner are
// sized, replacing a view that is on screen, the network banner saved and restored
// around the full-screen ad, the house banner standing in for the network banner, taps
// through real input, the link opener's rules and the safe-area placement.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Application.h"
#include "ads/AdLinkOpener.h"
#include "ads/BrelkAdManager.h"
#include "ads/BrelkAdUIManager.h"
#include "ads/MobileAdsManager.h"
#include "ads/UIPositionNative.h"
#include "tests/ads/AdsTestSupport.h"
#include "tests/ads/TinyAdServer.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<AdData> HouseAd(int id, const char* name, bool full, bool half, int tw = 100, int th = 50) {
  auto ad = std::make_shared<AdData>();
  ad->id = id;
  ad->app_name = name;
  ad->link_url = "https://example.org/app/" + std::to_string(id);
  if (full) ad->image_url = "/img/full.png";
  if (half) ad->image_half_url = "/img/half.png";
  ad->iconTexture = std::make_shared<Texture2D>(8, 8);
  ad->imageTexture = std::make_shared<Texture2D>(tw, th);
  return ad;
}

class HouseAdViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = MakeAdsEngine(&reports);
    eng->Step();
    folder = fs::temp_directory_path() / ("house_views_" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    eng.reset();
    fs::remove_all(folder);
  }
  void SetScreen(int w, int h) {
    eng->screen().width = w;
    eng->screen().height = h;
    eng->screen().safeArea = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
  }
  // The client and the view manager as a scene holds them; Start builds the views.
  void MakeHouseAds(const std::string& base = "http://127.0.0.1:1") {
    client = GameObject::Create("BrelkAdManager")->AddComponent<BrelkAdManager>();
    client->cacheFolder = folder.string();
    client->serverBaseUrl = base;
    client->defaultFullscreenAd = HouseAd(0, "Default Full", true, false);
    client->defaultBannerAd = HouseAd(0, "Default Banner", false, false);
    // Without a canvas of its own the view manager makes one of a pixel per unit.
    views = GameObject::Create("BrelkAdUIManager")->AddComponent<BrelkAdUIManager>();
    eng->Step();
  }
  Transform* Canvas() { return views->parentCanvas->transform(); }
  Rect ScreenRectOf(GameObject* go) {
    eng->System<UiSystem>().Layout();
    return RectTransform::Of(go)->ScreenRect();
  }
  Rect ChildRect(Component* view, const char* path) {
    auto* t = view->transform()->Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? ScreenRectOf(t->gameObject()) : Rect();
  }
  std::unique_ptr<Engine> eng;
  std::vector<RecordedReport> reports;
  fs::path folder;
  BrelkAdManager* client = nullptr;
  BrelkAdUIManager* views = nullptr;
};

TEST_F(HouseAdViewsTest, ShowingBeforeAnyHouseAdIsKnownLogsAndCallsNothingBack) {
  views = GameObject::Create("BrelkAdUIManager")->AddComponent<BrelkAdUIManager>();
  eng->Step();
  int closed = 0;
  views->FullscreenAdClosed.Add([&] { ++closed; });
  EXPECT_FALSE(views->IsFullscreenAdReady());
  views->ShowFullscreenAd();
  views->ShowUpperBanner();
  eng->Step();
  EXPECT_TRUE(eng->log().Contains("Fullscreen Ads No Load!"));
  EXPECT_TRUE(eng->log().Contains("Banner Ads No Load!"));
  EXPECT_EQ(closed, 0);
}

TEST_F(HouseAdViewsTest, StartBuildsBothViewsHiddenFromTheDefaults) {
  MakeHouseAds();
  ASSERT_TRUE(views->IsFullscreenAdReady());
  ASSERT_TRUE(views->currentBanner());
  EXPECT_FALSE(views->currentFullscreen()->gameObject()->activeSelf());
  EXPECT_FALSE(views->currentBanner()->gameObject()->activeSelf());
  EXPECT_EQ(views->currentBanner()->transform()->GetSiblingIndex(), 0);
  EXPECT_EQ(views->currentFullscreen()->transform()->GetSiblingIndex(), Canvas()->childCount() - 1);
  EXPECT_TRUE(eng->log().Contains("Fullscreen Ads Load Succcess"));
  EXPECT_TRUE(eng->log().Contains("Banner Ads Load Success"));
  EXPECT_EQ(views->currentFullscreen()->AppNameText->text, "Default Full");
  EXPECT_EQ(views->currentFullscreen()->adId(), "0");
}

TEST_F(HouseAdViewsTest, TemplateFollowsThePictureKindAndTheOrientation) {
  MakeHouseAds();
  struct Case {
    int w, h;
    bool full, half;
    const char* name;  // null: no view
  };
  Case cases[] = {
      {720, 1280, true, false, "FullscreenAdPrefab-V"},  {1280, 720, true, false, "FullscreenAdPrefab-H"},
      {720, 1280, false, true, "FullhalfscreenAdPrefab"}, {1280, 720, false, true, "FullscreenAdPrefab-H"},
      {720, 1280, true, true, "FullscreenAdPrefab-V"},   {1280, 720, false, false, nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.full ? " full" : "") + (c.half ? " half" : ""));
    SetScreen(c.w, c.h);
    auto* before = views->currentFullscreen();
    eng->log().Clear();
    client->fullscreenAd = HouseAd(1, "A", c.full, c.half);
    views->BuildFullscreenAd();
    if (c.name) {
      EXPECT_EQ(views->currentFullscreen()->gameObject()->name(), c.name);
    } else {
      EXPECT_TRUE(eng->log().Contains("No fullscreen ads prefab!", LogLevel::Warning));
      EXPECT_EQ(views->currentFullscreen(), before);
    }
    eng->Step();
  }
}

TEST_F(HouseAdViewsTest, PictureCoversOrFitsTheCanvasByTheRules) {
  MakeHouseAds();
  struct Case {
    int w, h;
    bool full;
    int tw, th;
    Vector2 size;  // zero: the template's layout stays
  };
  Case cases[] = {
      // Full picture, portrait: cover. r = 2; canvas 1280/720 = 1.78 <= 2 -> width-bound.
      {720, 1280, true, 100, 200, {720, 1440}},
      // r = 1; canvas 1.78 > 1 -> height-bound.
      {720, 1280, true, 100, 100, {1280, 1280}},
      // Full picture, landscape: fit by height.
      {1280, 720, true, 100, 50, {1440, 720}},
      {1280, 720, true, 50, 100, {360, 720}},
      // Half picture, landscape: cover. r = 0.5; 0.5625 > 0.5 -> height-bound.
      {1280, 720, false, 100, 50, {1440, 720}},
      // Half picture, portrait: the template's half-screen layout.
      {720, 1280, false, 100, 50, {0, 0}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " tex " + std::to_string(c.tw) + "x" + std::to_string(c.th));
    SetScreen(c.w, c.h);
    client->fullscreenAd = HouseAd(1, "A", c.full, !c.full, c.tw, c.th);
    views->BuildFullscreenAd();
    auto* view = views->currentFullscreen();
    ASSERT_TRUE(view->FullscreenAdImage && view->FullscreenAdImage->sprite);
    views->ShowFullscreenAd();
    Rect r = ScreenRectOf(view->FullscreenAdImage->gameObject());
    if (c.size.x > 0) {
      EXPECT_FLOAT_EQ(r.width, c.size.x);
      EXPECT_FLOAT_EQ(r.height, c.size.y);
      EXPECT_FLOAT_EQ(r.center().x, c.w / 2.0f);
      EXPECT_FLOAT_EQ(r.center().y, c.h / 2.0f);
    } else {
      EXPECT_EQ(r, Rect(0, c.h / 2.0f, static_cast<float>(c.w), c.h / 2.0f));
    }
    views->HideFullscreenAd();
    eng->Step();
  }
}

TEST_F(HouseAdViewsTest, BannerIsSizedForUnusualScreensAndKeepsItsTemplateOtherwise) {
  MakeHouseAds();
  struct Case {
    int w, h;
    float width, height, scale;  // width 0: the template's size
  };
  Case cases[] = {
      {1536, 2048, 1536, 0.088f * 2048, 0.088f * 2048 / 200},  // 4:3 tablet, portrait
      {2400, 1080, 480, 0.126f * 1080, 0.126f * 1080 / 90},    // very wide landscape
      {720, 1280, 0, 0, 0},                                    // 16:9 portrait (a = 1.7778)
      {1280, 720, 0, 0, 0},                                    // 16:9 landscape
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    SetScreen(c.w, c.h);
    views->BuildBannerAd();
    auto* b = views->currentBanner();
    bool portrait = c.w < c.h;
    EXPECT_EQ(b->gameObject()->name(), portrait ? "BannerAdPrefab-V" : "BannerAdPrefab-H");
    if (c.width > 0) {
      EXPECT_FLOAT_EQ(b->bannerRect->sizeDelta.x, c.width);
      EXPECT_FLOAT_EQ(b->bannerRect->sizeDelta.y, c.height);
      EXPECT_FLOAT_EQ(b->bannerContent->transform()->localScale().x, c.scale);
      // The scaled content spans the strip.
      views->ShowLowerBanner();
      Rect strip = ScreenRectOf(b->gameObject());
      Rect content = ScreenRectOf(b->bannerContent->gameObject());
      EXPECT_NEAR(content.width, strip.width, 0.05);
      EXPECT_NEAR(content.height, strip.height, 0.05);
      views->HideBannerAd();
    } else {
      // The template is the slot of a standard network banner, 320 x 50 points, so the
      // game's controls that keep clear of that slot keep clear of the house banner too.
      const float pixelsPerPoint = Screen::dpi() / 160.0f;
      EXPECT_FLOAT_EQ(b->bannerRect->sizeDelta.x, 320 * pixelsPerPoint);
      EXPECT_FLOAT_EQ(b->bannerRect->sizeDelta.y, 50 * pixelsPerPoint);
    }
    eng->Step();
  }
}

TEST_F(HouseAdViewsTest, AFreshAdArrivingWhileTheOldOneIsShownWaitsForTheNextHide) {
  MakeHouseAds();
  int closed = 0;
  views->FullscreenAdClosed.Add([&] { ++closed; });
  views->ShowFullscreenAd();
  auto* old = views->currentFullscreen();
  EXPECT_TRUE(old->gameObject()->activeSelf());
  client->fullscreenAd = HouseAd(2, "Fresh", true, false);
  views->BuildFullscreenAd();
  eng->Step();
  EXPECT_EQ(views->previousFullscreen(), old);
  EXPECT_TRUE(old->gameObject()->activeSelf());  // still under the player's finger
  auto* fresh = views->currentFullscreen();
  EXPECT_FALSE(fresh->gameObject()->activeSelf());

  old->CloseAd();
  eng->Step();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(views->previousFullscreen(), nullptr);
  EXPECT_EQ(Canvas()->childCount(), 2);  // the old view is gone
  ASSERT_TRUE(views->IsFullscreenAdReady());
  EXPECT_EQ(views->currentFullscreen()->AppNameText->text, "Fresh");
  views->ShowFullscreenAd();
  EXPECT_TRUE(fresh->gameObject()->activeSelf());
}

TEST_F(HouseAdViewsTest, TheNetworksBottomBannerComesBackAfterTheFullScreenAd) {
  MakeHouseAds();
  auto* ads = GameObject::Create("MobileAdsManager")->AddComponent<MobileAdsManager>();
  eng->RunFrames(40);
  ads->ShowBannerAds(TextAnchor::LowerCenter);
  ASSERT_TRUE(ads->bottomBanner()->IsVisible());
  int closed = 0;
  views->FullscreenAdClosed.Add([&] { ++closed; });
  views->ShowFullscreenAd();
  EXPECT_EQ(views->savedBannerState(), 2);
  EXPECT_FALSE(ads->bottomBanner()->IsVisible());
  EXPECT_EQ(ads->BannerState(), 0);
  views->HideFullscreenAd();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(ads->BannerState(), 2);
  EXPECT_TRUE(ads->bottomBanner()->IsVisible());
  EXPECT_EQ(views->savedBannerState(), 0);
}

TEST_F(HouseAdViewsTest, TheHouseBannerStandsInUntilTheNetworkBannerLoads) {
  AdSdk().settings().initLatencySeconds = 0.5;
  MakeHouseAds();
  auto* ads = GameObject::Create("MobileAdsManager")->AddComponent<MobileAdsManager>();
  ads->ShowBannerAds(TextAnchor::LowerCenter);
  auto* house = views->currentBanner();
  ASSERT_TRUE(house->gameObject()->activeSelf());
  Rect strip = ScreenRectOf(house->gameObject());
  EXPECT_EQ(strip.y, 0);  // pinned to the bottom centre
  EXPECT_FLOAT_EQ(strip.center().x, 640);
  eng->RunFrames(80);
  EXPECT_TRUE(ads->bottomBanner()->IsVisible());
  EXPECT_FALSE(house->gameObject()->activeSelf());
  for (auto& r : reports) EXPECT_NE(r.type, AdEventType::Banner);  // the late show is not reported

  // The top anchor pins the house banner to the top.
  ads->ShowBannerAds(TextAnchor::UpperCenter);
  ASSERT_TRUE(house->gameObject()->activeSelf());
  EXPECT_EQ(ScreenRectOf(house->gameObject()).yMax(), 720);
  ads->HideBannerAds();
  EXPECT_FALSE(house->gameObject()->activeSelf());
}

TEST_F(HouseAdViewsTest, TapsGoToTheViewNeverToTheGameAndClicksNeedAPositiveId) {
  TinyAdServer server;
  server.Answer("POST /api/ad/5/click", 200, "{}");
  MakeHouseAds(server.base());
  auto& opener = eng->System<AdLinkOpener>();
  for (int id : {0, 5}) {
    SCOPED_TRACE(id);
    client->fullscreenAd = HouseAd(id, "Tap Me", true, false, 50, 100);  // a narrow picture, page around it
    views->BuildFullscreenAd();
    eng->Step();
    int closed = 0;
    int handler = views->FullscreenAdClosed.Add([&] { ++closed; });
    views->ShowFullscreenAd();
    auto* view = views->currentFullscreen();
    auto& in = eng->System<InputState>();
    Vector2 onPicture = ScreenRectOf(view->FullscreenAdImage->gameObject()).center();
    // In the view's first half second a tap on the picture opens nothing: it was meant
    // for the game the view just covered.
    const size_t openedBefore = opener.opened.size();
    TapAt(*eng, onPicture);
    EXPECT_EQ(opener.opened.size(), openedBefore);
    eng->RunFrames(30);
    in.PointerDown(0, onPicture);
    eng->Step();
    EXPECT_TRUE(Input::IsPointerOverUI(0));  // the game's touch handling leaves it alone
    in.PointerUp(0, onPicture);
    eng->Step();
    EXPECT_EQ(opener.opened.back(), "https://example.org/app/" + std::to_string(id));
    // Anywhere else on the page is still the ad's, not the game's.
    in.PointerDown(0, {5, 700});
    eng->Step();
    EXPECT_TRUE(Input::IsPointerOverUI(0));
    in.PointerUp(0, {5, 700});
    eng->Step();
    TapAt(*eng, ChildRect(view, "CloseButton").center());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(view->gameObject()->activeSelf());
    views->FullscreenAdClosed.Remove(handler);
  }
  ASSERT_TRUE(PumpUntil(*eng, [&] { return server.Count("POST", "/api/ad/5/click") == 1; }));
  eng->RunFrames(5);
  EXPECT_EQ(server.Count("POST", "/api/ad/0/click"), 0);

  // A shown banner takes the touches on it and leaves the rest to the game.
  views->ShowLowerBanner();
  auto* banner = views->currentBanner();
  auto& in = eng->System<InputState>();
  Vector2 onStrip = ScreenRectOf(banner->gameObject()).center();
  in.PointerDown(0, onStrip);
  in.PointerDown(1, {640, 500});
  eng->Step();
  EXPECT_TRUE(Input::IsPointerOverUI(0));
  EXPECT_FALSE(Input::IsPointerOverUI(1));
  in.PointerUp(0, onStrip);
  in.PointerUp(1, {640, 500});
  eng->RunFrames(2);
  EXPECT_EQ(opener.opened.back(), "https://example.org/app/0");
  TapAt(*eng, ChildRect(banner, "bannerContent/CloseButton").center());
  EXPECT_FALSE(banner->gameObject()->activeSelf());
  eng.reset();  // close the client's kept-alive connection before the server stops
}

TEST(AdLinkOpenerRules, OnlyStoreAndWebLinksAreOpened) {
  struct Case {
    const char* url;
    bool allowed;
  };
  Case cases[] = {
      {"market://details?id=com.dino.other", true}, {"https://example.org/a?b=c", true},
      {"http://example.org", true},                  {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},                {"HTTPS://example.org", true},
      {"https://", false},                           {"https://example.org/a b", false},
      {"https://example.org/\n--help", false},        {"; rm -rf ~", false},
      {"", false},                                   {"intent://x#Intent;end", false},
      // One rule with the engine's link check: bounded length, ASCII only.
      {"https://example.org/caf\xc3\xa9", false},
  };
  const std::string longLink = "https://example.org/" + std::string(5000, 'a');
  EXPECT_FALSE(IsAllowedAdLink(longLink));
  auto eng = MakeAdsEngine(nullptr);
  auto& opener = eng->System<AdLinkOpener>();
  std::vector<std::string> launched;
  opener.launcher = [&](const std::string& url) {
    launched.push_back(url);
    return true;
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(IsAllowedAdLink(c.url), c.allowed);
    EXPECT_EQ(opener.Open(c.url), c.allowed);
  }
  // Store links have no desktop handler: shown, not launched.
  EXPECT_EQ(launched, (std::vector<std::string>{"https://example.org/a?b=c", "http://example.org", "HTTPS://example.org"}));
  EXPECT_EQ(opener.lastStoreLink, "market://details?id=com.dino.other");
  EXPECT_TRUE(eng->log().Contains("Refused to open the ad link", LogLevel::Warning));
}

TEST(UIPositionNativePlacement, KeepsTheContainerClearOfTheTopBand) {
  auto eng = MakeAdsEngine(nullptr);
  // Screen 1080 × 2400 with a 100-pixel notch band at the top; canvas scale 0.5.
  Rect safe(0, 0, 1080, 2300);
  Vector3 offset(10, 20, 0);
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax;
    Vector2 position;           // expected anchored position
    float topOffset = NAN;      // for the stretched case
  };
  Case cases[] = {
      {"left, top", {0, 1}, {0, 1}, {10 - 640, 20 - 200}},
      {"centre, top", {0.5f, 1}, {0.5f, 1}, {10, 20 - 200}},
      {"stretched across, top", {0, 1}, {1, 1}, {10, 20 - 200}},
      {"right, top", {1, 1}, {1, 1}, {640 + 10, 20 - 200}},
      {"odd x anchor", {0.3f, 1}, {0.3f, 1}, {0, 20 - 200}},
      {"bottom", {0.5f, 0}, {0.5f, 0}, {10, 20}},
      {"stretched vertically", {0, 0}, {1, 1}, {0, 0}, -(200 + 20)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* go = GameObject::Create("ContainerUGUI");
    auto& rect = *RectTransform::Of(go);
    rect.anchorMin = c.anchorMin;
    rect.anchorMax = c.anchorMax;
    rect.anchoredPosition = {0, 0};
    rect.sizeDelta = {300, 100};
    UIPositionNative::Place(rect, safe, 2400, 0.5f, 1280, offset);
    if (std::isnan(c.topOffset)) {
      EXPECT_FLOAT_EQ(rect.anchoredPosition.x, c.position.x);
      EXPECT_FLOAT_EQ(rect.anchoredPosition.y, c.position.y);
    } else {
      EXPECT_FLOAT_EQ(rect.offsetMin().y, 0);
      EXPECT_FLOAT_EQ(rect.offsetMax().y, c.topOffset);
      EXPECT_FLOAT_EQ(rect.offsetMin().x, -150);  // left and right kept
      EXPECT_FLOAT_EQ(rect.offsetMax().x, 150);
    }
  }
}

}  // namespace
