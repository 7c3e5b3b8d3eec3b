// The dinosaurs' rigs and controllers as content: every controller file loads, every
// state has a clip made by a real motion, the bone paths and state names the creature
// code looks up exist, and the object layout follows the creature contract.
#include <filesystem>
#include <map>
#include <set>

#include "content/rigs/DinoRig.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "tests/animation/AnimFixture.h"

namespace animtest {
namespace {

using content::DinoRole;
using content::DinoSpecies;

// Holds rigs, clips and controller files to the names, order and motion that other code relies on.
// Tables of bone paths and state names are looked up in freshly built dinosaurs and loaded
// controllers. Other tests set an Animator's parameters, let time pass through the engine or
// through direct updates, and then look at the state reached, the bones or the baked face.
// Parameters have to be set before time is advanced, as a state changes only during an update.
class RigTest : public AnimTest {};

// Points into the source tree, so an edited controller is tested without being copied anywhere
// first.
std::string ControllerDir() { return std::string(DINO_SOURCE_DIR) + "/content/controllers"; }

TEST_F(RigTest, EveryControllerFileLoadsAndItsStatesHaveKnownClips) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ControllerDir())) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    std::string error;
    auto c = AnimatorController::Load(entry.path().string(), &error);
    ASSERT_TRUE(c) << entry.path() << ": " << error;
    for (const auto& layer : c->layers)
      for (const auto& s : layer.states) {
        ASSERT_FALSE(s.clip.empty()) << s.name;
        size_t bar = s.clip.find('|');
        bool known = false;
        // The motion's name is what follows the bar: "Carn|Walk" asks for "Walk", and a clip
        // without a bar is asked for whole. The clip itself is dropped; only the flag matters. The
        // raptor stands in for all species here, and the next test looks at each rig's own clips.
        content::MakeProceduralClip(DinoSpecies::Raptor, s.clip, bar == std::string::npos ? s.clip : s.clip.substr(bar + 1),
                                    &known);
        EXPECT_TRUE(known) << entry.path().filename() << ": no motion for " << s.clip;
      }
  }
  // Eight species files and two talking ones. A new controller has to be counted here and should
  // get its row in the tables below, since this test does not look at its state names.
  EXPECT_EQ(files, 10);
}

// Species, role: every state's clip is in the rig's library and binds to its bones.
TEST_F(RigTest, EveryStateClipExistsInItsRigAndBindsEveryBone) {
  // Every species is paired with the island role, and the two that also talk are added with their
  // second role, because controller and clips are looked up by species and role together.
  std::vector<std::pair<DinoSpecies, DinoRole>> rigs;
  for (DinoSpecies s : content::kAllSpecies) rigs.push_back({s, DinoRole::Island});
  rigs.push_back({DinoSpecies::Tyrannosaurus, DinoRole::Talking});
  rigs.push_back({DinoSpecies::Raptor, DinoRole::Talking});
  auto& lib = engine->System<content::DinoRigLibrary>();
  for (auto [species, role] : rigs) {
    const char* name = content::Info(species).displayName;
    auto controller = lib.Controller(species, role);
    ASSERT_TRUE(controller) << name;
    auto clips = lib.Clips(species, role);
    for (const auto& s : controller->layers[0].states) EXPECT_TRUE(clips->Contains(s.clip)) << name << " " << s.clip;
    GameObject* dino = content::BuildDinosaur(species, {"", role, nullptr, {}, {}, 0});
    auto* a = dino->GetComponent<Animator>();
    ASSERT_TRUE(a);
    for (const auto& s : controller->layers[0].states) {
      // Each state is entered and stepped for a moment so that its clip is really applied to the
      // bones. Missing paths can only be reported after that.
      a->Play(s.name);
      a->Update(0.05f);
    }
    // The call to front() is reached only when the check fails, and then the list is not empty:
    // the message of an EXPECT is not evaluated on success.
    EXPECT_TRUE(a->missingBonePaths().empty()) << name << " " << a->missingBonePaths().front();
    EXPECT_GT(a->boundBoneCount(), 20) << name;
  }
  // A library that finds no motion or clip may carry on with something else, so the log is
  // searched for such messages as well.
  EXPECT_FALSE(engine->log().Contains("no motion", LogLevel::Warning));
  EXPECT_FALSE(engine->log().Contains("missing clip"));
}

