#include "content/creature/CreatureContent.h"

#include <algorithm>

#include "content/creature/DrinkingWater.h"
#include "content/creature/WildController.h"
#include "content/island/IslandBuilder.h"
#include "content/island/LandscapeKit.h"
#include "island/IslandWater.h"
#include "island/SpeciesTable.h"
#include "content/scenes/Managers.h"
#include "content/scenes/SceneKit.h"
#include "creature/RandomDino.h"
#include "creature/TestSpawn.h"
#include "creature/manager.h"
#include "creature/shared.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/terrain/Terrain.h"

using namespace engine;
using content::DinoSpecies;

namespace creature_content {

namespace {

constexpr float kWildRigScale = 2;

// Eye colours chosen by `shared::EyesSkin`: sixteen small solid textures.
std::vector<TexturePtr> EyeTextures() {
  static const uint32_t colours[16] = {0x1a1410, 0x3a2410, 0x203a10, 0x102a3a, 0x3a1030, 0x4a3a10,
                                       0x101010, 0x2a2a2a, 0x5a3010, 0x10304a, 0x304a10, 0x4a1010,
                                       0x2a104a, 0x104a3a, 0x4a4a10, 0x3a3a3a};
  std::vector<TexturePtr> out;
  for (uint32_t c : colours) {
    Color col = Color::Hex(c);
    auto t = std::make_shared<Texture2D>(4, 4, Color32{static_cast<uint8_t>(col.r * 255),
                                                       static_cast<uint8_t>(col.g * 255),
                                                       static_cast<uint8_t>(col.b * 255), 255});
    out.push_back(t);
  }
  return out;
}

struct LegNames {
  WildLegKind kind;
  std::vector<std::string> fr, fl, br, bl;
};

LegNames LegsOf(DinoSpecies s) {
  switch (s) {
    case DinoSpecies::Ankylosaurus:
    case DinoSpecies::Parasaurolophus:
    case DinoSpecies::Protoceratops:
      return {WildLegKind::Quadruped,
              {"right arm0", "right arm1", "right hand"},
              {"left arm0", "left arm1", "left hand"},
              {"right hips", "right leg", "right foot"},
              {"left hips", "left leg", "left foot"}};
    case DinoSpecies::Compsognathus:
    case DinoSpecies::Raptor:
    case DinoSpecies::Microraptor:
      return {WildLegKind::SmallBiped,
              {},
              {},
              {"right leg0", "right leg1", "right foot0", "right foot1"},
              {"left leg0", "left leg1", "left foot0", "left foot1"}};
    case DinoSpecies::Allosaurus:
      return {WildLegKind::LargeBiped,
              {},
              {},
              {"D:bjRightThigh", "D:bjRightCalf", "D:bjRightFoot", "D:bjRightToeMid01"},
              {"D:bjLeftThigh", "D:bjLeftCalf", "D:bjLeftFoot", "D:bjLeftToeMid01"}};
    default:
      return {WildLegKind::LargeBiped,
              {},
              {},
              {"right hips", "right leg", "right foot0", "right foot1"},
              {"left hips", "left leg", "left foot0", "left foot1"}};
  }
}

// The animator indices of each species' idles, eating, drinking and sleeping.
void SetIndices(WildController& w, DinoSpecies s) {
  switch (s) {
    case DinoSpecies::Ankylosaurus:
      w.idle1 = 1, w.idle2 = 2, w.idle3 = 3, w.idle4 = 0, w.eat = 4, w.drink = 5, w.sleep = 6;
      w.maxYaw = 25, w.maxPitch = 10, w.maxCrouch = 4, w.angT = 0.025f;
      break;
    case DinoSpecies::Pachycephalosaurus:
      w.idle1 = 1, w.idle2 = 2, w.idle3 = 3, w.idle4 = 0, w.eat = 4, w.drink = 5, w.sleep = 6;
      w.maxYaw = 25, w.maxPitch = 12, w.maxCrouch = 6, w.angT = 0.1f;
      break;
    case DinoSpecies::Parasaurolophus:
      w.idle1 = 1, w.idle2 = 2, w.idle3 = 3, w.idle4 = 0, w.eat = 5, w.drink = 6, w.sleep = 7;
      w.maxYaw = 20, w.maxPitch = 15, w.maxCrouch = 4, w.angT = 0.025f;
      break;
    case DinoSpecies::Protoceratops:
      w.idle1 = 1, w.idle2 = 2, w.idle3 = 3, w.idle4 = 4, w.eat = 5, w.drink = 6, w.sleep = 7;
      w.maxYaw = 20, w.maxPitch = 15, w.maxCrouch = 2, w.angT = 0.05f;
      break;
    case DinoSpecies::Compsognathus:
    case DinoSpecies::Raptor:
    case DinoSpecies::Microraptor:
      w.idle1 = 1, w.idle2 = 2, w.idle3 = 3, w.idle4 = 4, w.eat = 5, w.drink = 6, w.sleep = 7;
      w.maxYaw = 16, w.maxPitch = 9, w.maxCrouch = 2.5f, w.angT = 0.15f;
      w.groundSpring = 32;
      break;
    default:
      w.idle1 = 1, w.idle2 = 2, w.idle3 = 3, w.idle4 = 4, w.eat = 5, w.drink = 6, w.sleep = 7;
      w.maxYaw = 25, w.maxPitch = 12, w.maxCrouch = 7, w.angT = 0.075f;
      break;
  }
}

}  // namespace

Prefab BloodSplash() {
  return {"BloodSplash", [](GameObject& go) {
            auto* ps = go.AddComponent<ParticleSystem>();
            ps->loop = false;
            ps->duration = 0.6f;
            ps->startLifetime = 0.6f;
            ps->startLifetimeRandom = 0.2f;
            ps->startSpeed = 4;
            ps->startSpeedRandom = 2;
            ps->startSize = 0.5f;
            ps->startSizeRandom = 0.2f;
            ps->startColor = Color{0.75f, 0.05f, 0.05f, 1};
            ps->endColor = Color{0.45f, 0.02f, 0.02f, 1};
            ps->gravityModifier = 1.5f;
            ps->rateOverTime = 0;
            ps->bursts = {{0, 18}};
            ps->shape = ParticleShape::Cone;
            ps->shapeAngle = 35;
            ps->shapeRadius = 0.2f;
            ps->simulationSpace = ParticleSimulationSpace::World;
            ps->SetSharedMaterial(Material::Create("BloodSplash", Color::white()));
          }};
}

Prefab WildDinosaur(DinoSpecies species, const std::string& name, Decorate decorate) {
  std::string objectName = name.empty() ? content::Info(species).displayName : name;
  return {objectName, [species, objectName, decorate](GameObject& root) {
            content::DinoBuildSettings settings;
            settings.name = objectName + "Rig";
            GameObject* rig = content::BuildDinosaur(species, settings);
            // The rig's pieces move under the prefab's root, which the pool and the
            // record own.
            std::vector<Transform*> children(rig->transform()->children().begin(),
                                             rig->transform()->children().end());
            for (Transform* c : children) c->SetParent(root.transform(), false);
            // The island shrinks its wild dinosaurs to about half (their record's scale
            // is 0.4 to 0.6), so the rig is built twice the player's size: a wild one of
            // scale 0.5 stands as tall as the player's own.
            if (!children.empty()) children[0]->SetLocalScale({kWildRigScale, kWildRigScale, kWildRigScale});
            Animator* rigAnimator = rig->GetComponent<Animator>();
            auto* anm = root.AddComponent<Animator>();
            anm->SetClips(rigAnimator->clips());
            anm->SetController(rigAnimator->runtimeAnimatorController());
            Engine::Get().DestroyImmediate(rig);
            root.SetTag("Creature");

            const float hip = content::Info(species).hipHeight * kWildRigScale;
            auto* body = root.AddComponent<Rigidbody>();
            body->SetUseGravity(false);
            body->SetMass(1);
            body->SetDrag(4);
            body->SetAngularDrag(4);
            body->SetFreezeRotation(true);
            auto* capsule = root.AddComponent<CapsuleCollider>();
            capsule->SetDirection(2);
            capsule->SetRadius(hip * 0.45f);
            capsule->SetHeight(hip * 2.2f);
            capsule->SetCenter({0, hip * 1.05f, 0});
            body->SetCenterOfMass({0, hip, 0});

            auto* record = root.AddComponent<shared>();
            record->AI = true;
            record->blood = BloodSplash();
            record->skin = Engine::Get().System<content::DinoRigLibrary>().Skins(species);
            record->eyes = EyeTextures();
            // A fight is decided in a few dozen blows: hunters bite hard, plant eaters
            // butt and club, the armoured ankylosaur shrugs off part of every blow.
            const bool hunter = content::Info(species).diet == std::string("Carnivorous");
            // Without separate jaw, head and tail colliders every blow counts as one by
            // "another part", which costs a hunter 15 more; thick hides make up for it.
            record->DamageMultiplier = hunter ? 20.0f : 4.0f;
            record->ArmorMultiplier = hunter ? 6.0f : (species == DinoSpecies::Ankylosaurus ? 4.0f : 0.0f);
            root.AddComponent<AudioSource>();
            root.AddComponent<AudioSource>();

            auto* walker = root.AddComponent<WildController>();
            LegNames legs = LegsOf(species);
            walker->legs = legs.kind;
            SetIndices(*walker, species);
            // The island's species tables know each species' animator indices, look
            // limits and ground spring; the guesses above stand where none matches.
            for (const island::SpeciesTable& t : island::AllSpeciesTables()) {
              if (t.prefix != content::Info(species).statePrefix || t.className == "proto" ||
                  t.className == "Allosaurus")
                continue;
              walker->idle1 = t.indices[0], walker->idle2 = t.indices[1], walker->idle3 = t.indices[2];
              walker->idle4 = t.indices[3], walker->eat = t.indices[4], walker->drink = t.indices[5];
              walker->sleep = t.indices[6];
              walker->maxYaw = t.MAXYAW, walker->maxPitch = t.MAXPITCH, walker->angT = t.ANGT;
              walker->groundSpring = t.kGround;
              walker->airForce = t.fAir;
              break;
            }
            // Breathing dips the body a little into its legs; the dip is sized to our rigs.
            walker->maxCrouch = hip * 0.15f;
            auto find = [&](const std::vector<std::string>& names, std::vector<Transform*>& out) {
              for (const std::string& n : names)
                if (Transform* t = root.transform()->FindDeep(n)) out.push_back(t);
            };
            find(legs.fr, walker->FR);
            find(legs.fl, walker->FL);
            find(legs.br, walker->BR);
            find(legs.bl, walker->BL);
            if (decorate) decorate(root);
          }};
}

const std::vector<DinoSpecies>& IslandSpecies() {
  static const std::vector<DinoSpecies> species = {
      DinoSpecies::Ankylosaurus, DinoSpecies::Parasaurolophus, DinoSpecies::Protoceratops,
      DinoSpecies::Pachycephalosaurus, DinoSpecies::Raptor, DinoSpecies::Carnotaurus, DinoSpecies::Compsognathus};
  return species;
}

RandomDino* PopulateIsland(manager& creatures, Terrain& terrain, const Vector3& centre, Transform* player,
                           float waterLevel, const Decorate& decorate, float clearance) {
  const Vector3 origin = terrain.GetPosition();
  auto groundAt = [&](Vector3 p) {
    p.y = terrain.SampleHeight(p) + origin.y;
    return p;
  };
  // Dry, gentle ground: a herd stands on it, not in the sea or on a cliff.
  auto dry = [&](const Vector3& p) {
    float u, v;
    if (!terrain.WorldToNormalized(p, u, v)) return false;
    return p.y > origin.y + waterLevel + 1 && terrain.terrainData->GetSteepness(u, v) < 25;
  };
  int serial = 0;
  for (DinoSpecies s : IslandSpecies()) {
    bool herbivore = content::Info(s).diet == std::string("Herbivorous");
    int members = herbivore ? 4 : 2;
    // A herd's place: tries round the centre until one is dry.
    Vector3 home = centre;
    for (int attempt = 0; attempt < 40; ++attempt) {
      float angle = Random::Range(0.0f, 360.0f);
      float r = Random::Range(clearance + 10, 130.0f);
      Vector3 p = groundAt(centre + Quaternion::Euler(0, angle, 0) * Vector3{0, 0, r});
      if (dry(p)) {
        home = p;
        break;
      }
    }
    for (int i = 0; i < members; ++i) {
      Vector3 p = groundAt(home + Vector3{Random::Range(-8.0f, 8.0f), 0, Random::Range(-8.0f, 8.0f)});
      if (!dry(p)) p = home;
      std::string name = std::string(content::Info(s).displayName) + std::to_string(++serial);
      GameObject* go =
          Instantiate(WildDinosaur(s, name, decorate), p, Quaternion::Euler(0, Random::Range(0.0f, 360.0f), 0));
      if (shared* rec = go->GetComponent<shared>()) {
        rec->BodySkin = static_cast<shared::skinselect>(Random::Range(0, 3));
        rec->EyesSkin = static_cast<shared::eyesselect>(Random::Range(0, 16));
        // Scaled as the spawner scales them, so the first herds match the later ones.
        float size = 0.5f + Random::Range(-0.1f, 0.1f);
        go->transform()->SetLocalScale({size, size, size});
        // Some hungry, some thirsty, some tired from the start, as the spawner's are.
        rec->Health = static_cast<float>(Random::Range(25, 100));
        rec->Fatigue = static_cast<float>(Random::Range(25, 100));
        rec->Food = static_cast<float>(Random::Range(25, 100));
        rec->Water = static_cast<float>(Random::Range(25, 100));
      }
      creatures.Add(go);
    }
  }
  auto* spawner = GameObject::Create("RandomDino")->AddComponent<RandomDino>();
  for (DinoSpecies s : IslandSpecies()) spawner->Dinos.push_back(WildDinosaur(s, {}, decorate));
  spawner->PlayerTrans = player;
  // The spawner counts only what it made: it tops the island up with a few more.
  spawner->CurrentNumber = 0;
  // Springs to drink from inland, clear of the home, the map points and the start
  // (the island builder's anchors).
  std::vector<Vector3> keepClear = {centre};
  for (const std::string& anchor : {std::string("Home"), std::string("PlayerStart")})
    if (GameObject* go = GameObject::Find(anchor)) keepClear.push_back(go->transform()->position());
  for (int i = 1; GameObject* go = GameObject::Find("MapPoint" + std::to_string(i)); ++i)
    keepClear.push_back(go->transform()->position());
  PlaceDrinkingWater(terrain, waterLevel, keepClear);
  return spawner;
}

namespace {

// The creature island's camera: it follows one wild dinosaur after another (Tab picks
// the next at once), circling slowly; the arrow keys turn it, the mouse wheel zooms,
// and Space flies up to an overview of the whole island.
class IslandWatchCamera : public Behaviour {
 public:
  Vector3 overviewCentre;
  float distance = 9;
  float yaw = 30;
  float speed = 6;  // degrees per second
  float switchSeconds = 20;
  bool overview = false;

