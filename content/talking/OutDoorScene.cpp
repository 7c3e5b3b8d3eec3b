#include "content/talking/OutDoorScene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "content/island/LandscapeKit.h"
#include "content/landscape/TalkingLandscape.h"
#include "talking/DinoAI.h"
#include "talking/UIDress.h"
#include "content/scenes/Managers.h"
#include "content/scenes/SceneKit.h"
#include "content/talking/FramingCamera.h"
#include "content/talking/ViewRim.h"
#include "content/talking/MicrophoneNotice.h"
#include "content/soundscape/Soundscape.h"
#include "content/talking/OutDoorUi.h"
#include "content/talking/TalkingSounds.h"
#include "content/talking/TalkingSoundsCache.h"
#include "content/talking_actions/BigActionScenes.h"
#include "content/talking_panels/OutDoorPanels.h"
#include "content/talking_wander/WanderAI.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/VoiceMixer.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/animation/Animator.h"
#include "talking/BigActionEndWatcher.h"
#include "talking/DinoFace.h"
#include "talking/EyeBlink.h"
#include "talking/PlayerAniController.h"
#include "talking/RepeatStateMachine.h"
#include "talking/TalkingJaw.h"
#include "talking/UIMixer.h"

using namespace engine;

namespace outdoor {

namespace {

// Starts what the talking menu would start while the scene has no menu of its own,
// and keeps the voice mixer alive for as long as the scene: its groups only point back
// at it weakly.
class OutDoorStarter : public Behaviour {
 public:
  std::shared_ptr<AudioMixer> voiceMixer;
  Ref<UIMixer> MixerSet;
  bool startMixer = true;
  void Start() override {
    if (startMixer && MixerSet) MixerSet->Init();
  }
};

PlayerType TypeOf(content::DinoSpecies species) {
  return species == content::DinoSpecies::Raptor ? PlayerType::Raptor : PlayerType::Tyrannosaurus;
}

// The box around the solid parts of `parts` (their meshes' corners), in `space`'s frame.
bool PartsBox(Transform* space, const std::vector<Transform*>& parts, Bounds& box) {
  bool any = false;
  for (Transform* p : parts) {
    auto* filter = p->gameObject()->GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh()) continue;
    const Bounds& b = filter->sharedMesh()->bounds();
    for (int c = 0; c < 8; ++c) {
      Vector3 corner{c & 1 ? b.max().x : b.min().x, c & 2 ? b.max().y : b.min().y, c & 4 ? b.max().z : b.min().z};
      Vector3 local = space->InverseTransformPoint(p->TransformPoint(corner));
      if (!any) box = Bounds(local, Vector3{});
      else box.Encapsulate(local);
      any = true;
    }
  }
  return any;
}

// The part objects below `bone` (everything in its subtree that has a mesh).
void CollectParts(Transform* bone, std::vector<Transform*>& out) {
  for (Transform* c : bone->children()) {
    if (c->gameObject()->GetComponent<MeshFilter>()) out.push_back(c);
    CollectParts(c, out);
  }
}

// A trigger box named `name` under `bone`, around `parts`, a little larger than they are
// so a finger that lands on the edge still counts. The box is square to `frame` (the
// bone when null): a foot's box lies along the flat of the foot, so it does not stick
// out over the other foot.
bool AddTouchBox(const std::string& name, Transform* bone, const std::vector<Transform*>& parts, int layer,
                 float grow, Transform* frame = nullptr) {
  if (!bone) {
    Log::Warning("OutDoor: no bone for the touch collider " + name);
    return false;
  }
  GameObject* go = GameObject::Create(name, bone);
  if (frame) {
    go->transform()->SetPosition(frame->position());
    go->transform()->SetRotation(frame->rotation());
  }
  Bounds box;
  if (!PartsBox(go->transform(), parts, box)) {
    Log::Warning("OutDoor: no body part for the touch collider " + name);
    Engine::Get().DestroyImmediate(go);
    return false;
  }
  go->SetLayer(layer);
  auto* collider = go->AddComponent<BoxCollider>();
  collider->SetCenter(box.center);
  collider->SetSize(box.size() * grow);
  collider->SetIsTrigger(true);
  return true;
}

// "Head", "Belly", "LeftFeet" and "RightFeet" on the bones they belong to, so they
// follow the reactions and big actions as the animation moves the body.
void AddTouchColliders(GameObject* dinosaur, int layer) {
  Transform* t = dinosaur->transform();
  Transform* root = t->FindDeep("root");
  Transform* head = t->FindDeep("head");
  std::vector<Transform*> parts;
  if (head) CollectParts(head, parts);
  AddTouchBox("Head", head, parts, layer, 1.15f);

  parts.clear();
  for (const char* n : {"torso_part", "belly_part"})
    if (Transform* p = t->FindDeep(n)) parts.push_back(p);
  AddTouchBox("Belly", root, parts, layer, 1.05f);

  const char* sides[][2] = {{"left", "LeftFeet"}, {"right", "RightFeet"}};
  for (auto& side : sides) {
    Transform* foot = t->FindDeep(std::string(side[0]) + " foot0");
    if (!foot) foot = t->FindDeep(std::string(side[0]) + " foot");
    parts.clear();
    if (foot) CollectParts(foot, parts);
    Transform* toes = t->FindDeep(std::string(side[0]) + " foot1_part");
    AddTouchBox(side[1], foot, parts, layer, 1.2f, toes);
  }
}

// World box of the dinosaur's body: its volumes (the pieces its skin is grown from)
// and eyes, as they stand, so the framing does not hang on how finely the skin is made.
Bounds DrawnBounds(GameObject* dinosaur) {
  Bounds all;
  bool any = false;
  for (MeshFilter* piece : dinosaur->GetComponentsInChildren<MeshFilter>()) {
    auto* skin = piece->gameObject()->GetComponent<SkinnedMeshRenderer>();
    if ((skin && skin->isSkinned()) || !piece->sharedMesh()) continue;
    Bounds b = piece->sharedMesh()->bounds().Transformed(piece->transform()->localToWorldMatrix());
    if (!any) all = b;
    else all.Encapsulate(b);
    any = true;
  }
  return any ? all : Bounds(dinosaur->transform()->position(), Vector3{2, 2, 2});
}

// The camera's angle: the dinosaur seen from the front and a little above. Where it
// stands is the framing camera's (added once the interface exists), which keeps the
// dinosaur clear of the buttons wherever it goes.
Camera* FrameCamera(GameObject* dinosaur) {
  const Bounds b = DrawnBounds(dinosaur);
  const ScreenState& screen = Engine::Get().screen();
  const float aspect = screen.height > 0 ? static_cast<float>(screen.width) / screen.height : 16.0f / 9.0f;
  const float fov = 40;
  const float tanHalf = std::tan(fov * 0.5f * Mathf::Deg2Rad);
  const Vector3 size = b.size();
  const float across = std::max(size.x, size.z * 0.6f);
  float distance = std::max(size.y * 0.5f * 1.4f / tanHalf, across * 0.5f * 1.15f / (tanHalf * aspect));
  distance += size.z * 0.25f;
  // Aimed a little right of the middle of the body, so it stands left of the buttons.
  Vector3 target{b.center.x + size.x * 0.12f, b.min().y + size.y * 0.55f, b.center.z};
  Vector3 eye = target + Vector3{0, distance * 0.08f, -distance};
  Camera* cam = scenekit::MakeMainCamera(eye, target, fov);
  return cam;
}

Light* LightTheMeadow() {
  // A warm late-morning sun from behind the camera's left shoulder, so the dinosaur's
  // face and chest are lit; the sky of the weather panel moves it with the hour.
  GameObject* sun = scenekit::MakeSun({38, 28, 0});
  if (auto* light = sun->GetComponent<Light>()) {
    light->color = Color{1.0f, 0.95f, 0.84f, 1};
    light->intensity = 1.1f;
    light->shadows = LightShadows::Soft;
    light->shadowStrength = 0.6f;
  }
  RenderSettings& rs = CurrentRenderSettings();
  rs.ambientLight = Color{0.52f, 0.55f, 0.60f, 1};
  rs.skyTopColor = Color{0.28f, 0.52f, 0.88f, 1};
  rs.skyHorizonColor = Color{0.93f, 0.88f, 0.78f, 1};
  rs.skyBottomColor = Color{0.55f, 0.62f, 0.45f, 1};
  rs.fog = true;
  rs.fogColor = Color{0.86f, 0.86f, 0.82f, 1};
  rs.fogStartDistance = 45;
  rs.fogEndDistance = 220;
  rs.shadowDistance = 40;
  return sun->GetComponent<Light>();
}

AudioSource* MakeSource(const std::string& name, Transform* parent) {
  GameObject* go = GameObject::Create(name, parent);
  return go->AddComponent<AudioSource>();
}

// The talking menu (UIOutDoor and its panels) joins the canvas; its start starts the
// voice panel, so the scene's own starter leaves that to it.
panels::OutDoorPanels BuildMenuPanels(const OutDoorContent& out, content::DinoSpecies species, Light* sun) {
  panels::OutDoorPanelInputs in;
  in.canvas = out.canvas;
  in.player = out.player;
  in.voice = out.voice;
  in.mixer = out.mixer;
  in.camera = out.camera;
  in.sun = sun;
  in.species = species;
  in.feedbackServer = Engine::Get().System<GameConfig>().setup.feedbackServer;
  panels::OutDoorPanels built = panels::BuildOutDoorPanels(in);
  // The skin panel gives the voice back only when the wander AI is not busy.
  if (built.dress) {
    Ref<DinoAI> ai(out.player ? out.player->gameObject()->GetComponent<DinoAI>() : nullptr);
    built.dress->IsCreatureAIIdle = [ai] { return !ai || ai->CurrentState == ActionState::Idle; };
  }
  return built;
}

}  // namespace

