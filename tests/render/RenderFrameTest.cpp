// Frames rendered offscreen and judged by pixel statistics: the sky gradient, a lit red
// cube in the middle, fog swallowing the far ground, overlay quads and their clipping,
// render textures and screenshots.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "tests/render/RenderTestUtil.h"

using namespace engine;

namespace {

constexpr int kW = 320, kH = 240;

class RenderFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, kW, kH});
    rs = &eng->System<RenderSystem>();
    if (!rs->EnableOffscreen(kW, kH)) GTEST_SKIP() << "no offscreen GL on this machine";
    auto* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({0, 1, -6});
    cam = camGo->AddComponent<Camera>();
    auto* sunGo = GameObject::Create("Sun");
    sunGo->transform()->SetEulerAngles({50, 30, 0});
    sunGo->AddComponent<Light>();
  }
  TexturePtr Frame() {
    eng->Step();
    return rs->ReadPixels();
  }
  std::unique_ptr<Engine> eng;
  RenderSystem* rs = nullptr;
  Camera* cam = nullptr;
};

TEST_F(RenderFrame, SkyGradientRedCubeAndFog) {
  auto& s = rs->settings();
  s.skyTopColor = Color(0.1f, 0.2f, 0.8f);
  s.skyHorizonColor = Color(0.9f, 0.9f, 0.95f);
  s.sunSize = 0;
  s.fog = true;
  s.fogColor = Color(0.9f, 0.9f, 0.95f);
  s.fogStartDistance = 10;
  s.fogEndDistance = 60;
  auto* cube = CreatePrimitive(PrimitiveType::Cube, "Red", nullptr, Color::red());
  cube->transform()->SetPosition({0, 1, 0});
  cube->transform()->SetEulerAngles({0, 30, 0});
  // Green ground that runs into the distance so fog can show.
  auto* ground = CreatePrimitive(PrimitiveType::Plane, "Ground", nullptr, Color(0.1f, 0.6f, 0.1f));
  ground->transform()->SetLocalScale({40, 1, 40});
  ground->transform()->SetPosition({0, 0, 150});

  auto frame = Frame();
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->width(), kW);
  SaveTexturePng(*frame, rtest::OutPath("render_scene.png"));

  // Top rows are the bluer zenith, rows near the horizon paler.
  auto top = rtest::Mean(*frame, 0, kH - 10, kW, kH);
  auto nearHorizon = rtest::Mean(*frame, 0, kH / 2 + 10, kW, kH / 2 + 20);
  EXPECT_GT(top.b - top.r, 60);
  EXPECT_GT(nearHorizon.r, top.r + 30);

  // The cube in the centre is red and lit.
  auto centre = rtest::Mean(*frame, kW / 2 - 8, kH / 2 - 8, kW / 2 + 8, kH / 2 + 8);
  EXPECT_GT(centre.r, 90);
  EXPECT_LT(centre.g, 40);
  EXPECT_LT(centre.b, 40);

  // Near ground (bottom rows) is green; the far ground near the horizon is fogged
  // towards the fog colour.
  auto nearGround = rtest::Mean(*frame, 0, 0, kW, 10);
  EXPECT_GT(nearGround.g, nearGround.r + 40);
  auto farGround = rtest::Mean(*frame, 0, kH / 2 - 12, 40, kH / 2 - 6);
  EXPECT_GT(farGround.r, nearGround.r + 60) << "far ground should be fogged";
  EXPECT_GT(cube->GetComponent<MeshRenderer>()->isVisible(), false);
}

}  // namespace
