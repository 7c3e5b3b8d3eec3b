#include "content/creature/CreatureContent.h"

#include <algorithm>

#include "content/creature/TestWalker.h"
#include "content/island/IslandBuilder.h"
#include "content/island/LandscapeKit.h"
#include "content/scenes/Managers.h"
#include "content/scenes/SceneKit.h"
#include "creature/RandomDino.h"
#include "creature/manager.h"
#include "creature/shared.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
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
  TestLegKind kind;
  std::vector<std::string> fr, fl, br, bl;
};

LegNames LegsOf(DinoSpecies s) {
  switch (s) {
    case DinoSpecies::Ankylosaurus:
    case DinoSpecies::Parasaurolophus:
    case DinoSpecies::Protoceratops:
      return {TestLegKind::Quadruped,
              {"right arm0", "right arm1", "right hand"},
              {"left arm0", "left arm1", "left hand"},
              {"right hips", "right leg", "right foot"},
              {"left hips", "left leg", "left foot"}};
    case DinoSpecies::Compsognathus:
    case DinoSpecies::Raptor:
    case DinoSpecies::Microraptor:
      return {TestLegKind::SmallBiped,
              {},
              {},
              {"right leg0", "right leg1", "right foot0", "right foot1"},
              {"left leg0", "left leg1", "left foot0", "left foot1"}};
    case DinoSpecies::Allosaurus:
      return {TestLegKind::LargeBiped,
              {},
              {},
              {"D:bjRightThigh", "D:bjRightCalf", "D:bjRightFoot", "D:bjRightToeMid01"},
              {"D:bjLeftThigh", "D:bjLeftCalf", "D:bjLeftFoot", "D:bjLeftToeMid01"}};
    default:
      return {TestLegKind::LargeBiped,
              {},
              {},
              {"right hips", "right leg", "right foot0", "right foot1"},
              {"left hips", "left leg", "left foot0", "left foot1"}};
  }
}

// The animator indices of each species' idles, eating, drinking and sleeping.
void SetIndices(TestWalker& w, DinoSpecies s) {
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

Prefab TestCreature(DinoSpecies species, const std::string& name) {
  std::string objectName = name.empty() ? content::Info(species).displayName : name;
  return {objectName, [species, objectName](GameObject& root) {
            content::DinoBuildSettings settings;
            settings.name = objectName + "Rig";
            GameObject* rig = content::BuildDinosaur(species, settings);
            // The rig's pieces move under the prefab's root, which the pool and the
            // record own.
            std::vector<Transform*> children(rig->transform()->children().begin(),
                                             rig->transform()->children().end());
            for (Transform* c : children) c->SetParent(root.transform(), false);
            Animator* rigAnimator = rig->GetComponent<Animator>();
            auto* anm = root.AddComponent<Animator>();
            anm->SetClips(rigAnimator->clips());
            anm->SetController(rigAnimator->runtimeAnimatorController());
            Engine::Get().DestroyImmediate(rig);
            root.SetTag("Creature");

            const float hip = content::Info(species).hipHeight;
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
            record->DamageMultiplier = 1;
            record->ArmorMultiplier = 1;
            root.AddComponent<AudioSource>();
            root.AddComponent<AudioSource>();

            auto* walker = root.AddComponent<TestWalker>();
            LegNames legs = LegsOf(species);
            walker->legs = legs.kind;
            SetIndices(*walker, species);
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
          }};
}

const std::vector<DinoSpecies>& TestIslandSpecies() {
  static const std::vector<DinoSpecies> species = {
      DinoSpecies::Ankylosaurus, DinoSpecies::Parasaurolophus, DinoSpecies::Protoceratops,
      DinoSpecies::Pachycephalosaurus, DinoSpecies::Raptor, DinoSpecies::Carnotaurus, DinoSpecies::Compsognathus};
  return species;
}

namespace {

// An overview camera that circles the island slowly, so a watcher sees the whole herd
// life; the arrow keys turn it, the mouse wheel zooms.
class IslandWatchCamera : public Behaviour {
 public:
  Vector3 centre;
  float distance = 120;
  float height = 70;
  float yaw = 30;
  float speed = 3;  // degrees per second
  void LateUpdate() override {
    yaw += speed * Time::deltaTime();
    if (Input::GetKey(KeyCode::LeftArrow)) yaw -= 60 * Time::deltaTime();
    if (Input::GetKey(KeyCode::RightArrow)) yaw += 60 * Time::deltaTime();
    distance = std::clamp(distance - Input::mouseScrollDelta().y * 8, 20.0f, 300.0f);
    Vector3 off = Quaternion::Euler(0, yaw, 0) * Vector3{0, 0, -distance};
    transform()->SetPosition(centre + off + Vector3{0, height * distance / 120, 0});
    transform()->LookAt(centre);
  }
};

void BuildTestIsland() {
  EnsureManagers();
  Engine& engine = Engine::Get();
  island::EnsureLayer(engine, "Land");
  island::EnsureLayer(engine, "Tree");
  island::IslandSettings settings;
  settings.treeCount = 90;
  island::IslandObjects isle = island::BuildIsland(settings);
  Vector3 middle = isle.playerStart->transform()->position();

  Camera* cam = scenekit::MakeMainCamera(middle + Vector3{0, 60, -110}, middle);
  cam->farClipPlane = 2000;
  auto* watch = cam->gameObject()->AddComponent<IslandWatchCamera>();
  watch->centre = middle;
  auto* m = cam->gameObject()->AddComponent<manager>();
  m->terrain = isle.terrain;
  m->UseRaycast = false;
  m->UseIK = true;
  m->RealtimeGame = true;
  m->walkableLayer = LayerMask::GetMask({"Land"});
  m->treeLayer = LayerMask::GetMask({"Tree"});
  scenekit::MakeSun();

  // A few of each kind around the middle, herds together.
  int n = 0;
  for (DinoSpecies s : TestIslandSpecies()) {
    int count = content::Info(s).diet == std::string("Herbivorous") ? 3 : 2;
    for (int i = 0; i < count; ++i, ++n) {
      float angle = static_cast<float>(n) * 37.0f;
      float r = 20 + static_cast<float>(n % 5) * 9;
      Vector3 p = middle + Quaternion::Euler(0, angle, 0) * Vector3{0, 0, r};
      p.y = isle.terrain->SampleHeight(p) + isle.terrain->GetPosition().y;
      std::string name = std::string(content::Info(s).displayName) + std::to_string(i + 1);
      GameObject* go = Instantiate(TestCreature(s, name), p, Quaternion::Euler(0, angle * 3, 0));
      m->Add(go);
    }
  }

  auto* spawner = GameObject::Create("RandomDino")->AddComponent<RandomDino>();
  for (DinoSpecies s : TestIslandSpecies()) spawner->Dinos.push_back(TestCreature(s));
  spawner->PlayerTrans = isle.playerStart->transform();
  spawner->CurrentNumber = 0;
  spawner->LowerNumber = 6;
}

}  // namespace

void RegisterCreatureTestIsland(Engine& engine) {
  engine.scenes().Register("CreatureTestIsland", [](Engine&) { BuildTestIsland(); });
}

}  // namespace creature_content
