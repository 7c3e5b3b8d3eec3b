// Every species table against its content: the states it names exist in its animator
// controller, its bone paths resolve on its rig, every cue its rows fire is in its cue
// table and every clip a cue plays is one of its clip fields; and each of the ten
// classes runs on its own table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "content/rigs/DinoRig.h"
#include "content/rigs/Footfalls.h"
#include "content/walkscene/IslandDinosaur.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "island/SpeciesControllers.h"
#include "island/SpeciesTable.h"

namespace {

using namespace engine;
using island::SpeciesTable;

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

class SpeciesTables : public ::testing::Test {
 protected:
  std::unique_ptr<Engine> eng = MakeHeadlessEngine();
};

TEST_F(SpeciesTables, EveryStateATableNamesIsInItsController) {
  ASSERT_EQ(island::AllSpeciesTables().size(), 10u);
  for (const SpeciesTable& t : island::AllSpeciesTables()) {
    content::DinoSpecies species;
    ASSERT_TRUE(walkscene::SpeciesOfController(t.className, species)) << t.className;
    auto controller = eng->System<content::DinoRigLibrary>().Controller(species, content::DinoRole::Island);
    ASSERT_TRUE(controller) << t.className;
    std::set<std::string> states;
    for (const auto& layer : controller->layers)
      for (const auto& s : layer.states) states.insert(s.name);
    for (const std::string& s : t.StateNames())
      EXPECT_TRUE(states.count(t.prefix + "|" + s)) << t.className << " names " << t.prefix << "|" << s;
  }
}

TEST_F(SpeciesTables, EveryBonePathResolvesOnItsRig) {
  for (const SpeciesTable& t : island::AllSpeciesTables()) {
    content::DinoSpecies species;
    ASSERT_TRUE(walkscene::SpeciesOfController(t.className, species));
    GameObject* dino = content::BuildDinosaur(species);
    for (const island::BoneField& b : t.bones) {
      Transform* bone = dino->transform()->Find(b.path);
      ASSERT_NE(bone, nullptr) << t.className << " " << b.field << " at " << b.path;
      // The field's own segment ends the path.
      std::string last = b.path.substr(b.path.rfind('/') + 1);
      EXPECT_EQ(bone->gameObject()->name(), last);
    }
    // Every field the scheme moves is one of the table's bones.
    std::vector<std::string> fields;
    for (const auto& b : t.bones) fields.push_back(b.field);
    for (const auto& f : t.lookChain) EXPECT_TRUE(Has(fields, f)) << t.className << " look " << f;
    for (const auto& f : t.tail) EXPECT_TRUE(Has(fields, f)) << t.className << " tail " << f;
    EXPECT_TRUE(Has(fields, "Head")) << t.className;
  }
}

TEST_F(SpeciesTables, EveryCueARowFiresIsDefinedAndPlaysTheSpeciesOwnClips) {
  for (const SpeciesTable& t : island::AllSpeciesTables()) {
    std::set<std::string> fired = {t.death.cry, "Die"};
    for (const auto& g : t.groups)
      for (const auto& r : g)
        for (const auto& c : r.clauses)
          for (const auto& e : c.effects)
            if (e.fx == island::Fx::Cue) fired.insert(e.cue);
    for (const std::string& cue : fired) {
      // The small runner sleeps without a sound of its own: its table asks for one
      // that it does not define, which plays nothing.
      if (t.className == "compMove" && cue == "Sleep") continue;
      EXPECT_NE(t.FindCue(cue), nullptr) << t.className << " fires \"" << cue << "\"";
    }
    for (const island::CueDef& c : t.cues) {
      for (const auto& clip : c.clips) EXPECT_TRUE(Has(t.clips, clip)) << t.className << " " << c.name << " " << clip;
      if (!c.splash.empty()) EXPECT_TRUE(Has(t.clips, c.splash)) << t.className << " " << c.name;
    }
    for (const auto& clip : t.painClips) EXPECT_TRUE(Has(t.clips, clip)) << t.className << " pain " << clip;
    for (const char* common : {"Waterflush", "Hit_jaw", "Hit_head", "Hit_tail"}) EXPECT_TRUE(Has(t.clips, common));
    if (!t.runningStepClip.empty()) EXPECT_TRUE(Has(t.clips, t.runningStepClip));
  }
}

TEST_F(SpeciesTables, EachClassRunsItsOwnTable) {
  struct Case {
    const char* cls;
    const char* prefix;
    float maxYaw, maxPitch, maxCrouch, angT;
  };
  const Case cases[] = {
      {"ankyMove", "Anky", 25, 10, 4, 0.025f},    {"compMove", "Comp", 16, 9, 0.75f, 0.15f},
      {"Allosaurus", "Carn", 25, 12, 7, 0.075f},  {"MicroraptorMove", "Micro", 16, 9, 2.5f, 0.15f},
      {"paraMove", "Para", 20, 15, 4, 0.025f},    {"rapMove", "Rap", 16, 9, 2.5f, 0.15f},
      {"carnMove", "Carn", 25, 12, 7, 0.075f},    {"pachy2", "Pachy", 25, 12, 6, 0.1f},
      {"protoMove", "Proto", 20, 15, 2, 0.05f},   {"proto", "Proto", 20, 15, 2, 0.05f},
  };
  for (const Case& c : cases) {
    GameObject* go = GameObject::Create(c.cls);
    island::SpeciesController* ctl = island::AddSpeciesController(go, c.cls);
    ASSERT_NE(ctl, nullptr) << c.cls;
    EXPECT_EQ(ctl->table().className, c.cls);
    EXPECT_EQ(ctl->table().prefix, c.prefix);
    EXPECT_FLOAT_EQ(ctl->MAXYAW, c.maxYaw) << c.cls;
    EXPECT_FLOAT_EQ(ctl->MAXPITCH, c.maxPitch) << c.cls;
    EXPECT_FLOAT_EQ(ctl->MAXCROUCH, c.maxCrouch) << c.cls;
    EXPECT_FLOAT_EQ(ctl->ANGT, c.angT) << c.cls;
  }
  EXPECT_EQ(island::AddSpeciesController(GameObject::Create("x"), "trexMove"), nullptr);
}

TEST_F(SpeciesTables, AGaitsFirstStepIsWhereItsTableSoundsIt) {
  struct Case {
    const char* cls;
    const char* state;
    int frame;
  };
  const Case cases[] = {
      {"ankyMove", "Walk", 6},       {"ankyMove", "WalkGrowl", 6}, {"ankyMove", "Run", 3},
      {"ankyMove", "Strafe1+", 5},   {"rapMove", "Walk", 6},       {"rapMove", "Run", 4},
      {"rapMove", "Strafe-", 6},     {"compMove", "Walk", 8},      {"carnMove", "Walk", 6},
      {"carnMove", "Run", 6},        {"pachy2", "Strafe+", 4},     {"protoMove", "Walk-", 4},
      // The crested one and the protoceratops run by time for the player; the frames
      // are the computer-driven ones'.
      {"paraMove", "Run", 6},        {"protoMove", "Run", 3},
      // States that step on no frame, or that end the physics step first.
      {"rapMove", "Sleep", -1},      {"rapMove", "EatC", -1},      {"rapMove", "Nothing", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(island::FindSpeciesTable(c.cls)->FirstStepFrame(c.state), c.frame) << c.cls << " " << c.state;
}

TEST_F(SpeciesTables, AGaitIsShiftedSoItsFootLandsOnTheFirstStepFrame) {
  auto plain = content::MakeProceduralClip(content::DinoSpecies::Raptor, "Rap|Walk", "Walk");
  eng->System<content::FootfallFrames>().firstStepFrame = [](const std::string& s) { return s == "Rap|Walk" ? 6 : -1; };
  auto shifted = content::MakeProceduralClip(content::DinoSpecies::Raptor, "Rap|Walk", "Walk");
  auto idle = content::MakeProceduralClip(content::DinoSpecies::Raptor, "Rap|IdleA", "IdleA");
  ASSERT_EQ(plain->curves.size(), shifted->curves.size());
  const float at = 6.0f / 15.0f * shifted->length;
  int compared = 0;
  for (size_t i = 0; i < plain->curves.size(); ++i) {
    const BoneCurve& a = plain->curves[i];
    const BoneCurve& b = shifted->curves[i];
    ASSERT_EQ(a.path, b.path);
    if (a.rotation.empty()) continue;
    // The shifted clip at frame 6 is the plain one at its start, where the foot lands.
    Quaternion qa = SampleRotationRaw(a, 0, Quaternion::identity());
    Quaternion qb = SampleRotationRaw(b, at, Quaternion::identity());
    EXPECT_GT(std::fabs(Quaternion::Dot(qa.normalized(), qb.normalized())), 0.99f) << a.path;  // keys fall between the shifted ones
    ++compared;
  }
  EXPECT_GT(compared, 10);
}

}  // namespace