// The bone chains the species controllers look up by path.
const std::map<DinoSpecies, std::vector<std::string>> kBoneChains = {
    {DinoSpecies::Ankylosaurus,
     {"Anky/root/pelvis/left hips/left leg/left foot", "Anky/root/pelvis/right hips/right leg/right foot",
      "Anky/root/spine0/spine1/spine2/spine3/spine4/left arm0/left arm1/left hand",
      "Anky/root/spine0/spine1/spine2/spine3/spine4/right arm0/right arm1/right hand",
      "Anky/root/pelvis/tail0/tail1/tail2/tail3/tail4/tail5",
      "Anky/root/spine0/spine1/spine2/spine3/spine4/neck0/neck1/neck2/neck3/head"}},
    {DinoSpecies::Parasaurolophus,
     {"Para/root/pelvis/left hips/left leg/left foot", "Para/root/pelvis/right hips/right leg/right foot",
      "Para/root/spine0/spine1/spine2/spine3/spine4/left arm0/left arm1/left hand",
      "Para/root/spine0/spine1/spine2/spine3/spine4/right arm0/right arm1/right hand",
      "Para/root/pelvis/tail0/tail1/tail2/tail3/tail4/tail5/tail6/tail7/tail8",
      "Para/root/spine0/spine1/spine2/spine3/spine4/neck0/neck1/neck2/neck3/head"}},
    {DinoSpecies::Protoceratops,
     {"Proto/root/pelvis/left hips/left leg/left foot", "Proto/root/pelvis/right hips/right leg/right foot",
      "Proto/root/spine0/spine1/spine2/spine3/spine4/left arm0/left arm1/left hand",
      "Proto/root/spine0/spine1/spine2/spine3/spine4/right arm0/right arm1/right hand",
      "Proto/root/pelvis/tail0/tail1/tail2/tail3/tail4/tail5/tail6/tail7/tail8",
      "Proto/root/spine0/spine1/spine2/spine3/spine4/neck0/neck1/neck2/neck3/head"}},
    {DinoSpecies::Compsognathus,
     {"Comp/root/pelvis/right leg0/right leg1/right foot0/right foot1",
      "Comp/root/pelvis/left leg0/left leg1/left foot0/left foot1",
      "Comp/root/pelvis/tail0/tail1/tail2/tail3/tail4/tail5/tail6/tail7/tail8",
      "Comp/root/spine0/spine1/spine2/spine3/spine4/spine5/left arm0",
      "Comp/root/spine0/spine1/spine2/spine3/spine4/spine5/right arm0",
      "Comp/root/spine0/spine1/spine2/spine3/spine4/spine5/neck0/neck1/neck2/neck3/head"}},
    {DinoSpecies::Raptor,
     {"Rap/root/pelvis/right leg0/right leg1/right foot0/right foot1",
      "Rap/root/pelvis/left leg0/left leg1/left foot0/left foot1",
      "Rap/root/pelvis/tail0/tail1/tail2/tail3/tail4/tail5/tail6/tail7/tail8/tail9/tail10/tail11",
      "Rap/root/spine0/spine1/spine2/spine3/spine4/spine5/left arm0",
      "Rap/root/spine0/spine1/spine2/spine3/spine4/spine5/right arm0",
      "Rap/root/spine0/spine1/spine2/spine3/spine4/spine5/neck0/neck1/neck2/neck3/head"}},
    {DinoSpecies::Microraptor,
     {"Micro/root/pelvis/right leg0/right leg1/right foot0/right foot1",
      "Micro/root/pelvis/tail0/tail1/tail2/tail3/tail4/tail5/tail6/tail7/tail8/tail9/tail10/tail11",
      "Micro/root/spine0/spine1/spine2/spine3/spine4/spine5/neck0/neck1/neck2/neck3/head"}},
    {DinoSpecies::Carnotaurus,
     {"Carn/root/tail0/tail1/right hips/right leg/right foot0/right foot1",
      "Carn/root/tail0/tail1/left hips/left leg/left foot0/left foot1",
      "Carn/root/tail0/tail1/tail2/tail3/tail4/tail5/tail6", "Carn/root/spine0/spine1/spine2",
      "Carn/root/spine0/spine1/spine2/spine3/neck0/neck1/neck2/head"}},
    {DinoSpecies::Pachycephalosaurus,
     {"Pachy/root/tail0/tail1/right hips/right leg/right foot0/right foot1",
      "Pachy/root/tail0/tail1/left hips/left leg/left foot0/left foot1",
      "Pachy/root/tail0/tail1/tail2/tail3/tail4/tail5/tail6", "Pachy/root/spine0/spine1/spine2",
      "Pachy/root/spine0/spine1/spine2/spine3/neck0/neck1/neck2/head"}},
    {DinoSpecies::Allosaurus,
     {"D:bjCOG/D:bjHips/D:bjRightThigh/D:bjRightCalf/D:bjRightFoot/D:bjRightToeMid01",
      "D:bjCOG/D:bjHips/D:bjLeftThigh/D:bjLeftCalf/D:bjLeftFoot/D:bjLeftToeMid01",
      "D:bjCOG/D:bjHips/D:bjTailStart/D:bjTail01/D:bjTail03/D:bjTail05/D:bjTail07/D:bjTail09",
      "D:bjCOG/D:bjHips/D:bjSpineStart/D:bjSpine03/D:bjSpine05/D:bjSpine07/D:bjShoulders/D:bjNeckStart/D:bjNeck02/"
      "D:bjNeck04/D:bjHead"}},
};

TEST_F(RigTest, EveryBonePathOfTheSpeciesTablesResolves) {
  for (const auto& [species, chains] : kBoneChains) {
    // Built with the default options. The paths start below the dinosaur's own object, whose name
    // is therefore no part of them.
    GameObject* dino = content::BuildDinosaur(species);
    // For "Carn/root/spine0" the inner loop looks up "Carn" and "Carn/root". It stops at the last
    // slash, so the whole chain is looked up after it. A failure names the first segment that is
    // missing.
    for (const std::string& chain : chains) {
      // Each field takes the path up to and including its own segment.
      for (size_t cut = chain.find('/'); cut != std::string::npos; cut = chain.find('/', cut + 1))
        EXPECT_TRUE(dino->transform()->Find(chain.substr(0, cut))) << chain.substr(0, cut);
      EXPECT_TRUE(dino->transform()->Find(chain)) << chain;
    }
  }
}

