#include "content/rigs/DinoRig.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "content/rigs/BodyMesh.h"
#include "content/rigs/BodyMeshCache.h"
#include "content/rigs/Coat.h"
#include "content/rigs/RigLayout.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Mesh;
using engine::MeshPtr;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
namespace Mathf = engine::Mathf;

namespace {

const SpeciesInfo kSpecies[] = {
    {DinoSpecies::Ankylosaurus, "Ankylosaurus", "Anky", "Anky", "Herbivorous", "anky.json", Color::Hex(0x8a7a4a),
     Color::Hex(0xd8c898), Color::Hex(0x5a4a2a), 1.0f},
    {DinoSpecies::Compsognathus, "Compsognathus", "Comp", "Comp", "Carnivorous", "comp.json", Color::Hex(0x6a9a3a),
     Color::Hex(0xd0e0a0), Color::Hex(0x3a5a1a), 0.35f},
    {DinoSpecies::Raptor, "Raptor", "Rap", "Rap", "Carnivorous", "rap.json", Color::Hex(0xc07a30),
     Color::Hex(0xf0d8a8), Color::Hex(0x603010), 0.9f},
    {DinoSpecies::Microraptor, "Microraptor", "Micro", "Micro", "Carnivorous", "micro.json", Color::Hex(0x30405a),
     Color::Hex(0x8aa0c0), Color::Hex(0x1a60a0), 0.3f},
    {DinoSpecies::Carnotaurus, "Carnotaurus", "Carn", "Carn", "Carnivorous", "carn.json", Color::Hex(0xa04a30),
     Color::Hex(0xe0b090), Color::Hex(0x502010), 2.0f},
    {DinoSpecies::Allosaurus, "Allosaurus", "Carn", "Carn", "Carnivorous", "carn.json", Color::Hex(0x7a6a5a),
     Color::Hex(0xd8c8b0), Color::Hex(0x6a2a1a), 2.2f},
    {DinoSpecies::Pachycephalosaurus, "Pachycephalosaurus", "Pachy", "Pachy", "Herbivorous", "pachy.json",
     Color::Hex(0x6a7aa0), Color::Hex(0xd0d8e8), Color::Hex(0xc05a30), 1.3f},
    {DinoSpecies::Parasaurolophus, "Parasaurolophus", "Para", "Para", "Herbivorous", "para.json", Color::Hex(0x9aa040),
     Color::Hex(0xe8e8b0), Color::Hex(0xc06020), 1.8f},
    {DinoSpecies::Protoceratops, "Protoceratops", "Proto", "Proto", "Herbivorous", "proto.json", Color::Hex(0xc8a060),
     Color::Hex(0xf0e0b8), Color::Hex(0x7a5020), 0.6f},
    {DinoSpecies::Tyrannosaurus, "Tyrannosaurus", "Trex", "Trex", "Carnivorous", "talking_trex.json",
     Color::Hex(0x4a8a4a), Color::Hex(0xc8d8a0), Color::Hex(0x2a4a2a), 2.6f},
};

const char* TalkingController(DinoSpecies s) {
  switch (s) {
    case DinoSpecies::Tyrannosaurus: return "talking_trex.json";
    case DinoSpecies::Raptor: return "talking_raptor.json";
    default: return nullptr;
  }
}

// Each species' own coat pattern, and the two other schemes of its shop shelf: a
// dusky one with another pattern and a pale one with bolder, larger marks.
CoatPattern PatternOf(DinoSpecies s) {
  switch (s) {
    case DinoSpecies::Tyrannosaurus: return CoatPattern::Stripes;
    case DinoSpecies::Raptor: return CoatPattern::Stripes;
    case DinoSpecies::Allosaurus: return CoatPattern::Bands;
    case DinoSpecies::Carnotaurus: return CoatPattern::Rosettes;
    case DinoSpecies::Compsognathus: return CoatPattern::Speckles;
    case DinoSpecies::Microraptor: return CoatPattern::Speckles;
    case DinoSpecies::Ankylosaurus: return CoatPattern::Spots;
    case DinoSpecies::Parasaurolophus: return CoatPattern::Spots;
    case DinoSpecies::Pachycephalosaurus: return CoatPattern::Bands;
    case DinoSpecies::Protoceratops: return CoatPattern::Rosettes;
  }
  return CoatPattern::Spots;
}

engine::TexturePtr MakeSkin(const SpeciesInfo& info, int scheme) {
  CoatScheme coat{info.skin, info.belly, info.marks, PatternOf(info.species), 1};
  if (scheme == 1) {  // a darker, duskier coat, speckled or spotted where the first is not
    coat.base = info.skin * 0.7f;
    coat.marks = Color::Lerp(info.marks, info.belly, 0.35f);
    coat.pattern = coat.pattern == CoatPattern::Speckles ? CoatPattern::Spots : CoatPattern::Speckles;
  } else if (scheme == 2) {  // a pale coat with bolder, larger marks
    coat.base = Color::Lerp(info.skin, Color::white(), 0.35f);
    coat.marks = Color::Lerp(info.marks, info.skin, 0.2f) * 0.8f;
    coat.pattern = coat.pattern == CoatPattern::Stripes ? CoatPattern::Bands : CoatPattern::Stripes;
    coat.scale = 1.4f;
  }
  coat.base.a = coat.belly.a = coat.marks.a = 1;
  auto tex = PaintCoat(coat, static_cast<uint32_t>(static_cast<int>(info.species) * 7919 + scheme * 104729 + 17));
  tex->name = std::string(info.objectName) + "-Skin" + std::to_string(scheme);
  return tex;
}

// The talking face: eyeballs and their lids in one mesh on the head bone (the skull is
// part of the skin), so the blend shapes can shut, squint and widen the eyes. The pupils
// are their own little pieces turning in each eye (see MakePupil), so they can follow
// the player exactly; every lid sits outside them and covers them when it comes down.
// Submeshes: lids (skin), eyeballs.
struct FaceShape {
  const char* name;
  float upper[2];      // per eye: how far the upper lid comes down (1 shut, below 0 raised)
  float lower[2];      // per eye: how far the lower lid comes up
  float tilt = 0;      // upper lids turned about the eye's outward axis: > 0 front corner down
  float scale = 1;     // the whole eye, lids and all
  float flatten[2] = {0, 0};  // the eyeball squashed onto its middle under a shut lid
};

// In the order the talking controllers and the face address them: the eyes-closed shape
// is 7 and the one-eyed shapes 5 and 6 are what the blink shuts; the reactions come last.
const FaceShape kFaceShapes[] = {
    {"browDown", {0.3f, 0.3f}, {0, 0}},
    {"browUp", {-0.35f, -0.35f}, {0, 0}},
    {"snoutWrinkle", {0, 0}, {0, 0}},
    {"cheekPuff", {0, 0}, {0, 0}},
    {"nostrilFlare", {0, 0}, {0, 0}},
    {"squintLeft", {1, 0}, {0, 0}, 0, 1, {0.8f, 0}},
    {"squintRight", {0, 1}, {0, 0}, 0, 1, {0, 0.8f}},
    {"eyesClosed", {1, 1}, {0, 0}, 0, 1, {0.92f, 0.92f}},
    {"eyesWide", {-0.35f, -0.35f}, {0, 0}},
    // Smiling eyes: the lower lids rise into a happy squint.
    {"happy", {0.42f, 0.42f}, {0.7f, 0.7f}},
    // Round eyes with the lids pulled back.
    {"surprised", {-0.55f, -0.55f}, {-0.6f, -0.6f}, 0, 1.16f},
    // Screwed up tight, the brow end lifted.
    {"hurt", {0.62f, 0.62f}, {0.52f, 0.52f}, -0.25f},
    // Narrowed under a lid that slopes down to the snout.
    {"fierce", {0.45f, 0.45f}, {0.15f, 0.15f}, 0.45f},
};

MeshPtr MakeTalkingHead(const RigLayout& rig) {
  auto mesh = std::make_shared<Mesh>(std::string(Info(rig.species).objectName) + "HeadMesh");
  std::vector<std::vector<uint32_t>> lists(2);
  enum class Piece { Ball, Upper, Lower };
  std::vector<int> owner;  // which eye a vertex belongs to
  std::vector<Piece> piece;
  std::vector<float> lidRow;  // lid vertices: how far from the lid's crown to its edge, 0..1
  std::vector<Vector3> eyeCentre;
  std::vector<float> eyeRadius;
  for (const PartDef& p : rig.parts) {
    if (p.bone != rig.head || p.name.rfind("eye_", 0) != 0) continue;
    const int side = static_cast<int>(eyeCentre.size());
    eyeCentre.push_back(p.offset);
    eyeRadius.push_back(p.size.x * 0.5f);
    const MeshPtr sphere = Mesh::CreateSphere(0.5f, 16, 12);
    const Mesh& ball = *sphere;
    uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
    for (size_t i = 0; i < ball.vertices.size(); ++i) {
      mesh->vertices.push_back(p.offset + Vector3::Scale(ball.vertices[i], p.size));
      mesh->normals.push_back(ball.normals[i]);
      mesh->uv.push_back(ball.uv.empty() ? engine::Vector2{} : ball.uv[i]);
      owner.push_back(side);
      piece.push_back(Piece::Ball);
      lidRow.push_back(0);
    }
    for (uint32_t idx : ball.indices) lists[1].push_back(base + idx);
  }
  // The lids: caps of skin over the top and the bottom of each eye, a rim of each showing
  // while the eye is open; each shape moves where the lids' edges come to.
  constexpr int kRows = 6, kSides = 16;
  constexpr float kUpperOpen = 0.75f;  // radians from the top of the eye to the open upper lid's edge
  constexpr float kLowerOpen = 0.5f;   // and from the bottom to the lower lid's
  constexpr float kUpperRadius = 1.12f, kLowerRadius = 1.08f;  // the lower tucks under the upper
  auto lidPoint = [](const Vector3& c, float r, float theta, float phi, bool lower) {
    return c + Vector3{std::sin(theta) * std::cos(phi), lower ? -std::cos(theta) : std::cos(theta),
                       std::sin(theta) * std::sin(phi)} *
                   r;
  };
  for (size_t e = 0; e < eyeCentre.size(); ++e)
    for (bool lower : {false, true}) {
      const float r = eyeRadius[e] * (lower ? kLowerRadius : kUpperRadius);
      const float open = lower ? kLowerOpen : kUpperOpen;
      uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
      for (int i = 0; i <= kRows; ++i)
        for (int k = 0; k < kSides; ++k) {
          float theta = open * i / kRows, phi = 2 * 3.14159265f * k / kSides;
          Vector3 pt = lidPoint(eyeCentre[e], r, theta, phi, lower);
          mesh->vertices.push_back(pt);
          mesh->normals.push_back((pt - eyeCentre[e]).normalized());
          mesh->uv.push_back({0.5f, 0.6f});
          owner.push_back(static_cast<int>(e));
          piece.push_back(lower ? Piece::Lower : Piece::Upper);
          lidRow.push_back(static_cast<float>(i) / kRows);
        }
      for (int i = 0; i < kRows; ++i)
        for (int k = 0; k < kSides; ++k) {
          uint32_t a = base + i * kSides + k, b = base + i * kSides + (k + 1) % kSides;
          uint32_t c = a + kSides, d = b + kSides;
          // Faces outward (clockwise seen from outside).
          for (auto [p0, p1, p2] : {std::array<uint32_t, 3>{a, b, d}, std::array<uint32_t, 3>{a, d, c}}) {
            Vector3 n =
                Vector3::Cross(mesh->vertices[p1] - mesh->vertices[p0], mesh->vertices[p2] - mesh->vertices[p0]);
            if (Vector3::Dot(n, mesh->vertices[p0] - eyeCentre[e]) < 0) std::swap(p1, p2);
            lists[0].insert(lists[0].end(), {p0, p1, p2});
          }
        }
    }
  mesh->SetSubMeshes(lists);
  mesh->RecalculateBounds();
  const size_t n = mesh->vertices.size();
  for (const FaceShape& shape : kFaceShapes) {
    // The lids turn their faces with them: a shut upper lid faces out of the head as the
    // skin round it does, not still up at the sky as it did open (lit like the top of
    // the head, it showed as a pale disc). The eyeball keeps its normals: it is hidden
    // where it is squashed.
    std::vector<Vector3> d(n), dn(n);
    for (size_t i = 0; i < n; ++i) {
      const int eye = owner[i];
      const Vector3& v = mesh->vertices[i];
      const Vector3 c = eyeCentre[eye];
      Vector3 to = v;
      if (piece[i] == Piece::Ball) {
        to.y += (c.y - v.y) * shape.flatten[eye];
      } else {
        const bool lower = piece[i] == Piece::Lower;
        const float amount = lower ? shape.lower[eye] : shape.upper[eye];
        const float open = (lower ? kLowerOpen : kUpperOpen) * lidRow[i];
        // Shut, the upper lid reaches nearly round the eye; up, the lower lid covers
        // its lower half at most.
        const float reach = (lower ? 1.55f : 3.0f) * lidRow[i];
        float theta = amount > 0 ? Mathf::Lerp(open, reach, amount) : open * (1 + amount);
        Vector3 rel = v - c;
        float phi = std::atan2(rel.z, rel.x);
        to = lidPoint(c, rel.magnitude(), theta, phi, lower);
        if (!lower && shape.tilt != 0) {
          // About the outward axis: the crown leans to the snout, so its front edge drops.
          Vector3 q = to - c;
          float ct = std::cos(shape.tilt), st = std::sin(shape.tilt);
          to = c + Vector3{q.x, q.y * ct - q.z * st, q.y * st + q.z * ct};
        }
      }
      to = c + (to - c) * shape.scale;
      d[i] = to - v;
      if (piece[i] != Piece::Ball) dn[i] = (to - c).normalized() - mesh->normals[i];
    }
    mesh->AddBlendShape(shape.name, d, dn);
  }
  mesh->MarkModified();
  return mesh;
}

// A pupil with its iris and glint, round the eye's centre, looking along +Z: the face
// turns it to where the dinosaur looks. Submeshes: iris, pupil, glint.
MeshPtr MakePupil(float radius) {
  auto mesh = std::make_shared<Mesh>("Pupil");
  std::vector<std::vector<uint32_t>> lists(3);
  constexpr int kRings = 4, kSides = 16;
  // A cap of the sphere of `r` round `axis`, `angle` radians wide.
  auto cap = [&](Vector3 axis, float r, float angle, int list) {
    axis = axis.normalized();
    Vector3 side = Vector3::Cross(std::abs(axis.y) > 0.9f ? Vector3{1, 0, 0} : Vector3{0, 1, 0}, axis).normalized();
    Vector3 up = Vector3::Cross(axis, side);
    uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
    auto point = [&](float theta, float phi) {
      return (axis * std::cos(theta) + (side * std::cos(phi) + up * std::sin(phi)) * std::sin(theta)) * r;
    };
    mesh->vertices.push_back(axis * r);
    for (int i = 1; i <= kRings; ++i)
      for (int k = 0; k < kSides; ++k) mesh->vertices.push_back(point(angle * i / kRings, 2 * 3.14159265f * k / kSides));
    auto at = [&](int ring, int k) { return ring == 0 ? base : base + 1 + (ring - 1) * kSides + (k % kSides); };
    auto tri = [&](uint32_t p0, uint32_t p1, uint32_t p2) {
      Vector3 nrm = Vector3::Cross(mesh->vertices[p1] - mesh->vertices[p0], mesh->vertices[p2] - mesh->vertices[p0]);
      if (Vector3::Dot(nrm, mesh->vertices[p0]) < 0) std::swap(p1, p2);  // faces outward
      lists[list].insert(lists[list].end(), {p0, p1, p2});
    };
    for (int k = 0; k < kSides; ++k) tri(at(0, 0), at(1, k), at(1, k + 1));
    for (int i = 1; i < kRings; ++i)
      for (int k = 0; k < kSides; ++k) {
        tri(at(i, k), at(i + 1, k), at(i + 1, k + 1));
        tri(at(i, k), at(i + 1, k + 1), at(i, k + 1));
      }
  };
  cap({0, 0, 1}, radius * 1.012f, 0.5f, 0);
  cap({0, 0, 1}, radius * 1.022f, 0.3f, 1);
  // The sun's little window, up and to the front of the pupil.
  cap({0.16f, 0.22f, 1}, radius * 1.032f, 0.1f, 2);
  for (const Vector3& v : mesh->vertices) mesh->normals.push_back(v.normalized());
  mesh->uv.assign(mesh->vertices.size(), engine::Vector2{0.5f, 0.5f});
  mesh->SetSubMeshes(lists);
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace

DinoRigLibrary::DinoRigLibrary(engine::Engine& engine) : engine_(engine), folder_(DINO_CONTROLLER_DIR) {}

const SpeciesInfo& Info(DinoSpecies species) {
  for (const auto& s : kSpecies)
    if (s.species == species) return s;
  return kSpecies[0];
}

int EyesClosedShapeIndex(DinoSpecies species) {
  return species == DinoSpecies::Tyrannosaurus || species == DinoSpecies::Raptor ? 7 : -1;
}

std::vector<std::string> BonePaths(DinoSpecies species) {
  std::vector<std::string> out;
  for (const BoneDef& b : Layout(species).bones) out.push_back(b.path);
  return out;
}

engine::AnimatorControllerPtr DinoRigLibrary::ControllerFile(const std::string& file) {
  auto it = controllers_.find(file);
  if (it != controllers_.end()) return it->second;
  auto c = engine::AnimatorController::Load(folder_ + "/" + file);
  controllers_[file] = c;  // a failure is remembered too, so it is logged once
  return c;
}

engine::AnimatorControllerPtr DinoRigLibrary::Controller(DinoSpecies species, DinoRole role) {
  const char* file = role == DinoRole::Talking ? TalkingController(species) : Info(species).controller;
  if (!file) {
    engine::Log::Warning(std::string("No talking controller for ") + Info(species).displayName +
                         "; it runs its island controller");
    file = Info(species).controller;
  }
  return ControllerFile(file);
}

engine::AnimationClipLibraryPtr DinoRigLibrary::Clips(DinoSpecies species, DinoRole role) {
  auto key = std::make_pair(static_cast<int>(species), static_cast<int>(role));
  auto it = clips_.find(key);
  if (it != clips_.end()) return it->second;
  auto lib = std::make_shared<engine::AnimationClipLibrary>();
  if (auto controller = Controller(species, role)) {
    for (const auto& layer : controller->layers)
      for (const auto& state : layer.states) {
        if (state.clip.empty() || lib->Contains(state.clip)) continue;
        size_t bar = state.clip.find('|');
        std::string shortName = bar == std::string::npos ? state.clip : state.clip.substr(bar + 1);
        bool known = false;
        lib->Add(MakeProceduralClip(species, state.clip, shortName, &known));
        if (!known)
          engine::Log::Warning("No motion for clip \"" + state.clip + "\"; it breathes in place");
      }
  }
  clips_[key] = lib;
  return lib;
}

const std::vector<engine::TexturePtr>& DinoRigLibrary::Skins(DinoSpecies species) {
  auto& v = skins_[static_cast<int>(species)];
  if (v.empty())
    for (int i = 0; i < 3; ++i) v.push_back(MakeSkin(Info(species), i));
  return v;
}

MeshPtr DinoRigLibrary::UnitMesh(int shape) {
  auto& m = meshes_[shape];
  if (!m) {
    switch (static_cast<PartShape>(shape)) {
      case PartShape::Box: m = Mesh::CreateBox({1, 1, 1}); break;
      case PartShape::Sphere: m = Mesh::CreateSphere(0.5f, 16, 12); break;
      case PartShape::Capsule: m = Mesh::CreateCapsule(0.5f, 1.0f, 12, 4); break;
    }
  }
  return m;
}

MeshPtr DinoRigLibrary::BodyMesh(DinoSpecies species) {
  auto& m = bodies_[static_cast<int>(species)];
  if (!m) m = LoadOrMakeBodyMesh(engine_, Layout(species));
  return m;
}

GameObject* BuildDinosaur(DinoSpecies species, const DinoBuildSettings& settings) {
  engine::Engine& eng = engine::Engine::Get();
  DinoRigLibrary& library = eng.System<DinoRigLibrary>();
  const SpeciesInfo& info = Info(species);
  RigLayout rig = Layout(species);

  eng.BeginConstruction();
  GameObject* top = GameObject::Create(settings.name.empty() ? info.displayName : settings.name, settings.parent);
  top->transform()->SetPositionAndRotation(settings.position, settings.rotation);

  std::vector<Transform*> bones(rig.bones.size(), nullptr);
  for (size_t i = 0; i < rig.bones.size(); ++i) {
    const BoneDef& b = rig.bones[i];
    Transform* parent = b.parent < 0 ? top->transform() : bones[b.parent];
    GameObject* go = GameObject::Create(b.name, parent);
    go->transform()->SetLocalPosition(b.local);
    bones[i] = go->transform();
  }
  GameObject* speciesObject = bones[rig.speciesObject]->gameObject();
  speciesObject->SetTag(info.diet);

  // One material per colour role, shared by this dinosaur's parts; the body takes the
  // chosen skin texture.
  const auto& skins = library.Skins(species);
  auto colourOf = [&](PartColour c) {
    switch (c) {
      case PartColour::Skin: return info.skin;
      case PartColour::Belly: return info.belly;
      case PartColour::Marks: return info.marks;
      case PartColour::Eye: return Color::Hex(0x1a1410);
      case PartColour::Glint: return Color::white();
      case PartColour::Claw: return Color::Hex(0xeee8d0);
      case PartColour::Mouth: return Color::Hex(0xb05050);
    }
    return Color::white();
  };
  std::map<int, engine::MaterialPtr> materials;
  auto material = [&](PartColour c) {
    auto& m = materials[static_cast<int>(c)];
    if (!m) m = engine::Material::Create(std::string(info.objectName) + "-" + std::to_string(static_cast<int>(c)), colourOf(c));
    return m;
  };
  auto bodyMaterial = engine::Material::Create(std::string(info.objectName) + "-Body", Color::white());
  int skin = skins.empty() ? 0 : std::clamp(settings.skin, 0, static_cast<int>(skins.size()) - 1);
  if (!skins.empty()) bodyMaterial->SetMainTexture(skins[skin]);

  const bool talkingHead = settings.role == DinoRole::Talking && EyesClosedShapeIndex(species) >= 0;
  SeatEyes(rig, DesignSkin(rig));
  std::map<int, int> leadingParts;  // per bone: parts already placed before its child bones
  for (const PartDef& p : rig.parts) {
    bool eyePiece = p.bone == rig.head && (p.name.rfind("eye_", 0) == 0 || p.name.rfind("glint_", 0) == 0);
    if (talkingHead && eyePiece) continue;  // they are part of the head mesh
    if (p.body) {
      // The skin: one mesh over the whole body, bent by every bone.
      GameObject* skinObject = GameObject::Create("body_part", bones[p.bone]);
      skinObject->transform()->SetSiblingIndex(leadingParts[p.bone]++);
      skinObject->AddComponent<engine::MeshFilter>(library.BodyMesh(species));
      auto* r = skinObject->AddComponent<engine::SkinnedMeshRenderer>();
      r->SetSharedMaterials({bodyMaterial, material(PartColour::Claw), material(PartColour::Eye)});
      r->rootBone = bones[rig.root];
      r->bones.assign(bones.begin(), bones.end());
      // A soft rim of light round the figure, kept whatever coat the body wears.
      engine::MaterialPropertyBlock rim;
      rim.SetFloat("_Rim", kBodyRim);
      r->SetPropertyBlock(rim);
    }
    GameObject* go = GameObject::Create(p.body ? "torso_part" : p.name, bones[p.bone]);
    Transform* t = go->transform();
    if (p.firstChild && !p.body) t->SetSiblingIndex(leadingParts[p.bone]++);
    if (talkingHead && p.headMesh) {
      // Built in head space at full size, so the blend shapes move real distances.
      MeshPtr mesh = MakeTalkingHead(rig);
      go->AddComponent<engine::MeshFilter>(mesh);
      auto* r = go->AddComponent<engine::SkinnedMeshRenderer>();
      auto white = engine::Material::Create(std::string(info.objectName) + "-EyeWhite", Color::Hex(0xf6f0e2));
      r->SetSharedMaterials({material(PartColour::Skin), white});
      r->rootBone = bones[rig.head];
      // A pupil in each eye, looking out and a little ahead until the face turns it.
      auto iris = engine::Material::Create(std::string(info.objectName) + "-Iris", Color::Hex(0xd89a2a));
      for (int e : rig.eyes) {
        const PartDef& eye = rig.parts[e];
        GameObject* pupil = GameObject::Create("pupil_" + eye.name.substr(4), bones[rig.head]);
        pupil->transform()->SetLocalPosition(eye.offset);
        float side = eye.offset.x >= 0 ? 1.0f : -1.0f;
        pupil->transform()->SetLocalRotation(Quaternion::LookRotation(Vector3{side * 0.8f, 0, 0.6f}, Vector3::up()));
        pupil->AddComponent<engine::MeshFilter>(MakePupil(eye.size.x * 0.5f));
        pupil->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(
            {iris, material(PartColour::Eye), material(PartColour::Glint)});
      }
      continue;
    }
    t->SetLocalPosition(p.offset);
    t->SetLocalRotation(p.rotation);
    t->SetLocalScale(p.skinned ? p.size * 0.8f : p.size);
    go->AddComponent<engine::MeshFilter>(library.UnitMesh(static_cast<int>(p.shape)));
    if (p.skinned) {
      // Inside the skin, where nothing shows it: the hip piece this rig's record
      // expects before the body.
      auto* r = go->AddComponent<engine::SkinnedMeshRenderer>(material(p.colour));
      r->rootBone = bones[rig.root];
    } else if (eyePiece) {
      go->AddComponent<engine::MeshRenderer>(material(p.colour));
    }
  }

  auto* animator = top->AddComponent<engine::Animator>();
  animator->SetClips(library.Clips(species, settings.role));
  animator->SetController(library.Controller(species, settings.role));
  // The talking scene walks the dinosaur with its navigation agent.
  animator->applyRootMotion = settings.role == DinoRole::Island;
  eng.EndConstruction();
  return top;
}

}  // namespace content
