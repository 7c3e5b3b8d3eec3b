// Clips made from a state's name: the keyword in the name ("Walk", "EatB", "Die1-")
// picks a motion, the species' rig gives the bones and the sizes. Every clip is keyed
// at 16 frames per cycle (32 for gaits) so that the frame numbers the creature code
// uses for its footstep and bite cues (0-15 over a cycle) fall on keys.
#include <cmath>
#include <functional>
#include <set>

#include "content/rigs/DinoRig.h"
#include "content/rigs/Footfalls.h"
#include "content/rigs/RigLayout.h"

namespace content {

using engine::AnimationClip;
using engine::AnimationEvent;
using engine::BoneCurve;
using engine::Quaternion;
using engine::QuaternionKey;
using engine::Vector3;
using engine::Vector3Key;

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kKeysPerCycle = 16;

enum class Envelope {
  Constant,  // loops: the motion at full strength throughout
  Pulse,     // one-shots that return to the rest pose: 0 -> 1 -> 0
  RampIn,    // into a held pose (lying down, falling): 0 -> 1, held
  RampOut,   // out of a held pose (standing up, a reversed death): 1 -> 0
};

struct Motion {
  float period = 3;       // seconds per cycle
  bool loop = true;
  Envelope envelope = Envelope::Constant;
  int cycles = 1;         // leg cycles per clip
  float forwardSpeed = 0; // in hip heights per second
  float yawRate = 0;
  float turnYawRate = 0;
  float legSwing = 0;     // degrees
  float kneeBend = 0;
  float bob = 0;          // hip heights
  float breathe = 0.01f;  // hip heights
  float bodyPitch = 0;    // degrees, + nose down
  float bodyRoll = 0;
  float drop = 0;         // hip heights lowered
  float fold = 0;         // 0..1 legs folded under the body
  float neckPitch = 0;    // degrees over the whole neck, + down
  float headPitch = 0;
  float lookYaw = 0;      // degrees of a look-around swing
  float lookRate = 1;     // swings per clip
  float lunge = 0;        // degrees of a forward strike of neck and head
  float jaw = 0;          // degrees held open
  float jawFlap = 0;      // degrees of chewing or talking
  float jawRate = 4;      // flaps per clip
  float tailSway = 6;     // degrees
  float tailLift = 0;
  float tailSwing = 0;    // degrees of a club or lash swing to one side
  float bodyYaw = 0;      // degrees the root bone turns and comes back (talking turns)
  int liftFoot = -1;      // leg index lifted (touch on a foot)
  float shake = 0;        // degrees of a fast head shake
  float tuck = 0;         // legs tucked in the air, degrees
  bool reverseLegs = false;  // walking backwards
};

bool Has(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }
bool Ends(const std::string& s, const char* tail) {
  size_t n = std::char_traits<char>::length(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}
// A stable small number from a name, to vary idles of one family.
int Variant(const std::string& s) {
  unsigned h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<int>(h % 4);
}

// Body speed that keeps a planted foot in place: a leg swept through +-A each half
// cycle carries the body 4 L sin(A) per cycle; the foot sits about 0.8 hip heights
// below the hip joint once the knee and ankle are counted.
float StrideSpeed(float swingDegrees, float period) {
  return 4.0f * 0.8f * std::sin(swingDegrees * kPi / 180.0f) / period;
}

void Walk(Motion& m, float hip) {
  m.period = 0.8f + 0.25f * hip;
  m.cycles = 1;
  m.legSwing = 28;
  m.kneeBend = 50;
  m.bob = 0.03f;
  m.forwardSpeed = StrideSpeed(m.legSwing, m.period);  // hip heights per second
  m.turnYawRate = 60;
  m.tailSway = 10;
  m.neckPitch = 5;
}
void Run(Motion& m, float hip) {
  Walk(m, hip);
  m.period *= 0.55f;
  m.legSwing = 34;
  m.kneeBend = 80;
  m.bob = 0.06f;
  m.forwardSpeed = StrideSpeed(m.legSwing, m.period);
  m.turnYawRate = 80;
  m.bodyPitch = 6;
  m.neckPitch = 12;
  m.tailLift = -6;
}

}  // namespace

// Sets up `m` for the state named `s` (without prefix); false when nothing matched.
static bool Classify(const std::string& s, float hip, Motion& m) {
  bool growl = Has(s, "Growl");
  bool reversed = Ends(s, "-");
  auto oneShot = [&](float period, Envelope e = Envelope::Pulse) {
    m.loop = false;
    m.period = period;
    m.envelope = e;
  };
  // Deaths and their reversal.
  if (s == "Die" || s == "Die1" || s == "Die2" || s == "Die-" || s == "Die1-" || s == "Die2-") {
    oneShot(1.6f, reversed ? Envelope::RampOut : Envelope::RampIn);
    m.bodyRoll = s.find('2') != std::string::npos ? -85.0f : 85.0f;
    m.drop = 0.55f;
    m.neckPitch = 25;
    m.jaw = 20;
    m.tailSway = 0;
    m.breathe = 0;
    return true;
  }
  // Talking reactions and performances.
  if (s == "touchHead") { oneShot(1.4f); m.shake = 18; m.headPitch = -10; m.jaw = 15; return true; }
  if (s == "touchBelly") { oneShot(1.4f); m.bodyPitch = -12; m.bob = 0.05f; m.jaw = 25; m.cycles = 2; return true; }
  if (s == "touchFeet1" || s == "touchFeet2") {
    oneShot(1.4f);
    m.liftFoot = s == "touchFeet1" ? 0 : 1;
    m.neckPitch = 20;
    m.jaw = 10;
    return true;
  }
  if (s == "turnLeft" || s == "turnRight_1") { oneShot(1.6f); m.bodyYaw = -50; m.lookYaw = -20; m.lookRate = 0.5f; return true; }
  if (s == "turnRight" || s == "turnLeft_1") { oneShot(1.6f); m.bodyYaw = 50; m.lookYaw = 20; m.lookRate = 0.5f; return true; }
  if (s == "EnterChoose") { oneShot(0.3f); return true; }
  if (s == "Enter1" || s == "EnterRoar" || s == "ActionRoar") {
    oneShot(2.4f); m.jaw = 45; m.headPitch = -25; m.neckPitch = -10; m.shake = 4; m.tailLift = 10; return true;
  }
  if (s == "Enter2" || s == "ActionStomp") {
    oneShot(2.0f); m.cycles = 2; m.legSwing = 15; m.kneeBend = 30; m.bob = 0.08f; m.jaw = 20; return true;
  }
  if (s == "Enter3") { oneShot(2.0f); m.lookYaw = 35; m.lookRate = 1; m.neckPitch = -8; return true; }
  if (s == "ActionSleep") {
    oneShot(6.0f); m.drop = 0.45f; m.fold = 1; m.neckPitch = 30; m.breathe = 0.02f; m.tailSway = 2; return true;
  }
  if (s == "ActionCharge" || s == "ActionHunt") {
    Run(m, hip);
    m.loop = false;
    m.envelope = Envelope::Pulse;
    m.cycles = 4;
    m.period = m.period * 4;
    m.forwardSpeed = 0;  // the path scene moves the dinosaur
    m.jaw = 20;
    m.turnYawRate = 0;
    return true;
  }
  if (s == "ActionEat") { oneShot(3.0f); m.neckPitch = 50; m.jawFlap = 12; m.jawRate = 8; return true; }
  if (s == "Listen") { m.period = 3; m.headPitch = -6; m.lookYaw = 8; m.lookRate = 1; return true; }
  if (s == "Talk") { m.period = 1.5f; m.jawFlap = 14; m.jawRate = 6; m.headPitch = -5; return true; }
  // Locomotion.
  if (s == "Walk" || s == "WalkGrowl" || s == "Walk-" || s == "WalkGrowl-") {
    Walk(m, hip);
    if (reversed) {
      m.reverseLegs = true;
      m.legSwing *= 0.6f;  // short steps backwards
      m.forwardSpeed = -1;
    }
    if (growl) { m.jaw = 35; m.headPitch = -15; }
    return true;
  }
  if (s == "Run" || s == "RunGrowl" || s == "Run_2") {
    Run(m, hip);
    if (growl) { m.jaw = 35; m.headPitch = -15; }
    if (s == "Run_2") m.bodyPitch = 10;
    return true;
  }
  if (Has(s, "RunAtk") || Has(s, "WalkAtk")) {
    if (Has(s, "Run")) Run(m, hip); else Walk(m, hip);
    m.loop = false;
    m.lunge = 25;
    m.jaw = 40;
    return true;
  }
  if (s.rfind("Step", 0) == 0 && !Has(s, "Atk")) {
    // Turning on the spot ("Step1", "Step1+"), or stepping back ("Step1-").
    Walk(m, hip);
    m.forwardSpeed = 0;
    m.turnYawRate = 0;
    bool clockwise = s[4] == '1';
    if (reversed && s.size() == 6) {  // "Step1-", "Step2-": back steps
      m.loop = false;
      m.forwardSpeed = -0.4f / m.period;
      m.yawRate = 0;
    } else {
      m.yawRate = clockwise ? 70.0f : -70.0f;
    }
    m.legSwing = 18;
    return true;
  }
  if (s.rfind("Strafe", 0) == 0) {
    Walk(m, hip);
    m.forwardSpeed = 0;
    m.legSwing = 15;
    m.bodyRoll = Ends(s, "+") ? 6.0f : -6.0f;
    m.yawRate = Ends(s, "+") ? 25.0f : -25.0f;
    m.turnYawRate = 0;
    m.neckPitch = -5;
    return true;
  }
  // Jumps.
  if (s == "IdleJumpStart" || s == "RunJumpStart") {
    oneShot(0.5f);
    m.drop = 0.25f;
    m.fold = 0.4f;
    m.bodyPitch = 10;
    if (s == "RunJumpStart") m.forwardSpeed = 2.0f / 0.5f;
    return true;
  }
  if (s == "JumpIdle") { m.period = 0.6f; m.tuck = 35; m.tailLift = 8; m.breathe = 0; return true; }
  if (s == "JumpAtk") { oneShot(0.6f); m.tuck = 35; m.lunge = 25; m.jaw = 45; return true; }
  if (s == "IdleJumpEnd" || s == "RunJumpEnd") {
    oneShot(0.5f);
    m.drop = 0.2f;
    m.fold = 0.3f;
    if (s == "RunJumpEnd") m.forwardSpeed = 1.0f / 0.5f;
    return true;
  }
  // Rearing up (the parasaurolophus).
  if (s.rfind("ToRise", 0) == 0) { oneShot(1.2f, reversed ? Envelope::RampOut : Envelope::RampIn); m.bodyPitch = -35; m.tailLift = -15; return true; }
  if (Has(s, "Rise") && growl) { oneShot(2.0f, Envelope::Constant); m.bodyPitch = -35; m.tailLift = -15; m.jaw = 40; m.headPitch = -20; return true; }
  // Eating and drinking.
  if (s.rfind("ToEat", 0) == 0) { oneShot(1.0f, Envelope::RampIn); m.neckPitch = 55; m.headPitch = 15; return true; }
  if (s.rfind("Eat", 0) == 0 || s == "Drink") {
    m.period = 2.0f;
    m.neckPitch = 55;
    m.headPitch = 15;
    m.jawFlap = s == "Drink" || s == "EatC" ? 6 : 14;
    m.jawRate = s == "Drink" || s == "EatC" ? 6 : 4;
    if (s == "EatA") { m.loop = false; m.lunge = 10; }
    return true;
  }
  // Sitting and sleeping.
  if (s == "ToSit" || s == "ToSit1" || s == "ToSleep" || s == "ToSleep1" || s == "ToSleep2") {
    oneShot(1.4f, Envelope::RampIn);
    m.drop = s == "ToSleep1" ? 0.25f : 0.45f;
    m.fold = s == "ToSleep1" ? 0.5f : 1;
    m.neckPitch = Has(s, "Sleep") ? 25 : 5;
    return true;
  }
  if (s == "ToSit-" || s == "ToSit1-" || s == "ToSleep-") {
    oneShot(1.4f, Envelope::RampOut);
    m.drop = 0.45f;
    m.fold = 1;
    m.neckPitch = 10;
    return true;
  }
  if (s == "SitIdle" || s == "Sleep" || s == "SitGrowl") {
    m.period = s == "Sleep" ? 4.0f : 3.0f;
    m.drop = 0.45f;
    m.fold = 1;
    m.breathe = 0.02f;
    m.tailSway = 2;
    m.neckPitch = s == "Sleep" ? 35 : 5;
    m.headPitch = s == "Sleep" ? 10 : 0;
    if (s == "SitGrowl") { m.loop = false; m.envelope = Envelope::Constant; m.jaw = 35; m.headPitch = -20; }
    return true;
  }
  // Attacks.
  if (Has(s, "Atk")) {
    if (s == "AtkIdle") { m.period = 2; m.bodyPitch = 5; m.neckPitch = 15; m.tailLift = 5; m.tailSway = 12; return true; }
    oneShot(1.0f);
    if (s.rfind("Atk1", 0) == 0 || s.rfind("Atk2", 0) == 0) {
      // The ankylosaur swings its club to one side and turns with it.
      m.tailSwing = Ends(s, "+") ? 50.0f : -50.0f;
      m.bodyYaw = Ends(s, "+") ? -20.0f : 20.0f;
      m.jaw = 15;
      return true;
    }
    m.lunge = s == "GroundAtk" ? 40 : 28;
    m.neckPitch = s == "GroundAtk" ? 30 : 0;
    m.jaw = 45;
    if (Has(s, "Growl")) m.headPitch = -15;
    return true;
  }
  // Idles: the standing ones loop; the lettered variants play once.
  if (s == "Idle" || s == "IdleA" || s == "Idle1A" || s == "Idle2A") {
    m.period = 3.0f;
    if (s == "Idle2A") { m.neckPitch = 10; m.tailSway = 4; }
    return true;
  }
  if (s.rfind("Idle", 0) == 0 || s.rfind("ToIdle", 0) == 0 || s.rfind("AIAction", 0) == 0 || growl) {
    bool to = s.rfind("ToIdle", 0) == 0;
    oneShot(to ? 0.8f : 2.4f);
    switch (Variant(s)) {
      case 0: m.lookYaw = 30; m.lookRate = 1; break;                      // look around
      case 1: m.jaw = 40; m.headPitch = -20; m.shake = 3; break;          // growl
      case 2: m.neckPitch = 35; m.jawFlap = 5; m.jawRate = 6; break;      // sniff the ground
      default: m.bodyPitch = -8; m.tailLift = 10; m.lookYaw = -20; break; // stretch
    }
    return true;
  }
  return false;
}

namespace {

float EnvelopeAt(Envelope e, float u) {
  auto smooth = [](float x) {
    x = x < 0 ? 0 : (x > 1 ? 1 : x);
    return x * x * (3 - 2 * x);
  };
  switch (e) {
    case Envelope::Constant: return 1;
    case Envelope::Pulse: return std::sin(kPi * u);
    case Envelope::RampIn: return smooth(u / 0.8f);
    case Envelope::RampOut: return 1 - smooth(u / 0.8f);
  }
  return 1;
}

struct LegAngles {
  float hip = 0, knee = 0, ankle = 0;  // degrees about X
};

// One leg at cycle phase `phase` (radians): half the cycle on the ground, sweeping
// back at an even pace so the foot stays planted while the body passes over it; the
// other half swinging forward with the knee lifted.
LegAngles LegAt(const Motion& m, float phase, float e, bool front, bool lifted, float reachScale = 1) {
  float p = std::fmod(phase, 2 * kPi);
  if (p < 0) p += 2 * kPi;
  float forward, knee;
  if (p < kPi) {
    // The foot moves back at an even pace (not the leg's angle), matching the
    // body's steady speed.
    float reach = std::min(0.95f, std::sin(m.legSwing * kPi / 180) * reachScale) * (1 - 2 * p / kPi);
    forward = std::asin(reach) * 180 / kPi;
    knee = 0;
  } else {
    float q = (p - kPi) / kPi;
    float amplitude = std::asin(std::min(0.95f, std::sin(m.legSwing * kPi / 180) * reachScale)) * 180 / kPi;
    forward = -amplitude * std::cos(kPi * q);
    // The knee stays bent until just before the foot comes down, so the swinging
    // foot clears the ground.
    knee = m.kneeBend * std::sqrt(std::sin(kPi * q));
  }
  if (m.envelope == Envelope::Pulse) {
    forward *= e;
    knee *= e;
  }
  float lift = lifted ? 1.0f : 0.0f;
  // Folding (sitting, lying, falling), tucking in the air and a lifted foot (touched
  // in the talking scene) add to the gait.
  LegAngles a;
  a.hip = -forward - 60 * m.fold * e - m.tuck - 50 * lift * e;
  a.knee = knee + 110 * m.fold * e + m.tuck * 1.6f + 80 * lift * e;
  if (front) a.knee = -a.knee * 0.6f;  // an elbow bends the other way
  // The foot keeps its angle to the body while planted, so the toe does not rock,
  // and trails the shin in the air.
  a.ankle = -a.hip - a.knee * 0.5f;
  return a;
}

// How far the planted foot of a hind leg travels back over its half cycle on the
// ground, in metres, worked out from the rig: the body must move as far.
float StanceSweep(const RigLayout& rig, const Motion& m) {
  for (const LegDef& leg : rig.legs) {
    if (leg.front) continue;
    auto toeZ = [&](float phase) {
      LegAngles a = LegAt(m, phase, 1, false, false);
      float angles[3] = {a.hip, a.knee, a.ankle};
      Quaternion r = Quaternion::identity();
      Vector3 p;
      for (size_t k = 0; k < leg.bones.size(); ++k) {
        if (k > 0) p += r * rig.bones[leg.bones[k]].local;
        if (k < 3) r = r * Quaternion::Euler(angles[k], 0, 0);
      }
      return p.z;
    };
    return toeZ(0.0f) - toeZ(kPi - 1e-4f);
  }
  return 0;
}

struct Sampler {
  const RigLayout& rig;
  const Motion& m;
  std::vector<BoneCurve>& curves;
  std::vector<int> curveOf;  // bone -> curve index