bool ParseTalkingSpecies(std::string_view name, content::DinoSpecies& species) {
  std::string n(name);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (n == "tyrannosaurus" || n == "trex" || n == "t-rex") {
    species = content::DinoSpecies::Tyrannosaurus;
    return true;
  }
  if (n == "raptor" || n == "rap") {
    species = content::DinoSpecies::Raptor;
    return true;
  }
  return false;
}

OutDoorContent BuildOutDoor(content::DinoSpecies species, const OutDoorExtras& extras) {
  EnsureManagers();
  if (species != content::DinoSpecies::Tyrannosaurus && species != content::DinoSpecies::Raptor) {
    Log::Warning(std::string("OutDoor: ") + content::Info(species).displayName +
                 " has no talking controller; the Tyrannosaurus stands in");
    species = content::DinoSpecies::Tyrannosaurus;
  }
  Engine& engine = Engine::Get();
  OutDoorContent out;
  const int touchLayer = island::EnsureLayer(engine, "PlayerAni");

  const landscape::TalkingLandscape land = landscape::BuildTalkingLandscape();
  Light* sun = LightTheMeadow();

  // The dinosaur stands on the flat middle of the meadow, turned a little to its right
  // so both feet and the side of the head show, looking toward the player.
  const Quaternion facing = Quaternion::Euler({0, 150, 0});
  content::DinoBuildSettings dino;
  dino.role = content::DinoRole::Talking;
  dino.rotation = facing;
  GameObject* body = content::BuildDinosaur(species, dino);
  out.dinosaur = body;
  AddTouchColliders(body, touchLayer);

  GameObject* spot = GameObject::Create("PlayerPos");
  spot->transform()->SetPosition(body->transform()->position());
  spot->transform()->SetRotation(facing);
  out.playerPos = spot;

  // The voice machine first: the controller parks it as soon as it wakes.
  auto* voice = body->AddComponent<RepeatStateMachine>();
  AudioSource* listen = MakeSource("AudioSouceListen", body->transform());
  listen->mute = true;  // the room must never hear its own recording
  listen->loop = true;
  AudioSource* play = MakeSource("AudioSoucePlay", body->transform());
  voice->AudioSouceListen = listen;
  voice->AudioSoucePlay = play;
  // It speaks with its mouth: the jaw follows the voice it repeats.
  auto* mouth = body->AddComponent<TalkingJaw>();
  mouth->voice = play;
  mouth->jaw = body->transform()->FindDeep("jaw");
  out.voice = voice;

  auto* player = body->AddComponent<PlayerAniController>();
  player->CurrentPlayerType = TypeOf(species);
  TalkingSounds sounds = LoadOrMakeTalkingSounds(Engine::Get(), species);
  player->TouchActions = sounds.touch;
  player->TouchDelayTime = sounds.touchDelay;
  player->BigActions = sounds.bigActions;
  player->AudioSet = MakeSource("AudioSet", body->transform());
  // Under the repeated voice, which must stay the loudest thing in the scene.
  player->AudioSet->volume = 0.7f;
  player->PlayerPos = spot;
  const int eyesClosed = content::EyesClosedShapeIndex(species);
  if (eyesClosed >= 0) {
    if (Transform* head = body->transform()->FindDeep("head")) {
      if (auto* face = head->gameObject()->GetComponentInChildren<SkinnedMeshRenderer>()) {
        player->BlendShapes = face;
        auto* blink = face->gameObject()->AddComponent<EyeBlink>();
        blink->face = face;
        player->EyeSet = blink;
        // Its eyes follow the player and show what it feels.
        auto* looks = face->gameObject()->AddComponent<DinoFace>();
        looks->face = face;
        looks->animator = body->GetComponent<Animator>();
        for (const char* name : {"pupil_L", "pupil_R"})
          if (Transform* pupil = head->Find(name)) looks->pupils.push_back(pupil);
      }
    }
  }
  voice->PlayerAni = player;
  out.player = player;
  // Actions with no path scene of their own still end in the advertisement step.
  auto* watcher = body->AddComponent<BigActionEndWatcher>();
  watcher->dinosaur = player;
  watcher->animator = body->GetComponent<Animator>();

  out.camera = FrameCamera(body);

  // The voice effects: ten groups of one mixer, in the panel's order.
  out.voiceMixer = VoiceMixer::Create();
  OutDoorInterface ui = BuildOutDoorInterface(player, species == content::DinoSpecies::Raptor);
  out.canvas = ui.canvas;
  out.mixer = ui.mixer;
  UIMixer* mixer = ui.mixer;
  for (const char* name : UIMixer::kMixerNames) {
    auto group = out.voiceMixer->FindGroup(name);
    if (!group) Log::Error(std::string("OutDoor: the voice mixer has no group ") + name);
    mixer->Group.push_back(group);
  }
  // Until the panel's start routes it, the voice goes through the default effect.
  play->outputAudioMixerGroup = mixer->Group[static_cast<size_t>(UIMixer::MixerIndex("Child"))];

  // Large, whole and clear of the buttons wherever it goes. Before the performances, so
  // the camera stands framed when they take its pose as the one to come back to.
  if (extras.framing) AddFramingCamera(out.camera, body);
  body->AddComponent<ViewRim>();
  if (extras.bigActionScenes) {
    talking_actions::BigActionSceneInputs actions;
    actions.dinosaur = body;
    actions.player = player;
    actions.playerPos = spot;
    talking_actions::BuildBigActionScenes(actions);
  }
  if (extras.wanderAI) {
    // The wander area is drawn in the view the scene opens with, held still: the camera
    // itself follows the dinosaur, and an area that moved with it would let the
    // dinosaur drift off across the whole meadow.
    GameObject* viewObject = GameObject::Create("WanderView");
    viewObject->transform()->SetPosition(out.camera->transform()->position());
    viewObject->transform()->SetRotation(out.camera->transform()->rotation());
    auto* view = viewObject->AddComponent<Camera>();
    view->fieldOfView = out.camera->fieldOfView * 0.75f;
    view->SetEnabled(false);
    wander::WanderInputs walk;
    walk.species = species;
    walk.camera = view;
    const Vector3 eye = out.camera->transform()->position(), at = body->transform()->position();
    const float d = std::hypot(at.x - eye.x, at.z - eye.z);
    walk.areaZ = {d * 0.8f, d * 1.6f};
    wander::AddWanderAI(body, walk);
  }

  const panels::OutDoorPanels built = BuildMenuPanels(out, species, sun);
  const bool menu = built.menu != nullptr;
  // The meadow's music and ambience: they follow the sky and the pond, and fall silent
  // while the dinosaur listens and speaks.
  soundscape::SoundscapeInputs sound;
  sound.sky = built.sky;
  sound.voice = voice;
  sound.focus = body->transform();
  if (land.pond) {
    sound.pondCentre = land.pond->transform()->position();
    sound.pondRadius = landscape::TalkingLandscapeSettings{}.pondRadius;
  }
  // A new tune each visit; drawn outside the engine's generator, which the scene's own
  // chances are seeded from.
  sound.seed = std::random_device{}();
  soundscape::BuildSoundscape(sound);
  BuildMicrophoneNotice(out.canvas);
  auto* starter = GameObject::Create("OutDoorStarter")->AddComponent<OutDoorStarter>();
  starter->voiceMixer = out.voiceMixer;
  starter->MixerSet = mixer;
  starter->startMixer = !menu;
  return out;
}

void RegisterOutDoorScene(Engine& engine) {
  engine.scenes().Register(kSceneName, [](Engine& e) {
    const OutDoorConfig& config = e.System<OutDoorConfig>();
    BuildOutDoor(config.species, config.extras);
  });
}

}  // namespace outdoor
