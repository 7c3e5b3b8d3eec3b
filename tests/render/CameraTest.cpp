// Camera math against hand-worked values: projections, world <-> screen round trips,
// rays through the screen, viewports, the main camera by tag, frustum tests.
#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps, const char* what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

class CameraMath : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, 800, 600});
    eng->Step();  // the headless backend sets the screen size on its first frame
    go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    cam = go->AddComponent<Camera>();
  }
  std::unique_ptr<Engine> eng;
  GameObject* go = nullptr;
  Camera* cam = nullptr;
};

TEST_F(CameraMath, CentreOfScreenIsStraightAhead) {
  go->transform()->SetPosition({1, 2, 3});
  Vector3 s = cam->WorldToScreenPoint({1, 2, 13});
  ExpectNear(s, {400, 300, 10}, 1e-3f, "point ahead");
  Ray r = cam->ScreenPointToRay(Vector2{400, 300});
  ExpectNear(r.direction, {0, 0, 1}, 1e-5f, "ray direction");
  // The ray starts on the near plane.
  ExpectNear(r.origin, {1, 2, 3 + cam->nearClipPlane}, 1e-4f, "ray origin");
}

TEST_F(CameraMath, EdgeOfViewMatchesFieldOfView) {
  cam->fieldOfView = 90;  // tan(45) = 1: at depth d the top edge is at height d
  Vector3 top = cam->WorldToScreenPoint({0, 5, 5});
  EXPECT_NEAR(top.y, 600, 1e-2f);
  EXPECT_NEAR(top.x, 400, 1e-2f);
  // Right edge: height 5 * aspect (800 / 600) at depth 5.
  Vector3 right = cam->WorldToScreenPoint({5 * 800.0f / 600.0f, 0, 5});
  EXPECT_NEAR(right.x, 800, 1e-2f);
  // +X is right on screen and +Y is up (left-handed, origin bottom left).
  EXPECT_GT(cam->WorldToScreenPoint({1, 0, 5}).x, 400);
  EXPECT_GT(cam->WorldToScreenPoint({0, 1, 5}).y, 300);
}

TEST_F(CameraMath, WorldScreenRoundTripsForRotatedCameras) {
  struct Case {
    bool ortho;
    Vector3 pos, euler, world;
  };
  const Case cases[] = {
      {false, {0, 0, 0}, {0, 0, 0}, {0.5f, -0.3f, 7}},
      {false, {10, 5, -20}, {30, 45, 0}, {12, 3, -12}},
      {false, {-3, 8, 2}, {60, -120, 10}, {-5, 1, -1}},
      {true, {0, 10, 0}, {90, 0, 0}, {2, 0, 1}},
      {true, {4, 1, -9}, {10, 20, 5}, {5, 2, -2}},
  };
  for (const Case& c : cases) {
    cam->orthographic = c.ortho;
    go->transform()->SetPosition(c.pos);
    go->transform()->SetEulerAngles(c.euler);
    Vector3 s = cam->WorldToScreenPoint(c.world);
    ASSERT_GT(s.z, 0) << "test point must be in front";
    ExpectNear(cam->ScreenToWorldPoint(s), c.world, 2e-3f, "round trip");
    // The ray through the screen point passes through the world point.
    Ray r = cam->ScreenPointToRay(s);
    Vector3 toPoint = c.world - r.origin;
    float along = Vector3::Dot(toPoint, r.direction);
    ExpectNear(r.GetPoint(along), c.world, 3e-3f, "ray through point");
    // Viewport and screen agree.
    Vector3 vp = cam->WorldToViewportPoint(c.world);
    ExpectNear(cam->ViewportToScreenPoint(vp), s, 1e-2f, "viewport");
  }
}

TEST_F(CameraMath, OrthographicSizeIsHalfTheHeight) {
  cam->orthographic = true;
  cam->orthographicSize = 4;
  Vector3 top = cam->WorldToScreenPoint({0, 4, 10});
  EXPECT_NEAR(top.y, 600, 1e-2f);
  // Depth does not move a point in an orthographic view.
  EXPECT_NEAR(cam->WorldToScreenPoint({1, 1, 50}).x, cam->WorldToScreenPoint({1, 1, 2}).x, 1e-3f);
  Ray r = cam->ScreenPointToRay(Vector2{0, 0});
  ExpectNear(r.direction, {0, 0, 1}, 1e-5f, "ortho rays are parallel");
  EXPECT_NEAR(r.origin.y, -4, 1e-3f);
}

TEST_F(CameraMath, ViewportRectMapsIntoItsPartOfTheScreen) {
  cam->rect = Rect{0.5f, 0, 0.5f, 0.5f};  // bottom-right quarter
  EXPECT_EQ(cam->pixelWidth(), 400);
  EXPECT_EQ(cam->pixelHeight(), 300);
  EXPECT_NEAR(cam->aspect(), 400.0f / 300.0f, 1e-5f);
  Vector3 s = cam->WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(s.x, 600, 1e-2f);
  EXPECT_NEAR(s.y, 150, 1e-2f);
  // A target texture sets the pixel size instead of the screen.
  cam->rect = Rect{0, 0, 1, 1};
  cam->targetTexture = RenderTexture::Create(256, 128);
  EXPECT_EQ(cam->pixelWidth(), 256);
  EXPECT_NEAR(cam->aspect(), 2.0f, 1e-5f);
}

TEST_F(CameraMath, BehindTheCameraHasNegativeDepth) {
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0);
}

TEST_F(CameraMath, FrustumCullsBoxesOutsideTheView) {
  go->transform()->SetPosition({0, 0, 0});
  cam->farClipPlane = 100;
  EXPECT_TRUE(cam->IsVisible(Bounds({0, 0, 10}, {1, 1, 1})));
  EXPECT_FALSE(cam->IsVisible(Bounds({0, 0, -10}, {1, 1, 1}))) << "behind";
  EXPECT_FALSE(cam->IsVisible(Bounds({0, 0, 150}, {1, 1, 1}))) << "beyond far";
  EXPECT_FALSE(cam->IsVisible(Bounds({50, 0, 10}, {1, 1, 1}))) << "far to the right";
  EXPECT_TRUE(cam->IsVisible(Bounds({0, 0, -1}, {4, 4, 4}))) << "straddles the near plane";
}

TEST_F(CameraMath, MainCameraIsTheEnabledOneTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), cam);
  auto* other = GameObject::Create("Other")->AddComponent<Camera>();
  other->depth = -1;
  EXPECT_EQ(Camera::main(), cam);
  ASSERT_EQ(Camera::allCameras().size(), 2u);
  EXPECT_EQ(Camera::allCameras()[0], other) << "sorted by depth";
  cam->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr) << "untagged cameras are not main";
  cam->SetEnabled(true);
  go->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  go->SetActive(true);
  Destroy(go);
  eng->Step();
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
