// The dinosaurs' skins: closed, outward-facing, properly weighted, and bent by the
// bones the animation moves.
#include <gtest/gtest.h>

#include <map>

#include "content/rigs/Coat.h"
#include "content/rigs/DinoRig.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "tests/animation/AnimFixture.h"
#include "tests/animation/SkinTestUtil.h"

using namespace engine;
using content::DinoRole;
using content::DinoSpecies;

namespace {

class BodyMesh : public animtest::AnimTest {};

using animtest::Skinned;
SkinnedMeshRenderer* Skin(GameObject* dino) { return animtest::BodySkin(dino); }

TEST_F(BodyMesh, EverySkinIsClosedFacesOutAndIsWeightedToAtMostFourBones) {
  for (DinoSpecies species : content::kAllSpecies) {
    const char* name = content::Info(species).displayName;
    MeshPtr mesh = engine->System<content::DinoRigLibrary>().BodyMesh(species);
    ASSERT_TRUE(mesh) << name;
    std::string why;
    ASSERT_TRUE(mesh->Validate(&why)) << name << ": " << why;
    ASSERT_EQ(mesh->subMeshCount(), 3) << name;
    EXPECT_GT(mesh->GetSubMesh(0).indexCount, 3000u) << name << ": a real body, not a handful of triangles";
    EXPECT_GT(mesh->GetSubMesh(1).indexCount, 0u) << name << ": claws";
    EXPECT_LE(mesh->bindposes.size(), static_cast<size_t>(SkinnedMeshRenderer::kMaxBones)) << name;

    // Closed: every edge of every submesh is shared by exactly two triangles, which run
    // it in opposite directions (so no hole, no seam, no flipped neighbour).
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3)
      for (int e = 0; e < 3; ++e) ++directed[{mesh->indices[t + e], mesh->indices[t + (e + 1) % 3]}];
    int open = 0, doubled = 0;
    for (const auto& [edge, count] : directed) {
      if (count > 1) ++doubled;
      auto back = directed.find({edge.second, edge.first});
      if (back == directed.end() || back->second != count) ++open;
    }
    EXPECT_EQ(open, 0) << name << ": edges without a partner";
    EXPECT_EQ(doubled, 0) << name << ": edges run twice the same way";

    // Faces out: each triangle's own normal agrees with the smooth normals of its corners.
    int inverted = 0, degenerate = 0;
    for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
      uint32_t a = mesh->indices[t], b = mesh->indices[t + 1], c = mesh->indices[t + 2];
      Vector3 n = Vector3::Cross(mesh->vertices[b] - mesh->vertices[a], mesh->vertices[c] - mesh->vertices[a]);
      if (n.magnitude() < 1e-12f) {
        ++degenerate;
        continue;
      }
      Vector3 smooth = mesh->normals[a] + mesh->normals[b] + mesh->normals[c];
      if (Vector3::Dot(n, smooth) <= 0) ++inverted;
    }
    EXPECT_EQ(inverted, 0) << name << " of " << mesh->indices.size() / 3 << " triangles";
    EXPECT_LT(degenerate, 10) << name;

    // Weights: up to four bones, adding up to one, on bones the rig has.
    for (const BoneWeight& w : mesh->boneWeights) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) {
        EXPECT_GE(w.weight[k], 0.0f);
        sum += w.weight[k];
      }
      ASSERT_NEAR(sum, 1.0f, 1e-4f) << name;
    }
  }
}