  void LateUpdate() override {
    float dt = Time::deltaTime();
    yaw += speed * dt;
    if (Input::GetKey(KeyCode::LeftArrow)) yaw -= 60 * dt;
    if (Input::GetKey(KeyCode::RightArrow)) yaw += 60 * dt;
    if (Input::GetKeyDown(KeyCode::Space)) overview = !overview;
    distance = std::clamp(distance - Input::mouseScrollDelta().y * 2, 5.0f, 80.0f);
    held_ += dt;
    if (Input::GetKeyDown(KeyCode::Tab) || held_ > switchSeconds || !target_) Next();
    Vector3 centre = overviewCentre;
    float d = 170, h = 110;
    if (!overview && target_) {
      // Framed by its size: a little runner close, a big one from further off.
      float size = 1;
      if (shared* s = target_->GetComponent<shared>()) size = std::max(0.3f, s->withersSize);
      centre = target_->transform()->position() + Vector3{0, size, 0};
      d = distance * (0.4f + size);
      h = d * 0.4f;
    }
    Vector3 want = centre + Quaternion::Euler(0, yaw, 0) * Vector3{0, 0, -d} + Vector3{0, h, 0};
    // Never inside a hill.
    if (manager* m = GetComponent<manager>(); m && m->terrain)
      want.y = std::max(want.y, m->terrain->SampleHeight(want) + m->terrain->GetPosition().y + 1.5f);
    Vector3 p = transform()->position();
    transform()->SetPosition(snap_ ? want : Vector3::Lerp(p, want, std::clamp(3 * dt, 0.0f, 1.0f)));
    snap_ = false;
    transform()->LookAt(centre);
  }

