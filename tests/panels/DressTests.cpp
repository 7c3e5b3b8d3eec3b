// Skins and coins: buying at 99 and 100 coins, owned skins for free, the skin on the
// body, the coin display following every change, the ad spacing of the close button,
// and the no-coins panel's rewards from both networks (only for watched videos).
#include <gtest/gtest.h>

#include "ads/MobileAdsManager.h"
#include "content/talking_panels/SkinResources.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Resources.h"
#include "engine/ui/Text.h"
#include "talking/UIDress.h"
#include "talking/UINoCoins.h"
#include "tests/panels/PanelsFixture.h"

using namespace engine;

namespace ptest {
namespace {

// Drives the skin panel and the no-coins panel through their own methods on a built scene, then
// reads the outcome from the stored preferences, the material on the body, the open panels and the
// ad page showing. A default build starts with 200 coins and nothing bought, and tests that loop
// over cases build again to return to that state. Ads and closing delays advance only as frames
// are stepped, so the tests step the engine between an action and its check. The no-coins fixture
// adds control over which ad network is drawn.
class DressTest : public PanelsTest {
 protected:
  UIDress& dress() { return *panels.dress; }
  void OpenDress() {
    panels.menu->ShowDressPanel();
    eng->Step();
  }
  void SetCoins(int coins) { PlayerPrefs::SetInt("GameCoins", coins); }
  MaterialPtr Worn() { return dress().SkinRender->sharedMaterial(); }
  // False both for a hidden child and for one that does not exist, so only a true answer proves
  // that the name is right.
  bool Badge(int skin, const char* name) {
    Transform* t = dress().Buttons[static_cast<size_t>(skin)]->transform()->Find(name);
    return t && t->gameObject()->activeSelf();
  }
  MobileAdsManager& ads() { return *MobileAdsManager::Instance; }
};

TEST_F(DressTest, SixOrMoreSkinsAreRegisteredAsMaterialsAndTextures) {
  // Later tests wear skins up to index 5, which needs at least six.
  ASSERT_GE(panels::SkinCount(), 6);
  for (int i = 0; i < panels::SkinCount(); ++i) {
    SCOPED_TRACE(i);
    auto material = Resources::Load<Material>("Skin/Skin_" + std::to_string(i));
    auto texture = Resources::Load<Texture2D>("Skin/Skin_" + std::to_string(i));
    ASSERT_NE(material, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(material->mainTexture(), texture);
  }
  // Every coat looks different from every other.
  for (int a = 0; a < panels::SkinCount(); ++a)
    for (int b = a + 1; b < panels::SkinCount(); ++b)
      EXPECT_NE(Resources::Load<Texture2D>("Skin/Skin_" + std::to_string(a))->pixels(),
                Resources::Load<Texture2D>("Skin/Skin_" + std::to_string(b))->pixels());
  ASSERT_NE(dress().SkinRender.get(), nullptr);
}

TEST_F(DressTest, BuyingNeedsAHundredCoins) {
  struct Case {
    int coins;
    bool buys;
  };
  // One coin short, the exact price and more than enough: 100 leaves 0 and 250 leaves 150.
  for (Case c : {Case{99, false}, Case{100, true}, Case{250, true}}) {
    SCOPED_TRACE(c.coins);
    // The purchase is stored, so without a new build the skin bought for 100 coins would already
    // be owned, and so free, in the 250 case.
    Build({});
    SetCoins(c.coins);
    OpenDress();
    MaterialPtr before = Worn();
    dress().SelectSkin(3);
    if (c.buys) {
      EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), c.coins - 100);
      EXPECT_EQ(PlayerPrefs::GetInt("HaveBuy3", 0), 1);
      EXPECT_EQ(PlayerPrefs::GetInt("CurrentSkin", 0), 3);
      EXPECT_EQ(Worn(), Resources::Load<Material>("Skin/Skin_3"));
      EXPECT_EQ(dress().CoinText->text, std::to_string(c.coins - 100));
      EXPECT_TRUE(Badge(3, "Toggle"));
      EXPECT_FALSE(Badge(3, "Buy"));
      EXPECT_FALSE(Badge(0, "Toggle"));
      EXPECT_FALSE(Open(panels.menu->NoCoinPanel));
      EXPECT_TRUE(Sent("Dress:SelectSkin:3"));
    } else {
      EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), 99);
      EXPECT_EQ(PlayerPrefs::GetInt("HaveBuy3", 0), 0);
      EXPECT_EQ(PlayerPrefs::GetInt("CurrentSkin", 0), 0);
      EXPECT_EQ(Worn(), before);
      EXPECT_TRUE(Open(panels.menu->NoCoinPanel));
      EXPECT_TRUE(Badge(3, "Buy"));
      EXPECT_FALSE(Sent("Dress:SelectSkin:3"));
    }
  }
}

