// The talking scene drawn offscreen at 1280 x 720, as a player sees it: the pictures
// are kept in the build folder to look at; the test checks the dinosaur stands out,
// lit, from the meadow and the sky around it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "tests/outdoor/OutDoorFixture.h"

namespace outdoortest {
namespace {

// The light that lights the scene.
Light* RenderSettingsSun() {
  if (Light* sun = CurrentRenderSettings().sun) return sun;
  for (GameObject* go : Engine::Get().objects())
    if (auto* l = go->GetComponent<Light>(); l && l->type == LightType::Directional && l->enabled()) return l;
  return nullptr;
}

class OutDoorRender : public ::testing::TestWithParam<content::DinoSpecies> {};

TEST_P(OutDoorRender, TheDinosaurStandsOutLitAndFramed) {
  OutDoorFixture f(GetParam());
  auto& rs = f.eng->System<RenderSystem>();
  if (!rs.EnableOffscreen(kScreenW, kScreenH)) GTEST_SKIP() << "no offscreen GL on this machine";
  // Software GL draws slowly: the entry performance runs undrawn, the frames compared are drawn.
  rs.SetDrawOnDemand(true);
  ASSERT_TRUE(f.WaitForIdle());
  rs.SetDrawOnDemand(false);
  f.eng->Step();
  TexturePtr with = rs.ReadPixels();
  ASSERT_TRUE(with);
  const std::string name = content::Info(GetParam()).displayName;
  SaveTexturePng(*with, std::string(DINO_BINARY_DIR) + "/outdoor_" + name + ".png");

  // The same frame without the dinosaur: what differs is the dinosaur. Both without
  // shadows, so its shadow on the meadow does not count as the dinosaur.
  Light* sun = RenderSettingsSun();
  if (sun) sun->shadows = LightShadows::None;
  f.eng->Step();
  with = rs.ReadPixels();
  std::vector<Renderer*> renderers = f.dinosaur->GetComponentsInChildren<Renderer>();
  for (Renderer* r : renderers) r->SetEnabled(false);
  f.eng->Step();
  TexturePtr without = rs.ReadPixels();
  for (Renderer* r : renderers) r->SetEnabled(true);
  ASSERT_TRUE(with && without);

  int changed = 0, minX = kScreenW, maxX = 0, minY = kScreenH, maxY = 0;
  double light = 0;
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) {
      Color32 a = with->GetPixel(x, y), b = without->GetPixel(x, y);
      int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      if (d < 30) continue;
      ++changed;
      light += (a.r + a.g + a.b) / 3.0;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  ASSERT_GT(changed, 0);
  // Big in the picture (a twentieth of the window at least: the raptor is slender), lit rather than a dark
  // silhouette, and whole: it touches no edge of the window.
  EXPECT_GT(changed, kScreenW * kScreenH / 20) << changed;
  EXPECT_GT(light / changed, 70) << "mean brightness of the dinosaur";
  EXPECT_GT(minX, 0);
  EXPECT_LT(maxX, kScreenW - 1);
  EXPECT_GT(minY, 0);
  EXPECT_LT(maxY, kScreenH - 1);
  EXPECT_GT(maxY - minY, kScreenH / 2);
}

INSTANTIATE_TEST_SUITE_P(Species, OutDoorRender,
                         ::testing::Values(content::DinoSpecies::Tyrannosaurus, content::DinoSpecies::Raptor),
                         [](const auto& info) { return std::string(content::Info(info.param).displayName); });

}  // namespace
}  // namespace outdoortest
