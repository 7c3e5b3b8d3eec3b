#pragma once
// What makes one player dinosaur different from another, as data. Every species runs
// the same controller (SpeciesController): the frame handler turns the stick and drags
// into camera orbit and body yaw, the physics step applies water, ground and air forces
// and the stick's push and then walks the species' ordered state table, and the
// after-animation step bends the look chain and tail and hands over to the AI or to
// the player's input mapping. A species is only a SpeciesTable: constants, bones,
// blocked states, sound cues and the state table. Add a species by adding a table;
// never by copying the controller.
#include <array>
#include <limits>
#include <string>
#include <vector>

namespace island {

// ---- the state table -------------------------------------------------------------

enum class Which { Cur, Next, CurOrNext };

// One named state (without the species prefix), optionally only while the current
// state's normalized time t lies strictly inside (tAbove, tBelow).
struct StateTest {
  Which which = Which::Cur;
  std::string state;
  float tAbove = -std::numeric_limits<float>::infinity();
  float tBelow = std::numeric_limits<float>::infinity();
};

StateTest Cur(std::string state, float tAbove = -std::numeric_limits<float>::infinity(),
              float tBelow = std::numeric_limits<float>::infinity());
StateTest Next(std::string state);
StateTest CurOrNext(std::string state);

enum class Fx {
  Reset,         // relax the look pose this frame
  Constrained,   // shared.IsConstrained
  Attacking,     // shared.IsAttacking
  SideAttack,    // shared.HasSideAttack
  Jumping,       // shared.IsJumping
  AliveAgain,    // clears shared.IsDead
  Cue,           // PlaySound(cue, frame) for each frame, in order
  StepByTime,    // PlaySoundStep(): running footsteps by time
  Turn,          // the body turns `amount` degrees about its up axis
  TurnByParam,   // ... by "Turn" * amount degrees
  ForceUp,       // up * amount * body scale
  ForceDir,      // recorded dir * amount * body scale * animation speed
  ForceForward,  // body forward * amount * body scale * animation speed
  ForceRight,    // body right * amount * body scale * animation speed
  Damping,       // linear damping = amount
  StopFall,      // vertical velocity = 0
  End,           // nothing more this physics step
};

struct Effect {
  Fx fx = Fx::Reset;
  float amount = 0;
  std::string cue;
  std::vector<int> frames;
};

Effect Do(Fx fx, float amount = 0);
Effect Cue(std::string name, std::vector<int> frames);

enum class Who { Anyone, Player, NotPlayer };

// A clause of a row: its effects apply when its test holds. An Else/ElseIf clause is
// only looked at when the clause before it (in the same if-chain) did not apply.
struct Clause {
  enum Kind { Always, If, ElseIf, Else } kind = Always;
  std::vector<StateTest> when;  // any of them (If / ElseIf)
  Who who = Who::Anyone;
  std::vector<Effect> effects;
  std::vector<StateTest> unless;  // none of these may hold
};

Clause Always(std::vector<Effect> effects);
Clause If(std::vector<StateTest> when, std::vector<Effect> effects, Who who = Who::Anyone);
Clause ElseIf(std::vector<StateTest> when, std::vector<Effect> effects, Who who = Who::Anyone);
Clause Else(std::vector<Effect> effects);

// A row matches when any of its tests holds; the first matching row of a group applies.
struct Row {
  std::vector<StateTest> match;
  std::vector<Clause> clauses;
};
using Group = std::vector<Row>;

// The death row every species starts with.
struct DeathRow {
  std::vector<std::string> idleA;   // matching these alone fires nothing
  std::vector<std::string> deaths;  // "Die" on frame 12, or 10 for "Die2"
  std::string cry;                  // cue played first, on cryFrame
  int cryFrame = 2;
  bool endsStep = true;             // false: the later groups are still tested
};

// ---- sounds ------------------------------------------------------------------------

struct Range {
  float lo = 1, hi = 1;
};

enum class CueKind {
  Clips,    // one of `clips` at random
  Step,     // Waterflush in water, `splash` on water, clips[0] on ground, nothing in the air
  Surface,  // `splash` on water, else clips[0]
  Die,      // as Surface, then shared.IsDead
};

struct CueDef {
  std::string name;
  int source = 0;       // 0 voice, 1 body
  int pitchSource = 0;  // the source whose pitch is drawn (the same but for one cry)
  Range pitch;
  CueKind kind = CueKind::Clips;
  std::vector<std::string> clips;
  std::string splash;
  Range volume;
  // A Step on dry ground, for the player and for the others (default: `volume`).
  Range groundVolume{-1, -1};
  Range playerGroundVolume{-1, -1};
};

// ---- the species -------------------------------------------------------------------

enum class BodyPlan { Quadruped, SmallBiped, LargeBiped };
enum class IkKind { None, Quad, SmallBiped, LargeBiped };
enum class TouchScheme { None, Older, Current };
enum class WaterTest { InWaterOnly, InOrOnWater };
enum class LookFormula {
  // (x, y, z) Euler degrees each look bone turns by, in spineX (sx) and spineY (sy):
  QuadAnky,     // (sy, -sy*sx/25, -sx)
  QuadPara,     // (sy, -sx - sy*sx/20, -sx)
  QuadProto,    // (sy, -sy*sx/20, -sx)
  SmallBiped,   // (-sy, sy*sx/16, -sx)
  LargeBiped,   // (-sy, sy*sx/25, -sx)
  Allosaurus,   // (-sy, sx, sy*sx/25)
  Absolute,     // the bone's animated world angles (0..360) + (sy*sx/16, sx, -sy)
};

struct BoneField {
  std::string field;  // "Left_Hips"
  std::string path;   // from the dinosaur's root, "Anky/root/pelvis/left hips"
};

struct SpeciesTable {
  std::string className;  // "ankyMove"
  std::string prefix;     // "Anky": states are "Anky|Walk"
  BodyPlan plan = BodyPlan::Quadruped;
  IkKind ik = IkKind::Quad;
  float MAXYAW = 25, MAXPITCH = 10, MAXCROUCH = 4, ANGT = 0.025f;

