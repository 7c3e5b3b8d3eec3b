/*
 * Turns a species into plain skeleton data: bones with parent indices and offsets, plus a list of
 * shapes to hang on them. Layout picks one of four skeleton functions, then CommonParts adds the
 * shared body from the bones just made, and the species' own case may add extras such as horns or
 * plates. The skeleton has to come first, because parts read bone offsets, names and roles. All of
 * it is written through Builder objects into one RigLayout, where bones and parts are referred to
 * by their position in the vectors, so neither list can be reordered freely.
 */
#include "content/rigs/RigLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace content {

using engine::Quaternion;
using engine::Vector3;

// Linear scan for an exact, case-sensitive match on the bone's own name, not its path. The first
// match wins, and -1 means no bone has that name.
int RigLayout::Find(const std::string& name) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {

// Appends bones and parts to a layout it does not own, so the layout must outlive it. Apart from a
// pending first step it keeps no state of its own, which is why a second Builder can be opened on
// the same layout to add more.
class Builder {
 public:
  explicit Builder(RigLayout& l) : l_(l) {}
  // The parent must already be in the list, because its path is read here. Parents therefore come
  // before their children in `bones`. A negative parent makes a top-level bone whose path is just
  // its name; otherwise "Anky/root" plus "pelvis" gives "Anky/root/pelvis".
  int Add(int parent, const std::string& name, Vector3 local) {
    BoneDef b;
    b.name = name;
    b.parent = parent;
    b.local = local;
    b.path = parent < 0 ? name : l_.bones[parent].path + "/" + name;
    l_.bones.push_back(b);
    return static_cast<int>(l_.bones.size()) - 1;
  }
  // A chain of `count` bones named prefix0.. stepping by `step`, bending by `bend`
  // (added to the step each bone) and shrinking by `taper`.
  std::vector<int> Chain(int parent, const std::string& prefix, int count, Vector3 step, float taper = 1,
                         Vector3 bend = {}, int firstIndex = 0) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) {
      // A pending first step replaces the offset of bone 0 only. Later bones still follow from
      // `step`, as if no override had been given.
      int b = Add(parent, prefix + std::to_string(i + firstIndex), i == 0 ? firstStep_.value_or(step) : step);
      out.push_back(b);
      parent = b;
      // The bend is added before the taper is applied. With neckLen 1.6 the quadruped neck starts
      // at a rise of 0.192 and bends by 0.032, so its four bones rise 0.192, 0.224, 0.256 and
      // 0.288, each going 0.368 forward.
      step = (step + bend) * taper;
      // Cleared once used so that the override cannot leak into the next chain.
      firstStep_.reset();
    }
    return out;
  }
  // One-shot: affects the next Chain call that adds at least one bone, so call it directly before
  // that chain.
  void FirstStep(Vector3 v) { firstStep_ = v; }

  // A part spanning from a bone to its next bone in a chain.
  void Segment(int bone, int next, float thickness, PartColour colour = PartColour::Skin,
               PartShape shape = PartShape::Capsule) {
    // `next` must be a direct child of `bone`: its local offset is then exactly the vector the
    // part has to span.
    Vector3 d = l_.bones[next].local;
    float len = d.magnitude();
    // Two bones at the same spot have no direction between them, and d / len below would divide by
    // zero, so no part is made.
    if (len < 1e-4f) return;
    PartDef p;
    p.bone = bone;
    p.name = l_.bones[bone].name + "_part";
    p.shape = shape;
    // The shape is centred halfway and its upright axis is turned onto the bone direction. The
    // extra half thickness makes neighbours overlap at the joints: a 0.4 long bone with thickness
    // 0.2 gets a 0.5 long part, reaching 0.05 past each end.
    p.offset = d * 0.5f;
    p.rotation = Quaternion::FromToRotation(Vector3::up(), d / len);
    p.size = {thickness, len + thickness * 0.5f, thickness};
    p.colour = colour;
    l_.parts.push_back(p);
  }
  void ChainParts(const std::vector<int>& chain, float thickness, float taper, PartColour colour = PartColour::Skin) {
    // A chain of n bones gives n - 1 parts, so the last bone gets none here. Writing i + 1 < size,
    // not i < size - 1, keeps an empty chain from wrapping the unsigned size.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
      Segment(chain[i], chain[i + 1], thickness, colour);
      thickness *= taper;
    }
  }
  // The returned reference points into the `parts` vector and may dangle as soon as another part
  // is added. Set extra flags through it at once and do not keep it.
  PartDef& Part(int bone, const std::string& name, PartShape shape, Vector3 size, Vector3 offset,
                PartColour colour = PartColour::Skin, Quaternion rot = Quaternion::identity()) {
    PartDef p;
    p.bone = bone;
    p.name = name;
    p.shape = shape;
    p.size = size;
    p.offset = offset;
    p.colour = colour;
    p.rotation = rot;
    l_.parts.push_back(p);
    return l_.parts.back();
  }
  void Eyes(int head, float spacing, float size, Vector3 at) {
    // Side +1 is the left, on +x. The glint is 35% of the eye's size and is pushed outwards, up
    // and forward from the eye's centre so that it shows on the surface.
    for (float side : {1.0f, -1.0f}) {
      Part(head, side > 0 ? "eye_L" : "eye_R", PartShape::Sphere, {size, size, size},
           {at.x + side * spacing, at.y, at.z}, PartColour::Eye);
      // Must run before the glint is added, since it records the index of the part added last.
      l_.eyes.push_back(static_cast<int>(l_.parts.size()) - 1);
      Part(head, side > 0 ? "glint_L" : "glint_R", PartShape::Sphere, Vector3{1, 1, 1} * (size * 0.35f),
           {at.x + side * (spacing + size * 0.3f), at.y + size * 0.2f, at.z + size * 0.3f}, PartColour::Glint);
    }
  }

 private:
  RigLayout& l_;
  std::optional<Vector3> firstStep_;
};