TEST_F(DressTest, OwnedSkinsAndSkinZeroCostNothing) {
  PlayerPrefs::SetInt("HaveBuy2", 1);
  // With no coins at all, a price asked for either skin would be refused and open the no-coins
  // panel.
  SetCoins(0);
  OpenDress();
  EXPECT_FALSE(Badge(2, "Buy")) << "an owned skin shows no price";
  EXPECT_TRUE(Badge(4, "Buy"));
  dress().SelectSkin(2);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentSkin", 0), 2);
  EXPECT_EQ(Worn(), Resources::Load<Material>("Skin/Skin_2"));
  dress().SelectSkin(0);
  // The default of -1 tells a stored 0 from a missing key, which a default of 0 would hide.
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentSkin", -1), 0);
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), 0);
  EXPECT_FALSE(Open(panels.menu->NoCoinPanel));
}

TEST_F(DressTest, TheWornSkinReturnsWhenTheSceneIsBuiltAgain) {
  // The choice is stored before the scene exists and the skin panel is never opened, so the
  // material must be put on while the scene starts.
  Build({.beforeBuild = [] { PlayerPrefs::SetInt("CurrentSkin", 4); }, .screen = {}});
  eng->Step();
  EXPECT_EQ(dress().SkinRender->sharedMaterial(), Resources::Load<Material>("Skin/Skin_4"));
}

TEST_F(DressTest, ThePanelParksTheDinosaurAndFollowsEveryCoinChange) {
  OpenDress();
  EXPECT_TRUE(player->isMove);
  EXPECT_EQ(voice->currentState(), RepeatStates::Stop);
  EXPECT_FALSE(Open(panels.menu->MainPanel));
  EXPECT_TRUE(Sent("Dress:Show"));
  EXPECT_EQ(dress().CoinText->text, "200");
  PlayerPrefsKey::AddGameCoins(35);
  EXPECT_EQ(dress().CoinText->text, "235");
  dress().Back();  // the first close of a run may show an interstitial; either way the panel closes
  // Stops at whichever comes first, the closed panel or an ad page. A page has to be closed before
  // the panel can go.
  StepUntil([&] { return !Open(panels.menu->DressPanel) || AdSdk().IsPageShowing(); }, 3);
  if (AdSdk().IsPageShowing()) {
    AdSdk().PressClose();
    StepUntil([&] { return !Open(panels.menu->DressPanel); }, 3);
  }
  EXPECT_FALSE(Open(panels.menu->DressPanel));
  EXPECT_TRUE(Open(panels.menu->MainPanel));
  EXPECT_FALSE(player->isMove);
  EXPECT_NE(voice->currentState(), RepeatStates::Stop);
  // Closed: the display no longer listens.
  PlayerPrefsKey::AddGameCoins(1);
  // The stored count is now 236, but the label keeps the 235 it had when the panel closed.
  EXPECT_EQ(dress().CoinText->text, "235");
}

TEST_F(DressTest, ClosingWithoutAnAdHidesAfterHalfASecond) {
  Build({.beforeBuild = {}, .screen = {}, .adMode = AdFillMode::NoFill});
  OpenDress();
  ASSERT_FALSE(ads().IsInterstitialReady());
  dress().Back();
  auto& backend = static_cast<HeadlessBackend&>(eng->backend());
  // With frames of 0.1 s, four frames reach 0.4 s and two more reach 0.6 s, so the half second
  // falls between the checks with a margin for rounding.
  backend.SetFrameDelta(0.1);
  eng->RunFrames(4);
  EXPECT_TRUE(Open(panels.menu->DressPanel)) << "still closing at 0.4 s";
  eng->RunFrames(2);
  EXPECT_FALSE(Open(panels.menu->DressPanel));
  // The rule said yes but no ad was ready: the counters stay, so the next close may show one.
  EXPECT_EQ(PlayerPrefsKey::ShowAdsNumber, 1);
  EXPECT_EQ(PlayerPrefsKey::CurrentAdsNumber, 1);
}

// Ads appear at presses 0, 2, 5 and 9, counted from zero, so the refusals between them grow from
// one to two to three. The list ends on a shown ad to prove that the third gap is over.
TEST_F(DressTest, CloseAdsAreSpacedOutMoreAndMore) {
  // Starting from 1 and 1: shown, refused, shown, refused twice, shown, refused three times.
  const std::vector<bool> expected = {true, false, true, false, false, true, false, false, false, true};
  std::vector<bool> shown;
  for (size_t press = 0; press < expected.size(); ++press) {
    // With an ad ready before each press, a refusal can come only from the spacing rule and not
    // from an empty slot.
    ASSERT_TRUE(StepUntil([&] { return ads().IsInterstitialReady(); }, 3)) << press;
    OpenDress();
    dress().Back();
    eng->RunFrames(2);
    const bool page = AdSdk().IsPageShowing();
    shown.push_back(page);
    if (page) {
      EXPECT_TRUE(Open(panels.menu->DressPanel)) << "waits for the ad";
      AdSdk().PressClose();
    }
    // Covers both ways out: after the ad page is closed, or after the plain closing delay when no
    // ad came.
    ASSERT_TRUE(StepUntil([&] { return !Open(panels.menu->DressPanel); }, 3)) << press;
  }
  EXPECT_EQ(shown, expected);
}

// --- the no-coins panel ---------------------------------------------------------------

