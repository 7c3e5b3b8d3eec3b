// Every rig in its idle pose, rendered offscreen: each dinosaur shows as a body-shaped
// silhouette in its own slot, longer than tall, with clear background between them.
#include <algorithm>

#include "content/rigs/RigGallery.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "tests/animation/AnimFixture.h"

namespace animtest {
namespace {

constexpr int kW = 640, kH = 360;

bool IsBackground(const Color32& p, const Color& bg) {
  auto near = [](uint8_t v, float f) { return std::abs(static_cast<int>(v) - static_cast<int>(f * 255)) <= 6; };
  return near(p.r, bg.r) && near(p.g, bg.g) && near(p.b, bg.b);
}

TEST(RigGallery, EveryRigShowsAsADinosaurSilhouette) {
  auto eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, kW, kH});
  auto& rs = eng->System<RenderSystem>();
  if (!rs.EnableOffscreen(kW, kH)) GTEST_SKIP() << "no offscreen GL on this machine";
  auto gallery = content::BuildRigGallery(*eng);
  eng->RunFrames(30);  // half a second of idling
  std::string png = std::string(DINO_BINARY_DIR) + "/rig_gallery.png";
  SaveTexturePng(*rs.ReadPixels(), png);  // with the ground, to look at
  // Judged against the plain background alone, one row at a time (the back row
  // stands higher in the picture, behind the front row's heads).
  GameObject::Find("Ground")->SetActive(false);
  Camera* cam = GameObject::Find("Main Camera")->GetComponent<Camera>();
  const Color bg = content::GalleryBackground();
  const size_t perRow = gallery.size() / 2;
  TexturePtr frame;
  for (size_t i = 0; i < gallery.size(); ++i) {
    if (i % perRow == 0) {
      for (size_t j = 0; j < gallery.size(); ++j) gallery[j].dinosaur->SetActive(j / perRow == i / perRow);
      eng->Step();
      frame = rs.ReadPixels();
      ASSERT_TRUE(frame);
    }
    const char* name = content::Info(gallery[i].species).displayName;
    // The slot: half way to each neighbour, from just above the ground to three
    // metres up (a dinosaur shown 1.3 m at the hip stands well inside it).
    Vector3 at = gallery[i].dinosaur->transform()->position();
    Vector3 low = cam->WorldToScreenPoint(at + Vector3{-2.4f, 0.15f, 0});
    Vector3 high = cam->WorldToScreenPoint(at + Vector3{2.4f, 3.2f, 0});
    int x0 = std::max(0, static_cast<int>(low.x)), x1 = std::min(kW - 1, static_cast<int>(high.x));
    int y0 = std::max(0, static_cast<int>(low.y)), y1 = std::min(kH - 1, static_cast<int>(high.y));
    int minX = kW, maxX = -1, minY = kH, maxY = -1, filled = 0, total = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        ++total;
        if (IsBackground(frame->GetPixel(x, y), bg)) continue;
        ++filled;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    ASSERT_GT(filled, 0) << name << " is not in the picture (" << png << ")";
    float coverage = static_cast<float>(filled) / total;
    EXPECT_GT(coverage, 0.03f) << name;
    EXPECT_LT(coverage, 0.7f) << name << " fills its whole slot";
    int w = maxX - minX + 1, h = maxY - minY + 1;
    // Head to tail is longer than feet to back for every one of them.
    EXPECT_GT(w, h) << name << " silhouette " << w << "x" << h;
    EXPECT_GT(h, 10) << name;
    // Clear space above each one's head: it stands inside its slot.
    EXPECT_LT(maxY, y1 - 2) << name;
  }
}

}  // namespace
}  // namespace animtest
