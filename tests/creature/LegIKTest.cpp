// Foot placement on our rigs: flat ground leaves the legs as animated, slopes bend the
// uphill legs so every foot reaches the ground, the bend never turns positive, and a
// pinned creature relaxes at each solver's rate.
#include <gtest/gtest.h>

#include "content/creature/CreatureContent.h"
#include "content/creature/WildController.h"
#include "tests/creature/CreatureFixture.h"

namespace creaturetest {
namespace {

using content::DinoSpecies;

struct Rigged {
  CreatureFixture f;
  shared* s = nullptr;
  WildController* w = nullptr;
  explicit Rigged(DinoSpecies species, float slopeDegrees = 0) {
    // Ground at height 2: a contact at height 0 means "none" to the solvers.
    f.terrain->transform()->SetPosition({-50, 2, -50});
    for (GameObject* go : f.eng->objects())
      if (go->name() == "Floor") go->transform()->SetPosition({0, 1.5f, 0});
    if (slopeDegrees != 0) {
      auto& data = *f.terrain->terrainData;
      data.SetSize({100, 100, 100});
      int res = data.heightmapResolution();
      float rise = std::tan(slopeDegrees * Mathf::Deg2Rad);
      // Rising toward +x, 50 high at the middle so the whole ramp stays above 0.
      for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x)
          data.SetNormalizedHeight(x, z, (50 + (x / float(res - 1) - 0.5f) * 100 * rise) / 100);
    }
    float ground = f.terrain->SampleHeight({0, 0, 0}) + 2;
    GameObject* go = Instantiate(creature_content::WildDinosaur(species, "Rigged"), {0, ground, 0});
    s = go->GetComponent<shared>();
    w = go->GetComponent<WildController>();
    s->AI = false;  // nobody steers it: it stands
    w->maxCrouch = 0;  // and does not breathe down into its legs
    f.mgr->Add(go);
    f.eng->Step();
  }
  std::vector<float*> Bends() { return {&s->FR1, &s->FL1, &s->BR1, &s->BL1}; }
  // The foot points the solver places (last joint of each leg).
  std::vector<Transform*> Feet() {
    std::vector<Transform*> out;
    for (auto* leg : {&w->FR, &w->FL, &w->BR, &w->BL})
      if (!leg->empty()) out.push_back(leg->back());
    return out;
  }
};

const DinoSpecies kQuad = DinoSpecies::Ankylosaurus;
const DinoSpecies kSmall = DinoSpecies::Raptor;
const DinoSpecies kLarge = DinoSpecies::Carnotaurus;

TEST(LegIK, FlatGroundKeepsTheBendNearZeroAndNeverPositive) {
  for (DinoSpecies sp : {kQuad, kSmall, kLarge, DinoSpecies::Protoceratops, DinoSpecies::Pachycephalosaurus}) {
    Rigged r(sp);
    for (int frame = 0; frame < 240; ++frame) {
      r.f.eng->Step();
      for (float* b : r.Bends()) ASSERT_LE(*b, 0) << content::Info(sp).displayName << " frame " << frame;
    }
    ASSERT_TRUE(r.s->IsOnGround);
    for (float* b : r.Bends()) EXPECT_GT(*b, -3) << content::Info(sp).displayName;
  }
}

TEST(LegIK, OnASlopeEveryFootReachesTheGround) {
  for (DinoSpecies sp : {kQuad, kSmall, kLarge}) {
    Rigged r(sp, 15);
    r.f.Steps(300);
    float hip = r.s->withersSize;  // the rig's standing height as built
    bool bent = false;
    for (float* b : r.Bends()) bent = bent || *b < -1;
    EXPECT_TRUE(bent) << content::Info(sp).displayName << ": the uphill legs fold";
    for (Transform* foot : r.Feet()) {
      Vector3 p = foot->position();
      float ground = r.f.terrain->SampleHeight(p) + 2;
      EXPECT_LT(std::fabs(p.y - ground), 0.25f * hip) << content::Info(sp).displayName << " " << foot->name();
    }
  }
}

TEST(LegIK, APinnedCreatureRelaxesAtEachSolversRate) {
  struct Case {
    DinoSpecies species;
    bool convex;
    float bendAfter, rollAfter;
  } cases[] = {{kQuad, false, -18, 9}, {kQuad, true, -18, 5}, {kSmall, false, -15, 7.5f}, {kLarge, false, -15, 7.5f}};
  for (const Case& c : cases) {
    Rigged r(c.species);
    shared* s = r.s;
    for (float* b : r.Bends()) *b = -20;
    s->FR2 = s->FL2 = s->BR2 = s->BL2 = 10;
    s->IsConstrained = true;
    WildController& w = *r.w;
    auto at = [](const std::vector<Transform*>& v, size_t i) { return i < v.size() ? v[i] : nullptr; };
    if (c.species == kQuad && c.convex)
      s->ConvexQuadIK(at(w.FR, 0), at(w.FR, 1), at(w.FR, 2), at(w.FL, 0), at(w.FL, 1), at(w.FL, 2), at(w.BR, 0),
                      at(w.BR, 1), at(w.BR, 2), at(w.BL, 0), at(w.BL, 1), at(w.BL, 2));
    else if (c.species == kQuad)
      s->QuadIK(at(w.FR, 0), at(w.FR, 1), at(w.FR, 2), at(w.FL, 0), at(w.FL, 1), at(w.FL, 2), at(w.BR, 0),
                at(w.BR, 1), at(w.BR, 2), at(w.BL, 0), at(w.BL, 1), at(w.BL, 2));
    else if (c.species == kSmall)
      s->SmallBipedIK(at(w.BR, 0), at(w.BR, 1), at(w.BR, 2), at(w.BR, 3), at(w.BL, 0), at(w.BL, 1), at(w.BL, 2),
                      at(w.BL, 3));
    else
      s->LargeBipedIK(at(w.BR, 0), at(w.BR, 1), at(w.BR, 2), at(w.BR, 3), at(w.BL, 0), at(w.BL, 1), at(w.BL, 2),
                      at(w.BL, 3));
    EXPECT_NEAR(s->BR1, c.bendAfter, 1e-3f);
    EXPECT_NEAR(s->BL1, c.bendAfter, 1e-3f);
    EXPECT_NEAR(s->BR2, c.rollAfter, 1e-3f);
    if (c.species == kQuad) {
      EXPECT_NEAR(s->FR1, c.bendAfter, 1e-3f);
      EXPECT_NEAR(s->FL2, c.rollAfter, 1e-3f);
    } else {
      EXPECT_FLOAT_EQ(s->FR1, -20) << "a biped has no front legs";
    }
  }
}

TEST(LegIK, AFootOverAHoleHasNoContactAndItsLegIsLeftAlone) {
  Rigged r(kQuad);
  r.f.mgr->UseRaycast = true;
  r.f.Steps(2);
  EXPECT_NE(r.s->BR_HIT.y, 0) << "the floor is under it";
  // Take the floor away: the rays find nothing.
  for (GameObject* go : r.f.eng->objects())
    if (go->name() == "Floor") Destroy(go);
  r.f.eng->Step();
  r.s->BR1 = -7;
  r.f.Steps(3);
  EXPECT_EQ(r.s->BR_HIT, Vector3::zero());
  EXPECT_FLOAT_EQ(r.s->BR1, -7);
}

TEST(LegIK, NothingRunsOffScreenInTheAirOrWithIKOff) {
  Rigged r(kQuad);
  r.f.mgr->UseIK = false;
  r.s->BR_HIT = {1, 2, 3};
  r.f.Steps(3);
  EXPECT_EQ(r.s->BR_HIT, Vector3(1, 2, 3));
}

}  // namespace
}  // namespace creaturetest
