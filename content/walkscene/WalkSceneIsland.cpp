#include "content/walkscene/WalkSceneIsland.h"

#include "content/island_hud/WalkHudContent.h"

#include <algorithm>

#include "content/creature/CreatureContent.h"
#include "content/creature/WildController.h"
#include "content/island/IslandBuilder.h"
#include "content/island/LandscapeKit.h"
#include "content/scenes/Managers.h"
#include "content/rigs/Footfalls.h"
#include "content/scenes/SceneKit.h"
#include "content/talking_panels/PanelStyle.h"
#include "content/walkscene/IslandDinosaur.h"
#include "content/walkscene/IslandSounds.h"
#include "creature/manager.h"
#include "creature/shared.h"
#include "engine/camerarig/FreeLookCamera.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/UiBuilder.h"
#include "island/IslandConfig.h"
#include "island/IslandWater.h"
#include "island/SpeciesController.h"
#include "island/SpeciesTable.h"

using namespace engine;

namespace walkscene {

namespace {

// The phone's back key leaves the island the way the scene graph says.
class WalkSceneBackKey : public Behaviour {
 public:
  void Update() override {
    if (Input::GetKeyDown(KeyCode::Escape)) Engine::Get().scenes().LoadScene("LoadingSceneBack");
  }
};

// Keys of the desktop for the five actions, beside the on-screen buttons and a
// gamepad's face buttons: J bite, K eat, L sleep, Space jump, R roar.
class ActionKeys : public Behaviour {
 public:
  void Update() override {
    static constexpr struct {
      KeyCode key;
      const char* button;
    } kKeys[] = {{KeyCode::J, "Action1"}, {KeyCode::K, "Action2"}, {KeyCode::L, "Action3"},
                 {KeyCode::Space, "Action4"}, {KeyCode::R, "Action5"}};
    InputState& in = Input::State();
    for (const auto& k : kKeys) {
      if (in.GetKeyDown(k.key)) in.SetButton(k.button, true);
      if (in.GetKeyUp(k.key)) in.SetButton(k.button, false);
    }
  }
};

void LightTheIsland() {
  GameObject* sun = scenekit::MakeSun({45, 35, 0});
  if (auto* light = sun->GetComponent<Light>()) {
    light->color = Color{1.0f, 0.96f, 0.86f, 1};
    light->intensity = 1.1f;
    light->shadows = LightShadows::Soft;
    light->shadowStrength = 0.55f;
  }
  RenderSettings& rs = CurrentRenderSettings();
  rs.ambientLight = Color{0.55f, 0.58f, 0.63f, 1};
  rs.skyTopColor = Color{0.25f, 0.50f, 0.90f, 1};
  rs.skyHorizonColor = Color{0.80f, 0.90f, 0.98f, 1};
  rs.skyBottomColor = Color{0.35f, 0.60f, 0.75f, 1};
  rs.fog = true;
  rs.fogColor = Color{0.80f, 0.89f, 0.96f, 1};
  rs.fogStartDistance = 60;
  rs.fogEndDistance = 320;
  rs.shadowDistance = 50;
}

struct ActionButtonDef {
  const char* button;  // the input button it holds, also the object's name
  const char* label;
  Color color;
  Vector2 centre;  // from the lower right corner, reference units
  float size;
};

// The on-screen stick at the lower left and the five action buttons round the lower
// right corner, sized for thumbs at the 800 x 480 reference.
void MakeControls(Transform* hud, const island::SpeciesController* player) {
  panels::PanelArt& art = Engine::Get().System<panels::PanelArt>();
  Image* base = ui::MakeImage("Joystick", hud, panels::Box({0, 0}, {118, 118}, {176, 176}), Color{1, 1, 1, 0.45f},
                              art.Circle(176));
  auto* stick = base->gameObject()->AddComponent<OnScreenStick>();
  Image* knob = ui::MakeImage("Knob", base->transform(), UiRect::Centered({0, 0}, {78, 78}),
                              Color{0.97f, 0.95f, 0.88f, 0.95f}, art.Circle(78));
  knob->raycastTarget = false;
  stick->knob = knob->rectTransform();
  stick->movementRange = 62;

  const auto& t = player ? player->table() : *island::FindSpeciesTable("rapMove");
  const bool jumps = t.hasOnGroundParameter;  // the small theropods jump
  const bool rises = t.rise != 0;
  // Plant eaters butt and swing their tails; meat eaters bite.
  Transform* first = player && player->transform()->childCount() > 0 ? player->transform()->GetChild(0) : nullptr;
  const bool herbivore = first && first->gameObject()->CompareTag("Herbivorous");
  const ActionButtonDef defs[] = {
      {"Action1", herbivore ? "Attack" : "Bite", panels::kRed, {-86, 86}, 104},
      {"Action2", "Eat", panels::kGreen, {-208, 58}, 76},
      {"Action3", "Sleep", panels::kPurple, {-200, 158}, 70},
      {"Action4", rises ? "Rise" : "Jump", panels::kBlue, {-120, 196}, 70},
      {"Action5", "Roar", panels::kOrange, {-42, 224}, 64},
  };
  for (const ActionButtonDef& d : defs) {
    if (std::string(d.button) == "Action4" && !jumps && !rises) continue;
    Image* bg = ui::MakeImage(d.button, hud, panels::Box({1, 0}, d.centre, {d.size, d.size}), d.color,
                              art.Circle(static_cast<int>(d.size)));
    auto* b = bg->gameObject()->AddComponent<OnScreenButton>();
    b->buttonName = d.button;
    const float letters = static_cast<float>(std::string(d.label).size());
    const int font = static_cast<int>(std::min(d.size * 0.27f, d.size * 1.45f / letters));
    Text* label = ui::MakeText("Text", bg->transform(), UiRect::Fill(4), d.label, font, Color::white());
    label->raycastTarget = false;
  }
}

// Every wild dinosaur, the first herds and the spawner's: its species' cries and blows,
// and its floating health bar.
void DecorateWildDinosaur(GameObject& go) {
  auto* wild = go.GetComponent<WildController>();
  if (wild && go.transform()->childCount() > 0) {
    const std::string prefix = go.transform()->GetChild(0)->name();
    IslandSounds& sounds = Engine::Get().System<IslandSounds>();
    for (const island::SpeciesTable& t : island::AllSpeciesTables()) {
      if (t.prefix != prefix) continue;
      for (const std::string& clip : t.painClips) wild->painClips.push_back(sounds.Clip(clip));
      break;
    }
    wild->hitJaw = sounds.Clip("Hit_jaw");
    wild->hitHead = sounds.Clip("Hit_head");
    wild->hitTail = sounds.Clip("Hit_tail");
  }
  islandhud::AddFollowBlood(go.GetComponent<shared>());
}

}  // namespace

void BuildWalkSceneIsland() {
  EnsureManagers();
  Engine& eng = Engine::Get();
  island::IslandObjects isl = island::BuildIsland(island::IslandSettings{});
  if (isl.water) isl.water->AddComponent<island::IslandWater>();
  LightTheIsland();

  const Vector3 start = isl.playerStart ? isl.playerStart->transform()->position() : Vector3{};
  Camera* cam = scenekit::MakeMainCamera(start + Vector3{0, 4, -9}, start + Vector3{0, 1, 0}, 55);
  cam->farClipPlane = 600;
  cam->backgroundColor = CurrentRenderSettings().fogColor;
  // The creatures' scene-wide settings sit on the main camera.
  auto* m = cam->gameObject()->AddComponent<manager>();
  m->terrain = isl.terrain;
  m->UseIK = true;
  m->UseRaycast = false;
  const int land = eng.NameToLayer("Land"), tree = eng.NameToLayer("Tree");
  m->walkableLayer = land >= 0 ? 1 << land : 0;
  m->treeLayer = tree >= 0 ? 1 << tree : 0;

  island::SpeciesController* player =
      BuildIslandDinosaur({eng.System<island::IslandConfig>().playerClass, true, start, 0, 0});
  auto* rig = cam->gameObject()->AddComponent<FreeLookCamera>();
  if (player) {
    GameObject* go = player->gameObject();
    m->Add(go);
    rig->follow = go->transform();
    // The ring grows with the dinosaur, so a small runner and a big theropod both fill
    // the lower middle of the picture.
    content::DinoSpecies species;
    float hip = SpeciesOfController(player->table().className, species) ? content::Info(species).hipHeight : 1.0f;
    rig->scale = std::clamp(hip / 1.3f, 0.28f, 2.2f);
    player->freeLookCam = rig;
    player->CameraTrans = cam->transform();
  }
  rig->lookHeight = 1.0f;
  rig->topRig = {7, 5};
  rig->middleRig = {3, 9};
  rig->bottomRig = {0.8f, 7};
  rig->yAxis.value = 0.55f;
  if (Terrain* terrain = isl.terrain) {
    // Over the sea the camera keeps above the water, so a swimmer is seen from the air.
    Ref<Terrain> t(terrain);
    const float sea = isl.water ? isl.water->transform()->position().y : -1e9f;
    rig->groundHeight = [t, sea](const Vector3& p) {
      return std::max(sea, t ? t->SampleHeight(p) + t->GetPosition().y : -1e9f);
    };
  }

  // A protoceratops that carries itself by its own animation, grazing near the start.
  if (BuildIslandDinosaur({"proto", false, start + Vector3{7, 0, 9}, 210, 1}))
    if (GameObject* p = GameObject::Find("Protoceratops")) m->Add(p);
  // The island's wild life: herds and hunters of every species, and the spawner that
  // keeps the population topped up around the player.
  if (isl.terrain)
    creature_content::PopulateIsland(*m, *isl.terrain, start, player ? player->transform() : nullptr,
                                     isl.map.waterLevel, DecorateWildDinosaur);

  Canvas* canvas = ui::MakeCanvas("Canvas");
  // The walk scene's HUD (bars, coins, map, game over) joins this root; the controls
  // below are the player's hands.
  RectTransform* hud = ui::MakeRect("HUD", canvas->transform(), UiRect::Fill());
  MakeControls(hud->transform(), player);
  islandhud::WalkHudInputs hudInputs;
  hudInputs.canvas = canvas;
  hudInputs.hudRoot = hud->transform();
  hudInputs.player = player ? player->GetComponent<shared>() : nullptr;
  hudInputs.mainCamera = cam;
  hudInputs.terrain = isl.terrain;
  hudInputs.home = isl.home;
  hudInputs.mapPoints = isl.mapPoints;
  islandhud::BuildWalkHud(hudInputs);
  for (const Ref<GameObject>& go : m->creaturesList)
    if (go) islandhud::AddFollowBlood(go->GetComponent<shared>());
  GameObject::Create("WalkSceneIsland")->AddComponent<WalkSceneBackKey>();
  GameObject::Find("WalkSceneIsland")->AddComponent<ActionKeys>();
}

void RegisterWalkSceneIsland(Engine& engine) {
  // The island's gaits put their feet down on the frames the species tables step on.
  engine.System<content::FootfallFrames>().firstStepFrame = [](const std::string& full) {
    size_t bar = full.find('|');
    if (bar == std::string::npos) return -1;
    const std::string prefix = full.substr(0, bar);
    for (const island::SpeciesTable& t : island::AllSpeciesTables())
      if (t.prefix == prefix) return t.FirstStepFrame(full.substr(bar + 1));
    return -1;
  };
  engine.scenes().Register("WalkSceneIsland", [](Engine&) { BuildWalkSceneIsland(); });
}

}  // namespace walkscene