// Legs of a quadruped: back legs from the pelvis ("left hips/left leg/left foot"),
// front legs from the last spine bone ("left arm0/left arm1/left hand").
void QuadLegs(RigLayout& l, Builder& b, int pelvis, int shoulders, float H, float width, float frontH) {
  for (float side : {1.0f, -1.0f}) {
    std::string s = side > 0 ? "left" : "right";
    // The drops add up to 0.05 + 0.48 + 0.42 = 0.95 of H. With the pelvis at height H, the foot
    // bone rests 0.05 H above the ground, leaving room for the foot box around it.
    int hips = b.Add(pelvis, s + " hips", {side * width, -0.05f * H, 0});
    int leg = b.Add(hips, s + " leg", {0, -0.48f * H, 0.08f * H});
    int foot = b.Add(leg, s + " foot", {0, -0.42f * H, -0.06f * H});
    l.legs.push_back({{hips, leg, foot}, side, false});
    int a0 = b.Add(shoulders, s + " arm0", {side * width * 0.9f, -0.1f * H, 0});
    int a1 = b.Add(a0, s + " arm1", {0, -0.45f * frontH, 0.04f * H});
    int hand = b.Add(a1, s + " hand", {0, -0.4f * frontH, 0.02f * H});
    // A front limb is stored twice, as a leg with `front` set and as an arm chain, so code that
    // uses both lists meets the same bones twice. The order in `legs` is left back, left front,
    // right back, right front.
    l.legs.push_back({{a0, a1, hand}, side, true});
    (side > 0 ? l.armL : l.armR) = {a0, a1, hand};
  }
}

