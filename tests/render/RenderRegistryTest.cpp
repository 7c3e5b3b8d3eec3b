// The render system's list of renderers as a crowd comes and goes: the ones left keep
// the order they came in (draw order among equals depends on it), each keeps its own
// visibility, and renderers switched off while the visibility pass tells behaviours
// what they see are neither told nor touched afterwards.
#include <gtest/gtest.h>

#include <functional>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

namespace {

class RenderRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, 320, 240});
    rs = &eng->System<RenderSystem>();
    auto* camGo = GameObject::Create("Main Camera");
    camGo->transform()->SetPosition({0, 1, -10});
    camGo->AddComponent<Camera>();
  }
  // Even-numbered cubes stand in front of the camera, odd ones behind it.
  MeshRenderer* Cube(int i) {
    auto* go = CreatePrimitive(PrimitiveType::Cube, "Cube" + std::to_string(i), nullptr, Color::red());
    go->transform()->SetPosition({static_cast<float>(i % 7) - 3, 1, i % 2 == 0 ? 0.0f : -30.0f});
    return go->GetComponent<MeshRenderer>();
  }
  static bool InView(const MeshRenderer* r) {
    const std::string& n = r->gameObject()->name();
    return std::stoi(n.substr(4)) % 2 == 0;
  }
  void ExpectList(const std::vector<MeshRenderer*>& expected, const char* when) {
    std::vector<Renderer*> want(expected.begin(), expected.end());
    EXPECT_EQ(rs->renderers(), want) << when;
    for (MeshRenderer* r : expected) EXPECT_EQ(r->isVisible(), InView(r)) << when << ": " << r->gameObject()->name();
  }

  std::unique_ptr<Engine> eng;
  RenderSystem* rs = nullptr;
};

TEST_F(RenderRegistry, RenderersKeepTheirOrderAndTheirOwnVisibilityAsOthersComeAndGo) {
  std::vector<MeshRenderer*> all;
  for (int i = 0; i < 40; ++i) all.push_back(Cube(i));
  eng->Step();
  ExpectList(all, "all made");

  // Some switched off, some destroyed, in an order unlike the list's.
  std::vector<MeshRenderer*> left, off;
  for (int i = 39; i >= 0; --i) {
    if (i % 3 == 0) {
      all[i]->SetEnabled(false);
      off.insert(off.begin(), all[i]);
    } else if (i % 5 == 1) {
      eng->DestroyImmediate(all[i]->gameObject());
    }
  }
  for (int i = 0; i < 40; ++i)
    if (i % 3 != 0 && i % 5 != 1) left.push_back(all[i]);
  eng->Step();
  ExpectList(left, "after some left");
  for (MeshRenderer* r : off) EXPECT_FALSE(r->isVisible()) << "switched off";

  // Switched on again: back at the end, in the order they came back. Switching one on
  // twice lists it once.
  for (MeshRenderer* r : off) r->SetEnabled(true);
  rs->Register(off[0]);
  left.insert(left.end(), off.begin(), off.end());
  eng->Step();
  ExpectList(left, "after they came back");

  // Most of the crowd leaving at once (more than half, so the list closes up at once).
  std::vector<MeshRenderer*> stay;
  for (size_t i = 0; i < left.size(); ++i) {
    if (i % 4 == 0) stay.push_back(left[i]);
    else eng->DestroyImmediate(left[i]->gameObject());
  }
  eng->Step();
  ExpectList(stay, "after most left");
}

TEST_F(RenderRegistry, RenderersSwitchedOffWhileTheViewIsReportedAreLeftAlone) {
  // A behaviour that, told its cube went out of view, switches off a run of others
  // (more than half the list) and brings a new renderer in.
  struct Scatter : Behaviour {
    std::vector<MeshRenderer*> others;
    std::function<void()> bringNew;
    int told = 0;
    Scatter() {
      Expose("OnBecameInvisible", [this](const MethodArg&) {
        ++told;
        for (MeshRenderer* r : others) r->SetEnabled(false);
        bringNew();
      });
    }
  };
  std::vector<MeshRenderer*> all;
  for (int i = 0; i < 30; ++i) all.push_back(Cube(2 * i));  // all in view
  auto* go = all[0]->gameObject();
  auto* scatter = go->AddComponent<Scatter>();
  scatter->others.assign(all.begin() + 1, all.begin() + 25);
  MeshRenderer* late = nullptr;
  scatter->bringNew = [&] { late = Cube(100); };
  eng->Step();
  for (MeshRenderer* r : all) EXPECT_TRUE(r->isVisible());

  go->transform()->SetPosition({0, 1, -30});  // behind the camera
  eng->Step();
  EXPECT_EQ(scatter->told, 1);
  ASSERT_NE(late, nullptr);
  EXPECT_FALSE(all[0]->isVisible());
  for (size_t i = 1; i < 25; ++i) EXPECT_FALSE(all[i]->isVisible()) << "switched off, not marked again";
  for (size_t i = 25; i < all.size(); ++i) EXPECT_TRUE(all[i]->isVisible()) << i;
  eng->Step();
  std::vector<Renderer*> want{all[0]};
  want.insert(want.end(), all.begin() + 25, all.end());
  want.push_back(late);
  EXPECT_EQ(rs->renderers(), want);
  EXPECT_TRUE(late->isVisible());
  for (size_t i = 25; i < all.size(); ++i) EXPECT_TRUE(all[i]->isVisible()) << i;
}

}  // namespace
