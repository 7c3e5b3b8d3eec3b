// Culling a walking skin: the renderer is culled by a box its root bone carries, and
// nothing of the dinosaur may drop out of view where a leg, the tail or the head
// swings past the rest pose into the picture at the edge of the screen.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/rigs/DinoRig.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "tests/animation/SkinTestUtil.h"

using namespace engine;
using content::DinoRole;
using content::DinoSpecies;

namespace {

constexpr int kW = 320, kH = 240;

using animtest::BodySkin;
using animtest::Skinned;

bool Holds(const Bounds& box, const Vector3& p) {
  Vector3 lo = box.min() - Vector3{1e-3f, 1e-3f, 1e-3f}, hi = box.max() + Vector3{1e-3f, 1e-3f, 1e-3f};
  return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

// The first bone of the tail (each rig names its chain its own way).
Transform* TailBase(Transform* t) {
  std::string n = t->gameObject()->name();
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n.find("tail") != std::string::npos) return t;
  for (Transform* c : t->children())
    if (Transform* found = TailBase(c)) return found;
  return nullptr;
}

std::string WalkState(const AnimatorController& c) {
  for (const auto& s : c.layers[0].states)
    if (s.name.find("Walk") != std::string::npos) return s.name;
  return {};
}

// Every species walks in place while the camera's edge sweeps across it. In every
// frame and view: the renderer is seen whenever any of its vertices is in the view,
// and seen exactly when its bone-following box is (so culling decides as it did when
// it read every bone); its reach box holds the skin and that box. Somewhere in the
// sweep only limbs past the rest pose are in view, and the picture then shows them.
TEST(SkinCulling, AWalkingDinosaurAtTheEdgeOfTheViewIsSeenByEveryLimbThatReachesIn) {
  auto eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, kW, kH});
  auto& rs = eng->System<RenderSystem>();
  const bool drawing = rs.EnableOffscreen(kW, kH);
  rs.SetDrawOnDemand(true);
  auto* camGo = GameObject::Create("Main Camera");
  camGo->transform()->SetPosition({0, 1.5f, -14});
  auto* cam = camGo->AddComponent<Camera>();
  auto& library = eng->System<content::DinoRigLibrary>();

  int limbOnly = 0, pictured = 0;
  for (DinoSpecies species : content::kAllSpecies) {
    const char* name = content::Info(species).displayName;
    auto controller = library.Controller(species, DinoRole::Island);
    ASSERT_TRUE(controller) << name;
    std::string walk = WalkState(*controller);
    if (walk.empty()) continue;
    GameObject* dino = content::BuildDinosaur(species, {"", DinoRole::Island, nullptr, {}, {}, 0});
    SkinnedMeshRenderer* body = BodySkin(dino);
    ASSERT_TRUE(body && body->isSkinned()) << name;
    auto* animator = dino->GetComponent<Animator>();
    animator->applyRootMotion = false;  // in place, so the rest box stays put
    Bounds rest;
    {
      std::vector<Vector3> p = Skinned(*body);
      rest = Bounds(p[0], Vector3{});
      for (const Vector3& v : p) rest.Encapsulate(v);
    }
    animator->Play(walk);
    // The tail swung aside on top of the walk, as the game's looks and turns bend bones
    // after the animation: well past the rest pose.
    Transform* tail = TailBase(dino->transform());
    ASSERT_TRUE(tail) << name;
    Quaternion animated = tail->localRotation();
    for (int frame = 0; frame < 40; ++frame) {
      tail->SetLocalRotation(animated);
      eng->Step();
      animated = tail->localRotation();
      tail->SetLocalRotation(animated * Quaternion::Euler(0, frame % 2 ? 50.0f : -50.0f, 0));
      std::vector<Vector3> skin = Skinned(*body);
      Bounds exact = body->bounds();
      Bounds reach;
      ASSERT_TRUE(body->reachBounds(reach)) << name;
      for (const Vector3& p : skin) ASSERT_TRUE(Holds(reach, p)) << name << " frame " << frame;
      ASSERT_TRUE(Holds(reach, exact.min()) && Holds(reach, exact.max())) << name;
      for (float yaw = -50; yaw <= 50; yaw += 1.25f) {
        camGo->transform()->SetEulerAngles({5, yaw, 0});
        rs.UpdateVisibility();
        const Frustum f = cam->frustum();
        bool anyIn = false;
        for (const Vector3& p : skin) anyIn = anyIn || f.Overlaps(Bounds(p, Vector3{}));
        ASSERT_EQ(body->isVisible(), f.Overlaps(exact)) << name << " frame " << frame << " yaw " << yaw;
        if (anyIn) ASSERT_TRUE(body->isVisible()) << name << " frame " << frame << " yaw " << yaw;
        if (!anyIn || f.Overlaps(rest)) continue;
        ++limbOnly;
        if (!drawing || pictured >= 3) continue;
        // Drawn: the picture differs from the same view without the body.
        TexturePtr with = rs.RenderCameraToTexture(*cam, kW, kH);
        body->SetEnabled(false);
        TexturePtr without = rs.RenderCameraToTexture(*cam, kW, kH);
        body->SetEnabled(true);
        ASSERT_TRUE(with && without);
        int changed = 0;
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) {
            Color32 a = with->GetPixel(x, y), b = without->GetPixel(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 12) ++changed;
          }
        EXPECT_GT(changed, 0) << name << ": the limb in view is drawn (frame " << frame << ", yaw " << yaw << ")";
        ++pictured;
      }
    }
    eng->DestroyImmediate(dino);
  }
  EXPECT_GT(limbOnly, 0) << "the sweep meets limbs that reach into view past the rest pose";
  if (drawing) EXPECT_GT(pictured, 0);
}

}  // namespace