// Each segment loses a fifth of the base thickness, so a four-bone leg gets 1, 0.8 and 0.6 times
// `thick`. The last bone has no child to span to and gets a flat box instead, shifted forward to
// reach from 0.4 thick behind the bone to 1.4 ahead.
void LegParts(RigLayout& l, Builder& b, float thick) {
  for (const LegDef& leg : l.legs) {
    for (size_t i = 0; i + 1 < leg.bones.size(); ++i) b.Segment(leg.bones[i], leg.bones[i + 1], thick * (1 - 0.2f * i));
    int last = leg.bones.back();
    b.Part(last, l.bones[last].name + "_part", PartShape::Box, {thick * 1.2f, thick * 0.4f, thick * 1.8f},
           {0, -thick * 0.1f, thick * 0.5f}, PartColour::Belly);
  }
}

// The spine hangs from the root and not from the pelvis, so turning the pelvis carries the back
// legs and tail but leaves the trunk and front legs alone. The legs come last because the front
// pair needs the last spine bone.
RigLayout Quadruped(DinoSpecies sp, const char* top, float H, int tailCount, float bodyLen, float neckLen,
                    float tailLen, float frontH) {
  RigLayout l;
  l.species = sp;
  l.hip = H;
  l.quadruped = true;
  Builder b(l);
  l.speciesObject = b.Add(-1, top, {});
  l.root = b.Add(l.speciesObject, "root", {0, H, 0});
  l.pelvis = b.Add(l.root, "pelvis", {0, 0, -0.05f * bodyLen});
  float width = 0.22f * bodyLen;
  // Spine from the hips forward to the shoulders.
  l.spine = b.Chain(l.root, "spine", 5, {0, 0.01f * H, bodyLen * 0.16f});
  l.neck = b.Chain(l.spine.back(), "neck", 4, {0, neckLen * 0.12f, neckLen * 0.23f}, 1, {0, 0.02f * neckLen, 0});
  l.head = b.Add(l.neck.back(), "head", {0, neckLen * 0.05f, neckLen * 0.2f});
  l.jaw = b.Add(l.head, "jaw", {0, -0.08f * H, 0.05f * H});
  // tailLen is the length before tapering. With 2.4 over 6 bones the first step is 0.4 back, and
  // shrinking each by 0.95 brings the whole tail to about 2.12.
  l.tail = b.Chain(l.pelvis, "tail", tailCount, {0, -0.02f * H, -tailLen / tailCount}, 0.95f);
  QuadLegs(l, b, l.pelvis, l.spine.back(), H, width, frontH);
  return l;
}

RigLayout SmallBiped(DinoSpecies sp, const char* top, float H, int tailCount, float bodyLen, float neckLen,
                     float tailLen, float headLen) {
  RigLayout l;
  l.species = sp;
  l.hip = H;
  l.smallBiped = true;
  Builder b(l);
  l.speciesObject = b.Add(-1, top, {});
  l.root = b.Add(l.speciesObject, "root", {0, H, 0});
  l.pelvis = b.Add(l.root, "pelvis", {0, 0, -0.05f * bodyLen});
  for (float side : {1.0f, -1.0f}) {
    std::string s = side > 0 ? "left" : "right";
    // Four bones zigzag forward, back and forward again. Their drops sum to 0.99 H, which puts the
    // last bone almost on the ground: 0.009 above it for H = 0.9.
    int l0 = b.Add(l.pelvis, s + " leg0", {side * 0.18f * bodyLen, -0.05f * H, 0.05f * H});
    int l1 = b.Add(l0, s + " leg1", {0, -0.42f * H, 0.14f * H});
    int f0 = b.Add(l1, s + " foot0", {0, -0.36f * H, -0.16f * H});
    int f1 = b.Add(f0, s + " foot1", {0, -0.16f * H, 0.12f * H});
    l.legs.push_back({{l0, l1, f0, f1}, side, false});
  }
  l.tail = b.Chain(l.pelvis, "tail", tailCount, {0, 0.01f * H, -tailLen / tailCount}, 0.96f);
  l.spine = b.Chain(l.root, "spine", 6, {0, 0.03f * H, bodyLen * 0.13f});
  for (float side : {1.0f, -1.0f}) {
    std::string s = side > 0 ? "left" : "right";
    int a0 = b.Add(l.spine.back(), s + " arm0", {side * 0.12f * bodyLen, -0.12f * H, 0.02f * H});
    int a1 = b.Add(a0, s + " arm1", {0, -0.12f * H, 0.08f * H});
    int hand = b.Add(a1, s + " hand", {0, -0.05f * H, 0.08f * H});
    (side > 0 ? l.armL : l.armR) = {a0, a1, hand};
  }
  // The bend trades rise for reach. In units of neckLen the rises are 0.2, 0.15, 0.1 and 0.05
  // while the forward steps grow 0.14, 0.18, 0.22 and 0.26, so the neck starts steep and levels
  // off towards the head.
  l.neck = b.Chain(l.spine.back(), "neck", 4, {0, neckLen * 0.2f, neckLen * 0.14f}, 1, {0, -0.05f * neckLen, 0.04f * neckLen});
  l.head = b.Add(l.neck.back(), "head", {0, neckLen * 0.05f, headLen * 0.2f});
  l.jaw = b.Add(l.head, "jaw", {0, -0.25f * headLen, 0.1f * headLen});
  return l;
}

