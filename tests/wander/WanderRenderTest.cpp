// The wandering Tyrannosaurus drawn offscreen mid-walk, as the player sees it: the
// picture is kept in the build folder to look at; the test checks the dinosaur is drawn
// away from its spot, in its gait, inside the window.
#include <algorithm>
#include <cmath>

#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "tests/wander/WanderFixture.h"

namespace wandertest {
namespace {

struct Drawn {
  int pixels = 0;
  int minX = kScreenW, maxX = 0, minY = kScreenH, maxY = 0;
  float centreX() const { return (minX + maxX) * 0.5f; }
};

// What differs between the frame with the dinosaur and without it.
// Only these two frames are drawn: software GL at this size is slow, and the walk in
// between needs the visibility pass alone (draw on demand keeps it running).
Drawn DrawnDinosaur(WanderFixture& f, RenderSystem& rs, TexturePtr* picture) {
  rs.SetDrawOnDemand(false);
  f.eng->Step();
  TexturePtr with = rs.ReadPixels();
  std::vector<Renderer*> renderers = f.scene.dinosaur->GetComponentsInChildren<Renderer>();
  for (Renderer* r : renderers) r->SetEnabled(false);
  // The frame without it must show the same instant: time stands still for it.
  const float scale = f.eng->time().timeScale;
  f.eng->time().timeScale = 0;
  f.eng->Step();
  TexturePtr without = rs.ReadPixels();
  rs.SetDrawOnDemand(true);
  f.eng->time().timeScale = scale;
  for (Renderer* r : renderers) r->SetEnabled(true);
  Drawn d;
  if (!with || !without) return d;
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) {
      Color32 a = with->GetPixel(x, y), b = without->GetPixel(x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 30) continue;
      ++d.pixels;
      d.minX = std::min(d.minX, x), d.maxX = std::max(d.maxX, x), d.minY = std::min(d.minY, y), d.maxY = std::max(d.maxY, y);
    }
  if (picture) *picture = with;
  return d;
}

TEST(WanderRender, TheTyrannosaurusWalksAcrossTheMeadow) {
  WanderFixture f;
  auto& rs = f.eng->System<RenderSystem>();
  if (!rs.EnableOffscreen(kScreenW, kScreenH)) GTEST_SKIP() << "no offscreen GL on this machine";
  rs.SetDrawOnDemand(true);
  ASSERT_TRUE(f.WaitForIdle());
  const Drawn standing = DrawnDinosaur(f, rs, nullptr);
  ASSERT_GT(standing.pixels, 0);

  // Off to the left and back, toward the feeding spot: far enough to run part of it.
  f.WalkTo(f.Ground(-6, 7));
  ASSERT_EQ(f.ai->CurrentState, ActionState::Target);
  ASSERT_TRUE(f.RunUntil([&] { return f.animator->GetCurrentAnimatorStateInfo(0).IsTag("Move"); }, 2));
  f.Run(1.2f);
  ASSERT_EQ(f.ai->CurrentState, ActionState::Target) << "still on its way";
  TexturePtr picture;
  const Drawn walking = DrawnDinosaur(f, rs, &picture);
  ASSERT_TRUE(picture);
  SaveTexturePng(*picture, std::string(DINO_BINARY_DIR) + "/wander_Tyrannosaurus_walking.png");

  EXPECT_TRUE(f.animator->GetCurrentAnimatorStateInfo(0).IsTag("Move"));
  EXPECT_GT(WanderFixture::Flat(f.Position(), Vector3{0, 0, 0}), 2) << "it left its spot";
  ASSERT_GT(walking.pixels, kScreenW * kScreenH / 40) << "it is still well in view";
  EXPECT_LT(walking.centreX(), standing.centreX() - 40) << "drawn further left than where it stood";
  EXPECT_LT(walking.pixels, standing.pixels) << "smaller, further from the camera";
  EXPECT_GT(walking.minX, 0);
  EXPECT_LT(walking.maxY, kScreenH - 1);

  // And where it ends up it stands idle again, still in the picture.
  ASSERT_TRUE(f.RunUntil([&] { return f.ai->CurrentState == ActionState::Idle; }, 20));
  f.Run(0.5f);
  TexturePtr arrived;
  const Drawn there = DrawnDinosaur(f, rs, &arrived);
  if (arrived) SaveTexturePng(*arrived, std::string(DINO_BINARY_DIR) + "/wander_Tyrannosaurus_arrived.png");
  EXPECT_GT(there.pixels, kScreenW * kScreenH / 80);
}

}  // namespace
}  // namespace wandertest
