// The puzzle's title and a level drawn offscreen, judged by simple pixel statistics;
// the pictures are kept in the build folder for a person to look at.
#include <gtest/gtest.h>

#include "ads/BrelkAdUIManager.h"
#include "content/minigames_physicsball/PhysicsBallScenes.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextureImage.h"
#include "engine/sdk/ads/AdSdkSystem.h"
#include "minigames/physicsball/PhysicsBall.h"

using namespace engine;

namespace {

constexpr int kW = 640, kH = 360;


// Pixels close to a colour, over the whole frame.
int CountNear(const Texture2D& t, Color32 c, int tolerance) {
  int n = 0;
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x) {
      Color32 p = t.GetPixel(x, y);
      if (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance) ++n;
    }
  return n;
}

// Reddish-orange ball pixels: strong red, middling green, little blue.
int CountOrange(const Texture2D& t) {
  int n = 0;
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x) {
      Color32 p = t.GetPixel(x, y);
      if (p.r > 170 && p.g > 50 && p.g < 170 && p.b < 90) ++n;
    }
  return n;
}

class PhysicsBallRender : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, kW, kH});
    rs = &eng->System<RenderSystem>();
    if (!rs->EnableOffscreen(kW, kH)) GTEST_SKIP() << "no offscreen GL on this machine";
    eng->System<AdSdkSystem>().settings().mode = AdFillMode::NoFill;
    RegisterPhysicsBallScenes(*eng);
  }
  std::unique_ptr<Engine> eng;
  RenderSystem* rs = nullptr;
};

TEST_F(PhysicsBallRender, TitleAndSelector) {
  eng->scenes().LoadScene("VizezoRiruHome");
  eng->RunFrames(10);
  auto frame = rs->ReadPixels();
  ASSERT_TRUE(frame);
  SaveTexturePng(*frame, std::string(DINO_BINARY_DIR) + "/physicsball_home.png");
  EXPECT_GT(CountOrange(*frame), 200) << "the orange ball of the title";
  auto* home = GameObject::Find("HomeManager")->GetComponent<HomeManager>();
  home->OpenLevelSelector();
  home->OpenSingleMode();
  eng->RunFrames(3);
  auto selector = rs->ReadPixels();
  SaveTexturePng(*selector, std::string(DINO_BINARY_DIR) + "/physicsball_selector.png");
  EXPECT_GT(CountNear(*selector, Color32{255, 255, 255, 255}, 12), 2000) << "the open level button is white";
}

TEST_F(PhysicsBallRender, LevelWithADrawnLine) {
  PlayerPrefs::SetInt("Mode", 0);
  PlayerPrefs::SetInt("CurrentLevel", 1);
  eng->scenes().LoadScene("VizezoRiruLevel");
  eng->RunFrames(10);
  Camera* cam = Camera::main();
  auto& in = eng->System<InputState>();
  auto screen = [cam](Vector2 w) {
    Vector3 s = cam->WorldToScreenPoint({w.x, w.y, 0});
    return Vector2{s.x, s.y};
  };
  in.PointerDown(0, screen({-3.3f, 1.15f}));
  eng->Step();
  for (int i = 1; i <= 20; ++i) {
    const float t = i / 20.0f;
    in.PointerMove(0, screen(Vector2{-3.3f, 1.15f} * (1 - t) + Vector2{2.6f, -4.3f} * t));
    eng->Step();
  }
  in.PointerUp(0, screen({2.6f, -4.3f}));
  eng->RunFrames(3);
  auto frame = rs->ReadPixels();
  ASSERT_TRUE(frame);
  SaveTexturePng(*frame, std::string(DINO_BINARY_DIR) + "/physicsball_level.png");
  EXPECT_GT(CountOrange(*frame), 100) << "the ball";
  EXPECT_GT(CountNear(*frame, Color32{38, 38, 51, 255}, 40), 400) << "the drawn line and the ink gauge";
}

TEST_F(PhysicsBallRender, MultiModeLevelAndItsResult) {
  PlayerPrefs::SetInt("Mode", 1);
  PlayerPrefs::SetInt("CurrentLevel", 2);
  eng->scenes().LoadScene("VizezoRiruLevel");
  eng->RunFrames(60);
  auto frame = rs->ReadPixels();
  ASSERT_TRUE(frame);
  SaveTexturePng(*frame, std::string(DINO_BINARY_DIR) + "/physicsball_multi.png");
  // The blue goal ball and the black ball, both on their ledges.
  EXPECT_GT(CountNear(*frame, Color32{51, 115, 242, 255}, 60), 100);
  EXPECT_GT(CountNear(*frame, Color32{20, 20, 26, 255}, 30), 100);
  // No advertisement in the way of the panel.
  if (BrelkAdUIManager::Instance)
    if (auto* view = BrelkAdUIManager::Instance->currentFullscreen()) Destroy(view->gameObject());
  eng->Step();
  ZederOzozedezoz::GameManager::_instance->ShowGameOver();
  eng->RunFrames(90);
  auto result = rs->ReadPixels();
  SaveTexturePng(*result, std::string(DINO_BINARY_DIR) + "/physicsball_result.png");
  // The interface's card colour (a little shaded), counted against the frame before
  // the panel, since some level backgrounds come near it.
  const Color32 card{242, 238, 225, 255};
  EXPECT_GT(CountNear(*result, card, 20) - CountNear(*frame, card, 20), 20000) << "the result panel covers the middle";
}

}  // namespace