class NoCoinsTest : public DressTest {
 protected:
  // A seed whose first draw of [0, 2) is `draw`, so the network choice is known.
  static uint32_t SeedDrawing(int draw) {
    // Tries seeds from 1 upwards on a generator of its own, leaving the engine's untouched. The
    // draw must be 0 or 1, since for any other value the loop would not end.
    for (uint32_t s = 1;; ++s) {
      RandomGenerator g(s);
      if (g.Range(0, 2) == draw) return s;
    }
  }
  // Both networks must be ready, so that the draw alone decides: 1 leads to the first network's
  // page, 0 to the second's. The seed is set right before WatchAds, with no frame between, because
  // any other use of the engine's generator would take the first draw.
  void Watch(int draw) {
    ASSERT_TRUE(StepUntil([&] { return ads().IsRewardedAdReady() && ads().IsRewardedVideoReady(); }, 3));
    panels.menu->NoCoinPanel->SetActive(true);
    eng->random().Seed(SeedDrawing(draw));
    panels.noCoins->WatchAds();
  }
};

TEST_F(NoCoinsTest, RewardsComeOnlyFromVideosWatchedToTheEnd) {
  using Page = AdSdkSystem::PageKind;
  struct Case {
    const char* name;
    int draw;
    Page page;
    bool watch;  // to the end, else closed or skipped early
    int coins;
  };
  // Each case starts from 200 coins, so 300 means one reward of 100 and 200 means none.
  const std::vector<Case> cases = {
      {"first network watched", 1, Page::Rewarded, true, 300},
      {"first network closed early", 1, Page::Rewarded, false, 200},
      {"second network completed", 0, Page::RewardedVideo, true, 300},
      {"second network left before the end", 0, Page::RewardedVideo, false, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({});
    Watch(c.draw);
    eng->Step();
    ASSERT_EQ(AdSdk().CurrentPage(), c.page);
    if (c.watch) {
      // The first network also has to report its reward as granted; for the second, a visible
      // close button is enough to count as watched.
      ASSERT_TRUE(StepUntil([] { return AdSdk().IsCloseButtonVisible() && (AdSdk().IsRewardGranted() ||
                                                                             AdSdk().CurrentPage() == Page::RewardedVideo); },
                            5));
      if (c.page == Page::Rewarded) eng->Step();
      AdSdk().PressClose();
    } else if (c.page == Page::Rewarded) {
      eng->RunFrames(3);
      AdSdk().PressClose();
    } else {
      eng->RunFrames(3);
      AdSdk().Dismiss();
    }
    // A few frames let a late payment arrive, so that an unchanged 200 really means nothing was
    // paid.
    eng->RunFrames(5);
    EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), c.coins);
    EXPECT_TRUE(Open(panels.menu->NoCoinPanel)) << "stays open until the player closes it";
  }
}

TEST_F(NoCoinsTest, OnlyACompletedSecondNetworkViewPays) {
  using State = VideoAdsShowCompletionState;
  // The callback is called directly, without a page, because Unknown is not a result the page
  // tests produce.
  for (State s : {State::Skipped, State::Unknown}) panels.noCoins->OnVideoShowComplete("rewardedVideo", s);
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), 200);
  panels.noCoins->OnVideoShowComplete("rewardedVideo", State::Completed);
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), 300);
  panels.noCoins->OnVideoShowFailure("rewardedVideo", VideoAdsShowError::NotReady, "not loaded");
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), 300);
  EXPECT_TRUE(eng->log().Contains("not loaded", LogLevel::Error));
}

TEST_F(NoCoinsTest, AGrantShowsOnTheOpenSkinPanelAndThePanelClosesByItself) {
  OpenDress();
  // The count drops to 50 so that skin 5 is refused. The reward makes it 150, which the label must
  // show, and the second try pays 100 and leaves 50.
  SetCoins(50);
  dress().SelectSkin(5);
  ASSERT_TRUE(Open(panels.menu->NoCoinPanel));
  Watch(1);
  eng->Step();
  ASSERT_TRUE(StepUntil([] { return AdSdk().IsRewardGranted(); }, 5));
  eng->Step();
  AdSdk().PressClose();
  eng->RunFrames(5);
  EXPECT_EQ(dress().CoinText->text, "150");
  panels.noCoins->Close();
  EXPECT_FALSE(Open(panels.menu->NoCoinPanel));
  dress().SelectSkin(5);
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), 50);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentSkin", 0), 5);
}

TEST_F(NoCoinsTest, WithNoAdReadyNothingHappens) {
  Build({.beforeBuild = {}, .screen = {}, .adMode = AdFillMode::NoFill});
  eng->RunFrames(20);
  panels.menu->NoCoinPanel->SetActive(true);
  // Tries both draws, so neither network may open a page or pay when it has nothing loaded.
  for (int draw : {0, 1}) {
    eng->random().Seed(SeedDrawing(draw));
    panels.noCoins->WatchAds();
    eng->RunFrames(3);
    EXPECT_FALSE(AdSdk().IsPageShowing());
  }
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), 200);
}

}  // namespace
}  // namespace ptest