TEST_F(BodyMesh, TheSkinIsSharedAndBentByTheBones) {
  GameObject* a = content::BuildDinosaur(DinoSpecies::Tyrannosaurus, {"A", DinoRole::Island, nullptr, {}, {}, 0});
  GameObject* b = content::BuildDinosaur(DinoSpecies::Tyrannosaurus, {"B", DinoRole::Island, nullptr, {5, 0, 0}, {}, 1});
  SkinnedMeshRenderer* skinA = Skin(a);
  SkinnedMeshRenderer* skinB = Skin(b);
  ASSERT_TRUE(skinA && skinB);
  EXPECT_EQ(skinA->mesh(), skinB->mesh()) << "made once per species";
  ASSERT_TRUE(skinA->isSkinned());

  // In the rest pose the skin stands where it was made: on the ground, around the body.
  std::vector<Vector3> rest = Skinned(*skinA);
  float lowest = 1e9f;
  for (const Vector3& p : rest) lowest = std::min(lowest, p.y);
  EXPECT_NEAR(lowest, 0.0f, 0.15f) << "the feet stand on the ground";

  // Opening the jaw moves the chin down and leaves the tail where it is.
  Transform* jaw = a->transform()->FindDeep("jaw");
  Transform* head = a->transform()->FindDeep("head");
  ASSERT_TRUE(jaw && head);
  const Mesh& mesh = *skinA->mesh();
  int jawBone = -1;
  for (size_t i = 0; i < skinA->bones.size(); ++i)
    if (skinA->bones[i].get() == jaw) jawBone = static_cast<int>(i);
  ASSERT_GE(jawBone, 0);
  jaw->SetLocalRotation(Quaternion::Euler(35, 0, 0));
  std::vector<Vector3> open = Skinned(*skinA);
  float chinDrop = 0, elsewhere = 0;
  int chin = 0;
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const BoneWeight& w = mesh.boneWeights[i];
    float onJaw = 0;
    for (int k = 0; k < 4; ++k)
      if (w.boneIndex[k] == jawBone) onJaw += w.weight[k];
    if (onJaw > 0.99f && open[i].z > head->position().z + 0.5f) {
      chinDrop += rest[i].y - open[i].y;
      ++chin;
    }
    if (onJaw == 0) elsewhere = std::max(elsewhere, (open[i] - rest[i]).magnitude());
  }
  ASSERT_GT(chin, 0);
  EXPECT_GT(chinDrop / chin, 0.2f) << "the front of the jaw swings down";
  EXPECT_LT(elsewhere, 1e-4f) << "what the jaw does not carry stays";
  // The renderer's box holds the whole bent skin.
  Bounds box = skinA->bounds();
  int outside = 0;
  for (const Vector3& p : open) {
    Vector3 lo = box.min() - Vector3{1e-3f, 1e-3f, 1e-3f}, hi = box.max() + Vector3{1e-3f, 1e-3f, 1e-3f};
    if (p.x < lo.x || p.y < lo.y || p.z < lo.z || p.x > hi.x || p.y > hi.y || p.z > hi.z) ++outside;
  }
  EXPECT_EQ(outside, 0);
}

}  // namespace

namespace {

// Every coat pattern wraps round the body without a seam, keeps the belly colour
// underneath and carries its marks above.
TEST(Coat, EveryPatternWrapsWithoutASeamOverABellyOfItsOwnColour) {
  const content::CoatPattern patterns[] = {content::CoatPattern::Stripes, content::CoatPattern::Spots,
                                           content::CoatPattern::Rosettes, content::CoatPattern::Bands,
                                           content::CoatPattern::Speckles};
  const Color base = Color::Hex(0x3a8a3a), belly = Color::Hex(0xf0e8c0), marks = Color::Hex(0x802010);
  for (content::CoatPattern pattern : patterns) {
    TexturePtr t = content::PaintCoat({base, belly, marks, pattern, 1}, 5);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->wrapMode, WrapMode::Repeat);
    const int w = t->width(), h = t->height();
    auto diff = [](Color32 a, Color32 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
    // The last column runs on into the first about as smoothly as neighbours do.
    double seam = 0, inner = 0;
    for (int y = 0; y < h; ++y) {
      seam += diff(t->GetPixel(w - 1, y), t->GetPixel(0, y));
      inner += diff(t->GetPixel(w / 2 - 1, y), t->GetPixel(w / 2, y));
    }
    EXPECT_LT(seam, inner * 2.5 + 200) << static_cast<int>(pattern);
    // Belly rows are the belly colour (under scales), the back carries red marks.
    double bellyRed = 0, bellyBlue = 0;
    int redMarks = 0;
    for (int x = 0; x < w; ++x) {
      bellyRed += t->GetPixel(x, 2).r;
      bellyBlue += t->GetPixel(x, 2).b;
      for (int y = h * 6 / 10; y < h * 9 / 10; ++y) {
        Color32 c = t->GetPixel(x, y);
        if (c.r > c.g + 20) ++redMarks;
      }
    }
    EXPECT_GT(bellyRed / w, 170) << static_cast<int>(pattern);
    EXPECT_GT(bellyBlue / w, 130) << static_cast<int>(pattern);
    EXPECT_GT(redMarks, w * h / 100) << static_cast<int>(pattern) << ": marks on the back";
  }
}

}  // namespace
