// Foot placement on top of the animated pose. Not exact inverse kinematics: each leg
// keeps four numbers between frames (a knee bend, a foot roll, a foot pitch and a
// compensation turn of the upper joint) and moves them a fixed fraction per frame toward
// targets read from a ground probe under the foot, so the pose settles over a few
// frames and never jumps.
//
// Fitted to our rigs (content/rigs): every bone rests with the body's axes (x right,
// y up, z forward), so knees and ankles fold about x, a foot rolls about its forward
// axis (z) and pitches about x; a foot is square to the ground when its right and
// forward axes are both at 90 degrees to the ground normal. Our feet end at the ankle
// bone (no toe bones), so the foot's length is the ankle's height over the body's sole
// plane as the animation poses it, and the reach compares against the foot bone itself:
// on flat ground under the animated foot the bend target is then exactly 0.
#include <algorithm>
#include <cmath>

#include "creature/manager.h"
#include "creature/shared.h"
#include "engine/animation/Animator.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/terrain/Terrain.h"

using namespace engine;

namespace {

float AngleOrZero(const Vector3& a, const Vector3& b) {
  if (a.sqrMagnitude() < 1e-12f || b.sqrMagnitude() < 1e-12f) return 0;
  return Vector3::Angle(a, b);
}

// A turn on top of the joint's current pose, in its own axes.
void TurnLocal(Transform* j, const Quaternion& q) { j->SetRotation(j->rotation() * q); }
void TurnX(Transform* j, float deg) { TurnLocal(j, Quaternion::AngleAxis(deg, Vector3::right())); }

// About nine tenths of a turn (the splay of a turning, moving creature's legs).
Quaternion Splay(float x, float y, float z) {
  return Quaternion::Lerp(Quaternion::Euler(x, y, z), Quaternion::identity(), 0.1f);
}

struct LegVars {
  Vector3& hit;
  float& bend;   // X1, <= 0
  float& roll;   // X2
  float& pitch;  // X3
  float& add;    // X_Add
};

struct Rates {
  float bend = 0.1f;      // X1 and X_Add
  float tilt = 0.1f;      // X2 and X3
  float bendMin = -50;
};

// Which way each joint turns for one leg; angles in degrees about x.
struct Turns {
  float j1Add = 1;      // J1 turns by j1Add * X_Add
  float j2Bend = 2;     // J2 turns by j2Bend * X1 + j2Add * X_Add
  float j2Add = -1;
  float j3Bend = 0;     // bipeds: the ankle turns by j3Bend * X1 + j3Side * s * X_Add
  float j3Side = 0;
};

}  // namespace

namespace creature_ik {

// One leg, the common scheme. `foot` is the foot point (the last joint), `tilt` the
// bone that tilts to the slope, `mid` the joint whose angle at J1 measures the
// compensation. Returns nothing; the effect is on the bones and the leg's numbers.
void Leg(LegVars v, Transform* J1, Transform* J2, Transform* mid, Transform* foot, Transform* tilt, const Vector3& n,
         const Vector3& u, const Vector3& bodyPos, bool constrained, const Turns& turns, const Rates& rates,
         float side) {
  if (v.hit.y == 0 || !J1 || !J2 || !mid || !foot || !tilt) return;
  const Vector3 G = v.hit;
  // 1. The foot at the start: its height over the sole plane is its length.
  Vector3 F0 = foot->position();
  float len = std::max(0.0f, Vector3::Dot(F0 - bodyPos, u));
  // 2. Compensation of the upper joint.
  TurnX(J1, turns.j1Add * v.add);
  // 3. The angle at J1 before the bend.
  float c0 = AngleOrZero(J1->position() - J2->position(), J1->position() - mid->position());
  // 4. Bend.
  TurnX(J2, turns.j2Bend * v.bend + turns.j2Add * v.add);
  if (turns.j3Bend != 0 || turns.j3Side != 0) TurnX(mid, turns.j3Bend * v.bend + turns.j3Side * side * v.add);
  // 5. The foot's fit to the ground.
  float aR = AngleOrZero(n, tilt->right());
  float aU = AngleOrZero(-n, tilt->forward());
  // 6. Tilt the foot: pitch about x, roll about the foot's forward axis.
  TurnLocal(tilt, Quaternion::Euler(v.pitch, 0, v.roll));
  // 7. The numbers for the next frame.
  if (constrained) {
    v.add += rates.bend * (0 - v.add);
    v.bend += rates.bend * (0 - v.bend);
    v.roll += rates.tilt * (0 - v.roll);
    v.pitch += rates.tilt * (0 - v.pitch);
    return;
  }
  v.add = AngleOrZero(J1->position() - J2->position(), J1->position() - mid->position()) - c0;
  v.roll += rates.tilt * (aR - 90 - v.roll);
  Vector3 P = F0 - u * len;
  float H = J1->position().y;
  Vector3 Q{P.x, H + G.y - P.y, P.z};
  float d1 = (P - Q).magnitude();
  Vector3 F1 = foot->position();
  Vector3 R = G + (G - F1) + u * len;
  float d2 = (R - Q).magnitude();
  if (d1 != 0) {
    float b = -100 * (d1 - d2) / d1;
    v.bend = std::clamp(v.bend + rates.bend * (b - v.bend), rates.bendMin, 0.0f);
  }
  v.pitch += rates.tilt * (aU - 90 - v.pitch);
}

}  // namespace creature_ik

