#include "content/walkscene/IslandDinosaur.h"

#include <algorithm>

#include "content/walkscene/IslandSounds.h"
#include "creature/shared.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "island/SpeciesControllers.h"

namespace walkscene {

using namespace engine;
using content::DinoSpecies;

bool SpeciesOfController(const std::string& c, DinoSpecies& s) {
  struct Pair {
    const char* cls;
    DinoSpecies species;
  };
  static const Pair kPairs[] = {
      {"ankyMove", DinoSpecies::Ankylosaurus},      {"compMove", DinoSpecies::Compsognathus},
      {"Allosaurus", DinoSpecies::Allosaurus},      {"MicroraptorMove", DinoSpecies::Microraptor},
      {"paraMove", DinoSpecies::Parasaurolophus},   {"rapMove", DinoSpecies::Raptor},
      {"carnMove", DinoSpecies::Carnotaurus},       {"pachy2", DinoSpecies::Pachycephalosaurus},
      {"protoMove", DinoSpecies::Protoceratops},    {"proto", DinoSpecies::Protoceratops},
  };
  for (const Pair& p : kPairs)
    if (c == p.cls) {
      s = p.species;
      return true;
    }
  return false;
}

float MoveSpeedFor(DinoSpecies species) {
  // A force F on a body of mass 1 with drag 4 settles at F / 4; the stick's walk force
  // is twice MoveSpeed, so MoveSpeed twice the walk cycle's speed walks in step.
  auto clips = Engine::Get().System<content::DinoRigLibrary>().Clips(species, content::DinoRole::Island);
  std::string walk = std::string(content::Info(species).statePrefix) + "|Walk";
  float speed = clips && clips->Contains(walk) ? clips->Find(walk)->rootMotion.forwardSpeed : 1.5f;
  return std::max(2.0f, 2.0f * speed);
}

namespace {

// The box around the drawn body in the object's own space, from the renderers' bounds
// in the rest pose.
Bounds LocalBodyBounds(GameObject* top) {
  Transform* t = top->transform();
  bool any = false;
  Bounds all;
  for (Renderer* r : top->GetComponentsInChildren<Renderer>()) {
    Bounds b = r->bounds();
    for (int corner = 0; corner < 8; ++corner) {
      Vector3 p{corner & 1 ? b.max().x : b.min().x, corner & 2 ? b.max().y : b.min().y,
                corner & 4 ? b.max().z : b.min().z};
      Vector3 l = t->InverseTransformPoint(p);
      if (!any) all = Bounds(l, Vector3::zero());
      else all.Encapsulate(l);
      any = true;
    }
  }
  return any ? all : Bounds(Vector3{0, 0.5f, 0}, Vector3{1, 1, 1});
}

}  // namespace

island::SpeciesController* BuildIslandDinosaur(const IslandDinosaurSettings& s) {
  DinoSpecies species;
  if (!SpeciesOfController(s.className, species)) {
    Log::Error("No island dinosaur runs the controller \"" + s.className + "\"");
    return nullptr;
  }
  const content::SpeciesInfo& info = content::Info(species);
  content::DinoBuildSettings b;
  b.name = s.player ? std::string("Player_") + info.displayName : info.displayName;
  b.role = content::DinoRole::Island;
  b.position = s.position;
  b.rotation = Quaternion::Euler(0, s.yaw, 0);
  b.skin = s.skin;
  GameObject* top = content::BuildDinosaur(species, b);
  top->SetTag("Creature");

  Engine& eng = Engine::Get();
  eng.BeginConstruction();
  // The controller's forces carry the body (the stick's push, the ground spring, the
  // state table's jumps), so the clips only pose it.
  if (auto* animator = top->GetComponent<Animator>()) animator->applyRootMotion = false;

  auto* body = top->AddComponent<Rigidbody>();
  body->SetMass(1);
  body->SetDrag(4);
  body->SetAngularDrag(4);
  body->SetUseGravity(false);  // the physics step pulls it down itself when it is in the air
  body->SetFreezeRotation(true);
  // The collider keeps clear of the feet: the ground spring holds the body at the
  // ground altitude, the box only meets trees, rocks and other creatures.
  Bounds local = LocalBodyBounds(top);
  Vector3 mn = local.min(), mx = local.max();
  float lift = (mx.y - mn.y) * 0.25f;
  auto* box = top->AddComponent<BoxCollider>();
  box->SetCenter({local.center.x, (mn.y + lift + mx.y) * 0.5f, local.center.z});
  box->SetSize({std::max(0.05f, mx.x - mn.x) * 0.8f, std::max(0.05f, mx.y - mn.y - lift),
                std::max(0.05f, mx.z - mn.z) * 0.85f});

  if (s.className == "proto") {
    // The self-driven protoceratops feels creatures that walk into it.
    auto* feel = top->AddComponent<BoxCollider>();
    feel->SetIsTrigger(true);
    feel->SetCenter(box->center());
    feel->SetSize(box->size() * 1.3f);
  }
  top->AddComponent<AudioSource>();  // 0: the voice
  top->AddComponent<AudioSource>();  // 1: steps, splashes, bites, falls

  auto* record = top->AddComponent<shared>();
  record->IsPlayer = s.player;
  record->AI = !s.player;
  record->behavior = s.player ? "Player" : "";
  const auto& skins = eng.System<content::DinoRigLibrary>().Skins(species);
  record->skin = skins;
  record->eyes = skins;  // the eyes share the skin's colours
  record->BodySkin = static_cast<shared::skinselect>(std::clamp(s.skin, 0, 2));

  island::SpeciesController* c = island::AddSpeciesController(top, s.className);
  IslandSounds& sounds = eng.System<IslandSounds>();
  for (const std::string& field : c->table().clips) c->clips[field] = sounds.Clip(field);
  if (c->table().bonesOnObject)
    for (const island::BoneField& f : c->table().bones)
      if (Transform* bone = top->transform()->Find(f.path)) c->bones[f.field] = bone;
  c->MoveSpeed = MoveSpeedFor(species);
  eng.EndConstruction();
  return c;
}

}  // namespace walkscene
