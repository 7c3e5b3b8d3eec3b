// Ray, line, sphere and overlap queries: layer masks, triggers, compound parts that
// follow their bones, and the terrain height field.
#include "PhysicsFixture.h"

namespace physicstest {
namespace {

class QueryTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    engine->SetLayerName(8, "PlayerAni");
    engine->SetLayerName(9, "Land");
  }
};

// Along +z from the origin: a trigger on PlayerAni at z 2, a wall on Default at z 4,
// water at z 6 and land at z 8.
TEST_F(QueryTest, RayByLayerMaskFindsOnlyItsLayersAndSkipsTriggersWhenAsked) {
  GameObject* head = Box("Head", {0, 0, 2}, {1, 1, 0.2f}, false);
  head->SetLayer(8);
  head->GetComponent<BoxCollider>()->SetIsTrigger(true);
  Box("Wall", {0, 0, 4}, {1, 1, 0.2f}, false);
  Box("Pond", {0, 0, 6}, {1, 1, 0.2f}, false)->SetLayer(4);
  Box("Hill", {0, 0, 8}, {1, 1, 0.2f}, false)->SetLayer(9);
  engine->Step();
  struct Case {
    int mask;
    QueryTriggerInteraction triggers;
    const char* expected;  // null: no hit
  };
  const int water = 1 << 4, land = 1 << 9, ani = 1 << 8;
  const Case cases[] = {
      {Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, "Head"},
      {Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, "Wall"},
      {ani, QueryTriggerInteraction::Collide, "Head"},
      {ani, QueryTriggerInteraction::Ignore, nullptr},
      {water | land, QueryTriggerInteraction::UseGlobal, "Pond"},
      {land, QueryTriggerInteraction::UseGlobal, "Hill"},
      {1 << 12, QueryTriggerInteraction::UseGlobal, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mask) + " / " + std::to_string(static_cast<int>(c.triggers)));
    RaycastHit hit;
    bool got = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, c.mask, c.triggers);
    ASSERT_EQ(got, c.expected != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.collider->name(), c.expected);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
  }
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, water | land));
  EXPECT_NEAR(hit.distance, 5.9f, 0.01f);
  EXPECT_NEAR(hit.point.z, 5.9f, 0.01f);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 5.5f, water | land)) << "too short to reach the pond";

  Physics::SetQueriesHitTriggers(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->name(), "Wall");

  auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, Physics::AllLayers, QueryTriggerInteraction::Collide);
  ASSERT_EQ(all.size(), 4u);
  const char* order[] = {"Head", "Wall", "Pond", "Hill"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(all[i].collider->name(), order[i]);

  ASSERT_TRUE(Physics::Linecast({0, 0, 5}, {0, 0, 10}, hit));
  EXPECT_EQ(hit.collider->name(), "Pond");
  EXPECT_FALSE(Physics::Linecast({0, 0, 4.5f}, {0, 0, 5.5f}));
}

// The talking dinosaur: touch colliders on bone objects under a root with a body; the
// camera's ray on the touch layer names the part and the root.
TEST_F(QueryTest, RayNamesTheChildColliderOfACompoundBodyAndFollowsItsBone) {
  GameObject* dino = GameObject::Create("Dino");
  auto* rb = dino->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  GameObject* pelvis = GameObject::Create("pelvis", dino->transform());
  pelvis->transform()->SetLocalPosition({0, 1, 0});
  Box("Belly", {0, 1, 0}, {1, 0.6f, 1}, false, pelvis->transform())->SetLayer(8);
  GameObject* neck = GameObject::Create("neck", pelvis->transform());
  neck->transform()->SetLocalPosition({0, 0.5f, 0.5f});
  GameObject* head = Sphere("Head", {0, 1.5f, 1}, 0.3f, false, neck->transform());
  head->SetLayer(8);
  head->GetComponent<SphereCollider>()->SetIsTrigger(true);
  Box("Shell", {0, 1, 0}, {2, 2, 2}, false, dino->transform());  // on Default, in the way
  engine->Step();
  const int ani = LayerMask::GetMask({"PlayerAni"});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1.5f, 10}, {0, 0, -1}, hit, 800, ani));
  EXPECT_EQ(hit.collider->name(), "Head");
  EXPECT_EQ(hit.rigidbody(), rb);
  EXPECT_EQ(hit.transform()->name(), "Dino");
  EXPECT_EQ(hit.collider->attachedRigidbody(), rb);
  EXPECT_NEAR(hit.point.z, 1.3f, 0.01f);
  ASSERT_TRUE(Physics::Raycast({0, 0.9f, 10}, {0, 0, -1}, hit, 800, ani));
  EXPECT_EQ(hit.collider->name(), "Belly");
  ASSERT_TRUE(Physics::Raycast({0, 0.9f, 10}, {0, 0, -1}, hit, 800));
  EXPECT_EQ(hit.collider->name(), "Shell");

  // Animation lifts the neck bone; after the next step the head is found up there.
  neck->transform()->SetLocalPosition({0, 1.5f, 0.5f});
  EXPECT_TRUE(Physics::Raycast({0, 1.5f, 10}, {0, 0, -1}, 800, ani)) << "queries see the pose of the last step";
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast({0, 2.5f, 10}, {0, 0, -1}, hit, 800, ani)) << "unless asked to catch up";
  neck->transform()->SetLocalPosition({0, 1.5f, 0.5f});
  engine->Step();
  EXPECT_FALSE(Physics::Raycast({0, 1.5f, 10}, {0, 0, -1}, hit, 800, ani) && hit.collider->name() == "Head");
  ASSERT_TRUE(Physics::Raycast({0, 2.5f, 10}, {0, 0, -1}, hit, 800, ani));
  EXPECT_EQ(hit.collider->name(), "Head");

  // The whole dinosaur moves: every part goes with it.
  dino->transform()->SetPosition({5, 0, 0});
  engine->Step();
  GameObject* wall = Box("Wall", {0, 0, -20}, {1, 1, 1}, false);
  engine->Step();
  wall->transform()->SetPosition({0, 0, -30});
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, hit, 800));
  EXPECT_NEAR(hit.distance, 29.5f, 1e-3f) << "a moved static collider after SyncTransforms";
  ASSERT_TRUE(Physics::Raycast({5, 2.5f, 10}, {0, 0, -1}, hit, 800, ani));
  EXPECT_EQ(hit.collider->name(), "Head");
  ASSERT_TRUE(Physics::Raycast({5, 0.9f, 10}, {0, 0, -1}, hit, 800, ani));
  EXPECT_EQ(hit.collider->name(), "Belly");
  EXPECT_FALSE(Physics::Raycast({0, 0.9f, 10}, {0, 0, -1}, 800, ani));
}