  Sampler(const RigLayout& r, const Motion& mo, std::vector<BoneCurve>& c) : rig(r), m(mo), curves(c) {
    curveOf.assign(rig.bones.size(), -1);
    for (const LegDef& leg : rig.legs)
      for (int b = rig.bones[leg.bones[0]].parent; b >= 0; b = rig.bones[b].parent) legAncestors.insert(b);
    for (const LegDef& leg : rig.legs) {
      // The planted foot keeps its angle, so it swings about the hip at the ankle's
      // distance.
      Vector3 reach;
      for (size_t k = 1; k < leg.bones.size() && k < 3; ++k) reach += rig.bones[leg.bones[k]].local;
      (leg.front ? frontLength : legLength) = reach.magnitude();
    }
  }
  float legLength = 0;    // hip joint to ankle of a hind leg
  float frontLength = 0;  // shoulder to wrist of a front leg
  std::set<int> legAncestors;
  BoneCurve& Curve(int bone) {
    if (curveOf[bone] < 0) {
      curveOf[bone] = static_cast<int>(curves.size());
      BoneCurve c;
      c.path = rig.bones[bone].path;
      curves.push_back(std::move(c));
    }
    return curves[curveOf[bone]];
  }
  void Rot(int bone, float time, const Vector3& euler) {
    if (bone < 0) return;
    Curve(bone).rotation.push_back({time, Quaternion::Euler(euler)});
  }
  void Pos(int bone, float time, const Vector3& p) {
    if (bone < 0) return;
    Curve(bone).position.push_back({time, p});
  }

