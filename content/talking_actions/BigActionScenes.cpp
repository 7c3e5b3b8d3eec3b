#include "content/talking_actions/BigActionScenes.h"

#include "content/talking_actions/PropPerformances.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/terrain/Terrain.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/TweenPath.h"
#include "talking/MoveCarPrologue.h"
#include "talking/MoveParaTwo.h"
#include "talking/MoveRaptor2Four.h"
#include "talking/PlayerAniController.h"

using namespace engine;

namespace talking_actions {

namespace {

constexpr uint32_t kSoundSeed = 4100;

// The charge, on the meadow's ground around the dinosaur's spot at the origin (x, z):
// off toward the player's right, round into the meadow between the pond and the
// feeding heap, a roar broadside at the far end (waypoint 9), home along the other side
// past the heap with a stomp (waypoint 15), and the last stretch along the spot's
// facing, so the run ends facing the player without a turn.
const float kChargeRoute[][2] = {
    {0, 0},       {1.6f, -2.2f}, {4.0f, -2.6f}, {5.6f, -0.4f},  {4.8f, 3.4f},   {2.6f, 7.5f},
    {1.4f, 12},   {1.2f, 17},    {0.6f, 22},    {-1.5f, 27},    {-5, 29.5f},    {-8.5f, 27},
    {-9.5f, 22},  {-8.5f, 17},   {-6.5f, 12.5f}, {-4.5f, 7.8f}, {-2.5f, 4.33f}, {-1.25f, 2.17f},
    {0, 0}};

// The walk-in at the entry: from the meadow behind on the left, past the feeding heap,
// onto the spot along its facing. Waypoint 8, where the entrance roars, is just short of
// the spot, so the roar is given standing on it.
const float kEntranceRoute[][2] = {{-10, 17},     {-8.8f, 14.5f}, {-7.4f, 12.2f}, {-5.8f, 10},
                                   {-4.4f, 7.6f}, {-3.2f, 5.5f},  {-2.1f, 3.6f},  {-1.1f, 1.9f},
                                   {-0.1f, 0.17f}, {-0.05f, 0.09f}, {0, 0}};

struct Ground {
  Terrain* terrain = nullptr;
  float fallback = 0;
  Vector3 At(float x, float z) const {
    if (!terrain) return {x, fallback, z};
    Vector3 p{x, 0, z};
    return {x, terrain->SampleHeight(p) + terrain->GetPosition().y, z};
  }
};

// The spot's frame: the routes are drawn for a spot at the origin facing yaw 150, and
// follow the spot wherever the scene puts it.
struct SpotFrame {
  Vector3 origin;
  float yaw = 150;
  Vector3 Place(float x, float z) const {
    Quaternion turn = Quaternion::Euler(0, yaw - 150, 0);
    Vector3 d = turn * Vector3{x, 0, z};
    return {origin.x + d.x, 0, origin.z + d.z};
  }
};

template <size_t N>
TweenPath* MakeRoute(const std::string& name, Transform* parent, const float (&points)[N][2], const SpotFrame& frame,
                     const Ground& ground) {
  GameObject* go = GameObject::Create(name, parent);
  auto* path = go->AddComponent<TweenPath>();
  path->pathName = name;
  for (auto& p : points) {
    Vector3 flat = frame.Place(p[0], p[1]);
    path->nodes.push_back(ground.At(flat.x, flat.z));
  }
  // Ends on the spot sit exactly on it, wherever the ground sampling puts it.
  if (points[N - 1][0] == 0 && points[N - 1][1] == 0) path->nodes.back() = frame.origin;
  if (points[0][0] == 0 && points[0][1] == 0) path->nodes.front() = frame.origin;
  return path;
}

float ClipLength(const Animator* animator, const std::string& clip, float fallback) {
  if (!animator->clips()) return fallback;
  AnimationClipPtr c = animator->clips()->Find(clip);
  return c ? c->length : fallback;
}

float ClipSpeed(const Animator* animator, const std::string& clip, float fallback) {
  if (!animator->clips()) return fallback;
  AnimationClipPtr c = animator->clips()->Find(clip);
  return c && c->rootMotion.forwardSpeed > 0.1f ? c->rootMotion.forwardSpeed : fallback;
}

void AddParameter(AnimatorController& c, const std::string& name, AnimatorControllerParameterType type) {
  if (c.FindParameter(name) >= 0) return;
  AnimatorControllerParameter p;
  p.name = name;
  p.type = type;
  c.parameters.push_back(p);
}

AnimatorStateTransition After(const std::string& to, float exitTime, float duration) {
  AnimatorStateTransition t;
  t.destination = to;
  t.hasExitTime = true;
  t.exitTime = std::clamp(exitTime, 0.01f, 1.0f);
  t.duration = duration;
  return t;
}

AnimatorStateTransition When(const std::string& to, AnimatorConditionMode mode, const std::string& parameter,
                             float duration) {
  AnimatorStateTransition t;
  t.destination = to;
  AnimatorCondition c;
  c.mode = mode;
  c.parameter = parameter;
  t.conditions.push_back(c);
  t.duration = duration;
  return t;
}

AnimatorState& AddState(AnimatorControllerLayer& layer, const std::string& name, const std::string& clip,
                        bool loop, float speed = 1) {
  AnimatorState s;
  s.name = name;
  s.tag = "BigAction";
  s.clip = clip;
  s.loop = loop;
  s.speed = speed;
  layer.states.push_back(s);
  return layer.states.back();
}

// The states the two performances drive, added to the dinosaur's own controller. Every
// one is tagged "BigAction": while the dinosaur is away from its spot a touch must not
// put it back there.
//   charge: its own clip until the route sets off, then a run held until the route
//   ends, with the roar (a second) and the stomp (two seconds) where the route pauses;
//   eat: a walk to the heap, eating until it turns home, the walk home.
// Returns the species prefix of the state names ("Trex"), empty when nothing was added.
std::string AddPerformanceStates(Animator* animator, int charge, int eat, int box, int sleep, bool entrance) {
  if (!animator || !animator->runtimeAnimatorController()) return {};
  auto c = std::make_shared<AnimatorController>(*animator->runtimeAnimatorController());
  if (c->layers.empty()) return {};
  AnimatorControllerLayer& layer = c->layers[0];
  const std::string chargeName = "|Action" + std::to_string(charge);
  std::string prefix;
  for (const AnimatorState& s : layer.states) {
    const std::string& n = s.name;
    if (n.size() > chargeName.size() && n.compare(n.size() - chargeName.size(), chargeName.size(), chargeName) == 0)
      prefix = n.substr(0, n.size() - chargeName.size());
  }
  const int chargeIndex = layer.FindState(prefix + chargeName);
  const int eatIndex = layer.FindState(prefix + "|Action" + std::to_string(eat));
  if (prefix.empty() || chargeIndex < 0 || eatIndex < 0) {
    Log::Warning("Big actions: the dinosaur's controller has no states for actions " + std::to_string(charge) +
                 " and " + std::to_string(eat));
    return {};
  }
  const std::string idle = layer.states[static_cast<size_t>(layer.defaultStateIndex)].name;
  const std::string P = prefix + "|";

  AddParameter(*c, "Action4_1", AnimatorControllerParameterType::Trigger);
  AddParameter(*c, "Action4_2", AnimatorControllerParameterType::Trigger);
  AddParameter(*c, "Action4_end", AnimatorControllerParameterType::Bool);
  AddParameter(*c, "Action2_Drink", AnimatorControllerParameterType::Bool);
  AddParameter(*c, "Action2_End", AnimatorControllerParameterType::Bool);

  {
    AnimatorState& start = layer.states[static_cast<size_t>(chargeIndex)];
    const float len = ClipLength(animator, start.clip, 1.5f);
    // The route sets off 1.5 s after the button.
    start.transitions = {After(P + "ChargeRun", 1.5f / (len / std::max(0.01f, start.speed)), 0.25f)};
  }
  {
    AnimatorState& e = layer.states[static_cast<size_t>(eatIndex)];
    e.clip = P + "Walk";
    e.loop = true;
    e.transitions = {When(P + "EatHere", AnimatorConditionMode::If, "Action2_Drink", 0.3f)};
  }
  const float roarLen = ClipLength(animator, P + "ActionRoar", 2.4f);
  const float stompLen = ClipLength(animator, P + "ActionStomp", 2.0f);
  // The route pauses a second for the roar and two for the stomp: the roar is played a
  // little quicker to fit most of it in.
  const float roarSpeed = std::max(1.0f, roarLen / 1.5f);
  AddState(layer, P + "ChargeRun", P + "Run", true).transitions = {
      When(P + "ChargeRoar", AnimatorConditionMode::If, "Action4_1", 0.2f)};
  AddState(layer, P + "ChargeRoar", P + "ActionRoar", false, roarSpeed).transitions = {
      After(P + "ChargeRun2", std::min(1.0f, 1.0f * roarSpeed / roarLen), 0.2f)};
  AddState(layer, P + "ChargeRun2", P + "Run", true).transitions = {
      When(P + "ChargeStomp", AnimatorConditionMode::If, "Action4_2", 0.2f)};
  AddState(layer, P + "ChargeStomp", P + "ActionStomp", false).transitions = {
      After(P + "ChargeRun3", std::min(1.0f, 1.9f / stompLen), 0.2f)};
  AddState(layer, P + "ChargeRun3", P + "Run", true).transitions = {
      When(idle, AnimatorConditionMode::If, "Action4_end", 0.3f)};
  AddState(layer, P + "EatHere", P + "Eat", true).transitions = {
      When(P + "EatBack", AnimatorConditionMode::If, "Action2_End", 0.3f)};
  AddState(layer, P + "EatBack", P + "Walk", true).transitions = {
      When(idle, AnimatorConditionMode::IfNot, "Action2_End", 0.3f)};

  // The crates: its own stomp while it squares up, a run at each crate, a quick stomp
  // at each (the charge stops a second there), after the third a stomp and a roar over
  // the six seconds it stands, and the run home.
  if (const int boxIndex = layer.FindState(P + "Action" + std::to_string(box)); boxIndex >= 0) {
    for (const char* b : {"Action2_Attack", "Action2_Attack2", "Action2_Attack3"})
      AddParameter(*c, b, AnimatorControllerParameterType::Bool);
    layer.states[static_cast<size_t>(boxIndex)].transitions = {After(P + "BoxRun", 1, 0.2f)};
    const float quick = std::max(1.0f, stompLen / 0.9f);
    const float roarSlow = std::clamp(roarLen / std::max(1.0f, 6.0f - stompLen), 0.4f, 1.5f);
    const char* attacks[] = {"Action2_Attack", "Action2_Attack2", "Action2_Attack3"};
    for (int i = 0; i < 3; ++i) {
      const std::string run = P + "BoxRun" + (i ? std::to_string(i + 1) : "");
      const std::string hit = P + "BoxHit" + std::to_string(i + 1);
      AddState(layer, run, P + "Run", true).transitions = {When(hit, AnimatorConditionMode::If, attacks[i], 0.15f)};
      const std::string next = i < 2 ? P + "BoxRun" + std::to_string(i + 2) : P + "BoxRoar";
      AddState(layer, hit, P + "ActionStomp", false, i < 2 ? quick : 1).transitions = {After(next, 1, 0.15f)};
    }
    AddState(layer, P + "BoxRoar", P + "ActionRoar", false, roarSlow).transitions = {After(P + "BoxRunHome", 1, 0.2f)};
    AddState(layer, P + "BoxRunHome", P + "Run", true).transitions = {
        When(idle, AnimatorConditionMode::If, "Action2_End", 0.3f)};
  }
  // The sleep lasts while the camera flies in to look and back.
  if (const int sleepIndex = layer.FindState(P + "Action" + std::to_string(sleep)); sleepIndex >= 0) {
    AnimatorState& s = layer.states[static_cast<size_t>(sleepIndex)];
    const float len = ClipLength(animator, s.clip, 4);
    s.speed = std::clamp(len / 7.5f, 0.3f, 1.0f);
  }

  if (entrance) {
    // The entry walks in: from its first state straight into a walk, which the roar at
    // the spot ("EnterRoar", from any state) ends.
    const int choose = layer.FindState(P + "EnterChoose");
    if (choose >= 0) {
      layer.states[static_cast<size_t>(choose)].transitions = {After(P + "EnterWalk", 1, 0.2f)};
      AddState(layer, P + "EnterWalk", P + "Walk", true).tag = "EnterGame";
    } else {
      Log::Warning("Big actions: no entry state " + P + "EnterChoose; the walk-in slides in its entry pose");
    }
  }

  std::string error;
  if (!c->Resolve(&error)) {
    Log::Error("Big actions: the performance states do not fit the controller: " + error);
    return {};
  }
  animator->SetController(c);
  return prefix;
}

std::shared_ptr<AudioClip> Heavy(const std::string& name, float seconds, float startHz, float endHz, uint32_t seed) {
  Synth::GrowlSettings g;
  g.seconds = seconds;
  g.startHz = startHz;
  g.endHz = endHz;
  g.size = 1.2f;
  g.noise = 0.35f;
  g.roughness = 0.8f;
  return Synth::Growl(name, g, seed);
}

MaterialPtr LeafMaterial() {
  auto m = Material::Create("EatLeaves", Color::white());
  m->renderMode = RenderMode::Transparent;
  m->lit = false;
  return m;
}

// The food heap, big enough for the big dinosaur to eat from, around the feeding spot.
void PileFood(Transform* parent, const Vector3& centre, const Ground& ground) {
  const Color colours[] = {{0.32f, 0.62f, 0.22f, 1}, {0.85f, 0.26f, 0.2f, 1}, {0.25f, 0.5f, 0.18f, 1},
                           {0.95f, 0.62f, 0.18f, 1}};
  for (int i = 0; i < 9; ++i) {
    float a = i * 2.4f, r = i == 0 ? 0 : 0.55f + 0.12f * (i % 3);
    Vector3 p = ground.At(centre.x + std::cos(a) * r, centre.z + std::sin(a) * r);
    GameObject* bit = CreatePrimitive(i % 3 == 1 ? PrimitiveType::Sphere : PrimitiveType::Cube, "FoodHeap", parent,
                                      colours[i % 4]);
    float size = i == 0 ? 1.0f : 0.55f + 0.1f * (i % 2);
    bit->transform()->SetPosition(p + Vector3{0, size * 0.4f, 0});
    bit->transform()->SetRotation(Quaternion::Euler(0, a * 40, i % 2 ? 20.0f : 0.0f));
    bit->transform()->SetLocalScale(Vector3::one() * size);
  }
}

GameObject* MakeLeafBurst(Transform* parent, const Vector3& at) {
  GameObject* go = GameObject::Create("DrinkEffect", parent);
  go->transform()->SetPosition(at + Vector3{0, 0.4f, 0});
  go->transform()->SetRotation(Quaternion::Euler(-90, 0, 0));  // the cone points up
  auto* p = go->AddComponent<ParticleSystem>();
  p->SetSharedMaterial(LeafMaterial());
  p->shape = ParticleShape::Cone;
  p->shapeAngle = 40;
  p->shapeRadius = 0.5f;
  p->simulationSpace = ParticleSimulationSpace::World;
  p->startSpeed = 3.5f;
  p->startSpeedRandom = 1;
  p->startLifetime = 0.9f;
  p->startSize = 0.35f;
  p->startSizeRandom = 0.1f;
  p->startColor = Color{0.4f, 0.75f, 0.25f, 1};
  p->endColor = Color{0.9f, 0.5f, 0.2f, 1};
  p->gravityModifier = 1;
  p->rateOverTime = 40;
  p->maxParticles = 120;
  p->SetSeed(17);
  go->SetActive(false);
  return go;
}

// Footfalls under the dinosaur while it runs or walks in a performance, one loop per
// gait cycle, so the long run is heard and not only seen.
class Footfalls : public Behaviour {
 public:
  struct Gait {
    std::string state;
    std::shared_ptr<AudioClip> loop;
  };
  Ref<Animator> animator;
  Ref<AudioSource> source;
  std::vector<Gait> gaits;