// Every state the species tables name (without the prefix).
const std::map<std::string, std::vector<std::string>> kStates = {
    {"anky.json",
     {"Idle1A", "Idle2A", "Die1", "Die2", "Walk", "WalkGrowl", "ToIdle2C", "ToEatA", "Step1", "Step2", "ToEatC",
      "Run", "RunGrowl", "Run_2", "Step1-", "Step2-", "ToIdle1C", "ToSit1", "ToSit1-", "Strafe1-", "Strafe2+",
      "Strafe1+", "Strafe2-", "Atk1-", "Atk1+", "Atk2-", "Atk2+", "EatA", "EatB", "EatC", "ToSit", "SitIdle", "Sleep",
      "SitGrowl", "AtkIdle", "AtkGrowl", "Atk0", "Idle1B", "Idle1C", "Idle2B", "Idle2C", "Die1-", "Die2-"}},
    {"comp.json",
     {"IdleA", "Die", "IdleJumpStart", "RunJumpStart", "IdleJumpEnd", "RunJumpEnd", "JumpIdle", "JumpAtk", "Walk",
      "Run", "RunGrowl", "RunAtk1", "RunAtk2", "IdleAtk3", "Walk-", "Strafe-", "Strafe+", "GroundAtk", "IdleAtk1",
      "IdleAtk2", "ToSleep", "Sleep", "EatA", "EatB", "EatC", "IdleB", "IdleC", "IdleD", "IdleE", "Die-", "IdleC2",
      "IdleD2", "IdleE2"}},
    {"rap.json",
     {"IdleA", "Die", "IdleJumpStart", "RunJumpStart", "JumpIdle", "IdleJumpEnd", "RunJumpEnd", "JumpAtk", "Walk",
      "WalkGrowl", "Run", "RunGrowl", "RunAtk1", "RunAtk2", "IdleAtk3", "Walk-", "WalkGrowl-", "Strafe-", "Strafe+",
      "GroundAtk", "IdleAtk1", "IdleAtk2", "ToSleep-", "ToSleep", "Sleep", "EatA", "EatB", "EatC", "IdleC", "IdleD",
      "IdleE", "Die-"}},
    {"micro.json",
     {"IdleA", "Die", "IdleJumpStart", "RunJumpStart", "JumpIdle", "IdleJumpEnd", "RunJumpEnd", "JumpAtk", "Walk",
      "WalkGrowl", "Run", "RunGrowl", "RunAtk1", "RunAtk2", "IdleAtk3", "Walk-", "WalkGrowl-", "Strafe-", "Strafe+",
      "GroundAtk", "IdleAtk1", "IdleAtk2", "ToSleep", "Sleep", "ToSleep-", "ToEatA", "ToEatC", "EatA", "EatB", "EatC",
      "IdleC", "IdleD", "IdleE", "Die-"}},
    {"carn.json",
     {"Idle1A", "Idle2A", "Die1", "Die2", "Step1+", "Step2+", "ToIdle1C", "ToIdle2B", "ToIdle2D", "ToEatA", "ToEatC",
      "StepAtk1", "StepAtk2", "Walk", "WalkGrowl", "Run", "RunGrowl", "WalkAtk1", "WalkAtk2", "Step1-", "Step2-",
      "ToSleep2", "Strafe1-", "Strafe2+", "Strafe1+", "Strafe2-", "EatA", "EatB", "EatC", "Sleep", "ToSleep1",
      "ToIdle2A", "Idle1B", "Idle2C", "Idle1C", "Idle2B", "Idle2D", "IdleAtk1", "IdleAtk2", "Die1-", "Die2-"}},
    {"pachy.json",
     {"IdleA", "Die", "Walk", "WalkGrowl", "Run", "RunGrowl", "RunAtk", "Walk-", "WalkGrowl-", "Strafe-", "Strafe+",
      "EatA", "EatB", "EatC", "ToSleep", "Sleep", "ToSleep-", "IdleB", "IdleD", "IdleC", "IdleAtk", "Die-",
      "ToSleep2", "ToSleep1", "ToIdle2A"}},
    {"para.json",
     {"Idle1A", "Idle2A", "Die1", "Die2", "Walk", "WalkGrowl", "Step1", "Step2", "ToEatA", "ToEatC", "ToIdle1D",
      "Run", "RunGrowl", "WalkAtk1", "WalkAtk2", "StepAtk1", "StepAtk2", "Step1-", "Step2-", "ToSit1", "Strafe1+",
      "Strafe2+", "Strafe1-", "Strafe2-", "EatA", "EatB", "EatC", "ToSit", "SitIdle", "Sleep", "SitGrowl", "Idle1B",
      "Idle2B", "Idle1C", "Idle1D", "Idle2C", "ToRise1", "ToRise2", "ToRise1-", "ToRise2-", "Rise1Growl",
      "Rise2Growl", "IdleAtk1", "IdleAtk2", "Die1-", "Die2-", "ToSit-"}},
    {"proto.json",
     {"IdleA", "Die", "Walk", "WalkGrowl", "Run", "RunGrowl", "RunAtk1", "RunAtk2", "Walk-", "WalkGrowl-", "Strafe-",
      "Strafe+", "EatA", "EatB", "EatC", "ToSit", "SitIdle", "ToSit-", "Sleep", "SitGrowl", "IdleB", "IdleC", "IdleD",
      "IdleE", "IdleAtk", "Die-"}},
};