 private:
  void Next() {
    held_ = 0;
    manager* m = GetComponent<manager>();
    if (!m || m->creaturesList.empty()) return;
    for (size_t tries = 0; tries < m->creaturesList.size(); ++tries) {
      index_ = (index_ + 1) % m->creaturesList.size();
      GameObject* go = m->creaturesList[index_].get();
      if (go && go->activeInHierarchy()) {
        target_ = go;
        snap_ = true;
        return;
      }
    }
  }
  Ref<GameObject> target_;
  bool snap_ = true;
  size_t index_ = 0;
  float held_ = 0;
};

void BuildTestIsland() {
  EnsureManagers();
  Engine& engine = Engine::Get();
  island::EnsureLayer(engine, "Land");
  island::EnsureLayer(engine, "Tree");
  island::IslandSettings settings;
  island::IslandObjects isle = island::BuildIsland(settings);
  if (isle.water) isle.water->AddComponent<island::IslandWater>();
  Vector3 middle = isle.playerStart->transform()->position();

  Camera* cam = scenekit::MakeMainCamera(middle + Vector3{0, 30, -40}, middle);
  cam->farClipPlane = 1200;
  auto* watch = cam->gameObject()->AddComponent<IslandWatchCamera>();
  watch->overviewCentre = middle;
  auto* m = cam->gameObject()->AddComponent<manager>();
  m->terrain = isle.terrain;
  m->UseRaycast = false;
  m->UseIK = true;
  m->RealtimeGame = true;
  m->walkableLayer = LayerMask::GetMask({"Land"});
  m->treeLayer = LayerMask::GetMask({"Tree"});
  scenekit::MakeSun();
  PopulateIsland(*m, *isle.terrain, middle, isle.playerStart->transform(), isle.map.waterLevel);
  // A tap drops a marker cube at the top of the view, to check what the camera sees;
  // the viewer has no other use for taps, the player's island never gets it.
  auto* marker = GameObject::Create("TestSpawn")->AddComponent<TestSpawn>();
  marker->_Camera = cam;
}

}  // namespace

void RegisterCreatureTestIsland(Engine& engine) {
  engine.scenes().Register("CreatureTestIsland", [](Engine&) { BuildTestIsland(); });
}

}  // namespace creature_content