  void LateUpdate() override {
    if (!animator || !source) return;
    AnimatorStateInfo now = animator->GetCurrentAnimatorStateInfo(0);
    const Gait* gait = nullptr;
    for (const Gait& g : gaits)
      if (now.IsName(g.state)) gait = &g;
    if (!gait) {
      if (source->isPlaying()) source->Stop();
      return;
    }
    if (source->clip != gait->loop || !source->isPlaying()) {
      source->clip = gait->loop;
      source->Play();
    }
  }
};

// Two footfalls per cycle of the gait's clip.
std::shared_ptr<AudioClip> StepLoop(const std::string& name, float cycleSeconds, float size, uint32_t seed) {
  const int rate = Synth::kRate;
  const int frames = std::max(1, static_cast<int>(cycleSeconds * rate));
  auto loop = AudioClip::Create(name, frames, 1, rate);
  std::vector<float> mix(static_cast<size_t>(frames), 0.0f);
  for (int foot = 0; foot < 2; ++foot) {
    auto step = Synth::Footstep(name + "Step", size, seed + static_cast<uint32_t>(foot));
    std::vector<float> data(static_cast<size_t>(step->samples()));
    step->GetData(data, 0);
    const size_t at = static_cast<size_t>(foot) * mix.size() / 2;
    for (size_t i = 0; i < data.size(); ++i) mix[(at + i) % mix.size()] += data[i];
  }
  loop->SetData(mix, 0);
  Synth::Normalize(*loop, 0.8f);
  return loop;
}

void AddFootfalls(GameObject* dinosaur, Animator* animator, const std::string& species, int eat) {
  if (!animator || species.empty()) return;
  GameObject* go = GameObject::Create("Footfalls", dinosaur->transform());
  auto* source = go->AddComponent<AudioSource>();
  source->loop = true;
  source->volume = 0.55f;
  auto* feet = go->AddComponent<Footfalls>();
  feet->animator = animator;
  feet->source = source;
  const float size = species == "Rap" ? 0.35f : 1.0f;
  auto run = StepLoop("RunSteps", ClipLength(animator, species + "|Run", 0.6f), size, kSoundSeed + 10);
  auto walk = StepLoop("WalkSteps", ClipLength(animator, species + "|Walk", 1.2f), size, kSoundSeed + 20);
  for (const char* s : {"|ChargeRun", "|ChargeRun2", "|ChargeRun3", "|BoxRun", "|BoxRun2", "|BoxRun3", "|BoxRunHome"})
    feet->gaits.push_back({species + s, run});
  feet->gaits.push_back({species + "|EnterWalk", walk});
  feet->gaits.push_back({species + "|Action" + std::to_string(eat), walk});
  feet->gaits.push_back({species + "|EatBack", walk});
}

}  // namespace

BigActionSceneObjects BuildBigActionScenes(const BigActionSceneInputs& in) {
  BigActionSceneObjects out;
  if (!in.dinosaur || !in.player) {
    Log::Error("Big actions: no dinosaur to play them on");
    return out;
  }
  GameObject* spot = in.playerPos ? in.playerPos : in.player->PlayerPos.get();
  if (!spot) {
    Log::Error("Big actions: the dinosaur has no idle spot");
    return out;
  }
  Ground ground;
  ground.terrain = in.ground;
  if (!ground.terrain)
    if (GameObject* g = GameObject::Find("Ground")) ground.terrain = g->GetComponent<Terrain>();
  ground.fallback = spot->transform()->position().y;
  GameObject* feeding = in.feedingSpot ? in.feedingSpot : GameObject::Find("PlayerEatPos");

  SpotFrame frame{spot->transform()->position(), spot->transform()->eulerAngles().y};
  Animator* animator = in.player->playerAni ? in.player->playerAni.get() : in.dinosaur->GetComponent<Animator>();
  const std::string species =
      AddPerformanceStates(animator, in.chargeAction, in.eatAction, in.boxAction, in.flightAction, in.entrance);
  AddFootfalls(in.dinosaur, animator, species, in.eatAction);

  auto bigSound = [&](int action) -> std::shared_ptr<AudioClip> {
    size_t i = static_cast<size_t>(action - 1);
    return action >= 1 && i < in.player->BigActions.size() ? in.player->BigActions[i] : nullptr;
  };

  {
    GameObject* go = GameObject::Create("ChargePath");
    TweenPath* route = MakeRoute("Path_1", go->transform(), kChargeRoute, frame, ground);
    auto* charge = go->AddComponent<MoveRaptor2Four>();
    charge->playerControl = in.player;
    charge->PlayerTrans = in.dinosaur;
    charge->StartPos = spot;
    charge->CurrentAniType = in.chargeAction;
    charge->Path_1 = route;
    // At the pace of the run cycle, so the feet keep up with the ground.
    const float pace = animator ? ClipSpeed(animator, species + "|Run", 0) : 0;
    const float speed = pace > 0 ? pace : 7.5f;
    charge->MoveTime1 = CatmullRomPath(route->nodes).length() / speed;
    charge->Audio_1 = bigSound(in.chargeAction);  // already playing from the button: not restarted
    charge->Audio_2 = Synth::Roar("ChargeRoar", 1.15f, kSoundSeed + 1);
    charge->Audio_3 = Heavy("ChargeStomp", 1.6f, 95, 70, kSoundSeed + 2);
    out.charge = charge;
  }

  if (feeding) {
    GameObject* go = GameObject::Create("EatScene");
    const Vector3 heap = feeding->transform()->position();
    PileFood(go->transform(), heap, ground);
    // It stands back from the heap by the reach of its head, facing it.
    float reach = 2.5f;
    if (Transform* head = in.dinosaur->transform()->FindDeep("head")) {
      Vector3 d = head->position() - in.dinosaur->transform()->position();
      reach = std::max(1.0f, std::sqrt(d.x * d.x + d.z * d.z) * 0.95f);
    }
    Vector3 toSpot = frame.origin - heap;
    toSpot.y = 0;
    toSpot = toSpot.sqrMagnitude() > 1e-4f ? toSpot.normalized() : Vector3{0, 0, -1};
    Vector3 stand = ground.At(heap.x + toSpot.x * reach, heap.z + toSpot.z * reach);
    GameObject* drinkPos = GameObject::Create("DrinkPos", go->transform());
    drinkPos->transform()->SetPosition(stand);
    drinkPos->transform()->SetRotation(Quaternion::LookRotation(Vector3{-toSpot.x, 0, -toSpot.z}));

    auto* eat = go->AddComponent<MoveParaTwo>();
    eat->playerControl = in.player;
    eat->PlayerTrans = in.dinosaur;
    eat->StartPos = spot;
    eat->CurrentAniType = in.eatAction;
    eat->DrinkPos = drinkPos;
    eat->IdlePos = spot;
    eat->DrinkEffect = MakeLeafBurst(go->transform(), heap);
    auto* chew = GameObject::Create("DrinkAudio", go->transform())->AddComponent<AudioSource>();
    chew->clip = Synth::Chew("Chew", 10, kSoundSeed + 3);
    chew->loop = true;
    chew->playOnAwake = false;
    chew->volume = 0.8f;
    eat->DrinkAudio = chew;
    if (animator) eat->moveSpeed = ClipSpeed(animator, species + "|Walk", eat->moveSpeed);
    out.eat = eat;
  } else {
    Log::Warning("Big actions: no feeding spot \"PlayerEatPos\"; the eating walk is left out");
  }

  {
    PropPerformanceInputs props;
    props.dinosaur = in.dinosaur;
    props.player = in.player;
    props.spot = spot;
    props.ground = ground.terrain;
    props.groundFallback = ground.fallback;
    props.animator = animator;
    props.species = species;
    props.boxAction = in.boxAction;
    props.birdsAction = in.birdsAction;
    props.flightAction = in.flightAction;
    PropPerformanceObjects built = BuildPropPerformances(props);
    out.boxes = built.boxes;
    out.birds = built.birds;
    out.flight = built.flight;
  }

  if (in.entrance) {
    GameObject* go = GameObject::Create("EnterPath");
    auto* enter = go->AddComponent<MoveCarPrologue>();
    enter->playerControl = in.player;
    enter->PlayerTrans = in.dinosaur;
    enter->PlayerPos = spot;
    enter->animator = animator;
    enter->Path = MakeRoute("Path", go->transform(), kEntranceRoute, frame, ground);
    enter->EnterGameAudio = Heavy("EnterGrowl", 1.2f, 120, 90, kSoundSeed + 4);
    enter->RoarAudio = in.player->TouchActions.size() > 6 ? in.player->TouchActions[6] : nullptr;
    // Eased out at the end; at the start it goes at the walk's own pace.
    const float pace = animator ? ClipSpeed(animator, species + "|Walk", 0) : 0;
    enter->MoveTime = pace > 0 ? 2 * CatmullRomPath(enter->Path->nodes).length() / pace : 10;
    out.entrance = enter;
  }
  return out;
}

}  // namespace talking_actions