  // Physics step.
  float kGround = 64, kWater = 8;
  WaterTest waterTest = WaterTest::InOrOnWater;
  bool moveTwoInWaterAlways = true;  // else only when not the player
  float fAir = 128, airT = 1;
  bool hasOnGroundParameter = false;
  bool clearsSideAttack = false, clearsJumping = false;
  float bodyYawRate = 20;
  TouchScheme touch = TouchScheme::Current;
  bool playerInput = true;  // false: no stick, drags or driving force
  std::vector<std::string> blocked;

  // Bones: found by path on creation, or (bonesOnObject) set on the object.
  bool bonesOnObject = false;
  std::vector<BoneField> bones;
  std::vector<std::string> lookChain;  // fields, in order
  LookFormula look = LookFormula::QuadAnky;
  std::vector<std::string> tail;       // fields
  bool armsFollowPitch = false;        // Arm1 (8*sy,0,0), Arm2 (0,8*sy,0)
  bool testsVisible = true;            // after animation needs IsVisible as well as IsActive

  // After animation.
  std::array<int, 7> indices{1, 2, 3, 4, 5, 6, 7};  // idle1..4, eat, drink, sleep
  int rise = 0;
  bool quadrupedGroundProbe = true;

  // Sounds: clip field names (Waterflush, Hit_jaw, Hit_head, Hit_tail come first).
  std::vector<std::string> clips;
  std::vector<std::string> painClips;
  std::vector<CueDef> cues;
  std::string runningStepClip;  // PlaySoundStep
  Range runningStepVolume;

  DeathRow death;
  std::vector<Group> groups;  // tested in order after the death row

  // Lookups.
  const CueDef* FindCue(const std::string& name) const;
  bool IsBlocked(const std::string& shortState) const;
  // Every state name the table refers to (blocked states, death row, rows), without prefix.
  std::vector<std::string> StateNames() const;
  bool QuadrupedRule() const { return plan == BodyPlan::Quadruped; }
  // The first frame on which a computer-driven creature playing `shortState` as its
  // current state sounds a "Step" (time windows aside), or -1 when it sounds none: where
  // the gait's animation should put a foot down.
  int FirstStepFrame(const std::string& shortState) const;
};

// The ten tables, in the order of the classes: ankyMove, compMove, Allosaurus,
// MicroraptorMove, paraMove, rapMove, carnMove, pachy2, protoMove, proto.
const std::vector<SpeciesTable>& AllSpeciesTables();
// By class name ("rapMove"); null when there is none.
const SpeciesTable* FindSpeciesTable(const std::string& className);

}  // namespace island