TEST_F(RigTest, EveryStateNameOfTheSpeciesTablesExists) {
  for (const auto& [file, states] : kStates) {
    auto c = AnimatorController::Load(ControllerDir() + "/" + file);
    ASSERT_TRUE(c) << file;
    // Takes the prefix from the first state, bar included: in "Carn|Idle1A" the bar is at 4, so
    // five characters are kept. Without a bar, npos + 1 wraps to 0 and the prefix is empty.
    std::string prefix = c->layers[0].states[0].name.substr(0, c->layers[0].states[0].name.find('|') + 1);
    // FindState gives an index, negative when there is no such state. The check runs one way: a
    // controller may have more states than the table lists.
    for (const auto& s : states) EXPECT_GE(c->layers[0].FindState(prefix + s), 0) << file << ": " << prefix + s;
  }
}

// Capabilities are read from the parameter order: "Attack" first for attackers,
// "OnGround" second for jumpers, "Pitch" (fliers, swimmers) nowhere on the island.
TEST_F(RigTest, IslandParameterOrderGivesTheRightCapabilities) {
  struct Row {
    const char* file;
    bool jumper;
  } rows[] = {{"anky.json", false}, {"comp.json", true},  {"rap.json", true},   {"micro.json", true},
              {"carn.json", false}, {"pachy.json", false}, {"para.json", false}, {"proto.json", false}};
  for (const Row& r : rows) {
    auto c = AnimatorController::Load(ControllerDir() + "/" + r.file);
    ASSERT_TRUE(c);
    const auto& p = c->parameters;
    // The first three entries are indexed below, and the five names asked for (Attack, Move, Idle,
    // Turn, Revival) need five places.
    ASSERT_GE(p.size(), 5u);
    EXPECT_EQ(p[0].name, "Attack") << r.file;
    EXPECT_NE(p[1].name, "Pitch") << r.file;
    EXPECT_NE(p[2].name, "Pitch") << r.file;
    // Compares two truths, so it fails both for a jumper without "OnGround" in second place and
    // for a walker that has it there. Inserting a parameter near the front of a controller file
    // breaks this even if every name is still present.
    EXPECT_EQ(p[1].name == "OnGround", r.jumper) << r.file;
    for (const char* needed : {"Move", "Idle", "Turn", "Revival"}) EXPECT_GE(c->FindParameter(needed), 0) << needed;
    EXPECT_EQ(p[c->FindParameter("Turn")].type, AnimatorControllerParameterType::Float);
    EXPECT_EQ(p[c->FindParameter("Revival")].type, AnimatorControllerParameterType::Trigger);
  }
}

TEST_F(RigTest, CreatureLayoutContract) {
  for (DinoSpecies species : content::kAllSpecies) {
    const auto& info = content::Info(species);
    GameObject* dino = content::BuildDinosaur(species);
    // The first child is the creature's named and tagged object, and that object's first child is
    // the withers. Both are found by position, so the order of the children is part of the
    // contract.
    Transform* first = dino->transform()->GetChild(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), info.objectName);
    EXPECT_TRUE(first->gameObject()->CompareTag(info.diet)) << info.displayName;
    ASSERT_GT(first->childCount(), 0) << info.displayName;
    // The withers sit above the ground, near the hip height.
    float withers = Vector3::Distance(dino->transform()->position(), first->GetChild(0)->position());
    // Allows a quarter either way: a hip height of 2 accepts 1.5 to 2.5. The distance is taken in
    // a straight line from the dinosaur's origin, so an offset forward or back adds to it.
    EXPECT_NEAR(withers, info.hipHeight, 0.25f * info.hipHeight) << info.displayName;
    auto rend = dino->GetComponentsInChildren<SkinnedMeshRenderer>();
    // The body is the renderer at this place in the order the children are visited, the second one
    // for the Allosaurus and the first for the others. Adding a renderer ahead of it would shift
    // the index.
    size_t main = species == DinoSpecies::Allosaurus ? 1 : 0;
    ASSERT_GT(rend.size(), main) << info.displayName;
    EXPECT_EQ(rend[main]->gameObject()->name(), "body_part") << info.displayName;
    ASSERT_TRUE(rend[main]->sharedMaterial());
    EXPECT_TRUE(rend[main]->sharedMaterial()->mainTexture()) << "the skin";
    // Hit recoil bends the head's first child: the jaw.
    Transform* head = dino->transform()->FindDeep(species == DinoSpecies::Allosaurus ? "D:bjHead" : "head");
    ASSERT_TRUE(head);
    // Leaving out the first letter lets both "jaw" and "Jaw" match, since the rigs do not name
    // their bones in the same style.
    EXPECT_NE(head->GetChild(0)->name().find("aw"), std::string::npos) << head->GetChild(0)->name();
  }
}

