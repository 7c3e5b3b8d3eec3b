// Pictures of every panel through the game's offscreen renderer, written next to the
// build for a person to look at (panel-*.png), with a coarse check that each panel
// really changed what is on screen.
#include <gtest/gtest.h>

#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
#include "talking/UIPosition.h"
#include "talking/ScreenShotControl.h"
#include "talking/UIDress.h"
#include "talking/UIMoreGames.h"
#include "talking/UIWeather.h"
#include "tests/panels/PanelsFixture.h"

using namespace engine;

namespace ptest {
namespace {

class PanelPictures : public PanelsTest {
 protected:
  // Replaces the fixture's usual set-up in order to choose the screen size, which has to agree
  // with the offscreen size requested in the test.
  void SetUp() override {
    SceneOptions o;
    o.screen.screenWidth = 960;
    o.screen.screenHeight = 540;
    Build(o);
  }
  // Draws a frame and writes it; returns the picture.
  TexturePtr Shoot(const std::string& name) {
    auto& rs = eng->System<RenderSystem>();
    TexturePtr got;
    // Both captures are requested before the step that draws them. The callback writes to a local
    // variable by reference, so it has to run within that step; if no picture arrives, the result
    // stays null and the caller must check it.
    rs.CaptureFrame([&got](TexturePtr t) { got = std::move(t); });
    rs.CaptureScreenshot(std::string(DINO_BINARY_DIR) + "/panel-" + name + ".png");
    eng->Step();
    return got;
  }
  // Mean difference per colour channel, from 0 for equal pictures to 1 for black against white;
  // alpha is ignored. Both pictures must have the same size, since b is read at a's indices, and
  // must not be empty, since the sum is divided by the pixel count.
  static double Difference(const Texture2D& a, const Texture2D& b) {
    double sum = 0;
    for (size_t i = 0; i < a.pixels().size(); ++i) {
      const Color32 p = a.pixels()[i], q = b.pixels()[i];
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
    return sum / (a.pixels().size() * 3.0 * 255.0);
  }
};

TEST_F(PanelPictures, EveryPanelShows) {
  if (!eng->System<RenderSystem>().EnableOffscreen(960, 540)) GTEST_SKIP() << "no offscreen GL here";
  // Software GL draws slowly: only the frames that are shot are drawn.
  eng->System<RenderSystem>().SetDrawOnDemand(true);
  eng->RunFrames(3);
  // The plain menu is the reference that every later shot is compared with.
  TexturePtr menu = Shoot("menu");
  ASSERT_TRUE(menu);
  struct Shot {
    const char* name;
    std::function<void()> open, close;
  };
  UIOutDoor& m = *panels.menu;
  // The shots share one scene, so their order matters. The storm, snow and fog rows leave their
  // weather on, and the time row sets it back to 0. The screenshot row leaves its preview open for
  // the share row, which closes both. For no-coins, the balance is cut to 20 just before the skin
  // is chosen, so that it cannot be paid for.
  const std::vector<Shot> shots = {
      {"more-games", [&] { m.ShowMoreApp(); }, [&] { m.CloseMoreApp(); }},
      {"more-games-offer", [&] { m.ShowMoreApp(); panels.moreGames->ClickMoreAppNumber(7); },
       [&] { panels.moreGames->CanCelDown(); m.CloseMoreApp(); }},
      {"rate", [&] { m.ShowRatePanel(); }, [&] { m.CloseRatePanel(); }},
      {"feedback", [&] { m.ShowRatePanel(); m.ShowFeedBackPanel(); }, [&] { m.HideFeedBackPanel(); }},
      {"exit", [&] { m.ShowExitPanel(); }, [&] { m.HideExitPanel(); }},
      {"skins", [&] { m.ShowDressPanel(); }, [&] { m.HideDressPanel(); }},
      {"skins-bought", [&] { m.ShowDressPanel(); panels.dress->SelectSkin(4); }, [&] { m.HideDressPanel(); }},
      {"no-coins", [&] { m.ShowDressPanel(); PlayerPrefs::SetInt("GameCoins", 20); panels.dress->SelectSkin(5); },
       [&] { m.NoCoinPanel->SetActive(false); m.HideDressPanel(); }},
      {"weather", [&] { panels.weather->ShowWeather(); }, [&] { panels.weather->Hide(); }},
      {"weather-storm", [&] { panels.weather->SetWeatherID(6); }, [] {}},
      {"weather-snow", [&] { panels.weather->SetWeatherID(8); }, [] {}},
      {"weather-fog", [&] { panels.weather->SetWeatherID(7); }, [] {}},
      {"time", [&] { panels.weather->SetWeatherID(0); panels.weather->ShowTime(); panels.weather->ChangeTimeClick(2); },
       [&] { panels.weather->Hide(); }},
      {"night", [&] { panels.weather->ChangeTimeClick(3); }, [&] { panels.weather->ChangeTimeClick(1); }},
      {"screenshot", [&] {
         panels.screenShot->CaptureRenderTexture();
         // Taking the shot needs several frames, so frames run until the flag clears, for at most
         // 3 seconds.
         StepUntil([&] { return !panels.screenShot->IsTakeShot; }, 3);
       }, [] {}},
      {"share", [&] { panels.screenShot->ShareTexture(); },
       [&] { panels.share->CloseShareDialog(); panels.screenShot->CloseScreenShot(); }},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.name);
    s.open();
    eng->RunFrames(std::string(s.name).rfind("weather-", 0) == 0 ? 90 : 2);  // let the rain and snow fall
    TexturePtr got = Shoot(s.name);
    ASSERT_TRUE(got);
    // For scale, 0.01 is reached when one pixel in a hundred turns from black to white.
    EXPECT_GT(Difference(*got, *menu), 0.01) << "the panel changes the picture";
    s.close();
    eng->RunFrames(2);
  }
}

}  // namespace
}  // namespace ptest