TEST_F(QueryTest, TerrainRayHitsAtTheSampledHeight) {
  const int nx = 33, nz = 17;
  std::vector<float> h(static_cast<size_t>(nx * nz));
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i)
      h[static_cast<size_t>(j * nx + i)] = 0.5f + 0.4f * std::sin(0.37f * static_cast<float>(i)) * std::cos(0.51f * static_cast<float>(j));
  GameObject* island = GameObject::Create("DINOISLAND");
  island->transform()->SetPosition({-20, 3, 10});
  island->SetLayer(9);
  auto* terrain = island->AddComponent<TerrainCollider>();
  const Vector3 size{64, 12, 32};
  terrain->SetHeights(nx, nz, h, size);
  engine->Step();
  const int land = 1 << 9;
  for (int j = 0; j < nz; j += 3) {
    for (int i = 0; i < nx; i += 4) {
      SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
      // Rays exactly on the outer border may slip past it: stay a millimetre inside.
      float x = -20 + std::clamp(size.x * static_cast<float>(i) / (nx - 1), 1e-3f, size.x - 1e-3f);
      float z = 10 + std::clamp(size.z * static_cast<float>(j) / (nz - 1), 1e-3f, size.z - 1e-3f);
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast({x, 100, z}, Vector3::down(), hit, 200, land));
      float expected = 3 + h[static_cast<size_t>(j * nx + i)] * size.y;
      EXPECT_NEAR(hit.point.y, expected, 3e-3f);
      EXPECT_NEAR(terrain->SampleHeight(i, j), expected, 1e-5f);
      EXPECT_EQ(hit.collider->name(), "DINOISLAND");
      EXPECT_GT(hit.normal.y, 0);
    }
  }
  EXPECT_FALSE(Physics::Raycast({-25, 100, 5}, Vector3::down(), 200, land)) << "off the grid";
}

TEST_F(QueryTest, TerrainSplitsCellsAlongTheDocumentedDiagonal) {
  // One cell, corners (0,0) and (1,1) high, the other two low: along the documented
  // diagonal the cell's centre is high.
  GameObject* go = GameObject::Create("Terrain");
  go->AddComponent<TerrainCollider>()->SetHeights(2, 2, {1, 0, 0, 1}, {2, 1, 2});
  engine->Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 10, 1}, Vector3::down(), hit));
  EXPECT_NEAR(hit.point.y, 1, 1e-3f);
}

TEST_F(QueryTest, BadTerrainInputLogsAndCollidesWithNothing) {
  GameObject* go = GameObject::Create("Terrain");
  go->AddComponent<TerrainCollider>()->SetHeights(1, 5, {0, 0, 0, 0, 0}, {10, 1, 10});
  engine->Step();
  EXPECT_FALSE(Physics::Raycast({1, 10, 1}, Vector3::down()));
  EXPECT_TRUE(engine->log().Contains("bad height grid"));
}

