/*
 * Turns level lists in JSON text into playable objects in two stages. ParseLevels first reads the
 * text into plain LevelData, repairing or skipping bad entries and leaving out levels that could
 * not be played. MakeLevelPrefab then wraps one LevelData in a prefab whose callback runs
 * BuildLevel, so no object exists until the prefab is built. Each piece starts as a visible shape
 * from Solid, and BuildLevel adds whatever colliders, bodies and behaviours its kind needs.
 */
#include "content/minigames_physicsball/PhysicsBallLevels.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/platform/JsonRecord.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "minigames/physicsball/PhysicsBall.h"

using namespace engine;

namespace physicsball {

namespace {

// Reads an optional number. A missing key, a value of another type or a result that is not finite
// gives the fallback, so NaN and infinity never reach positions or sizes.
float Number(const Json& j, const char* key, float fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return fallback;
  const float v = it->get<float>();
  return std::isfinite(v) ? v : fallback;
}

// Reads one named list for any kind of piece; each kind later uses just the fields it needs. A
// missing list is normal and gives an empty result, while a value that is not a list is logged.
// Entries that are not objects are skipped silently.
std::vector<LevelPiece> Pieces(const Json& level, const char* key, const std::string& where) {
  std::vector<LevelPiece> out;
  auto it = level.find(key);
  if (it == level.end()) return out;
  if (!it->is_array()) {
    Log::Warning(where + ": \"" + key + "\" is not a list; ignored");
    return out;
  }
  for (const Json& p : *it) {
    if (!p.is_object()) continue;
    LevelPiece piece;
    piece.x = Number(p, "x", 0);
    piece.y = Number(p, "y", 0);
    // Sizes feed meshes and colliders, so the sign is dropped: -2 becomes 2.
    piece.w = std::fabs(Number(p, "w", 1));
    piece.h = std::fabs(Number(p, "h", 1));
    piece.angle = Number(p, "angle", 0);
    piece.speed = Number(p, "speed", 0);
    piece.dx = Number(p, "dx", 0);
    piece.dy = Number(p, "dy", 0);
    // A shuttle quicker than this only shakes; slower ones are fine.
    piece.period = std::max(0.5f, Number(p, "period", 4));
    auto name = p.find("name");
    // The name matters for balls, where it picks the colour and names the object.
    piece.name = name != p.end() && name->is_string() ? name->get<std::string>() : "Ball";
    out.push_back(piece);
  }
  return out;
}

// Reads the solution as lists of x, y pairs. A bad point is dropped but its stroke goes on, so
// [[0,0],[1],[2,1]] becomes a line from (0,0) to (2,1). A stroke left with fewer than two points
// is discarded, as it draws no line.
std::vector<Stroke> Strokes(const Json& level, const std::string& where) {
  std::vector<Stroke> out;
  auto it = level.find("solution");
  if (it == level.end()) return out;
  if (!it->is_array()) {
    Log::Warning(where + ": \"solution\" is not a list; ignored");
    return out;
  }
  for (const Json& stroke : *it) {
    if (!stroke.is_array()) continue;
    Stroke s;
    for (const Json& pt : stroke)
      if (pt.is_array() && pt.size() == 2 && pt[0].is_number() && pt[1].is_number())
        s.push_back({pt[0].get<float>(), pt[1].get<float>()});
    if (s.size() >= 2) out.push_back(std::move(s));
  }
  return out;
}

// Moving pieces carry a kinematic body the shuttle drives, so what they push feels it.
void MakeMoving(GameObject* go, const LevelPiece& p) {
  // A still piece gets no body here and keeps just what the caller gave it.
  if (!p.moves()) return;
  go->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
  auto* s = go->AddComponent<Shuttle>();
  s->travel = {p.dx, p.dy};
  s->period = p.period;
}

// Makes only the visible part: placement, mesh and a material that glows at 35% of its colour. It
// does not read w or h, so the caller must build the mesh to size and add a collider to match.
GameObject* Solid(const std::string& name, Transform* parent, const LevelPiece& p, MeshPtr mesh, Color color) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition({p.x, p.y, 0});
  go->transform()->SetLocalEulerAngles({0, 0, p.angle});
  go->AddComponent<MeshFilter>(std::move(mesh));
  auto mat = Material::Create(name, color);
  mat->SetColor("_EmissionColor", Color{color.r * 0.35f, color.g * 0.35f, color.b * 0.35f, 1});
  go->AddComponent<MeshRenderer>(mat);
  return go;
}

// Any name other than Ball2 and Ball3, including the default "Ball", gives orange.
Color BallColor(const std::string& name) {
  if (name == "Ball3") return Color{0.08f, 0.08f, 0.1f, 1};
  if (name == "Ball2") return Color{0.2f, 0.45f, 0.95f, 1};
  return Color{0.95f, 0.45f, 0.15f, 1};
}

// Everything is parented to the root and placed in its local space, so moving the root moves the
// whole level.
void BuildLevel(GameObject& root, const LevelData& level) {
  Transform* t = root.transform();
  const Color stone{0.45f, 0.42f, 0.40f, 1};
  for (const LevelPiece& p : level.blocks) {
    GameObject* go = Solid("Block", t, p, Mesh::CreateBox({p.w, p.h, 0.6f}), stone);
    go->AddComponent<BoxCollider2D>()->SetSize({p.w, p.h});
    MakeMoving(go, p);
  }
  for (const LevelPiece& p : level.levers) {
    GameObject* go = Solid("Lever", t, p, Mesh::CreateBox({p.w, p.h, 0.6f}), Color{0.78f, 0.52f, 0.25f, 1});
    auto* rb = go->AddComponent<Rigidbody2D>();
    // Pinned at the middle: it tips under a ball or a line and never slides away.
    rb->SetConstraints(RigidbodyConstraints2D::FreezePosition);
    // Mass follows area, with a floor for small levers: 3 by 0.2 gives 1.2, while 1 by 0.2 would
    // give 0.4 and is raised to 0.5.
    rb->SetMass(std::max(0.5f, p.w * p.h * 2));
    rb->SetAngularDrag(0.5f);
    go->AddComponent<BoxCollider2D>()->SetSize({p.w, p.h});
    // The pin, drawn so the player sees where it turns.
    LevelPiece pin = p;
    // The pin is a sibling of the lever, not a child, and has no collider, so it neither turns
    // with the lever nor blocks anything.
    pin.angle = 0;
    Solid("LeverPin", t, pin, Mesh::CreateSphere(0.16f), Color{0.3f, 0.3f, 0.32f, 1});
  }
  for (const LevelPiece& p : level.rotors) {
    GameObject* go = Solid("Rotor", t, p, Mesh::CreateBox({p.w, p.h, 0.6f}), Color{0.6f, 0.35f, 0.75f, 1});
    // Kinematic, so gravity and hits from balls do not disturb the turning; speed is applied
    // around z only.
    go->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    go->AddComponent<BoxCollider2D>()->SetSize({p.w, p.h});
    go->AddComponent<AutoRotate>()->RotationSpeed = {0, 0, p.speed};
  }
  for (const LevelPiece& p : level.targets) {
    GameObject* go = Solid("Target", t, p, Mesh::CreateBox({p.w, p.h, 0.2f}), Color{0.2f, 0.85f, 0.35f, 1});
    auto* box = go->AddComponent<BoxCollider2D>();
    box->SetSize({p.w, p.h});
    // The cup area is a trigger that balls can enter; the solid part is the separate floor below.
    box->SetIsTrigger(true);
    go->AddComponent<Target>();
    // The cup's floor, so a ball that arrives stays in it; a moving cup carries it along.
    LevelPiece floor = p;
    // Half the cup's height plus half the floor's thickness of 0.2. For a cup at y 0 with height 1
    // this is -0.6, which puts the floor's top at -0.5, level with the cup's lower edge.
    floor.y = p.y - p.h * 0.5f - 0.1f;
    floor.angle = 0;
    GameObject* base = Solid("TargetBase", t, floor, Mesh::CreateBox({p.w + 0.3f, 0.2f, 0.6f}),
                             Color{0.1f, 0.5f, 0.2f, 1});
    // Only a moving cup adopts its floor. The position must then be set again relative to the cup,
    // and the floor follows the cup's tilt, whereas under a still cup it stays level.
    if (p.moves()) {
      base->transform()->SetParent(go->transform(), false);
      base->transform()->SetLocalPosition({0, -p.h * 0.5f - 0.1f, 0});
      base->transform()->SetLocalEulerAngles({0, 0, 0});
    }
    base->AddComponent<BoxCollider2D>()->SetSize({p.w + 0.3f, 0.2f});
    MakeMoving(go, p);
  }
  for (const LevelPiece& p : level.stars) {
    LevelPiece s = p;
    // Turns the square into a diamond. Stars have a fixed size, so w and h from the file have no
    // effect; the 0.3 trigger circle lies between the half side of 0.25 and the corner at about
    // 0.35.
    s.angle = 45;
    GameObject* go = Solid("Star", t, s, Mesh::CreateBox({0.5f, 0.5f, 0.2f}), Color{1.0f, 0.85f, 0.1f, 1});
    auto* c = go->AddComponent<CircleCollider2D>();
    c->SetRadius(0.3f);
    c->SetIsTrigger(true);
    go->AddComponent<Star>();
  }
  for (const LevelPiece& p : level.bombs) {
    GameObject* go = Solid("Bomb", t, p, Mesh::CreateSphere(0.4f), Color{0.25f, 0.05f, 0.05f, 1});
    auto* c = go->AddComponent<CircleCollider2D>();
    c->SetRadius(0.4f);
    c->SetIsTrigger(true);
    auto* bomb = go->AddComponent<Bomb>();
    // The explosion is built by this callback when the prefab is spawned, and it schedules its own
    // removal after 0.4 seconds, so the bomb need not keep track of it.
    bomb->_explosion = Prefab{"Explosion", [](GameObject& e) {
                                e.AddComponent<MeshFilter>(Mesh::CreateSphere(0.9f));
                                auto mat = Material::Create("Explosion", Color{1.0f, 0.55f, 0.1f, 1});
                                mat->SetColor("_EmissionColor", Color{0.9f, 0.4f, 0.05f, 1});
                                e.AddComponent<MeshRenderer>(mat);
                                Destroy(&e, 0.4f);
                              }};
  }
  for (const LevelPiece& p : level.dieAreas) {
    GameObject* go = Solid("DieArea", t, p, Mesh::CreateBox({p.w, p.h, 0.2f}), Color{0.9f, 0.15f, 0.15f, 1});
    auto* box = go->AddComponent<BoxCollider2D>();
    box->SetSize({p.w, p.h});
    box->SetIsTrigger(true);
    go->AddComponent<DieArea>();
  }
  for (const LevelPiece& p : level.balls) {
    LevelPiece b = p;
    b.angle = 0;
    GameObject* go = Solid(p.name, t, b, Mesh::CreateSphere(kBallRadius), BallColor(p.name));
    // The tag is the same for every ball, whatever its name, so code can recognise Ball2 and Ball3
    // without knowing the names.
    go->SetTag("Ball");
    auto* rb = go->AddComponent<Rigidbody2D>();
    // Continuous checks keep a fast ball from passing through thin pieces, such as the 0.2 thick
    // cup floor, between two physics steps.
    rb->SetContinuousCollision(true);
    auto* c = go->AddComponent<CircleCollider2D>();
    c->SetRadius(kBallRadius);
    c->SetFriction(0.3f);
    go->AddComponent<Ball>();
  }
}

}  // namespace