TEST_F(RigTest, TalkingControllersHaveTheControllerContract) {
  for (const char* file : {"talking_trex.json", "talking_raptor.json"}) {
    auto c = AnimatorController::Load(ControllerDir() + "/" + file);
    ASSERT_TRUE(c) << file;
    using T = AnimatorControllerParameterType;
    // The type matters as much as the name: a trigger is used up by the transition it starts,
    // while an int or bool keeps its value until it is set again.
    std::pair<const char*, T> params[] = {{"EnterGame", T::Trigger}, {"EnterTouch", T::Trigger},
                                          {"EnterAction", T::Trigger}, {"TouchType", T::Int},
                                          {"ActionType", T::Int},      {"Listen", T::Bool},
                                          {"Speak", T::Bool},          {"Move", T::Int},
                                          {"AIAction", T::Int}};
    for (auto [name, type] : params) {
      int i = c->FindParameter(name);
      ASSERT_GE(i, 0) << file << " " << name;
      EXPECT_EQ(c->parameters[i].type, type) << name;
    }
    // Gathers the tags of all states first, so a tag may sit on any state and on several.
    std::set<std::string> tags;
    for (const auto& s : c->layers[0].states) tags.insert(s.tag);
    for (const char* tag : {"EnterGame", "BigAction", "PartsAni", "Idle", "Talk", "AIAction"})
      EXPECT_TRUE(tags.count(tag)) << file << " tag " << tag;
    // These states have no species prefix, so the same names serve both files. The index is
    // asserted before it is used to read the tag.
    for (const char* s : {"touchHead", "touchBelly", "touchFeet1", "touchFeet2", "turnLeft", "turnRight"}) {
      int i = c->layers[0].FindState(s);
      ASSERT_GE(i, 0) << s;
      EXPECT_EQ(c->layers[0].states[i].tag, "PartsAni");
    }
  }
}

// Plays the talking dinosaur through a touch, a big action and the wander gaits.
TEST_F(RigTest, TalkingTyrannosaurusReactsToItsParameters) {
  GameObject* trex = content::BuildDinosaur(DinoSpecies::Tyrannosaurus, {"Trex", DinoRole::Talking, nullptr, {}, {}, 0});
  auto* a = trex->GetComponent<Animator>();
  // Gives the Animator time to enter its starting state before that state is asked for.
  engine->RunFrames(2);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsTag("Idle"));
  // Type and trigger are both set before the next frame runs, so the transition finds the kind of
  // touch already chosen. Type 1 leads to the head and type 2 to the belly.
  a->SetInteger("TouchType", 1);
  a->SetTrigger("EnterTouch");
  engine->RunFrames(12);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("touchHead"));
  a->SetInteger("TouchType", 2);  // a new touch while reacting switches without a trigger
  engine->RunFrames(12);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("touchBelly"));
  // No parameter is touched here: the reaction has to end by itself and lead back to idling.
  engine->RunSeconds(3);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsTag("Idle"));
  a->SetInteger("ActionType", 2);
  a->SetTrigger("EnterAction");
  engine->RunFrames(12);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsTag("BigAction"));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Trex|Action2"));
  // Lets the big action play out first, so that the walk is entered from rest and not in the
  // middle of the action.
  engine->RunSeconds(5);
  a->SetInteger("Move", 1);
  engine->RunFrames(20);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Trex|Walk"));
  EXPECT_NEAR(trex->transform()->position().z, 0.0f, 1e-4f);  // the agent walks it, not the clip
}

// Both talking dinosaurs blink and sleep through the same face shapes.
TEST_F(RigTest, TalkingEyesClosedShapeFlattensTheEyes) {
  for (DinoSpecies species : {DinoSpecies::Tyrannosaurus, DinoSpecies::Raptor}) {
    SCOPED_TRACE(content::Info(species).displayName);
    GameObject* dino = content::BuildDinosaur(species, {"Talker", DinoRole::Talking, nullptr, {}, {}, 0});
    ASSERT_EQ(content::EyesClosedShapeIndex(species), 7);
    SkinnedMeshRenderer* face = nullptr;
    // The face is recognised by its shapes: index 7 needs at least eight of them. Renderers
    // without a mesh are passed over, and if several qualify the last one is taken.
    for (auto* r : dino->GetComponentsInChildren<SkinnedMeshRenderer>())
      if (r->mesh() && r->mesh()->blendShapeCount() > 7) face = r;
    ASSERT_TRUE(face);
    EXPECT_EQ(face->mesh()->GetBlendShapeName(7), "eyesClosed");
    // The eye submesh's height shrinks to a sliver with the shape at 100.
    auto eyeHeight = [&](const Mesh& m) {
      engine::SubMesh eye = m.GetSubMesh(1);
      // The limits start far outside the head, so the first vertex replaces both. Vertices shared
      // by triangles are met more than once, which does not alter a minimum or maximum.
      float lo = 1e9f, hi = -1e9f;
      for (uint32_t i = eye.indexStart; i < eye.indexStart + eye.indexCount; ++i) {
        lo = std::min(lo, m.vertices[m.indices[i]].y);
        hi = std::max(hi, m.vertices[m.indices[i]].y);
      }
      return hi - lo;
    };
    // Baking writes into a copy, because the mesh itself is shared and must keep its unshaped
    // vertices. This one is baked before any weight is set and serves as the open eye.
    Mesh open = *face->mesh();
    face->BakeBlendShapes(open);
    face->SetBlendShapeWeight(7, 100);
    Mesh shut = *face->mesh();
    face->BakeBlendShapes(shut);
    // With an open eye 0.1 high, the shut one must measure less than 0.015.
    EXPECT_LT(eyeHeight(shut), 0.15f * eyeHeight(open));
    // Shut, the upper lids come down round each eye, past its pupil.
    for (const char* name : {"pupil_L", "pupil_R"}) {
      Transform* pupil = dino->transform()->FindDeep(name);
      ASSERT_TRUE(pupil) << name;
      // Brings the pupil into the face's local space, where the baked vertices lie; comparing with
      // its world position would mix two spaces.
      const Vector3 centre = face->transform()->InverseTransformPoint(pupil->position());
      // Stays this high if no lid vertex is found near the eye, which makes the check below fail
      // instead of passing on nothing.
      float lowestLid = 1e9f;
      engine::SubMesh lids = shut.GetSubMesh(0);
      for (uint32_t i = lids.indexStart; i < lids.indexStart + lids.indexCount; ++i) {
        const Vector3& v = shut.vertices[shut.indices[i]];
        // Submesh 0 is not split by eye, so nearness picks out the part round this one: less than
        // one open eye height from the pupil.
        if ((v - centre).magnitude() < eyeHeight(open)) lowestLid = std::min(lowestLid, v.y);
      }
      // With an open eye 0.1 high, the lid must reach more than 0.04 below the middle of the
      // pupil.
      EXPECT_LT(lowestLid, centre.y - 0.4f * eyeHeight(open)) << name;
    }
  }
}

