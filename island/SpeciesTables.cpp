// The ten player dinosaurs as data for the one controller scheme. Each table lists
// the rig's bone paths, the constants, the states in which the stick cannot drive,
// the sound cues and the ordered state table of the physics step.
#include <algorithm>

#include "island/SpeciesTable.h"

namespace island {

// The braces fill StateTest by position, so this order must follow the struct's own member order.
// The two bounds limit the test to a stretch of the state's time; FirstStepFrame is the one reader
// here that ignores them.
StateTest Cur(std::string state, float tAbove, float tBelow) { return {Which::Cur, std::move(state), tAbove, tBelow}; }
// Gives no time bounds, so they keep StateTest's own defaults. FirstStepFrame skips such a test
// altogether, because it asks only about the current state.
StateTest Next(std::string state) { return {Which::Next, std::move(state)}; }
StateTest CurOrNext(std::string state) { return {Which::CurOrNext, std::move(state)}; }

// An effect that carries just a number; its cue name and frame list stay empty, which is why
// FirstStepFrame checks fx before it looks at either.
Effect Do(Fx fx, float amount) { return {fx, amount, {}, {}}; }
// The name is the key that SpeciesTable::FindCue looks up, so it has to be spelled exactly as the
// CueDef in the same table. Several frames in one list mean one cue at several points of the
// animation, such as the two footfalls {6, 13} of a walk cycle.
Effect Cue(std::string name, std::vector<int> frames) { return {Fx::Cue, 0, std::move(name), std::move(frames)}; }

// Stands outside the If/ElseIf/Else chain: FirstStepFrame applies it without touching chainTaken,
// so an Always does not open, close or reset a chain.
Clause Always(std::vector<Effect> effects) { return {Clause::Always, {}, Who::Anyone, std::move(effects), {}}; }
// Opens a new chain. The tests in `when` are joined by "or": one that holds is enough. `unless` is
// left empty here, so a clause that needs an exception has to be written out in braces, as the
// RunGrowl clause in Anky is.
Clause If(std::vector<StateTest> when, std::vector<Effect> effects, Who who) {
  return {Clause::If, std::move(when), who, std::move(effects), {}};
}
// Considered only while no earlier clause of the same chain has applied, so the narrower clause,
// for instance one limited to Who::Player, has to stand before the wider one.
Clause ElseIf(std::vector<StateTest> when, std::vector<Effect> effects, Who who) {
  return {Clause::ElseIf, std::move(when), who, std::move(effects), {}};
}
// Takes what its chain left over, and that chain starts at the nearest If above it, not at the top
// of the row.
Clause Else(std::vector<Effect> effects) { return {Clause::Else, {}, Who::Anyone, std::move(effects), {}}; }

// The first cue with exactly this name wins, and an unknown name gives null. The pointer leads
// into `cues`, so it is good only as long as that vector is neither changed nor destroyed.
const CueDef* SpeciesTable::FindCue(const std::string& name) const {
  for (const CueDef& c : cues)
    if (c.name == name) return &c;
  return nullptr;
}

// Expects the short name without the species prefix, as the `blocked` lists are written: "Sleep",
// not the prefix followed by "Sleep". The match is exact, so "ToSit1" and "ToSit1-" are two
// different entries.
bool SpeciesTable::IsBlocked(const std::string& shortState) const {
  return std::find(blocked.begin(), blocked.end(), shortState) != blocked.end();
}

// Collects each state the table mentions once, in the order of first mention: blocked states,
// death states, then rows from top to bottom. The search through `out` for each name is quadratic,
// which is acceptable for lists of this length.
std::vector<std::string> SpeciesTable::StateNames() const {
  std::vector<std::string> out;
  auto add = [&](const std::string& s) {
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  };
  for (const auto& s : blocked) add(s);
  for (const auto& s : death.idleA) add(s);
  for (const auto& s : death.deaths) add(s);
  for (const Group& g : groups)
    for (const Row& r : g) {
      for (const StateTest& t : r.match) add(t.state);
      // Only `when` is walked, not `unless`. The single `unless` in these tables names "Run",
      // which its row's match list names too, so the result still has it. A state named nowhere
      // but in an `unless` would not be returned.
      for (const Clause& c : r.clauses)
        for (const StateTest& t : c.when) add(t.state);
    }
  return out;
}

// Replays the table for a computer-driven animal whose current state is `state`, and returns the
// first frame of the first "Step" cue it reaches, or -1 if there is none. For the Comp table,
// "Walk" reaches the row with Step {8, 9} and gives 8. For Para, "Run" passes over the player's
// clause, lands on Step {6, 13} and gives 6.
int SpeciesTable::FirstStepFrame(const std::string& state) const {
  // CurOrNext counts as current here, and time windows are not checked. A state split over two
  // rows by time therefore resolves to the upper one: "ToEatA" of the large theropods gives 9 from
  // the row above 0.5, not 8 from the row below 0.5. An empty list gives false.
  auto cur = [&](const std::vector<StateTest>& tests) {
    for (const StateTest& t : tests)
      if (t.which != Which::Next && t.state == state) return true;
    return false;
  };
  for (const Group& g : groups)
    for (const Row& r : g) {
      if (!cur(r.match)) continue;
      // Belongs to one row, so a chain cannot run on from one row into the next.
      bool chainTaken = false;
      for (const Clause& c : r.clauses) {
        // Clauses for the player alone count as not holding, which lets the computer's ElseIf
        // behind them apply. An empty `when` can't hold, while an empty `unless` bars nothing.
        bool holds = c.who != Who::Player && cur(c.when) && !cur(c.unless);
        bool apply = false;
        switch (c.kind) {
          case Clause::Always: apply = true; break;
          // Overwrites chainTaken even when an earlier If of the row held, so each If starts
          // afresh. For "WalkAtk1" of the large theropods the first If sets the attack flag, the
          // second, on "RunGrowl", fails and clears chainTaken, and so the last Else still applies
          // and gives step frame 6.
          case Clause::If: apply = chainTaken = holds; break;
          case Clause::ElseIf:
            // `apply` is worked out from the old chainTaken before that is updated; with the two
            // lines swapped, an ElseIf would shut itself out.
            apply = !chainTaken && holds;
            chainTaken = chainTaken || apply;
            break;
          case Clause::Else:
            apply = !chainTaken;
            chainTaken = true;
            break;
        }
        if (!apply) continue;
        for (const Effect& e : c.effects) {
          // End stops the whole row, not just its clause. Effects listed before it still count:
          // "RunJumpStart" of Comp has Step {1, 2} ahead of End and so gives 1.
          if (e.fx == Fx::End) return -1;
          if (e.fx == Fx::Cue && e.cue == "Step" && !e.frames.empty()) return e.frames.front();
        }
      }
      // The first matching row settles the answer even when it has no step. Later rows and later
      // groups are not tried, so moving a row up or down can change the result.
      return -1;
    }
  return -1;
}

namespace {

// Minus infinity as a lower bound lies below any finite time. It is the filler for tests that need
// only an upper bound, as in Cur("RunAtk2", kNever, 0.9f).
constexpr float kNever = -std::numeric_limits<float>::infinity();

// ---- building blocks ------------------------------------------------------------------

std::vector<std::string> Numbered(const std::string& stem, int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(stem + std::to_string(i));
  return out;
}

// Fields along a path: the last fields.size() segments of `path` belong to the fields,
// in order, and each field holds the path up to and including its own segment.
void Chain(std::vector<BoneField>& out, const std::vector<std::string>& fields, const std::string& path) {
  // Holds the offset of each slash and, last, the length of the path, so that substr(0, end)
  // yields a prefix without a trailing slash.
  std::vector<size_t> ends;
  for (size_t i = 0; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') ends.push_back(i);
  // Counts back from the end of the path. "Comp/root/spine0/.../spine5" has 8 segments, so for the
  // six fields Spine0 to Spine5 `first` is 2 and Spine0 gets "Comp/root/spine0". There must not be
  // more fields than segments, because this unsigned subtraction would wrap round.
  size_t first = ends.size() - fields.size();
  for (size_t f = 0; f < fields.size(); ++f) out.push_back({fields[f], path.substr(0, ends[first + f])});
}

// Keeps the order and does not drop duplicates. The first list is taken by value, so nested calls
// can build on a temporary without changing the caller's list.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Puts one time window on all the names. Curs({"IdleJumpStart", "RunJumpStart"}, 0.4f) makes two
// tests with the lower bound 0.4 and no upper limit; states with different windows need separate
// calls joined by the + below.
std::vector<StateTest> Curs(std::initializer_list<const char*> names, float tAbove = kNever,
                            float tBelow = std::numeric_limits<float>::infinity()) {
  std::vector<StateTest> out;
  for (const char* n : names) out.push_back(Cur(n, tAbove, tBelow));
  return out;
}
// These tests also hold during the blend into the state, while it is still the next one, so their
// row is reached earlier than a plain Curs row would be.
std::vector<StateTest> CurOrNexts(std::initializer_list<const char*> names) {
  std::vector<StateTest> out;
  for (const char* n : names) out.push_back(CurOrNext(n));
  return out;
}
// Lets one row list tests with different windows, for example plain states together with "ToEatC"
// below 0.9 only.
std::vector<StateTest> operator+(std::vector<StateTest> a, const std::vector<StateTest>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A row whose states all share one list of effects.
Row Simple(std::vector<StateTest> match, std::vector<Effect> effects) { return {std::move(match), {Always(effects)}}; }

// These constants and kCommonClips are built when the program starts, and the builders below copy
// them into their tables. AllSpeciesTables must therefore not be called from the static
// initialiser of another file, which could run before they exist.
const Effect kReset = Do(Fx::Reset);
const Effect kConstrained = Do(Fx::Constrained);
const Effect kAttacking = Do(Fx::Attacking);
const Effect kSideAttack = Do(Fx::SideAttack);
const Effect kJumping = Do(Fx::Jumping);
const Effect kAlive = Do(Fx::AliveAgain);
const Effect kEnd = Do(Fx::End);

CueDef Clips(std::string name, int source, Range pitch, std::vector<std::string> clips, Range volume) {
  CueDef c;
  c.name = std::move(name);
  // The same source index serves for both the sound and its pitch. A cue that needs them apart
  // changes pitchSource afterwards, as the "Die" cue in Anky does.
  c.source = c.pitchSource = source;
  c.pitch = pitch;
  c.kind = CueKind::Clips;
  c.clips = std::move(clips);
  c.volume = volume;
  return c;
}
// The ground sound goes into `clips` as its only entry and the water sound into `splash`, so a cue
// of this sort has one fixed sound for each surface and no random choice among several. The source
// is fixed at 1.
CueDef Surface(std::string name, CueKind kind, Range pitch, std::string splash, std::string ground, Range volume) {
  CueDef c;
  c.name = std::move(name);
  c.source = c.pitchSource = 1;
  c.pitch = pitch;
  c.kind = kind;
  c.clips = {std::move(ground)};
  c.splash = std::move(splash);
  c.volume = volume;
  return c;
}
// The fixed name matters: FirstStepFrame searches for "Step" literally, so a footstep cue under
// another name would not be found. The default volume is 0.25 to 0.5; Para and ProtoLike then set
// the ground volumes on the returned cue.
CueDef Step(std::string splash, std::string ground, Range volume = {0.25f, 0.5f}) {
  return Surface("Step", CueKind::Step, {0.75f, 1.25f}, std::move(splash), std::move(ground), volume);
}

const std::vector<std::string> kCommonClips = {"Waterflush", "Hit_jaw", "Hit_head", "Hit_tail"};

// Fills in bones, lookChain and tail for rigs with a pelvis, spine0 to spine4 and four legs. The
// capitalised names are the controller's fields, the lower-case ones the rig's objects. The spine
// segments get no field: they are only passed through on the way to the arms and the neck.
void QuadBones(SpeciesTable& t, const std::string& top, int tailCount) {
  std::string root = top + "/root";
  for (const char* side : {"Left", "Right"}) {
    // Wrapping the literal in std::string makes this compare the text; two const char pointers
    // would be compared by address.
    std::string s = side == std::string("Left") ? "left" : "right";
    Chain(t.bones, {std::string(side) + "_Hips", std::string(side) + "_Leg", std::string(side) + "_Foot"},
          root + "/pelvis/" + s + " hips/" + s + " leg/" + s + " foot");
    Chain(t.bones, {std::string(side) + "_Arm0", std::string(side) + "_Arm1", std::string(side) + "_Hand"},
          root + "/spine0/spine1/spine2/spine3/spine4/" + s + " arm0/" + s + " arm1/" + s + " hand");
  }
  std::string tail = root + "/pelvis";
  // Appends exactly as many segments as Numbered makes field names on the next line. Were the two
  // counts to differ, Chain, which counts back from the end, would shift the fields along the
  // tail. With 6 the path ends in tail5 and Tail0 is the first segment below the pelvis.
  for (int i = 0; i < tailCount; ++i) tail += "/tail" + std::to_string(i);
  Chain(t.bones, Numbered("Tail", 0, tailCount - 1), tail);
  Chain(t.bones, Join(Numbered("Neck", 0, 3), {"Head"}),
        root + "/spine0/spine1/spine2/spine3/spine4/neck0/neck1/neck2/neck3/head");
  // lookChain and tail hold field names, not paths, so each name in them has to be one of the
  // fields put into `bones` above.
  t.lookChain = Join(Numbered("Neck", 0, 3), {"Head"});
  t.tail = Numbered("Tail", 0, tailCount - 1);
}

// The leg fields keep their common names although this rig numbers its segments: Right_Hips holds
// the path to "right leg0" and Right_Leg the one to "right leg1". Unlike QuadBones, this gives the
// spine fields too and lets it lead the look chain, which has eleven entries from Spine0 to Head.
void SmallBipedBones(SpeciesTable& t, const std::string& top, int tailCount) {
  std::string root = top + "/root";
  for (const char* side : {"Right", "Left"}) {
    std::string s = side == std::string("Left") ? "left" : "right";
    std::string S = side;
    Chain(t.bones, {S + "_Hips", S + "_Leg", S + "_Foot0", S + "_Foot1"},
          root + "/pelvis/" + s + " leg0/" + s + " leg1/" + s + " foot0/" + s + " foot1");
  }
  std::string tail = root + "/pelvis";
  for (int i = 0; i < tailCount; ++i) tail += "/tail" + std::to_string(i);
  Chain(t.bones, Numbered("Tail", 0, tailCount - 1), tail);
  std::string spine = root + "/spine0/spine1/spine2/spine3/spine4/spine5";
  Chain(t.bones, Numbered("Spine", 0, 5), spine);
  // The arms are pushed singly because Chain can't branch: both hang from spine5. Arm1 is the left
  // one and Arm2 the right one.
  t.bones.push_back({"Arm1", spine + "/left arm0"});
  t.bones.push_back({"Arm2", spine + "/right arm0"});
  Chain(t.bones, Join(Numbered("Neck", 0, 3), {"Head"}), spine + "/neck0/neck1/neck2/neck3/head");
  t.lookChain = Join(Numbered("Spine", 0, 5), Join(Numbered("Neck", 0, 3), {"Head"}));
  t.tail = Numbered("Tail", 0, tailCount - 1);
}

// In this rig the legs branch off tail1 rather than a pelvis, so tail0 and tail1 lie above the
// hips and have no field. That is why the tail fields start at Tail2, and their numbers still
// agree with those in the paths.
void LargeBipedBones(SpeciesTable& t, const std::string& top) {
  std::string root = top + "/root";
  for (const char* side : {"Right", "Left"}) {
    std::string s = side == std::string("Left") ? "left" : "right";
    std::string S = side;
    Chain(t.bones, {S + "_Hips", S + "_Leg", S + "_Foot0", S + "_Foot1"},
          root + "/tail0/tail1/" + s + " hips/" + s + " leg/" + s + " foot0/" + s + " foot1");
  }
  Chain(t.bones, Numbered("Tail", 2, 6), root + "/tail0/tail1/tail2/tail3/tail4/tail5/tail6");
  Chain(t.bones, Numbered("Spine", 0, 2), root + "/spine0/spine1/spine2");
  // spine3 is passed through without a field, so the look chain goes from Spine2 straight to
  // Neck0.
  Chain(t.bones, {"Neck0", "Neck1", "Neck2", "Head"}, root + "/spine0/spine1/spine2/spine3/neck0/neck1/neck2/head");
  t.lookChain = {"Spine0", "Spine1", "Spine2", "Neck0", "Neck1", "Neck2", "Head"};
  t.tail = Numbered("Tail", 2, 6);
}

// Maps a rig with quite different object names onto the same fields as LargeBipedBones, so that
// both can share one state table. The rig capitalises its sides, so `side` goes into the path
// unchanged.
void AllosaurusBones(SpeciesTable& t) {
  const std::string hips = "D:bjCOG/D:bjHips";
  for (const char* side : {"Right", "Left"}) {
    std::string S = side;
    Chain(t.bones, {S + "_Hips", S + "_Leg", S + "_Foot0", S + "_Foot1"},
          hips + "/D:bj" + S + "Thigh/D:bj" + S + "Calf/D:bj" + S + "Foot/D:bj" + S + "ToeMid01");
  }
  // Six segments follow the hips but there are only five fields, so D:bjTailStart is left out:
  // Tail2 is D:bjTail01, Tail3 is D:bjTail03 and so on to Tail6, which is D:bjTail09. The field
  // numbers do not match the rig's numbers here.
  Chain(t.bones, Numbered("Tail", 2, 6), hips + "/D:bjTailStart/D:bjTail01/D:bjTail03/D:bjTail05/D:bjTail07/D:bjTail09");
  Chain(t.bones, Numbered("Spine", 0, 2), hips + "/D:bjSpineStart/D:bjSpine03/D:bjSpine05/D:bjSpine07");
  Chain(t.bones, {"Neck0", "Neck1", "Neck2", "Head"},
        hips + "/D:bjSpineStart/D:bjSpine03/D:bjSpine05/D:bjSpine07/D:bjShoulders/D:bjNeckStart/D:bjNeck02/"
               "D:bjNeck04/D:bjHead");
  t.lookChain = {"Spine0", "Spine1", "Spine2", "Neck0", "Neck1", "Neck2", "Head"};
  t.tail = Numbered("Tail", 2, 6);
}

void QuadrupedLike(SpeciesTable& t) {
  t.plan = BodyPlan::Quadruped;
  t.ik = IkKind::Quad;
  t.quadrupedGroundProbe = true;
}
// Any plan other than SmallBiped gets the large biped's leg solver. Call this before the species'
// own settings, because a later call would undo an override such as the microraptor's
// IkKind::None.
void BipedLike(SpeciesTable& t, BodyPlan plan) {
  t.plan = plan;
  t.ik = plan == BodyPlan::SmallBiped ? IkKind::SmallBiped : IkKind::LargeBiped;
  t.quadrupedGroundProbe = false;
}
// The heavier species: either water flag counts, and only computer-driven ones swim
// with "Move" 2.
void HeavyPhysics(SpeciesTable& t, float kGround, float kWater) {
  t.kGround = kGround;
  t.kWater = kWater;
  t.waterTest = WaterTest::InOrOnWater;
  t.moveTwoInWaterAlways = false;
  t.fAir = 128;
  t.airT = 1;
}
// The small theropods: only being under water counts, "OnGround" is a parameter, and
// jumps are cleared each step.
void LightPhysics(SpeciesTable& t, float kGround, float kWater, float fAir) {
  t.kGround = kGround;
  t.kWater = kWater;
  t.waterTest = WaterTest::InWaterOnly;
  t.moveTwoInWaterAlways = true;
  t.fAir = fAir;
  t.airT = 0.5f;
  t.hasOnGroundParameter = true;
  t.clearsJumping = true;
}

// ---- the species ---------------------------------------------------------------------

SpeciesTable Anky() {
  SpeciesTable t;
  t.className = "ankyMove";
  t.prefix = "Anky";
  QuadrupedLike(t);
  t.MAXYAW = 25, t.MAXPITCH = 10, t.MAXCROUCH = 4, t.ANGT = 0.025f;
  // Written out instead of calling HeavyPhysics, because this species combines the heavier water
  // test with moveTwoInWaterAlways = true, which HeavyPhysics sets to false.
  t.kGround = 64, t.kWater = 8, t.waterTest = WaterTest::InOrOnWater, t.moveTwoInWaterAlways = true;
  t.fAir = 128, t.airT = 1;
  // This is the only table whose rows use the side attack effect, and so the only one that sets
  // this.
  t.clearsSideAttack = true;
  t.bodyYawRate = 10;
  t.touch = TouchScheme::Older;
  t.blocked = {"ToSit", "ToSit1", "ToSit1-", "SitIdle", "SitGrowl", "ToEatA", "ToEatC", "EatA", "EatB", "EatC"};
  QuadBones(t, "Anky", 6);
  t.look = LookFormula::QuadAnky;
  t.indices = {1, 2, 3, 0, 4, 5, 6};
  t.rise = 0;
  // Lists the clip names that painClips and the cues below draw on; a new sound used there belongs
  // in this list as well.
  t.clips = Join(kCommonClips, Join({"Medstep", "Medsplash", "Idleherb", "Sniff1", "Chew", "Largestep", "Largesplash"},
                                    Numbered("Anky", 1, 4)));
  t.painClips = Numbered("Anky", 1, 4);
  CueDef die = Surface("Die", CueKind::Die, {1, 1.25f}, "Largesplash", "Largestep", {1, 1});
  die.pitchSource = 0;  // its pitch is drawn on the voice, the fall plays on the body
  t.cues = {Clips("Chew", 0, {1, 1.25f}, {"Chew"}, {0.5f, 0.5f}),
            Clips("Growl", 0, {1, 1.25f}, Numbered("Anky", 1, 4), {1, 1}),
            Clips("Sleep", 0, {1, 1.25f}, {"Idleherb"}, {0.25f, 0.25f}),
            die,
            Step("Medsplash", "Medstep"),
            Surface("Hit", CueKind::Surface, {1, 1.25f}, "Largesplash", "Largestep", {1, 1}),
            Clips("Sniff", 0, {1, 1.25f}, {"Sniff1"}, {0.5f, 0.5f})};
  t.death = {{"Idle1A", "Idle2A"}, {"Die1", "Die2"}, "Growl", 2, false};
  // A chain separates the states sharing a row: "Walk" steps at 6 and 13, while "ToEatA" falls to
  // the Else and steps at 9. "ToEatC" belongs here only below 0.9. In the attack row the turns are
  // separate Ifs with opposite signs for opposite sides, -5 for "Atk1-" and 5 for "Atk1+"; past
  // 0.9 the turn ends, but the attack flags stay on.
  Group locomotion = {
      {Curs({"Walk", "WalkGrowl", "ToIdle2C", "ToEatA"}) + CurOrNexts({"Step1", "Step2"}) + Curs({"ToEatC"}, kNever, 0.9f),
       {If({Cur("WalkGrowl")}, {Cue("Growl", {1}), Cue("Step", {6, 13})}),
        ElseIf({Cur("Walk")}, {Cue("Step", {6, 13})}), Else({Cue("Step", {9})})}},
      {{Next("Run"), Cur("Run"), Cur("RunGrowl")},
       // RunGrowl growls only while neither the current nor the next state is the plain run.
       {{Clause::If, {Cur("RunGrowl")}, Who::Anyone, {Cue("Growl", {2})}, {Next("Run")}}, Always({Cue("Step", {3, 9})})}},
      Simple(Curs({"Step1-", "Step2-", "ToIdle1C", "ToSit1"}), {Cue("Step", {9})}),
      Simple(CurOrNexts({"Strafe1-", "Strafe2+", "Strafe1+", "Strafe2-"}), {Cue("Step", {5, 12})}),
      {Curs({"Atk1-", "Atk1+", "Atk2-", "Atk2+"}),
       {Always({kAttacking, kSideAttack}), If({Cur("Atk1-", kNever, 0.9f)}, {Do(Fx::Turn, -5)}),
        If({Cur("Atk2+", kNever, 0.9f)}, {Do(Fx::Turn, -3.5f)}), If({Cur("Atk2-", kNever, 0.9f)}, {Do(Fx::Turn, 3.5f)}),
        If({Cur("Atk1+", kNever, 0.9f)}, {Do(Fx::Turn, 5)}), Always({Cue("Hit", {8, 10})}),
        If({Cur("Atk1-"), Cur("Atk1+")}, {Cue("Sniff", {3}), Cue("Growl", {2})})}},
  };
  // No current state is named in both groups. A blend can still match in both: leaving "Idle2C"
  // for "Step1" matches the first row above by the next state and a row here by the current one.
  Group rest = {
      Simple(Curs({"EatA"}), {Cue("Chew", {10})}),
      Simple(Curs({"EatB"}), {Cue("Chew", {1, 4, 8, 12})}),
      Simple(Curs({"EatC"}), {kReset, kEnd}),
      Simple(Curs({"ToSit", "SitIdle"}), {kConstrained, kEnd}),
      Simple(Curs({"Sleep"}), {kReset, kConstrained, Cue("Sleep", {2})}),
      Simple(Curs({"SitGrowl"}), {kConstrained, Cue("Growl", {2}), Cue("Step", {8})}),
      Simple(Curs({"AtkIdle"}), {kSideAttack, kEnd}),
      Simple(Curs({"AtkGrowl"}), {kConstrained, kAttacking, kSideAttack, Cue("Growl", {2}), Cue("Hit", {7})}),
      Simple(Curs({"Atk0"}), {kAttacking, kSideAttack, Cue("Growl", {2}), Cue("Sniff", {3})}),
      Simple(Curs({"Idle1B", "Idle1C", "Idle2B"}), {Cue("Growl", {2})}),
      Simple(Curs({"Idle2C"}), {kReset, Cue("Sniff", {1})}),
      Simple(Curs({"Die1-", "Die2-"}), {kAlive, Cue("Growl", {3})}),
  };
  // The order counts for FirstStepFrame, which searches the locomotion rows first.
  t.groups = {locomotion, rest};
  return t;
}

// A common start, not a finished table: the caller still has to add MAXCROUCH, the physics
// constants, blocked states, bones, sounds, deaths and rows. What is set here can be overridden
// afterwards, as RaptorLike does for the microraptor.
SpeciesTable SmallTheropod(const std::string& cls, const std::string& prefix) {
  SpeciesTable t;
  t.className = cls;
  t.prefix = prefix;
  BipedLike(t, BodyPlan::SmallBiped);
  t.MAXYAW = 16, t.MAXPITCH = 9, t.ANGT = 0.15f;
  t.bodyYawRate = 20;
  t.touch = TouchScheme::Current;
  t.look = LookFormula::SmallBiped;
  t.armsFollowPitch = true;
  return t;
}

SpeciesTable Comp() {
  SpeciesTable t = SmallTheropod("compMove", "Comp");
  t.MAXCROUCH = 0.75f;
  LightPhysics(t, 48, 8, 64);
  t.blocked = {"ToSleep", "Sleep", "EatA", "EatB", "EatC"};
  // Nine tail segments, Tail0 to Tail8; the raptors use the same function with twelve.
  SmallBipedBones(t, "Comp", 9);
  t.clips = Join(kCommonClips, Join({"Smallstep", "Smallsplash", "Bite"}, Numbered("Comp", 1, 5)));
  // Pain draws on the first four voices only; Comp5 is heard through the "Atk" and "Growl" cues.
  t.painClips = Numbered("Comp", 1, 4);
  t.cues = {Step("Smallsplash", "Smallstep"),
            Clips("Bite", 1, {1, 1.25f}, {"Bite"}, {0.5f, 0.5f}),
            Surface("Die", CueKind::Die, {0.8f, 1}, "Smallsplash", "Smallstep", {1, 1}),
            Clips("Call", 0, {1, 1.25f}, {"Comp4"}, {1, 1}),
            Clips("Atk", 0, {1, 1.75f}, {"Comp2", "Comp3", "Comp5"}, {1, 1}),
            Clips("Growl", 0, {1, 1.75f}, Numbered("Comp", 1, 5), {1, 1})};
  t.death = {{"IdleA"}, {"Die"}, "Atk", 2, true};
  // The outer braces are the list of groups, the inner ones its single group. The jump push starts
  // only after 0.4 of the take-off, and the running jump adds a push along the direction.
  // "IdleAtk3" is in the run row between 0.5 and 0.9 and outside that in its own row further down,
  // so the run row must stay above it. When "IdleA" blends into "Run", the run row matches by the
  // next state, no If holds, and the Else ends the row.
  t.groups = {{
      {Curs({"IdleJumpStart", "RunJumpStart"}),
       {Always({kJumping}), If(Curs({"IdleJumpStart", "RunJumpStart"}, 0.4f), {Do(Fx::ForceUp, 60)}),
        If({Cur("RunJumpStart", 0.4f)}, {Do(Fx::ForceDir, 40)}), Always({Cue("Step", {1, 2}), kEnd})}},
      Simple(Curs({"IdleJumpEnd", "RunJumpEnd"}), {kJumping, Do(Fx::Damping, 4), Do(Fx::StopFall), Cue("Step", {3, 4})}),
      {Curs({"JumpIdle", "JumpAtk"}),
       {Always({kJumping, Do(Fx::Damping, 0.1f)}), If({Cur("JumpAtk")}, {kAttacking, Cue("Atk", {1}), Cue("Bite", {9})})}},
      Simple({CurOrNext("Walk")}, {Cue("Step", {8, 9})}),
      {{Next("Run"), Cur("Run"), Cur("RunGrowl"), Cur("RunAtk1"), Cur("RunAtk2", kNever, 0.9f), Cur("IdleAtk3", 0.5f, 0.9f)},
       {If({Cur("RunAtk1"), Cur("RunAtk2", kNever, 0.9f), Cur("IdleAtk3", 0.5f, 0.9f)}, {kAttacking}),
        If({Cur("Run")}, {Cue("Step", {4, 12})}),
        ElseIf({Cur("RunGrowl")}, {Cue("Atk", {2}), Cue("Step", {4, 12})}),
        ElseIf({Cur("RunAtk1")}, {Cue("Atk", {2}), Cue("Step", {4, 12})}),
        ElseIf({Cur("RunAtk2", kNever, 0.9f), Cur("IdleAtk3", 0.5f, 0.9f)},
               {Cue("Atk", {2}), Cue("Step", {4}), Cue("Bite", {9}), Cue("Step", {12})}),
        Else({kEnd})}},
      Simple(CurOrNexts({"Walk-", "Strafe-", "Strafe+"}), {Cue("Step", {8, 9})}),
      Simple(Curs({"IdleAtk3"}), {kAttacking, Do(Fx::TurnByParam, 4), Cue("Atk", {1})}),
      Simple(Curs({"GroundAtk"}), {kAttacking, Cue("Atk", {2}), Cue("Bite", {4})}),
      Simple(Curs({"IdleAtk1", "IdleAtk2"}), {kAttacking, Do(Fx::TurnByParam, 4), Cue("Atk", {2}), Cue("Bite", {9})}),
      Simple(Curs({"ToSleep"}), {kReset, kConstrained, kEnd}),
      Simple(Curs({"Sleep"}), {kReset, kConstrained, Cue("Sleep", {1})}),
      Simple(Curs({"EatA", "EatC"}), {kReset, kEnd}),
      Simple(Curs({"EatB"}), {kReset, Cue("Bite", {3})}),
      Simple(Curs({"IdleB"}), {kReset, Cue("Atk", {1})}),
      Simple(Curs({"IdleC"}), {kReset, kConstrained, Cue("Step", {2})}),
      Simple(Curs({"IdleD"}), {Cue("Growl", {1})}),
      Simple(Curs({"IdleE"}), {Cue("Call", {1, 4, 8})}),
      Simple(Curs({"Die-"}), {kReset, kAlive, Cue("Atk", {1})}),
  }};
  return t;
}

// The raptor and the microraptor share one table; the microraptor jumps higher, lands
// without braking and turns in its standing attacks.
SpeciesTable RaptorLike(bool micro) {
  SpeciesTable t = SmallTheropod(micro ? "MicroraptorMove" : "rapMove", micro ? "Micro" : "Rap");
  // For the microraptor the voice names differ from the rig prefix: "Micro" names the rig, "Troo"
  // the sounds. Clip names must be built from `v`, not from t.prefix.
  const std::string v = micro ? "Troo" : "Rap";  // the voice clips
  t.MAXCROUCH = 2.5f;
  if (micro) {
    LightPhysics(t, 64, 16, 128);
    t.blocked = {"ToSleep", "Sleep", "ToSleep-", "ToEatA", "ToEatC", "EatA", "EatB", "EatC"};
    t.bonesOnObject = true;
    SmallBipedBones(t, "Micro", 12);
    // This and the tail.clear() below have to come after SmallBipedBones, which fills both lists
    // and would undo them. The bone paths stay in `bones`, so Neck0 and the tail keep their
    // fields; they are only taken out of these two lists.
    t.lookChain = {"Neck1", "Neck2", "Neck3", "Head"};
    t.look = LookFormula::Absolute;
    t.tail.clear();
    t.armsFollowPitch = false;
    // Replaces the leg solver that SmallTheropod chose through BipedLike.
    t.ik = IkKind::None;
    t.testsVisible = false;
  } else {
    LightPhysics(t, 32, 16, 128);
    t.blocked = {"ToSleep-", "ToSleep", "Sleep", "EatA", "EatB", "EatC"};
    SmallBipedBones(t, "Rap", 12);
  }
  t.clips = Join(kCommonClips, Join({"Smallstep", "Smallsplash", "Idlecarn", "Swallow", "Bite"}, Numbered(v, 1, 6)));
  // Each animal has four of its six voices here: both use 1 to 3, then the microraptor takes 5 and
  // the raptor 6.
  t.painClips = micro ? std::vector<std::string>{"Troo1", "Troo2", "Troo3", "Troo5"}
                      : std::vector<std::string>{"Rap1", "Rap2", "Rap3", "Rap6"};
  t.cues = {Clips("Growl", 0, {1, 1.25f}, {v + "5", v + "6"}, {1, 1}),
            Clips("Bite", 1, {1, 1.25f}, {"Bite"}, {0.5f, 0.5f}),
            Clips("Sleep", 0, {3, 3.5f}, {"Idlecarn"}, {0.01f, 0.01f}),
            Clips("Call", 0, {0.9f, 1.1f}, {v + "4"}, {1, 1}),
            Surface("Die", CueKind::Die, {0.8f, 1}, "Smallsplash", "Smallstep", {1, 1}),
            Step("Smallsplash", "Smallstep"),
            Clips("AtkA", 0, {1, 1.25f}, {v + "2", v + "3"}, {1, 1}),
            Clips("AtkB", 0, {1, 1.25f}, {v + "1", v + "6", v + "4"}, {1, 1}),
            Clips("Eat", 0, {3, 3.5f}, {"Swallow"}, {0.025f, 0.025f})};
  t.death = {{"IdleA"}, {"Die"}, "AtkB", 2, true};
  const Effect turn = Do(Fx::TurnByParam, 4);
  // Built as a list beforehand because the two animals differ in length here: the raptor gets
  // braking and a stop to the fall on top, the microraptor only the jump flag and the turn.
  std::vector<Effect> landing = {kJumping, turn};
  if (!micro) {
    landing.push_back(Do(Fx::Damping, 4));
    landing.push_back(Do(Fx::StopFall));
  }
  // The take-off pushes up with 260 for the microraptor and 200 for the raptor, and both push
  // forward with 160 on landing from a run. In the walk row the Else belongs to the second If:
  // "WalkGrowl" growls at 2 and steps at 6 and 14, whereas a blend from another state into "Walk"
  // makes no sound and ends the row. Where the animals differ, a conditional picks a whole row, so
  // both forms must keep the same states.
  t.groups = {{
      {Curs({"IdleJumpStart", "RunJumpStart"}),
       {Always({kJumping, turn}), If(Curs({"IdleJumpStart", "RunJumpStart"}, 0.4f), {Do(Fx::ForceUp, micro ? 260.0f : 200.0f)}),
        If({Cur("RunJumpStart", 0.4f)}, {Do(Fx::ForceDir, 160)}), Always({Cue("Step", {1, 2}), kEnd})}},
      {Curs({"IdleJumpEnd", "RunJumpEnd"}),
       {Always(landing), If({Cur("RunJumpEnd")}, {Do(Fx::ForceForward, 160)}), Always({Cue("Step", {3, 4})})}},
      {Curs({"JumpIdle", "JumpAtk"}),
       {Always({kJumping, turn, Do(Fx::Damping, 0.1f)}),
        If({Cur("JumpAtk")}, {kAttacking, Cue("AtkB", {1}), Cue("Bite", {9})})}},
      {{Next("Walk"), Cur("Walk"), Cur("WalkGrowl")},
       {If({Cur("WalkGrowl")}, {Cue("Growl", {2})}), If({Cur("Walk"), Cur("WalkGrowl")}, {Cue("Step", {6, 14})}),
        Else({kEnd})}},
      {{Next("Run"), Cur("Run"), Cur("RunGrowl"), Cur("RunAtk1"), Cur("RunAtk2", kNever, 0.9f), Cur("IdleAtk3", 0.5f, 0.9f)},
       {If({Cur("RunAtk1"), Cur("RunAtk2", kNever, 0.9f), Cur("IdleAtk3", 0.5f, 0.9f)}, {kAttacking}),
        If({Cur("Run")}, {Cue("Step", {4, 12})}),
        ElseIf({Cur("RunGrowl")}, {Cue("AtkB", {2}), Cue("Step", {4, 12})}),
        ElseIf({Cur("RunAtk1")}, {Cue("AtkB", {2}), Cue("Step", {4, 12})}),
        ElseIf({Cur("RunAtk2", kNever, 0.9f), Cur("IdleAtk3", 0.5f, 0.9f)},
               {Cue("AtkA", {2}), Cue("Step", {4}), Cue("Bite", {9}), Cue("Step", {12})}),
        Else({kEnd})}},
      {CurOrNexts({"Walk-", "WalkGrowl-"}), {If({Cur("WalkGrowl-")}, {Cue("Growl", {1})}), Always({Cue("Step", {6, 13})})}},
      Simple(CurOrNexts({"Strafe-", "Strafe+"}), {Cue("Step", {6, 14})}),
      micro ? Simple(Curs({"IdleAtk3"}), {kAttacking, turn, Cue("AtkB", {1})})
            : Simple(Curs({"IdleAtk3"}), {kAttacking, Cue("AtkA", {1})}),
      Simple(Curs({"GroundAtk"}), {kAttacking, Cue("AtkB", {2}), Cue("Bite", {4})}),
      micro ? Simple(Curs({"IdleAtk1", "IdleAtk2"}), {kAttacking, turn, Cue("AtkB", {2}), Cue("Bite", {9})})
            : Simple(Curs({"IdleAtk1", "IdleAtk2"}), {kAttacking, Cue("AtkB", {2}), Cue("Bite", {9})}),
      Simple(Curs({"ToSleep"}), {kReset, kConstrained, kEnd}),
      Simple(Curs({"Sleep"}), {kReset, kConstrained, Cue("Sleep", {1})}),
      Simple(Curs({"EatA"}), {kReset, Cue("Eat", {1})}),
      Simple(Curs({"EatB"}), {kReset, Cue("Bite", {3})}),
      Simple(Curs({"EatC"}), {kReset, kEnd}),
      Simple(Curs({"IdleC"}), {Cue("Growl", {1})}),
      Simple(Curs({"IdleD"}), {Cue("Call", {1, 4, 8})}),
      Simple(Curs({"IdleE"}), {kReset, Cue("Bite", {4, 7, 9})}),
      Simple(Curs({"Die-"}), {kReset, kAlive, Cue("AtkA", {1})}),
  }};
  return t;
}

// The large theropod table, run by two rigs.
SpeciesTable LargeTheropod(bool allosaurus) {
  SpeciesTable t;
  t.className = allosaurus ? "Allosaurus" : "carnMove";
  t.prefix = "Carn";
  BipedLike(t, BodyPlan::LargeBiped);
  t.MAXYAW = 25, t.MAXPITCH = 12, t.MAXCROUCH = 7, t.ANGT = 0.075f;
  // Only the ground constant differs, 100 against 64; the water constant is 8 for both.
  HeavyPhysics(t, allosaurus ? 100.0f : 64.0f, 8);
  t.bodyYawRate = 20;
  t.touch = TouchScheme::Current;
  if (allosaurus) {
    // Here "ToEatA" and "ToEatC" are blocked too; the other rig can still be driven by the stick
    // in these transitions.
    t.blocked = {"ToSleep2", "ToSleep1", "Sleep", "ToIdle2A", "EatA", "ToEatA", "ToEatC", "EatB"};
    AllosaurusBones(t);
    t.look = LookFormula::Allosaurus;
  } else {
    t.blocked = {"ToSleep2", "ToSleep1", "Sleep", "ToIdle2A", "EatA", "EatB"};
    LargeBipedBones(t, "Carn");
    t.look = LookFormula::LargeBiped;
  }
  t.clips = Join(kCommonClips, Join({"Bigstep", "Largesplash", "Largestep", "Idlecarn", "Bite", "Swallow", "Sniff1"},
                                    Numbered("Carn", 1, 4)));
  t.painClips = {"Carn1", "Carn3", "Carn4"};
  t.cues = {Clips("Growl", 0, {1, 1.25f}, {"Carn1", "Carn2"}, {1, 1}),
            Clips("Bite", 1, {0.5f, 0.75f}, {"Bite"}, {2, 2}),
            Clips("Sleep", 0, {0.75f, 1.25f}, {"Idlecarn"}, {0.25f, 0.25f}),
            Surface("Die", CueKind::Die, {1, 1.25f}, "Largesplash", "Largestep", {1, 1}),
            Step("Largesplash", "Bigstep"),
            Clips("Atk", 0, {0.75f, 1.75f}, {"Carn3", "Carn4"}, {0.5f, 0.5f}),
            Clips("Sniff", 0, {1, 1.25f}, {"Sniff1"}, {0.5f, 0.5f}),
            Clips("Eat", 0, {1, 1.25f}, {"Swallow"}, {0.5f, 0.5f})};
  t.death = {{"Idle1A", "Idle2A"}, {"Die1", "Die2"}, "Atk", 2, true};
  // The transition states are split at 0.5: "ToEatA" steps at 8 and 12 in the first half, through
  // the Else of the second row, and at 9 in the second half, through the first row. Anyone moving
  // one of the limits has to move the other too, or a gap or an overlap appears between the rows.
  t.groups = {{
      Simple(Curs({"Step1+", "Step2+", "ToIdle1C", "ToIdle2B", "ToIdle2D", "ToEatA", "ToEatC", "StepAtk1", "StepAtk2"}, 0.5f),
             {Cue("Step", {9})}),
      {Curs({"Walk", "WalkGrowl"}) + Curs({"Step1+", "Step2+", "ToIdle2B", "ToIdle1C", "ToIdle2D", "ToEatA", "ToEatC"}, kNever, 0.5f),
       {If({Cur("WalkGrowl")}, {Cue("Growl", {1}), Cue("Step", {6, 13})}),
        ElseIf({Cur("Walk")}, {Cue("Step", {6, 13})}), Else({Cue("Step", {8, 12})})}},
      {Curs({"Run", "RunGrowl", "WalkAtk1", "WalkAtk2"}) + Curs({"StepAtk1", "StepAtk2"}, kNever, 0.6f),
       {If(Curs({"WalkAtk1", "WalkAtk2"}) + Curs({"StepAtk1", "StepAtk2"}, kNever, 0.6f), {kAttacking}),
        If({Cur("RunGrowl")}, {Cue("Growl", {1}), Cue("Step", {6, 13})}),
        ElseIf({Cur("Run")}, {Cue("Step", {6, 13})}),
        ElseIf(Curs({"StepAtk1", "StepAtk2"}), {Cue("Atk", {2}), Cue("Bite", {5})}),
        Else({Cue("Atk", {2}), Cue("Step", {6}), Cue("Bite", {10}), Cue("Step", {13})})}},
      Simple(Curs({"Step1-", "Step2-", "ToSleep2"}, kNever, 0.8f), {Cue("Step", {12})}),
      Simple(Curs({"Strafe1-", "Strafe2+", "Strafe1+", "Strafe2-"}), {Cue("Step", {6, 13})}),
      Simple(Curs({"EatA"}), {kReset, Cue("Eat", {4}), Cue("Bite", {5})}),
      Simple(Curs({"EatB", "EatC"}), {kReset, kEnd}),
      Simple(Curs({"Sleep"}), {kReset, kConstrained, Cue("Sleep", {2})}),
      Simple(Curs({"ToSleep1", "ToSleep2"}), {kReset, kConstrained, kEnd}),
      Simple(Curs({"ToIdle2A"}), {Cue("Sniff", {1})}),
      Simple(Curs({"Idle1B", "Idle2C"}), {Cue("Growl", {2})}),
      Simple(Curs({"Idle1C"}), {Cue("Sniff", {4, 7, 10})}),
      Simple(Curs({"Idle2B"}), {kReset, Cue("Bite", {4, 6, 8})}),
      Simple(Curs({"Idle2D"}), {kReset, Cue("Atk", {2})}),
      Simple(Curs({"IdleAtk1", "IdleAtk2"}), {kAttacking, Cue("Atk", {1}), Cue("Step", {3}), Cue("Bite", {6})}),
      Simple(Curs({"Die1-", "Die2-"}), {kConstrained, kAlive, Cue("Growl", {3})}),
  }};
  return t;
}

SpeciesTable Pachy() {
  SpeciesTable t;
  t.className = "pachy2";
  t.prefix = "Pachy";
  BipedLike(t, BodyPlan::LargeBiped);
  t.MAXYAW = 25, t.MAXPITCH = 12, t.MAXCROUCH = 6, t.ANGT = 0.1f;
  HeavyPhysics(t, 640, 20);
  t.bodyYawRate = 20;
  t.touch = TouchScheme::Current;
  t.blocked = {"ToSleep2", "ToSleep1", "Sleep", "ToIdle2A", "EatA", "EatB", "EatC"};
  // Shares the carnivores' bone layout below its own top object, so a change to LargeBipedBones
  // reaches this plant eater as well.
  LargeBipedBones(t, "Pachy");
  t.look = LookFormula::LargeBiped;
  t.indices = {1, 2, 3, 0, 4, 5, 6};
  t.clips = Join(kCommonClips, Join({"Medstep", "Medsplash", "Sniff2", "Chew", "Idleherb"}, Numbered("Pachy", 1, 4)));
  t.painClips = Numbered("Pachy", 1, 4);
  t.cues = {Clips("Chew", 0, {1, 1.25f}, {"Chew"}, {0.5f, 0.5f}),
            Clips("Growl", 0, {1, 1.25f}, {"Pachy1", "Pachy3"}, {1, 1}),
            Clips("Sleep", 0, {1, 1.25f}, {"Idleherb"}, {0.25f, 0.25f}),
            Surface("Die", CueKind::Die, {1, 1.25f}, "Medsplash", "Medstep", {1, 1}),
            Step("Medsplash", "Medstep"),
            Clips("Atk", 0, {1, 1.25f}, {"Pachy2", "Pachy4"}, {1, 1}),
            Clips("Sniff", 0, {1.25f, 1.5f}, {"Sniff2"}, {0.5f, 0.5f})};
  t.death = {{"IdleA"}, {"Die"}, "Atk", 1, true};
  // The run row uses separate Ifs around an Always, so the effects add up: "RunAtk" below 0.6 sets
  // the attack flag, steps at 4 and 12 and calls at 3. After 0.6 the row matches only if "Run" is
  // next, and then just the steps remain.
  t.groups = {{
      {{Next("Walk"), Cur("Walk"), Cur("WalkGrowl")},
       {If({Cur("WalkGrowl")}, {Cue("Growl", {1})}), Always({Cue("Step", {6, 13})})}},
      {{Next("Run"), Cur("Run"), Cur("RunGrowl"), Cur("RunAtk", kNever, 0.6f)},
       {If({Cur("RunAtk", kNever, 0.6f)}, {kAttacking}), Always({Cue("Step", {4, 12})}),
        If({Cur("RunGrowl")}, {Cue("Growl", {1})}), If({Cur("RunAtk", kNever, 0.6f)}, {Cue("Atk", {3})})}},
      {{CurOrNext("Walk-"), Cur("WalkGrowl-")},
       {Always({Cue("Step", {4, 12})}), If({Cur("WalkGrowl-")}, {Cue("Growl", {1})})}},
      Simple(CurOrNexts({"Strafe-", "Strafe+"}), {Cue("Step", {4, 10})}),
      Simple(Curs({"EatA"}), {Cue("Chew", {10})}),
      Simple(Curs({"EatB"}), {Cue("Chew", {1, 4, 8, 12})}),
      Simple(Curs({"EatC"}), {kReset, kEnd}),
      Simple(Curs({"ToSleep"}), {kReset, kConstrained, kEnd}),
      Simple(Curs({"Sleep"}), {kReset, kConstrained, Cue("Sleep", {2})}),
      Simple(Curs({"ToSleep-"}), {kConstrained, Cue("Sniff", {1})}),
      Simple(Curs({"IdleB", "IdleD"}), {Cue("Growl", {2})}),
      Simple(Curs({"IdleC"}), {kReset, Cue("Sniff", {1})}),
      Simple(Curs({"IdleAtk"}), {kAttacking, Cue("Atk", {2}), Cue("Step", {3})}),
      Simple(Curs({"Die-"}), {kConstrained, kAlive, Cue("Growl", {3})}),
  }};
  return t;
}

SpeciesTable Para() {
  SpeciesTable t;
  t.className = "paraMove";
  t.prefix = "Para";
  QuadrupedLike(t);
  t.MAXYAW = 20, t.MAXPITCH = 15, t.MAXCROUCH = 4, t.ANGT = 0.025f;
  HeavyPhysics(t, 64, 8);
  t.bodyYawRate = 20;
  t.touch = TouchScheme::Current;
  t.blocked = {"ToSit-", "ToSit1", "ToSit", "SitIdle", "SitGrowl", "Sleep", "EatA", "EatB", "EatC"};
  QuadBones(t, "Para", 9);
  t.look = LookFormula::QuadPara;
  t.rise = 4;
  t.clips = Join(kCommonClips, Join({"Medstep", "Medsplash", "Sniff2", "Chew", "Largestep", "Largesplash", "Idleherb", "Bite"},
                                    Numbered("Para", 1, 4)));
  t.painClips = Numbered("Para", 1, 4);
  CueDef step = Step("Medsplash", "Medstep");
  // Step() has already set the general volume to 0.25 to 0.5; this raises only the two ground
  // volumes, to the same range for player and computer. It has to happen before `cues` is filled,
  // which takes a copy of `step`.
  step.groundVolume = step.playerGroundVolume = {0.75f, 1};
  t.cues = {Clips("Chew", 0, {1, 1.25f}, {"Chew"}, {0.5f, 0.5f}),
            Clips("Growl", 0, {1, 1.25f}, {"Para1", "Para2"}, {1, 1}),
            Clips("Bite", 1, {0.5f, 0.75f}, {"Bite"}, {2, 2}),
            Clips("Sleep", 0, {1, 1.25f}, {"Idleherb"}, {0.25f, 0.25f}),
            Clips("Call", 0, {1, 1.25f}, {"Para3", "Para4"}, {1, 1}),
            Surface("Die", CueKind::Die, {1, 1.25f}, "Largesplash", "Largestep", {1, 1}),
            step,
            Surface("Hit", CueKind::Surface, {1, 1.25f}, "Largesplash", "Largestep", {1, 1}),
            Clips("Atk", 0, {0.75f, 1.75f}, {"Para3", "Para4"}, {0.5f, 0.5f}),
            Clips("Sniff", 0, {1, 1.25f}, {"Sniff2"}, {0.5f, 0.5f})};
  // The running step clip and volume are set in just the two builders whose rows use
  // Fx::StepByTime, this one and ProtoLike.
  t.runningStepClip = "Medstep";
  t.runningStepVolume = {0.9f, 1};
  t.death = {{"Idle1A", "Idle2A"}, {"Die1", "Die2"}, "Growl", 2, true};
  // In the run row the player's clause for "Run" stands before the one for everyone. A player
  // takes it and steps by time, and the chain is then closed; for a computer-driven animal it
  // fails, and the next one steps at frames 6 and 13. In the reverse order the general clause
  // would catch the player too.
  t.groups = {{
      {Curs({"Walk", "WalkGrowl", "Step1", "Step2", "ToEatA", "ToEatC", "ToIdle1D"}),
       {If({Cur("WalkGrowl")}, {Cue("Growl", {1}), Cue("Step", {6, 13})}),
        ElseIf({Cur("Walk")}, {Cue("Step", {6, 13})}), Else({Cue("Step", {9})})}},
      {{Next("Run"), Cur("Run"), Cur("RunGrowl"), Cur("WalkAtk1"), Cur("WalkAtk2"), Cur("StepAtk1", kNever, 0.6f),
        Cur("StepAtk2", kNever, 0.6f)},
       {If({Cur("RunGrowl")}, {Cue("Growl", {2}), Cue("Step", {5, 12})}),
        ElseIf({Cur("Run")}, {Do(Fx::StepByTime)}, Who::Player),
        ElseIf({Cur("Run")}, {Cue("Step", {6, 13})}),
        ElseIf(Curs({"StepAtk1", "StepAtk2"}, kNever, 0.6f), {kAttacking, Cue("Atk", {2}), Cue("Bite", {5})}),
        Else({kAttacking, Cue("Atk", {2}), Cue("Step", {5, 12})})}},
      Simple(Curs({"Step1-", "Step2-", "ToSit1"}), {Cue("Step", {9})}),
      Simple(Curs({"Strafe1+", "Strafe2+", "Strafe1-", "Strafe2-"}), {Cue("Step", {5, 12})}),
      Simple(Curs({"EatA"}), {Cue("Chew", {10})}),
      Simple(Curs({"EatB"}), {Cue("Chew", {1, 4, 8, 12})}),
      Simple(Curs({"EatC"}), {kReset, kEnd}),
      Simple(Curs({"ToSit", "SitIdle"}), {kConstrained, kEnd}),
      Simple(Curs({"Sleep"}), {kReset, kConstrained, Cue("Sleep", {2})}),
      Simple(Curs({"SitGrowl"}), {kConstrained, Cue("Growl", {2})}),
      Simple(Curs({"Idle1B", "Idle2B"}), {Cue("Growl", {2})}),
      Simple(Curs({"Idle1C"}), {Cue("Call", {1})}),
      Simple(Curs({"Idle1D"}), {kReset, Cue("Sniff", {1})}),
      Simple(Curs({"Idle2C"}), {Cue("Call", {2})}),
      Simple(Curs({"ToRise1", "ToRise2"}), {Cue("Sniff", {3}), Cue("Growl", {1})}),
      Simple(Curs({"ToRise1-", "ToRise2-"}), {Cue("Hit", {7})}),
      Simple(Curs({"Rise1Growl"}), {Cue("Call", {1})}),
      Simple(Curs({"Rise2Growl"}), {Cue("Growl", {1})}),
      Simple(Curs({"IdleAtk1", "IdleAtk2"}), {kAttacking, Cue("Atk", {1}), Cue("Step", {3}), Cue("Bite", {6})}),
      Simple(Curs({"Die1-", "Die2-"}), {kAlive, Cue("Growl", {3})}),
  }};
  return t;
}

// The protoceratops: the player's, and (`selfDriven`) one that has no input and moves
// by the forces of its state table.
SpeciesTable ProtoLike(bool selfDriven) {
  SpeciesTable t;
  // The two variants must have different class names, because FindSpeciesTable tells them apart by
  // nothing else; the prefix, bones and sounds are the same.
  t.className = selfDriven ? "proto" : "protoMove";
  t.prefix = "Proto";
  QuadrupedLike(t);
  t.MAXYAW = 20, t.MAXPITCH = 15, t.MAXCROUCH = 2, t.ANGT = 0.05f;
  HeavyPhysics(t, 64, 8);
  t.bodyYawRate = 20;
  // The self-driven variant gives up both touch control and player input, so its movement has to
  // come from the drive clauses added to the rows below.
  t.touch = selfDriven ? TouchScheme::None : TouchScheme::Current;
  t.playerInput = !selfDriven;
  t.blocked = {"ToSit", "ToSit-", "SitIdle", "SitGrowl", "Sleep", "EatC", "EatA", "EatB"};
  QuadBones(t, "Proto", 9);
  t.look = LookFormula::QuadProto;
  t.clips = Join(kCommonClips, Join({"Smallstep", "Medsplash", "Sniff2", "Chew", "Slip", "Largestep", "Largesplash", "Idleherb"},
                                    Numbered("Proto", 1, 4)));
  t.painClips = Numbered("Proto", 1, 4);
  CueDef step = Step("Medsplash", "Smallstep");
  step.groundVolume = {0.25f, 0.5f};
  // The player's own steps are clearly louder, 0.85 to 1 against 0.25 to 0.5 for the others.
  step.playerGroundVolume = {0.85f, 1};
  t.cues = {Clips("Chew", 0, {2, 2.25f}, {"Chew"}, {0.5f, 0.5f}),
            Clips("Growl", 0, {1, 1.25f}, Numbered("Proto", 1, 4), {1, 1}),
            Clips("Sleep", 0, {3.5f, 3.75f}, {"Idleherb"}, {0.25f, 0.25f}),
            Surface("Die", CueKind::Die, {1, 1.25f}, "Medsplash", "Smallstep", {0.5f, 0.75f}),
            step,
            Clips("Sniff", 0, {2, 2.5f}, {"Sniff2"}, {0.25f, 0.25f}),
            Surface("Slip", CueKind::Surface, {2, 2.25f}, "Largesplash", "Slip", {0.5f, 0.5f})};
  // Running uses a heavier clip than the "Smallstep" of the ordinary step cue, at a volume of its
  // own.
  t.runningStepClip = "Largestep";
  t.runningStepVolume = {0.45f, 0.65f};
  t.death = {{"IdleA"}, {"Die"}, "Growl", 2, true};
  // The self-driven one carries itself: each step it first turns by "Turn" * 2 degrees,
  // then gets the row's push.
  auto drive = [&](float forward) {
    return selfDriven ? std::vector<Clause>{Always({Do(Fx::TurnByParam, 2), Do(Fx::ForceForward, forward)})}
                      : std::vector<Clause>{};
  };
  // Puts the drive clauses in front, so that turn and push come before anything in the row that
  // ends it, such as the End in the run row. As they are Always clauses, they don't disturb the
  // chain that follows.
  auto with = [](std::vector<Clause> first, std::vector<Clause> rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
  };
  std::vector<Clause> strafe = {Always({Cue("Step", {5, 12})})};
  // The three clauses go before the step sound. Left and right are two separate Ifs on current or
  // next, so while one strafe blends into the other both hold, with pushes of 8 and -8.
  if (selfDriven)
    strafe.insert(strafe.begin(), {Always({Do(Fx::TurnByParam, 2)}), If({CurOrNext("Strafe-")}, {Do(Fx::ForceRight, 8)}),
                                   If({CurOrNext("Strafe+")}, {Do(Fx::ForceRight, -8)})});
  // The pushes are 15 for walking, 80 for running and -15 for walking backwards. In the run row
  // the attack flag is an If of its own, so "RunAtk1" sets it and still goes through the chain
  // after it, giving a growl at 2 and steps at 3 and 6. "RunAtk2" counts only below 0.5 and slips
  // at 6 instead of stepping.
  t.groups = {{
      {Curs({"Walk", "WalkGrowl"}),
       with(drive(15), {If({Cur("WalkGrowl")}, {Cue("Growl", {1}), Cue("Step", {6, 13})}), Else({Cue("Step", {6, 13})})})},
      {{Next("Run"), Cur("Run"), Cur("RunGrowl"), Cur("RunAtk1"), Cur("RunAtk2", kNever, 0.5f)},
       with(drive(80), {If({Cur("RunAtk1"), Cur("RunAtk2", kNever, 0.5f)}, {kAttacking}),
                        If({CurOrNext("Run")}, {Do(Fx::StepByTime), kEnd}, Who::Player),
                        ElseIf({CurOrNext("Run")}, {Cue("Step", {3, 6})}),
                        ElseIf({Cur("RunGrowl")}, {Cue("Growl", {2}), Cue("Step", {3, 6})}),
                        ElseIf({Cur("RunAtk1")}, {Cue("Growl", {2}), Cue("Step", {3, 6})}),
                        ElseIf({Cur("RunAtk2", kNever, 0.5f)}, {Cue("Growl", {2}), Cue("Slip", {6})})})},
      {Curs({"Walk-", "WalkGrowl-"}), with(drive(-15), {If({Cur("WalkGrowl-")}, {Cue("Growl", {1})}), Always({Cue("Step", {4, 11})})})},
      {CurOrNexts({"Strafe-", "Strafe+"}), strafe},
      Simple(Curs({"EatA"}), {Cue("Chew", {10})}),
      Simple(Curs({"EatB"}), {Cue("Chew", {1, 4, 8, 12})}),
      Simple(Curs({"EatC"}), {kReset, kEnd}),
      Simple(Curs({"ToSit", "SitIdle", "ToSit-"}), {kConstrained, kEnd}),
      Simple(Curs({"Sleep"}), {kReset, kConstrained, Cue("Sleep", {2})}),
      Simple(Curs({"SitGrowl"}), {kConstrained, Cue("Growl", {2})}),
      Simple(Curs({"IdleB"}), {kReset, kConstrained, Cue("Sniff", {2, 5, 8})}),
      Simple(Curs({"IdleC"}), {Cue("Growl", {2}), Cue("Step", {5, 6}), Cue("Sniff", {9})}),
      Simple(Curs({"IdleD"}), {Cue("Growl", {2}), Cue("Slip", {3})}),
      Simple(Curs({"IdleE"}), {Cue("Sniff", {1}), Cue("Growl", {4}), Cue("Step", {9, 11})}),
      Simple(Curs({"IdleAtk"}), {kAttacking, Cue("Growl", {2}), Cue("Step", {5, 6})}),
      Simple(Curs({"Die-"}), {kConstrained, kAlive, Cue("Growl", {3})}),
  }};
  return t;
}

// Each builder with a switch is called once for each of its values, which makes ten tables out of
// seven functions. The class names are all different; a new table has to keep that up, since the
// lookup stops at the first match.
std::vector<SpeciesTable> MakeTables() {
  return {Anky(),           Comp(), LargeTheropod(true), RaptorLike(true), Para(), RaptorLike(false),
          LargeTheropod(false), Pachy(), ProtoLike(false), ProtoLike(true)};
}

}  // namespace

const std::vector<SpeciesTable>& AllSpeciesTables() {
  // Immutable data built once; every engine reads the same tables.
  static const std::vector<SpeciesTable> tables = MakeTables();
  return tables;
}

// Compares the whole name exactly, so "proto" does not find "protoMove". An unknown class gives
// null, which the caller has to check; a pointer that is found needs no release.
const SpeciesTable* FindSpeciesTable(const std::string& className) {
  for (const SpeciesTable& t : AllSpeciesTables())
    if (t.className == className) return &t;
  return nullptr;
}

}  // namespace island