// Problems with the whole text give an empty list, while a bad level costs only itself. The source
// name is used just for log messages.
std::vector<LevelData> ParseLevels(std::string_view json, const std::string& source) {
  std::vector<LevelData> out;
  std::string error;
  auto doc = ParseJson(json, &error);
  if (!doc || !doc->is_object()) {
    Log::Error(source + ": not a level file (" + error + ")");
    return out;
  }
  auto levels = doc->find("levels");
  if (levels == doc->end() || !levels->is_array()) {
    Log::Error(source + ": no \"levels\" list");
    return out;
  }
  int index = 0;
  for (const Json& l : *levels) {
    // Counted before any check, so logs give the place in the file starting at 1. If the second of
    // three levels is left out, the third is still logged as level 3 but is returned at index 1.
    ++index;
    const std::string where = source + " level " + std::to_string(index);
    if (!l.is_object()) {
      Log::Error(where + ": not an object; left out");
      continue;
    }
    LevelData d;
    d.balls = Pieces(l, "balls", where);
    d.blocks = Pieces(l, "blocks", where);
    d.rotors = Pieces(l, "rotors", where);
    d.levers = Pieces(l, "levers", where);
    d.targets = Pieces(l, "targets", where);
    d.stars = Pieces(l, "stars", where);
    d.bombs = Pieces(l, "bombs", where);
    d.dieAreas = Pieces(l, "dieAreas", where);
    d.solution = Strokes(l, where);
    if (auto idea = l.find("idea"); idea != l.end() && idea->is_string()) d.idea = idea->get<std::string>();
    // Tested on the parsed lists, so a "balls" list holding only invalid entries counts as empty
    // too.
    if (d.balls.empty() || d.targets.empty()) {
      Log::Error(where + ": a level needs a ball and a target; left out");
      continue;
    }
    out.push_back(std::move(d));
  }
  return out;
}

// Mode 1 picks the multi list and every other value the single one. The text is parsed again on
// each call.
std::vector<LevelData> ModeLevels(int mode) {
  return mode == 1 ? ParseLevels(kMultiLevelsJson, "levels/multi.json")
                   : ParseLevels(kSingleLevelsJson, "levels/single.json");
}

// The callback holds its own copy of the level, so the prefab stays usable after the caller's list
// is gone. The number only goes into the name.
Prefab MakeLevelPrefab(const LevelData& level, int number) {
  return Prefab{"Level" + std::to_string(number), [level](GameObject& root) { BuildLevel(root, level); }};
}

}  // namespace physicsball