// A shut lid faces out of the head as the skin round it does, so the light shades it
// like the side of the head it lies on; with the faces it had open (up, at the sky) a
// sleeping eye showed as a flat pale disc. For the blink's one-eyed shapes too.
TEST_F(RigTest, ShutLidsFaceOutOfTheHeadLikeTheSkinRoundThem) {
  for (DinoSpecies species : {DinoSpecies::Tyrannosaurus, DinoSpecies::Raptor}) {
    GameObject* dino = content::BuildDinosaur(species, {"Talker", DinoRole::Talking, nullptr, {}, {}, 0});
    SkinnedMeshRenderer* face = nullptr;
    for (auto* r : dino->GetComponentsInChildren<SkinnedMeshRenderer>())
      if (r->mesh() && r->mesh()->blendShapeCount() > 7) face = r;
    ASSERT_TRUE(face);
    // A shape together with the eyes it shuts. Only those are examined, as the other eye stays
    // open under a one-sided shape.
    struct Shut {
      const char* shape;
      std::vector<const char*> eyes;
    };
    for (const Shut& shut : {Shut{"eyesClosed", {"pupil_L", "pupil_R"}}, Shut{"squintLeft", {"pupil_L"}},
                             Shut{"squintRight", {"pupil_R"}}}) {
      SCOPED_TRACE(std::string(content::Info(species).displayName) + " " + shut.shape);
      const int index = face->mesh()->GetBlendShapeIndex(shut.shape);
      ASSERT_GE(index, 0);
      // Sets every weight and not just the wanted one, because the face is used again for the next
      // shape and would otherwise keep the last one shut.
      for (int i = 0; i < face->mesh()->blendShapeCount(); ++i) face->SetBlendShapeWeight(i, i == index ? 100 : 0);
      Mesh baked = *face->mesh();
      face->BakeBlendShapes(baked);
      const engine::SubMesh lids = baked.GetSubMesh(0);
      for (const char* name : shut.eyes) {
        Transform* pupil = dino->transform()->FindDeep(name);
        ASSERT_TRUE(pupil) << name;
        const Vector3 centre = face->transform()->InverseTransformPoint(pupil->position());
        // The direction away from the middle of the head along x, as a sign. Multiplying by it
        // lets one set of comparisons serve both eyes.
        const float side = centre.x >= 0 ? 1.0f : -1.0f;
        // This eye's lids as seen from beside the head: the half that stands out of the skin.
        int seen = 0, facingOut = 0;
        std::set<uint32_t> counted;
        for (uint32_t i = lids.indexStart; i < lids.indexStart + lids.indexCount; ++i) {
          const uint32_t v = baked.indices[i];
          const Vector3 out = baked.vertices[v] - centre;
          // Skips vertices on the other side of the head, those whose direction from the pupil is
          // more than 60 degrees off straight sideways (a cosine below 0.5), and those already
          // counted. The insert comes last, so only vertices that pass the other two tests enter
          // the set.
          if (baked.vertices[v].x * side <= 0 || out.normalized().x * side < 0.5f || !counted.insert(v).second) continue;
          ++seen;
          // A dot product above 0.9 lets the normal lean about 26 degrees from the line out of the
          // pupil. Both vectors need unit length for that; the normals are taken as they were
          // baked.
          if (Vector3::Dot(baked.normals[v], out.normalized()) > 0.9f) ++facingOut;
        }
        // Guards the comparison below, which would also hold with nothing seen at all.
        ASSERT_GT(seen, 10) << name;
        EXPECT_EQ(facingOut, seen) << name;
      }
    }
  }
}

TEST_F(RigTest, SleepActionClosesAndOpensTheEyesThroughEvents) {
  auto clip = content::MakeProceduralClip(DinoSpecies::Tyrannosaurus, "Trex|ActionSleep", "ActionSleep");
  // Asserted first because the two events are then read by index, and in this order: falling
  // asleep comes before waking.
  ASSERT_EQ(clip->events.size(), 2u);
  EXPECT_EQ(clip->events[0].functionName, "EnterSleep");
  EXPECT_EQ(clip->events[1].functionName, "ExitSleep");
  // A looping clip would come round to its events again and send the sleeper back to sleep.
  EXPECT_FALSE(clip->loop);
}