namespace {

// The ground under a foot point: the contact and the normal (zero when nothing is hit).
void Probe(const shared& s, const manager& m, const Vector3& footPoint, const Vector3& up, Vector3& hitOut,
           Vector3& normal) {
  if (m.UseRaycast) {
    RaycastHit hit;
    if (Physics::Raycast(footPoint + up * s.withersSize, -up, hit, 2 * s.withersSize, m.walkableLayer)) {
      hitOut = hit.point;
      normal = hit.normal;
    } else {
      hitOut = Vector3::zero();
      normal = Vector3::zero();
    }
    return;
  }
  Terrain* t = m.terrain.get();
  if (!t || !t->terrainData) {
    hitOut = normal = Vector3::zero();
    return;
  }
  hitOut = {footPoint.x, t->SampleHeight(footPoint) + t->GetPosition().y, footPoint.z};
  normal = t->SampleNormal(footPoint);
}

float SideFactor(const Vector3& F0, const Vector3& B, const Vector3& J1) {
  return std::clamp((F0.z - B.z) * (J1.x - B.x) - (F0.x - B.x) * (J1.z - B.z), -1.0f, 1.0f);
}

}  // namespace

using creature_ik::Leg;

void shared::QuadIK(Transform* RArm1, Transform* RArm2, Transform* RArm3, Transform* LArm1, Transform* LArm2,
                    Transform* LArm3, Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1,
                    Transform* LLeg2, Transform* LLeg3) {
  if (!ready_ || !IsVisible || !manager || !manager->UseIK || !IsOnGround) return;
  Transform* bodyT = transform();
  Vector3 u = bodyT->up();
  Vector3 B = bodyT->position();
  Vector3 nFR, nFL, nBR, nBL;
  if (RArm3) Probe(*this, *manager, RArm3->position(), u, FR_HIT, nFR);
  if (LArm3) Probe(*this, *manager, LArm3->position(), u, FL_HIT, nFL);
  if (RLeg3) Probe(*this, *manager, RLeg3->position(), u, BR_HIT, nBR);
  if (LLeg3) Probe(*this, *manager, LLeg3->position(), u, BL_HIT, nBL);
  float t = std::clamp(GetTurn() * body->velocity().magnitude() * 2, -40.0f, 40.0f);
  // Our rigs turn the hips about y for a splay into the turn.
  if (RLeg1) TurnLocal(RLeg1, Splay(0, t, 0));
  if (LLeg1) TurnLocal(LLeg1, Splay(0, t, 0));
  if (RArm1) TurnLocal(RArm1, Splay(0, t, 0));
  if (LArm1) TurnLocal(LArm1, Splay(0, t, 0));
  Rates rates;  // 0.1 for everything, bend in [-50, 0]
  // Front legs fold the foot forward, hind legs backward.
  Turns front{1, 2, -1, 0, 0};
  Turns hind{-1, -2, 1, 0, 0};
  bool c = IsConstrained;
  Leg({FR_HIT, FR1, FR2, FR3, FR_Add}, RArm1, RArm2, RArm3, RArm3, RArm3, nFR, u, B, c, front, rates, 0);
  Leg({FL_HIT, FL1, FL2, FL3, FL_Add}, LArm1, LArm2, LArm3, LArm3, LArm3, nFL, u, B, c, front, rates, 0);
  Leg({BR_HIT, BR1, BR2, BR3, BR_Add}, RLeg1, RLeg2, RLeg3, RLeg3, RLeg3, nBR, u, B, c, hind, rates, 0);
  Leg({BL_HIT, BL1, BL2, BL3, BL_Add}, LLeg1, LLeg2, LLeg3, LLeg3, LLeg3, nBL, u, B, c, hind, rates, 0);
}