TEST_F(QueryTest, SphereCastAndOverlapSphereFindTheirColliders) {
  Box("Wall", {0, 0, 5}, {4, 4, 0.2f}, false);
  Sphere("Ball", {3, 0, 0}, 0.5f, false);
  GameObject* zone = Box("Zone", {-3, 0, 0}, {1, 1, 1}, false);
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  engine->Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 20));
  EXPECT_EQ(hit.collider->name(), "Wall");
  EXPECT_NEAR(hit.distance, 4.4f, 0.02f) << "the sphere's front touches the wall 0.5 early";
  auto near = Physics::OverlapSphere({2, 0, 0}, 1.6f);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0]->name(), "Ball");
  auto wide = Physics::OverlapSphere({0, 0, 0}, 3.2f);
  EXPECT_EQ(wide.size(), 2u) << "the ball and the trigger zone";
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 3.2f, Physics::AllLayers, QueryTriggerInteraction::Ignore).size(), 1u);
}

TEST_F(QueryTest, StaticMeshColliderIsHitOnItsTriangles) {
  GameObject* ramp = GameObject::Create("Ramp");
  ramp->transform()->SetPosition({0, 1, 0});
  auto* mc = ramp->AddComponent<MeshCollider>();
  // A square from (-1, 0, -1) to (1, 2, 1) rising towards +z.
  mc->SetMesh({{-1, 0, -1}, {1, 0, -1}, {1, 2, 1}, {-1, 2, 1}}, {0, 2, 1, 0, 3, 2, 7, 8, 9});
  EXPECT_TRUE(engine->log().Contains("out of range"));
  engine->Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.3f, 10, 0}, Vector3::down(), hit));
  EXPECT_NEAR(hit.point.y, 2, 1e-3f);
  EXPECT_GE(hit.triangleIndex, 0);
  EXPECT_NEAR(Vector3::Angle(hit.normal, Vector3{0, 1, -1}.normalized()), 0, 0.1f);
}

// Game code keeps one RaycastHit and casts into it again and again: each cast must
// leave exactly its own answer there, whatever the hit held before.
TEST_F(QueryTest, OneHitCastIntoRepeatedlyHoldsOnlyTheLatestAnswer) {
  GameObject* near = Box("Near", {0, 0, 3}, {1, 1, 0.2f}, false);
  Box("Far", {0, 0, 6}, {1, 1, 0.2f}, false)->SetLayer(9);
  GameObject* zone = Sphere("Zone", {3, 0, 0}, 0.5f, false);
  zone->GetComponent<SphereCollider>()->SetIsTrigger(true);
  engine->Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.collider->name(), "Near");
  // The same collider again, from elsewhere: every field is the new ray's.
  ASSERT_TRUE(Physics::Raycast({0.2f, 0.1f, -2}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.collider->name(), "Near");
  EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
  EXPECT_TRUE(Near(hit.point, {0.2f, 0.1f, 2.9f}, 1e-3f));
  // A miss clears it all.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, hit, 100));
  EXPECT_EQ(hit.collider, nullptr);
  EXPECT_FALSE(hit);
  EXPECT_EQ(hit.distance, 0);
  EXPECT_EQ(hit.rigidbody(), nullptr);
  // Masks and the trigger setting decide per cast, not by what the hit named last.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 9));
  EXPECT_EQ(hit.collider->name(), "Far");
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, Physics::AllLayers, QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider->name(), "Zone");
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, Physics::AllLayers, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, nullptr);
  // A hit kept past its collider's end reads empty, and the next cast fills it afresh.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  RaycastHit kept = hit;
  engine::Destroy(near);
  engine->Step();
  EXPECT_EQ(kept.collider, nullptr);
  EXPECT_EQ(hit.collider, nullptr);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.collider->name(), "Far");
  EXPECT_NEAR(hit.distance, 5.9f, 1e-3f);
  // A miss into a hit whose collider has gone leaves none of the old hit behind either.
  for (bool badRay : {false, true}) {
    SCOPED_TRACE(badRay ? "zero direction" : "nothing in the way");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, kept, 100));
    GameObject* far = kept.collider->gameObject();
    engine::Destroy(far);
    engine->Step();
    ASSERT_EQ(kept.collider, nullptr);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, badRay ? Vector3::zero() : Vector3{0, 0, 1}, kept, 100));
    EXPECT_EQ(kept.distance, 0);
    EXPECT_TRUE(Near(kept.point, Vector3::zero(), 0));
    EXPECT_EQ(kept.triangleIndex, -1);
    Box("Far", {0, 0, 6}, {1, 1, 0.2f}, false);
    engine->Step();
  }
}

TEST_F(QueryTest, ZeroDirectionOrDistanceHitsNothing) {
  Box("Wall", {0, 0, 1}, {1, 1, 1}, false);
  engine->Step();
  EXPECT_FALSE(Physics::Raycast({0, 0, -5}, Vector3::zero(), 100));
  EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 0.0f));
  EXPECT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, Mathf::Infinity));
  EXPECT_TRUE(Physics::RaycastAll({0, 0, -5}, {0, 0, 0}).empty());
}

}  // namespace
}  // namespace physicstest