TEST_F(RigTest, GaitsCarryTheBodyAndRunsOutpaceWalks) {
  for (DinoSpecies species : content::kAllSpecies) {
    const char* prefix = content::Info(species).statePrefix;
    // The maker takes the full clip name and, separately, the motion after the bar. Clips are made
    // directly here, so a name need not occur in the species' controller: the Carnotaurus has
    // "Idle1A" there, yet "IdleA" is asked for below.
    auto walk = content::MakeProceduralClip(species, std::string(prefix) + "|Walk", "Walk");
    auto run = content::MakeProceduralClip(species, std::string(prefix) + "|Run", "Run");
    auto back = content::MakeProceduralClip(species, std::string(prefix) + "|Walk-", "Walk-");
    auto idle = content::MakeProceduralClip(species, std::string(prefix) + "|IdleA", "IdleA");
    EXPECT_GT(walk->rootMotion.forwardSpeed, 0) << prefix;
    // The run must be more than half as fast again: a walk at 2 asks for a run above 3.
    EXPECT_GT(run->rootMotion.forwardSpeed, 1.5f * walk->rootMotion.forwardSpeed) << prefix;
    EXPECT_LT(back->rootMotion.forwardSpeed, 0) << prefix;
    // Compared exactly, because even a tiny speed would make a standing animal creep along.
    EXPECT_EQ(idle->rootMotion.forwardSpeed, 0) << prefix;
    EXPECT_TRUE(walk->loop && run->loop && idle->loop);
    EXPECT_GT(walk->rootMotion.turnYawRate, 0) << "\"Turn\" steers a walk";
  }
}

TEST_F(RigTest, SkinsAreDistinctTexturesByIndex) {
  auto& lib = engine->System<content::DinoRigLibrary>();
  const auto& skins = lib.Skins(DinoSpecies::Raptor);
  ASSERT_EQ(skins.size(), 3u);
  // The pixels are compared and not the textures' handles, which would differ even for two copies
  // of one picture.
  EXPECT_NE(skins[0]->pixels(), skins[1]->pixels());
  EXPECT_NE(skins[1]->pixels(), skins[2]->pixels());
  // The last option is the skin's index, so 2 asks for the third of the three.
  GameObject* rap = content::BuildDinosaur(DinoSpecies::Raptor, {"Rap2", DinoRole::Island, nullptr, {}, {}, 2});
  auto rend = rap->GetComponentsInChildren<SkinnedMeshRenderer>();
  // The material must hold the library's own texture and not a copy of it. The raptor's body is
  // its first renderer.
  EXPECT_EQ(rend[0]->sharedMaterial()->mainTexture(), skins[2]);
}

TEST_F(RigTest, CulledCompletelyWhileNoCameraSeesItsParts) {
  GameObject* rap = content::BuildDinosaur(DinoSpecies::Raptor);
  auto* a = rap->GetComponent<Animator>();
  a->cullingMode = AnimatorCullingMode::CullCompletely;
  engine->RunFrames(30);  // no camera: nothing sees it
  EXPECT_FALSE(a->isVisible());
  // Time has passed for the engine but not for the clip, which still stands at its beginning.
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f, 1e-6f);
  auto* cam = GameObject::Create("Main Camera");
  // Placed six units back along z and one up, so the unturned camera has the raptor at the origin
  // in front of it.
  cam->transform()->SetPosition({0, 1, -6});
  cam->AddComponent<Camera>();
  engine->RunFrames(31);
  EXPECT_TRUE(a->isVisible());
  EXPECT_GT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f);
  // Turned away, it freezes again.
  cam->transform()->SetEulerAngles({0, 180, 0});
  // Lets the turned camera take effect before the time is noted. What the clip still plays until
  // then does not count.
  engine->RunFrames(2);
  float frozen = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
  engine->RunFrames(20);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, frozen);
}

// The entry performance draws its variant through the state behaviour the game
// registers; here a stand-in that always picks the third.
class PickThird : public StateMachineBehaviour {
 public:
  // Counting starts at 0, so 2 is the last value in the range of three and leads to "Enter3".
  void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override { a.SetInteger("PrologueType", 2); }
};

TEST_F(RigTest, TalkingEntryPlaysTheVariantTheRandomBehaviourPicks) {
  // Registered before the dinosaur is built, so that the factory is in place when the controller's
  // behaviours are made. The checks inside it look at what the controller file passes along.
  engine->System<AnimationSystem>().behaviours().Register(
      "RandomBehaviour", [](const StateBehaviourParams& p) {
        EXPECT_EQ(p.GetString("Parameter"), "PrologueType");
        EXPECT_EQ(p.GetInt("Range"), 3);
        return std::make_unique<PickThird>();
      });
  GameObject* trex = content::BuildDinosaur(DinoSpecies::Tyrannosaurus, {"Trex", DinoRole::Talking, nullptr, {}, {}, 0});
  auto* a = trex->GetComponent<Animator>();
  // One frame lets the Animator settle in its starting state before the trigger is set.
  engine->RunFrames(1);
  a->SetTrigger("EnterGame");
  engine->RunFrames(40);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Trex|Enter3"));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsTag("EnterGame"));
  engine->RunSeconds(4);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsTag("Idle"));
}