// Large bipeds hang their legs from the second tail bone ("root/tail0/tail1/right hips").
RigLayout LargeBiped(DinoSpecies sp, const char* top, float H, float bodyLen, float neckLen, float tailLen,
                     float headLen) {
  RigLayout l;
  l.species = sp;
  l.hip = H;
  Builder b(l);
  l.speciesObject = b.Add(-1, top, {});
  l.root = b.Add(l.speciesObject, "root", {0, H, 0});
  // The first two tail bones are added by hand because the legs need the index of tail1 before the
  // rest of the tail exists.
  int t0 = b.Add(l.root, "tail0", {0, 0, -0.08f * bodyLen});
  int t1 = b.Add(t0, "tail1", {0, -0.01f * H, -0.1f * bodyLen});
  l.pelvis = t0;
  for (float side : {1.0f, -1.0f}) {
    std::string s = side > 0 ? "left" : "right";
    // The forward offset makes up for most of the way back along the tail: -0.08 - 0.1 + 0.12
    // leaves the hips only 0.06 bodyLen behind the root.
    int hips = b.Add(t1, s + " hips", {side * 0.16f * bodyLen, -0.05f * H, 0.12f * bodyLen});
    int leg = b.Add(hips, s + " leg", {0, -0.45f * H, 0.12f * H});
    int f0 = b.Add(leg, s + " foot0", {0, -0.38f * H, -0.14f * H});
    int f1 = b.Add(f0, s + " foot1", {0, -0.12f * H, 0.16f * H});
    l.legs.push_back({{hips, leg, f0, f1}, side, false});
  }
  b.FirstStep({0, -0.02f * H, -tailLen / 6});
  // Numbering starts at 2 so the names run on from tail1, up to tail6.
  std::vector<int> rest = b.Chain(t1, "tail", 5, {0, -0.015f * H, -tailLen / 6}, 0.93f, {}, 2);
  // The hand-made bones are put back in front so that `tail` is one unbroken parent-to-child chain
  // of seven, as Segment requires.
  l.tail = {t0, t1};
  l.tail.insert(l.tail.end(), rest.begin(), rest.end());
  l.spine = b.Chain(l.root, "spine", 4, {0, 0.04f * H, bodyLen * 0.17f});
  for (float side : {1.0f, -1.0f}) {
    std::string s = side > 0 ? "left" : "right";
    int a0 = b.Add(l.spine.back(), s + " arm0", {side * 0.12f * bodyLen, -0.15f * H, 0.02f * H});
    int a1 = b.Add(a0, s + " arm1", {0, -0.08f * H, 0.06f * H});
    (side > 0 ? l.armL : l.armR) = {a0, a1};
  }
  l.neck = b.Chain(l.spine.back(), "neck", 3, {0, neckLen * 0.2f, neckLen * 0.22f}, 1, {0, -0.07f * neckLen, 0.04f * neckLen});
  l.head = b.Add(l.neck.back(), "head", {0, neckLen * 0.05f, headLen * 0.15f});
  l.jaw = b.Add(l.head, "jaw", {0, -0.2f * headLen, 0.1f * headLen});
  return l;
}