  void Key(float time, float u) {
    const float e = EnvelopeAt(m.envelope, u);
    const float phase = 2 * kPi * u * m.cycles;
    const float H = rig.hip;
    // Body: bob with each footfall, breathing, lowering and tilts.
    const BoneDef& root = rig.bones[rig.root];
    // In a gait the body rides on the planted leg: it sinks as that leg leans away
    // from the vertical, so the planted foot stays on the ground.
    float bob = -m.bob * H * std::fabs(std::sin(phase));
    if (m.legSwing > 0 && legLength > 0) {
      float p = std::fmod(m.reverseLegs ? -phase : phase, kPi);
      if (p < 0) p += kPi;
      float reach = std::sin(m.legSwing * kPi / 180) * (1 - 2 * p / kPi);
      float lean = std::asin(reach) * (m.envelope == Envelope::Pulse ? e : 1);
      bob = -legLength * (1 - std::cos(lean));
    }
    float breath = m.breathe * H * std::sin(2 * kPi * u);
    Vector3 rootPos = root.local + Vector3{0, bob + breath - m.drop * H * e, 0};
    Pos(rig.root, time, rootPos);
    float yawSwing = m.bodyYaw * std::sin(kPi * u);
    // The body's rocking with each stride goes into the spine, not the root: turning
    // the root would swing the planted feet.
    Rot(rig.root, time, {m.bodyPitch * e, yawSwing, m.bodyRoll * e});

    // Legs: alternate sides; a quadruped's diagonal pairs move together.
    for (size_t i = 0; i < rig.legs.size(); ++i) {
      const LegDef& leg = rig.legs[i];
      float offset = (leg.side > 0 ? 0.0f : kPi) + (leg.front ? kPi : 0.0f);
      // Front legs are shorter: they sweep wider so their feet keep pace with the hind
      // feet.
      float reachScale = leg.front && frontLength > 0 ? legLength / frontLength : 1.0f;
      LegAngles a = LegAt(m, m.reverseLegs ? -phase + offset : phase + offset, e, leg.front,
                          static_cast<int>(i) == m.liftFoot, reachScale);
      // Legs hang plumb however the body tilts (leaning into a run, rearing up); the
      // shoulders already carry half the tilt back through the spine.
      float plumb = -m.bodyPitch * e * (leg.front ? 0.5f : 1.0f);
      Rot(leg.bones[0], time, {a.hip + plumb, 0, 0});
      if (leg.bones.size() > 2) a.ankle -= plumb;
      if (leg.bones.size() > 1) Rot(leg.bones[1], time, {a.knee, 0, 0});
      if (leg.bones.size() > 2) Rot(leg.bones[2], time, {a.ankle, 0, 0});
    }

    // Tail: a travelling sway, lifted or lowered, and a swing to one side.
    // The large bipeds hang their legs from the first tail bones; those stay still
    // or the planted feet would swing with the tail.
    size_t first = 0;
    while (first < rig.tail.size() && legAncestors.count(rig.tail[first])) ++first;
    size_t n = rig.tail.size() - first;
    for (size_t k = 0; k < n; ++k) {
      float lag = static_cast<float>(k) * 0.45f;
      float sway = m.tailSway * std::sin(2 * kPi * u * std::max(1, m.cycles) - lag) / std::sqrt(static_cast<float>(n));
      float swing = m.tailSwing * e / static_cast<float>(n);
      Rot(rig.tail[first + k], time, {m.tailLift * e / static_cast<float>(n), sway * 1.5f + swing, 0});
    }

    // Neck and head: lowered, looking around, striking, shaking.
    size_t nn = rig.neck.size();
    float look = m.lookYaw * std::sin(2 * kPi * u * m.lookRate) * (m.envelope == Envelope::Pulse ? e : 1);
    float lunge = m.lunge * e;
    float nod = m.bob > 0 ? 3 * std::sin(phase * 2 + 0.6f) : 1.5f * std::sin(2 * kPi * u);
    for (size_t k = 0; k < nn; ++k)
      Rot(rig.neck[k], time, {(m.neckPitch * e + lunge * 0.6f) / nn + nod / nn, look / nn, 0});
    float shake = m.shake * std::sin(2 * kPi * u * 6) * e;
    Rot(rig.head, time, {m.headPitch * e - lunge * 0.3f, look * 0.3f + shake, 0});
    float flap = m.jawFlap * (0.5f - 0.5f * std::cos(2 * kPi * u * m.jawRate));
    Rot(rig.jaw, time, {m.jaw * e + flap + lunge * 0.5f, 0, 0});
    // The spine carries a little of the look and the bob so the body does not read stiff.
    float rock = m.bob > 0 && !rig.quadruped ? 2 * std::sin(phase * 2) : 0;  // front legs hang from the spine
    for (size_t k = 0; k < rig.spine.size(); ++k)
      Rot(rig.spine[k], time, {(rock - m.bodyPitch * e * 0.5f) / rig.spine.size(), look * 0.1f, 0});
  }
};

}  // namespace

engine::AnimationClipPtr MakeProceduralClip(DinoSpecies species, const std::string& fullName,
                                            const std::string& shortName, bool* known) {
  RigLayout rig = Layout(species);
  Motion m;
  bool ok = Classify(shortName, rig.hip, m);
  if (known) *known = ok;
  auto clip = std::make_shared<AnimationClip>();
  clip->name = fullName;
  clip->loop = m.loop;
  // Bigger animals move slower; the clip keeps its frame count.
  float sizeScale = m.loop && (m.legSwing > 0) ? 1.0f : std::sqrt(std::max(0.5f, rig.hip));
  clip->length = m.period * (m.legSwing > 0 ? 1.0f : sizeScale);
  clip->frameRate = kKeysPerCycle / clip->length;
  clip->rootMotion.forwardSpeed = m.forwardSpeed * rig.hip;
  if (m.legSwing > 0 && m.forwardSpeed != 0 && m.loop) {
    // A gait carries the body exactly as far as its planted feet push it.
    float perCycle = 2 * StanceSweep(rig, m) * static_cast<float>(m.cycles);
    clip->rootMotion.forwardSpeed = (m.forwardSpeed > 0 ? 1.0f : -1.0f) * perCycle / clip->length;
  }
  clip->rootMotion.yawRate = m.yawRate;
  clip->rootMotion.turnYawRate = m.turnYawRate;
  // A looping gait starts its cycle where the left foot lands at its cycle phase 0, so
  // the foot comes down at clip time 1 - shift.
  float shift = 0;
  if (m.loop && m.legSwing > 0) {
    auto& footfalls = engine::Engine::Get().System<FootfallFrames>();
    int frame = footfalls.firstStepFrame ? footfalls.firstStepFrame(fullName) : -1;
    if (frame >= 0) shift = std::fmod(1.0f - static_cast<float>(frame) / 15.0f + 1.0f, 1.0f);
  }
  Sampler sampler(rig, m, clip->curves);
  // 16 keys per cycle; the last key closes a loop on the first pose.
  // Gaits get twice the keys: a foot's last instant before it lands is short.
  int keys = kKeysPerCycle * std::max(1, m.cycles) * (m.legSwing > 0 ? 2 : 1);
  for (int i = 0; i <= keys; ++i) {
    float u = static_cast<float>(i) / keys;
    sampler.Key(u * clip->length, m.loop ? std::fmod(u + shift, 1.0f) : u);
  }
  if (shortName == "ActionSleep") {
    // The eyes close once the dinosaur has lain down and open as it gets up.
    clip->events.push_back({0.2f, "EnterSleep", {}});
    clip->events.push_back({0.92f, "ExitSleep", {}});
  }
  clip->Finish();
  return clip;
}

}  // namespace content
