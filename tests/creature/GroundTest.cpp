// The ground and water under a creature: both probe modes, the airborne edge, the tilt
// clamps, the feet lowering the body, floating and submerged, and the body settings.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "tests/creature/CreatureFixture.h"

namespace creaturetest {
namespace {

TEST(GroundProbe, RayAndTerrainModesFindTheGroundAndTheAirborneEdge) {
  // Ground at 0 in both modes; local scale 1 is the airborne margin.
  struct Case {
    bool ray;
    float height;
    bool onGround;
  } cases[] = {{false, 0, true}, {false, 1, true}, {false, 1.001f, false},
               {true, 0, true},  {true, 1, true},  {true, 1.001f, false}};
  for (const Case& c : cases) {
    CreatureFixture f;
    f.mgr->UseRaycast = c.ray;
    CreatureSpec spec;
    spec.withers = 2;  // the ray reaches 2 below the creature
    spec.position = {3, c.height, 4};
    shared* s = f.Make(spec);
    Physics::SyncTransforms();
    s->GetGroundAlt(true, 0);
    EXPECT_NEAR(s->terrainY, 0, 1e-3f) << c.ray << " " << c.height;
    EXPECT_EQ(s->IsOnGround, c.onGround) << c.ray << " " << c.height;
    EXPECT_FLOAT_EQ(s->posY, c.onGround ? s->terrainY : c.height);
  }
}

TEST(GroundProbe, ARayThatFindsNothingLeavesTheCreatureFalling) {
  CreatureFixture f;
  f.mgr->UseRaycast = true;
  CreatureSpec spec;
  spec.position = {0, 30, 0};  // the ray reaches only 2 withers down
  shared* s = f.Make(spec);
  s->GetGroundAlt(false, 0);
  EXPECT_FLOAT_EQ(s->terrainY, -65536);
  EXPECT_FALSE(s->IsOnGround);
  EXPECT_FLOAT_EQ(s->posY, 30);
}

float SignedPitch(const Transform* t) { return Mathf::DeltaAngle(0, t->rotation().eulerAngles().x); }
float SignedRoll(const Transform* t) { return Mathf::DeltaAngle(0, t->rotation().eulerAngles().z); }

TEST(GroundTilt, FollowsTheSlopeTwoPercentAFrameWithinTheClamps) {
  // A ramp rising toward +z (about 31 degrees) and one rising toward +x.
  struct Case {
    bool alongZ;
    float slope;  // height gain over the terrain's 100 units
    float expectPitch, expectRoll;
  } cases[] = {{true, 60, -20, 0}, {false, 60, 0, 8}, {true, 10, -5.71f, 0}};
  for (const Case& c : cases) {
    CreatureFixture f;
    auto& data = *f.terrain->terrainData;
    data.SetSize({100, 100, 100});
    int res = data.heightmapResolution();
    for (int z = 0; z < res; ++z)
      for (int x = 0; x < res; ++x)
        data.SetNormalizedHeight(x, z, (c.alongZ ? z : x) / float(res - 1) * c.slope / data.size().y);
    CreatureSpec spec;
    spec.position = {0, c.slope / 2, 0};
    shared* s = f.Make(spec);
    Transform* t = s->transform();
    s->GetGroundAlt(true, 0);
    ASSERT_TRUE(s->IsOnGround) << s->terrainY;
    // One frame moves 2% of the way.
    EXPECT_NEAR(SignedPitch(t), c.expectPitch * 0.02f, 0.01f);
    EXPECT_NEAR(SignedRoll(t), c.expectRoll * 0.02f, 0.01f);
    for (int i = 0; i < 600; ++i) s->GetGroundAlt(true, 0);
    EXPECT_NEAR(SignedPitch(t), c.expectPitch, 0.3f) << c.alongZ << c.slope;
    EXPECT_NEAR(SignedRoll(t), c.expectRoll, 0.3f) << c.alongZ << c.slope;
  }
}

TEST(GroundFeet, TheLowestFootLowersTheBodyHalfway) {
  struct Case {
    bool quadruped;
    float br, bl, fr, fl;
    float crouch;
    float expected;
  } cases[] = {
      {true, -0.4f, -0.2f, -0.6f, -0.1f, 0, -0.3f},  // halfway to the lowest
      {true, -0.4f, -0.2f, -0.6f, -0.1f, 0.2f, -0.4f},
      {false, -0.4f, -0.8f, 0, 0, 0, -0.4f},
      {false, -0.4f, 0, -0.9f, -0.9f, 0, 0},  // a biped with a foot in the air
      {true, -0.4f, 0, -0.2f, -0.3f, 0, -0.2f},  // a foot without contact pulls nothing
  };
  for (const Case& c : cases) {
    CreatureFixture f;
    shared* s = f.Make({});
    s->IsVisible = true;
    s->BR_HIT = {0, c.br, 0};
    s->BL_HIT = {0, c.bl, 0};
    s->FR_HIT = {0, c.fr, 0};
    s->FL_HIT = {0, c.fl, 0};
    s->GetGroundAlt(c.quadruped, c.crouch);
    EXPECT_NEAR(s->terrainY, c.expected, 1e-5f) << c.quadruped << " " << c.br << " " << c.bl;
    EXPECT_FLOAT_EQ(s->posY, s->terrainY);
  }
  // Without the IK's feet the probe alone counts.
  CreatureFixture f;
  f.mgr->UseIK = false;
  shared* s = f.Make({});
  s->BR_HIT = s->BL_HIT = s->FR_HIT = s->FL_HIT = {0, -1, 0};
  s->GetGroundAlt(true, 0);
  EXPECT_FLOAT_EQ(s->terrainY, 0);
}

TEST(GroundWater, FloatingAtTheSurfaceOrSubmerged) {
  // Centre of mass 0.5 above the origin (withers 1), local scale 1: floats while less
  // than 1.5 below the surface. Standing 0.5 over the ground keeps it on the ground.
  struct Case {
    float y, waterY;
    bool onWater, inWater;
  } cases[] = {{0.5f, 1.5f, true, false},
               {0.5f, 1.9f, true, false},
               {0.5f, 2.1f, false, true},
               {0.5f, 0.4f, false, false},
               {4.0f, 5.0f, true, true}};  // over deep water it counts as in the water too
  for (const Case& c : cases) {
    CreatureFixture f;
    CreatureSpec spec;
    spec.position = {0, c.y, 0};
    shared* s = f.Make(spec);
    s->waterY = c.waterY;
    s->GetGroundAlt(true, 0);
    EXPECT_EQ(s->IsOnWater, c.onWater) << c.y << " " << c.waterY;
    EXPECT_EQ(s->IsInWater, c.inWater) << c.y << " " << c.waterY;
    if (c.inWater) {
      EXPECT_FLOAT_EQ(s->posY, c.waterY - 0.5f) << "held with its centre of mass at the surface";
    }
  }
}

TEST(GroundBody, CollisionsAndFrozenAxesFollowTheState) {
  struct Case {
    bool dead, constrained;
    bool collides;
    RigidbodyConstraints frozen;
  } cases[] = {
      {true, false, false, RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ},
      {false, true, true, RigidbodyConstraints::FreezeAll},
      {false, false, true, RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ},
  };
  for (const Case& c : cases) {
    CreatureFixture f;
    shared* s = f.Make({});
    s->IsDead = c.dead;
    s->IsConstrained = c.constrained;
    s->GetGroundAlt(true, 0);
    EXPECT_EQ(s->body->detectCollisions(), c.collides);
    EXPECT_EQ(s->body->constraints(), c.frozen);
  }
}

}  // namespace
}  // namespace creaturetest