void shared::ConvexQuadIK(Transform* RArm1, Transform* RArm2, Transform* RArm3, Transform* LArm1, Transform* LArm2,
                          Transform* LArm3, Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1,
                          Transform* LLeg2, Transform* LLeg3) {
  if (!ready_ || !IsVisible || !manager || !manager->UseIK || !IsOnGround) return;
  Transform* bodyT = transform();
  Vector3 u = bodyT->up();
  Vector3 B = bodyT->position();
  Vector3 nFR, nFL, nBR, nBL;
  if (RArm3) Probe(*this, *manager, RArm3->position(), u, FR_HIT, nFR);
  if (LArm3) Probe(*this, *manager, LArm3->position(), u, FL_HIT, nFL);
  if (RLeg3) Probe(*this, *manager, RLeg3->position(), u, BR_HIT, nBR);
  if (LLeg3) Probe(*this, *manager, LLeg3->position(), u, BL_HIT, nBL);
  // No splay. Foot roll and pitch settle at half a frame's distance, bend at a tenth.
  Rates rates{0.1f, 0.5f, -55};
  // The forelimbs bend the other way: both pairs fold the foot backward.
  Turns all{-1, -2, 1, 0, 0};
  bool c = IsConstrained;
  Leg({FR_HIT, FR1, FR2, FR3, FR_Add}, RArm1, RArm2, RArm3, RArm3, RArm3, nFR, u, B, c, all, rates, 0);
  Leg({FL_HIT, FL1, FL2, FL3, FL_Add}, LArm1, LArm2, LArm3, LArm3, LArm3, nFL, u, B, c, all, rates, 0);
  Leg({BR_HIT, BR1, BR2, BR3, BR_Add}, RLeg1, RLeg2, RLeg3, RLeg3, RLeg3, nBR, u, B, c, all, rates, 0);
  Leg({BL_HIT, BL1, BL2, BL3, BL_Add}, LLeg1, LLeg2, LLeg3, LLeg3, LLeg3, nBL, u, B, c, all, rates, 0);
}

