// The panels on the real talking scene, as its builder puts them on its canvas: a picture of the menu and of the skin panel with a
// bought skin (panel-scene-*.png next to the build, for a person to look at).
#include <gtest/gtest.h>

#include "content/talking/OutDoorScene.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/sdk/ads/AdSdkSystem.h"
#include "app/PlayerPrefsKey.h"
#include "talking/UIDress.h"
#include "talking/UIOutDoor.h"
#include "talking/UIWeather.h"

using namespace engine;

namespace {

TEST(OutDoorScenePanels, TheMenuRunsOnTheTalkingScene) {
  HeadlessSettings screen;
  screen.screenWidth = 960;
  screen.screenHeight = 540;
  auto eng = MakeHeadlessEngine(screen);
  eng->log().SetEchoToStderr(false);
  PlayerPrefsKey::SafeArea = Rect{0, 0, 960, 540};
  eng->application().dataPath = std::string(DINO_BINARY_DIR) + "/panels-scene-data";
  const bool pictures = eng->System<RenderSystem>().EnableOffscreen(960, 540);
  // Software GL draws slowly: only the frames that are shot are drawn.
  eng->System<RenderSystem>().SetDrawOnDemand(true);
  eng->BeginConstruction();
  outdoor::BuildOutDoor();
  eng->EndConstruction();
  eng->RunFrames(30);
  struct {
    UIOutDoor* menu;
    UIDress* dress;
    UIWeather* weather;
  } p{UIOutDoor::instance.get(), nullptr, nullptr};
  ASSERT_NE(p.menu, nullptr) << "the scene builds the menu";
  p.dress = p.menu->DressPanel->GetComponent<UIDress>();
  p.weather = GameObject::Find("UIWeather")->GetComponent<UIWeather>();
  ASSERT_NE(p.dress, nullptr);
  ASSERT_NE(p.weather, nullptr);
  GameObject* actions = GameObject::Find("ActionButtons");
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->transform()->parent(), p.menu->MainPanel->transform()) << "the action buttons hide with the menu";
  if (pictures) eng->System<RenderSystem>().CaptureScreenshot(std::string(DINO_BINARY_DIR) + "/panel-scene-menu.png");
  eng->Step();

  // Back key: the exit panel, and the game pauses.
  auto& input = eng->System<InputState>();
  input.KeyDown(KeyCode::Escape);
  eng->Step();
  input.KeyUp(KeyCode::Escape);
  eng->Step();
  EXPECT_TRUE(p.menu->ExitPanel->activeSelf());
  EXPECT_EQ(Time::timeScale(), 0);
  p.menu->HideExitPanel();

  p.menu->ShowDressPanel();
  eng->Step();
  p.dress->SelectSkin(5);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentSkin", 0), 5);
  eng->RunFrames(3);
  if (pictures) eng->System<RenderSystem>().CaptureScreenshot(std::string(DINO_BINARY_DIR) + "/panel-scene-skins.png");
  eng->Step();
  p.dress->Back();
  eng->RunFrames(3);
  AdSdk().Dismiss();  // the first close of a run offers an interstitial
  eng->RunFrames(60);
  EXPECT_FALSE(p.menu->DressPanel->activeSelf());
  p.weather->SetWeatherID(5);
  p.weather->ChangeTimeClick(2);
  eng->RunFrames(60);
  if (pictures) eng->System<RenderSystem>().CaptureScreenshot(std::string(DINO_BINARY_DIR) + "/panel-scene-rain.png");
  eng->Step();
}

// The menu's groups keep to the edges: no control of it reaches into the middle third of
// the screen's width between its lower and upper fifths, where the dinosaur stands, on
// any of the screens the game runs on.
class MenuShape : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(MenuShape, TheMenuLeavesTheMiddleToTheDinosaur) {
  const auto [w, h] = GetParam();
  HeadlessSettings screen;
  screen.screenWidth = w;
  screen.screenHeight = h;
  auto eng = MakeHeadlessEngine(screen);
  eng->log().SetEchoToStderr(false);
  PlayerPrefsKey::SafeArea = Rect{0, 0, static_cast<float>(w), static_cast<float>(h)};
  eng->application().dataPath = std::string(DINO_BINARY_DIR) + "/panels-shape-data";
  eng->BeginConstruction();
  outdoor::BuildOutDoor();
  eng->EndConstruction();
  eng->RunFrames(5);
  UIOutDoor* menu = UIOutDoor::instance.get();
  ASSERT_NE(menu, nullptr);
  eng->System<UiSystem>().Layout();
  const Rect middle{w / 3.0f, h * 0.2f, w / 3.0f, h * 0.6f};
  const Rect whole{0, 0, static_cast<float>(w), static_cast<float>(h)};
  int seen = 0;
  for (Button* b : menu->MainPanel->GetComponentsInChildren<Button>()) {
    const Rect r = RectTransform::Of(b->gameObject())->ScreenRect();
    ++seen;
    EXPECT_FALSE(r.Overlaps(middle)) << b->gameObject()->name() << " at " << w << "x" << h;
    EXPECT_TRUE(r.x >= whole.x - 0.5f && r.y >= whole.y - 0.5f && r.x + r.width <= whole.width + 0.5f &&
                r.y + r.height <= whole.height + 0.5f)
        << b->gameObject()->name() << " off the screen at " << w << "x" << h;
  }
  // The six top-left, two top-right, two lower-left, voice and five actions.
  EXPECT_GE(seen, 16);
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuShape,
                         ::testing::Values(std::pair{800, 480}, std::pair{1280, 720}, std::pair{1920, 1080},
                                           std::pair{2340, 1080}, std::pair{1024, 768}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