// The second large-theropod rig, named in its authoring tool's style.
RigLayout AlloRig(float H, float bodyLen, float neckLen, float tailLen, float headLen) {
  RigLayout l;
  l.species = DinoSpecies::Allosaurus;
  l.hip = H;
  Builder b(l);
  l.speciesObject = b.Add(-1, "Carn", {});
  int marker = b.Add(l.speciesObject, "root", {0, H, 0});  // the withers the record measures
  (void)marker;
  // A second top-level bone, beside the species object and not below it. Paths of the body's bones
  // therefore start with "D:bjCOG", and the height H is given again because nothing is inherited
  // from the marker.
  l.root = b.Add(-1, "D:bjCOG", {0, H, 0});
  int hips = b.Add(l.root, "D:bjHips", {0, 0, -0.05f * bodyLen});
  l.pelvis = hips;
  for (float side : {1.0f, -1.0f}) {
    std::string s = side > 0 ? "Left" : "Right";
    int th = b.Add(hips, "D:bj" + s + "Thigh", {side * 0.16f * bodyLen, -0.05f * H, 0.05f * bodyLen});
    int calf = b.Add(th, "D:bj" + s + "Calf", {0, -0.45f * H, 0.12f * H});
    int foot = b.Add(calf, "D:bj" + s + "Foot", {0, -0.38f * H, -0.14f * H});
    int toe = b.Add(foot, "D:bj" + s + "ToeMid01", {0, -0.12f * H, 0.16f * H});
    l.legs.push_back({{th, calf, foot, toe}, side, false});
  }
  int prev = b.Add(hips, "D:bjTailStart", {0, 0, -0.12f * bodyLen});
  l.tail.push_back(prev);
  Vector3 step{0, -0.015f * H, -tailLen / 6};
  // The names skip numbers, so Chain cannot make them; the loop repeats its stepping and 0.93
  // taper by hand.
  for (const char* n : {"D:bjTail01", "D:bjTail03", "D:bjTail05", "D:bjTail07", "D:bjTail09"}) {
    prev = b.Add(prev, n, step);
    step = step * 0.93f;
    l.tail.push_back(prev);
  }
  // Here the spine hangs from the hips, so turning the hips moves the whole body, unlike in the
  // other rigs.
  int s0 = b.Add(hips, "D:bjSpineStart", {0, 0.02f * H, 0.1f * bodyLen});
  prev = s0;
  l.spine.push_back(s0);
  // After this loop `prev` is the shoulder bone, which the arms and the neck below hang from.
  for (const char* n : {"D:bjSpine03", "D:bjSpine05", "D:bjSpine07", "D:bjShoulders"}) {
    prev = b.Add(prev, n, {0, 0.04f * H, bodyLen * 0.17f});
    l.spine.push_back(prev);
  }
  for (float side : {1.0f, -1.0f}) {
    std::string s = side > 0 ? "Left" : "Right";
    int a0 = b.Add(prev, "D:bj" + s + "UpperArm", {side * 0.12f * bodyLen, -0.15f * H, 0.02f * H});
    int a1 = b.Add(a0, "D:bj" + s + "Forearm", {0, -0.08f * H, 0.06f * H});
    (side > 0 ? l.armL : l.armR) = {a0, a1};
  }
  int n0 = b.Add(prev, "D:bjNeckStart", {0, neckLen * 0.25f, neckLen * 0.1f});
  int n1 = b.Add(n0, "D:bjNeck02", {0, neckLen * 0.25f, neckLen * 0.15f});
  int n2 = b.Add(n1, "D:bjNeck04", {0, neckLen * 0.2f, neckLen * 0.2f});
  l.neck = {n0, n1, n2};
  l.head = b.Add(n2, "D:bjHead", {0, neckLen * 0.05f, headLen * 0.15f});
  l.jaw = b.Add(l.head, "D:bjJaw", {0, -0.2f * headLen, 0.1f * headLen});
  return l;
}