void shared::FlyingIK(Transform* RArm1, Transform* RArm2, Transform* RArm3, Transform* LArm1, Transform* LArm2,
                      Transform* LArm3, Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1,
                      Transform* LLeg2, Transform* LLeg3) {
  if (!ready_ || !IsVisible || !manager || !manager->UseIK || !IsOnGround) return;
  Transform* bodyT = transform();
  Vector3 u = bodyT->up();
  Vector3 B = bodyT->position();
  Vector3 nFR, nFL, nBR, nBL;
  // The wings rest on their hands (the wing's last joint on our rigs).
  if (RArm3) Probe(*this, *manager, RArm3->position(), u, FR_HIT, nFR);
  if (LArm3) Probe(*this, *manager, LArm3->position(), u, FL_HIT, nFL);
  if (RLeg3) Probe(*this, *manager, RLeg3->position(), u, BR_HIT, nBR);
  if (LLeg3) Probe(*this, *manager, LLeg3->position(), u, BL_HIT, nBL);
  bool c = IsConstrained || OnLevitation;
  Rates wing{0.25f, 0.25f, -100};
  Turns wingTurns{1, 2.4f, -1, 0, 0};
  Leg({FR_HIT, FR1, FR2, FR3, FR_Add}, RArm1, RArm2, RArm3, RArm3, RArm3, nFR, u, B, c, wingTurns, wing, 0);
  Leg({FL_HIT, FL1, FL2, FL3, FL_Add}, LArm1, LArm2, LArm3, LArm3, LArm3, nFL, u, B, c, wingTurns, wing, 0);
  Rates legs{0.25f, 0.25f, -60};
  float sR = RLeg1 && RLeg3 ? SideFactor(RLeg3->position(), B, RLeg1->position()) : 0;
  float sL = LLeg1 && LLeg3 ? SideFactor(LLeg3->position(), B, LLeg1->position()) : 0;
  Turns legTurns{-1, -2, 0, 1, -1};
  Leg({BR_HIT, BR1, BR2, BR3, BR_Add}, RLeg1, RLeg2, RLeg3, RLeg3, RLeg3, nBR, u, B, c, legTurns, legs, sR);
  Leg({BL_HIT, BL1, BL2, BL3, BL_Add}, LLeg1, LLeg2, LLeg3, LLeg3, LLeg3, nBL, u, B, c, legTurns, legs, sL);
}

namespace {
void Biped(shared& s, Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* RLeg4, Transform* LLeg1,
           Transform* LLeg2, Transform* LLeg3, Transform* LLeg4, float bendMin, float turn,
           float speed, bool constrained) {
  Transform* bodyT = s.transform();
  Vector3 u = bodyT->up();
  Vector3 B = bodyT->position();
  Vector3 nBR, nBL;
  if (RLeg4) Probe(s, *s.manager, RLeg4->position(), u, s.BR_HIT, nBR);
  if (LLeg4) Probe(s, *s.manager, LLeg4->position(), u, s.BL_HIT, nBL);
  // Both hips yaw into the turn (our hip bones share the body's axes on both sides).
  float t = std::clamp(turn * speed, -40.0f, 40.0f);
  if (RLeg1) TurnLocal(RLeg1, Splay(0, t, 0));
  if (LLeg1) TurnLocal(LLeg1, Splay(0, t, 0));
  Rates rates{0.25f, 0.25f, bendMin};
  float sR = RLeg1 && RLeg4 ? SideFactor(RLeg4->position(), B, RLeg1->position()) : 0;
  float sL = LLeg1 && LLeg4 ? SideFactor(LLeg4->position(), B, LLeg1->position()) : 0;
  // Hip compensation, knee fold, ankle half unfolded and turned by the side factor.
  Turns right{-1, -2, 0, 1, -1};
  Turns left{-1, -2, 0, 1, 1};
  Leg({s.BR_HIT, s.BR1, s.BR2, s.BR3, s.BR_Add}, RLeg1, RLeg2, RLeg3, RLeg4, RLeg4, nBR, u, B, constrained, right,
      rates, sR);
  Leg({s.BL_HIT, s.BL1, s.BL2, s.BL3, s.BL_Add}, LLeg1, LLeg2, LLeg3, LLeg4, LLeg4, nBL, u, B, constrained, left,
      rates, sL);
}
}  // namespace

void shared::SmallBipedIK(Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* RLeg4, Transform* LLeg1,
                          Transform* LLeg2, Transform* LLeg3, Transform* LLeg4) {
  if (!ready_ || !IsVisible || !manager || !manager->UseIK || !IsOnGround) return;
  Biped(*this, RLeg1, RLeg2, RLeg3, RLeg4, LLeg1, LLeg2, LLeg3, LLeg4, -60, GetTurn(),
        body->velocity().magnitude(), IsConstrained);
}

void shared::LargeBipedIK(Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* RLeg4, Transform* LLeg1,
                          Transform* LLeg2, Transform* LLeg3, Transform* LLeg4) {
  if (!ready_ || !IsVisible || !manager || !manager->UseIK || !IsOnGround) return;
  Biped(*this, RLeg1, RLeg2, RLeg3, RLeg4, LLeg1, LLeg2, LLeg3, LLeg4, -55, GetTurn(),
        body->velocity().magnitude(), IsConstrained);
}
