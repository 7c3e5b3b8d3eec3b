#pragma once
// A small world for the creature record: a headless engine, the main camera with the
// creature manager, a flat terrain (with one patch of grass) and a solid floor on the
// layer "Land", and hand-built creatures whose sizes the tests choose: a root tagged
// "Creature", the species object (tagged with the diet) holding the withers bone and a
// box body renderer, an animator whose parameter order sets the capabilities, and a
// body that only moves when a test moves it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "creature/WalkSceneLink.h"
#include "creature/manager.h"
#include "creature/shared.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"

namespace creaturetest {

using namespace engine;

// The walk scene as the record sees it, counting what it is asked.
class RecordingHud : public Behaviour, public WalkSceneLink {
 public:
  int gameOvers = 0;
  std::vector<std::string> noFood;
  Ref<shared> player;
  void Awake() override { CreatureSceneHooks::Current().Publish(this, this); }
  void GameOver() override { ++gameOvers; }
  void ShowNoFood(const std::string& value) override { noFood.push_back(value); }
  shared* PlayerShared() override { return player.get(); }
};

class RecordingBar : public FollowBloodLink {
 public:
  int deaths = 0;
  std::vector<float> progress;
  void Dead() override { ++deaths; }
  void SetBloodProgress(float p) override { progress.push_back(p); }
};

struct CreatureSpec {
  std::string name = "Dino";
  std::string specie = "Rap";
  std::string diet = "Carnivorous";
  // The animator's parameters in order; types follow the names.
  std::vector<std::string> params = {"Attack", "Move", "Idle", "Turn", "Revival"};
  Vector3 position;
  float withers = 1;             // height of the withers bone over the root
  Vector3 bodySize{1, 1.2f, 2};  // the body renderer's box (scale.z = half of z)
  float localScale = 1;
  bool player = false;
  bool ai = true;
  bool withWithers = true;  // false: a rig without its withers bone
};

// Idle values of the test controller's states.
inline constexpr int kSleepIdle = 7;

inline AnimatorControllerPtr MakeController(const CreatureSpec& spec) {
  auto c = std::make_shared<AnimatorController>();
  c->name = spec.specie;
  for (const std::string& p : spec.params) {
    AnimatorControllerParameter param;
    param.name = p;
    if (p == "Move" || p == "Idle") param.type = AnimatorControllerParameterType::Int;
    else if (p == "Turn" || p == "Pitch") param.type = AnimatorControllerParameterType::Float;
    else if (p == "Revival") param.type = AnimatorControllerParameterType::Trigger;
    else param.type = AnimatorControllerParameterType::Bool;
    c->parameters.push_back(param);
  }
  AnimatorControllerLayer layer;
  auto state = [&](const std::string& name) {
    AnimatorState s;
    s.name = spec.specie + "|" + name;
    s.loop = true;
    layer.states.push_back(s);
  };
  state("Idle");
  state("Sleep");
  state("SitIdle");
  AnimatorStateTransition toSleep;
  toSleep.destination = spec.specie + "|Sleep";
  toSleep.duration = 0;
  toSleep.conditions.push_back({AnimatorConditionMode::Equals, "Idle", static_cast<float>(kSleepIdle)});
  layer.anyStateTransitions.push_back(toSleep);
  AnimatorStateTransition wake;
  wake.destination = spec.specie + "|Idle";
  wake.duration = 0;
  wake.conditions.push_back({AnimatorConditionMode::NotEqual, "Idle", static_cast<float>(kSleepIdle)});
  layer.states[1].transitions.push_back(wake);
  layer.defaultState = spec.specie + "|Idle";
  c->layers.push_back(layer);
  std::string error;
  EXPECT_TRUE(c->Resolve(&error)) << error;
  return c;
}

struct CreatureFixture {
  std::unique_ptr<Engine> eng;
  Camera* camera = nullptr;
  manager* mgr = nullptr;
  Terrain* terrain = nullptr;
  RecordingHud* hud = nullptr;
  int landLayer = 8;

  explicit CreatureFixture(uint32_t seed = 11) {
    eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, 1280, 720});
    Random::InitState(seed);
    eng->SetLayerName(landLayer, "Land");
    eng->BeginConstruction();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 10, -30});
    camera = cam->AddComponent<Camera>();
    mgr = cam->AddComponent<manager>();
    mgr->walkableLayer = 1 << landLayer;
    mgr->treeLayer = 1 << 9;

    // Flat ground at height 0 over [-50, 50] in x and z, grass on one detail cell.
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(33);
    data->SetSize({100, 30, 100});
    data->SetDetailResolution(100);
    DetailLayer grass;
    int g = data->AddDetailLayer(grass);
    data->SetDetailDensity(g, 60, 60, 3);  // the cell at world (10..11, 10..11)
    GameObject* t = GameObject::Create("DINOISLAND");
    t->transform()->SetPosition({-50, 0, -50});
    terrain = t->AddComponent<Terrain>(data);
    mgr->terrain = terrain;

    GameObject* floor = GameObject::Create("Floor");
    floor->SetLayer(landLayer);
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({100, 1, 100});

    hud = GameObject::Create("Hud")->AddComponent<RecordingHud>();
    eng->EndConstruction();
    eng->Step();
  }

  // A creature as the scene builder makes one; its record has run its creation.
  shared* Make(const CreatureSpec& spec) {
    eng->BeginConstruction();
    GameObject* root = GameObject::Create(spec.name);
    root->SetTag("Creature");
    root->transform()->SetPosition(spec.position);
    root->transform()->SetLocalScale({spec.localScale, spec.localScale, spec.localScale});
    GameObject* sp = GameObject::Create(spec.specie, root->transform());
    sp->SetTag(spec.diet);
    if (spec.withWithers) GameObject::Create("root", sp->transform())->transform()->SetLocalPosition({0, spec.withers, 0});
    GameObject* bodyPart = GameObject::Create("body", sp->transform());
    bodyPart->transform()->SetLocalPosition({0, spec.withers, 0});
    bodyPart->AddComponent<MeshFilter>(Mesh::CreateBox(spec.bodySize));
    bodyPart->AddComponent<SkinnedMeshRenderer>();
    auto* anm = root->AddComponent<Animator>();
    anm->SetController(MakeController(spec));
    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetIsKinematic(true);
    rb->SetCenterOfMass({0, spec.withers * 0.5f, 0});
    auto* rec = root->AddComponent<shared>();
    rec->AI = spec.ai;
    rec->IsPlayer = spec.player;
    eng->EndConstruction();
    mgr->Add(root);
    eng->Step();
    return rec;
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) eng->Step();
  }
};

}  // namespace creaturetest