// Parts common to every rig: torso, neck, head with jaw and eyes, tail, legs, arms.
void CommonParts(RigLayout& l, float bodyLen, float bodyWidth, float bodyHeight, float headLen, float headH,
                 float neckThick, float tailThick, float legThick) {
  Builder b(l);
  // The torso spans from behind the hips to the shoulders (the last spine bone).
  Vector3 shoulders;
  // Adds up the offsets from the last spine bone up to, but not including, the root. Bones have no
  // rest rotation, so the plain sum is the shoulders' position seen from the root. It also works
  // for the rig whose spine passes through the hips.
  for (int i = l.spine.back(); i >= 0 && i != l.root; i = l.bones[i].parent) shoulders += l.bones[i].local;
  float span = shoulders.magnitude();
  // Keeps the torso long enough to cover the spine. For Ankylosaurus five steps of 0.416 give a
  // span of about 2.08, so the 2.6 passed in grows to about 2.81; for Compsognathus the minimum is
  // about 0.378 and the given 0.38 stands.
  bodyLen = std::max(bodyLen, span * 1.35f);
  Vector3 centre = shoulders * 0.45f + Vector3{0, 0.02f * l.hip, 0};
  // The torso is the main body renderer; it hangs first under the root bone so it is
  // the first renderer in hierarchy order.
  PartDef& torso = b.Part(l.root, "body_part", PartShape::Sphere, {bodyWidth, bodyHeight, bodyLen}, centre);
  // Set the flags before the next Part call, which may move the vector and leave `torso` dangling.
  torso.body = true;
  torso.firstChild = true;
  b.Part(l.root, "belly_part", PartShape::Sphere, {bodyWidth * 0.8f, bodyHeight * 0.7f, bodyLen * 0.85f},
         centre + Vector3{0, -bodyHeight * 0.22f, 0}, PartColour::Belly);
  // Works on a copy, so the gap up to the head gets a part without the head becoming one of the
  // layout's neck bones.
  std::vector<int> neck = l.neck;
  neck.push_back(l.head);
  b.ChainParts(neck, neckThick * 1.2f, 0.92f);
  // Where a talking dinosaur's face (eyes and lids with their blend shapes) goes.
  b.Part(l.head, "head_part", PartShape::Box, {headH * 0.9f, headH, headLen}, {0, 0, headLen * 0.35f}).headMesh = true;
  b.Part(l.jaw, "jaw_part", PartShape::Box, {headH * 0.75f, headH * 0.3f, headLen * 0.8f}, {0, -headH * 0.1f, headLen * 0.3f},
         PartColour::Belly);
  // Hung from the jaw, so it follows when the mouth opens.
  b.Part(l.jaw, "tongue_part", PartShape::Box, {headH * 0.4f, headH * 0.12f, headLen * 0.5f}, {0, 0.02f * headH, headLen * 0.3f},
         PartColour::Mouth);
  b.Eyes(l.head, headH * 0.42f, headH * 0.25f, {0, headH * 0.25f, headLen * 0.45f});
  // Tails taper to a quarter of their base whatever their bone count.
  b.ChainParts(l.tail, tailThick * 1.3f, std::pow(0.25f, 1.0f / std::max<size_t>(1, l.tail.size())));
  LegParts(l, b, legThick);
  // A quadruped's arms are its front legs and already got their parts from LegParts. Each biped
  // skeleton fills both arm lists, which back() below relies on.
  if (!l.quadruped) {
    for (const auto* arm : {&l.armL, &l.armR}) {
      b.ChainParts(*arm, legThick * 0.35f, 0.8f);
      int last = arm->back();
      b.Part(last, l.bones[last].name + "_claw", PartShape::Box, Vector3{1, 1, 1} * (legThick * 0.25f),
             {0, -legThick * 0.1f, legThick * 0.15f}, PartColour::Claw);
    }
  }
}

}  // namespace