TEST_F(RigTest, DeathFallsOnTheSideAndTheReversedDeathStandsUp) {
  GameObject* carn = content::BuildDinosaur(DinoSpecies::Carnotaurus);
  auto* a = carn->GetComponent<Animator>();
  Transform* root = carn->transform()->Find("Carn/root");
  engine->RunFrames(2);
  // Measured after two frames, when the idle pose has been applied; the later heights are judged
  // as shares of it.
  float standing = root->position().y;
  // -1 is the value of "Idle" that asks for death, and three seconds cover the whole fall.
  a->SetInteger("Idle", -1);
  engine->RunSeconds(3);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Carn|Die1"));
  EXPECT_LT(root->position().y, 0.6f * standing);
  // DeltaAngle brings the angle into -180 to 180 before its size is taken. A roll given as 350 is
  // then 10 and fails, while 270 is 90 and passes; the raw angle would let both through.
  EXPECT_GT(std::fabs(Mathf::DeltaAngle(0, root->localEulerAngles().z)), 60.0f);
  // The value that asked for death is taken back along with the trigger, so that the revived
  // animal does not find it still set.
  a->SetInteger("Idle", 0);
  a->SetTrigger("Revival");
  engine->RunSeconds(3);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Carn|Idle1A"));
  EXPECT_NEAR(root->position().y, standing, 0.05f * standing);
}

}  // namespace
}  // namespace animtest

namespace animtest {
namespace {

// Over a walk or run cycle the foot on the ground should stay put while the body
// moves over it at the clip's root speed: the planted foot's typical (median) world
// speed must be a small part of the body's. The median leaves out the instant a
// landing foot is already lowest but still swinging in.
TEST_F(RigTest, PlantedFeetDoNotSlideInWalksAndRuns) {
  for (DinoSpecies species : {DinoSpecies::Raptor, DinoSpecies::Carnotaurus, DinoSpecies::Ankylosaurus}) {
    for (int move : {1, 2}) {
      // A new dinosaur for each species and gait, so no pose or position is carried over from the
      // one before. No engine frames are run, so only the updates here move it.
      GameObject* dino = content::BuildDinosaur(species, {"", DinoRole::Island, nullptr, {}, {}, 0});
      auto* a = dino->GetComponent<Animator>();
      a->SetInteger("Move", move);
      // One second in sixty steps, enough to leave the blend from idling behind. Measuring during
      // the blend would mix two poses.
      for (int i = 0; i < 60; ++i) a->Update(1.0f / 60);  // into the gait
      const auto& rig = content::BonePaths(species);
      std::vector<Transform*> feet;
      // The names are searched for anywhere in the path, so a bone below a foot, as in "left
      // foot0/left foot1", counts too. Hands are included for the four-legged Ankylosaurus. Asking
      // for a side as well keeps out bones that belong to neither.
      for (const auto& p : rig)
        if (p.find("foot") != std::string::npos || p.find("Foot") != std::string::npos || p.find("hand") != std::string::npos)
          if (p.find("left") != std::string::npos || p.find("right") != std::string::npos) feet.push_back(dino->transform()->Find(p));
      ASSERT_GE(feet.size(), 2u);
      float length = a->GetCurrentAnimatorStateInfo(0).length;
      const int steps = 64;
      // Splits one cycle into 64 equal steps, whatever its length: a cycle of 1.28 seconds gives
      // steps of 0.02.
      float dt = length / steps;
      float bodySpeed = 0;
      std::vector<float> footSpeeds;
      std::vector<Vector3> last;
      // The starting positions are taken before the first step, so that step has something to be
      // measured from.
      for (Transform* f : feet) last.push_back(f->position());
      Vector3 lastBody = dino->transform()->position();
      for (int i = 0; i < steps; ++i) {
        a->Update(dt);
        bodySpeed += Vector3::Distance(dino->transform()->position(), lastBody) / dt;
        lastBody = dino->transform()->position();
        // The lowest foot is the one on the ground.
        size_t low = 0;
        for (size_t k = 0; k < feet.size(); ++k)
          if (feet[k]->position().y < feet[low]->position().y) low = k;
        // The foot's own last position is used, even if another foot was lowest one step ago. That
        // is why the positions of all the feet are kept up to date.
        Vector3 d = feet[low]->position() - last[low];
        // The limit grows with the animal: at a hip height of 2 a foot below 0.2 counts as down.
        bool onGround = feet[low]->position().y < 0.1f * content::Info(species).hipHeight;
        if (onGround)  // a run has moments with no foot down; those do not count
          footSpeeds.push_back(std::sqrt(d.x * d.x + d.z * d.z) / dt);
        for (size_t k = 0; k < feet.size(); ++k) last[k] = feet[k]->position();
      }
      // The sum of the speeds becomes their mean. The body moves steadily, so the mean will do for
      // it, while the feet need the median.
      bodySpeed /= steps;
      // 64 / 3 is 21, so at least 22 steps must have a foot down. It also makes sure the median
      // below is not taken from an empty list.
      ASSERT_GT(footSpeeds.size(), static_cast<size_t>(steps / 3)) << "a foot is on the ground most of the cycle";
      // Puts the middle value in its sorted place without sorting the rest; with 64 samples that
      // is index 32.
      std::nth_element(footSpeeds.begin(), footSpeeds.begin() + footSpeeds.size() / 2, footSpeeds.end());
      float footSpeed = footSpeeds[footSpeeds.size() / 2];
      EXPECT_GT(bodySpeed, 0.1f) << content::Info(species).displayName << " move " << move;
      // Sliding is judged against the body's speed: at 2 units a second the planted foot may drift
      // at less than 0.3.
      EXPECT_LT(footSpeed, 0.15f * bodySpeed)
          << content::Info(species).displayName << " move " << move << ": body " << bodySpeed << " foot " << footSpeed;
    }
  }
}

}  // namespace
}  // namespace animtest