// The order in each case matters: assign the skeleton, add the common parts, then open a Builder
// for the extras. There is no default label, so a value outside the enum returns an empty layout
// with its bone indices at -1.
RigLayout Layout(DinoSpecies species) {
  RigLayout l;
  switch (species) {
    case DinoSpecies::Ankylosaurus: {
      l = Quadruped(species, "Anky", 1.0f, 6, 2.6f, 0.7f, 2.4f, 0.9f);
      CommonParts(l, 2.6f, 1.6f, 1.0f, 0.55f, 0.45f, 0.35f, 0.4f, 0.32f);
      Builder b(l);
      // Covers the first four of the five spine bones, with a left and right plate on each; the
      // last one, at the shoulders, stays bare.
      for (int i = 0; i < 4; ++i) {
        int s = l.spine[i];
        for (float side : {1.0f, -1.0f})
          b.Part(s, "plate" + std::to_string(i) + (side > 0 ? "L" : "R"), PartShape::Box, {0.2f, 0.12f, 0.3f},
                 {side * 0.45f, 0.42f, 0.0f}, PartColour::Marks, engine::Quaternion::Euler(0, 0, side * 30));
      }
      b.Part(l.tail.back(), "club_part", PartShape::Sphere, {0.5f, 0.35f, 0.45f}, {0, 0, -0.15f}, PartColour::Marks);
      break;
    }
    case DinoSpecies::Parasaurolophus: {
      l = Quadruped(species, "Para", 1.8f, 9, 2.8f, 1.6f, 3.2f, 1.3f);
      CommonParts(l, 2.8f, 1.3f, 1.4f, 0.8f, 0.4f, 0.3f, 0.45f, 0.35f);
      Builder b(l);
      b.Part(l.head, "crest_part", PartShape::Capsule, {0.14f, 1.0f, 0.14f}, {0, 0.35f, -0.2f}, PartColour::Marks,
             engine::Quaternion::Euler(-60, 0, 0));
      break;
    }
    case DinoSpecies::Protoceratops: {
      l = Quadruped(species, "Proto", 0.6f, 9, 1.1f, 0.35f, 0.9f, 0.5f);
      CommonParts(l, 1.1f, 0.6f, 0.55f, 0.45f, 0.32f, 0.18f, 0.18f, 0.14f);
      Builder b(l);
      b.Part(l.head, "frill_part", PartShape::Box, {0.6f, 0.45f, 0.06f}, {0, 0.18f, -0.05f}, PartColour::Marks,
             engine::Quaternion::Euler(-25, 0, 0));
      b.Part(l.head, "beak_part", PartShape::Box, {0.12f, 0.14f, 0.12f}, {0, -0.02f, 0.45f}, PartColour::Claw);
      break;
    }
    case DinoSpecies::Compsognathus:
      l = SmallBiped(species, "Comp", 0.35f, 9, 0.35f, 0.3f, 0.6f, 0.14f);
      CommonParts(l, 0.38f, 0.16f, 0.18f, 0.14f, 0.08f, 0.06f, 0.07f, 0.06f);
      break;
    case DinoSpecies::Raptor: {
      l = SmallBiped(species, "Rap", 0.9f, 12, 0.8f, 0.55f, 1.6f, 0.38f);
      CommonParts(l, 0.85f, 0.38f, 0.42f, 0.38f, 0.18f, 0.12f, 0.16f, 0.15f);
      Builder b(l);
      // Bone 2 is foot0, one joint above the toe bone that carries the foot box.
      for (const LegDef& leg : l.legs)
        b.Part(leg.bones[2], l.bones[leg.bones[2]].name + "_claw", PartShape::Box, {0.03f, 0.12f, 0.03f},
               {0, 0.02f, 0.08f}, PartColour::Claw, engine::Quaternion::Euler(-40, 0, 0));
      break;
    }
    case DinoSpecies::Microraptor: {
      l = SmallBiped(species, "Micro", 0.3f, 12, 0.3f, 0.22f, 0.5f, 0.1f);
      CommonParts(l, 0.3f, 0.12f, 0.14f, 0.1f, 0.06f, 0.045f, 0.05f, 0.045f);
      Builder b(l);
      for (const auto* arm : {&l.armL, &l.armR}) {
        // Comparing addresses tells which arm this is; the sign then moves the wing outwards on
        // either side.
        float side = arm == &l.armL ? 1.0f : -1.0f;
        b.Part((*arm)[1], "wing_part", PartShape::Box, {0.32f, 0.01f, 0.14f}, {side * 0.14f, 0, -0.02f}, PartColour::Marks);
      }
      break;
    }
    case DinoSpecies::Carnotaurus: {
      // AlloRig names its species object "Carn" too, so tell the two apart by `species`, not by
      // that name.
      l = LargeBiped(species, "Carn", 2.0f, 2.0f, 1.0f, 3.6f, 0.9f);
      CommonParts(l, 2.2f, 1.0f, 1.2f, 0.9f, 0.5f, 0.45f, 0.55f, 0.42f);
      Builder b(l);
      for (float side : {1.0f, -1.0f})
        b.Part(l.head, side > 0 ? "horn_L" : "horn_R", PartShape::Capsule, {0.1f, 0.35f, 0.1f},
               {side * 0.22f, 0.3f, 0.2f}, PartColour::Marks, engine::Quaternion::Euler(0, 0, -side * 50));
      break;
    }
    case DinoSpecies::Pachycephalosaurus: {
      l = LargeBiped(species, "Pachy", 1.3f, 1.3f, 0.6f, 1.8f, 0.45f);
      CommonParts(l, 1.4f, 0.7f, 0.8f, 0.45f, 0.32f, 0.25f, 0.3f, 0.25f);
      Builder b(l);
      b.Part(l.head, "dome_part", PartShape::Sphere, {0.42f, 0.36f, 0.42f}, {0, 0.18f, 0.1f}, PartColour::Marks);
      break;
    }
    case DinoSpecies::Allosaurus:
      l = AlloRig(2.2f, 2.2f, 1.0f, 3.8f, 1.0f);
      CommonParts(l, 2.4f, 1.05f, 1.25f, 1.0f, 0.55f, 0.45f, 0.55f, 0.45f);
      {
        // This rig's first renderer is a small hip piece; its main body comes second.
        Builder b(l);
        // The flags are set before the swaps because the reference names a slot in the vector, not
        // this part, and the swaps put another part there.
        PartDef& hipPiece = b.Part(l.root, "hips_part", PartShape::Sphere, {0.8f, 0.6f, 0.6f}, {0, 0, -0.1f});
        hipPiece.skinned = true;
        hipPiece.firstChild = true;
        // Put it in front of the torso so hierarchy order is hips, then body.
        std::swap(l.parts.back(), l.parts.front());
        // Starting from torso, belly, ..., hips, the first swap gives hips, belly, ..., torso and
        // this one hips, torso, ..., belly. Only the first two slots and the last change, so the
        // indices stored in `eyes` stay right.
        std::swap(l.parts.back(), l.parts[1]);
      }
      break;
    case DinoSpecies::Tyrannosaurus:
      l = LargeBiped(species, "Trex", 2.6f, 2.6f, 0.9f, 4.2f, 1.5f);
      CommonParts(l, 2.8f, 1.3f, 1.5f, 1.5f, 0.8f, 0.6f, 0.65f, 0.55f);
      break;
  }
  return l;
}

}  // namespace content
