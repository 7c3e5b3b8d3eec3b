#include "content/talking_actions/PropPerformances.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/terrain/Terrain.h"
#include "talking/BigActionScene.h"
#include "talking/BoxTriggerControl.h"
#include "talking/MoveItemSoundsItem.h"
#include "talking/MoveItems2.h"
#include "talking/MovePachyTwo.h"
#include "talking/PlayerAniController.h"

using namespace engine;

namespace talking_actions {

namespace {

constexpr uint32_t kSeed = 4300;

// Pieces that fly off from where they sat each time they are shown: birds flapping up
// and away, letters floating up and growing. Their own sound plays as they set off.
class FlyAway : public Behaviour {
 public:
  struct Piece {
    Ref<Transform> t;
    Vector3 from;
    Vector3 velocity;
    float flap = 0;  // wing beats per second; 0 for a piece that grows instead
    Vector3 scale{1, 1, 1};
  };
  std::vector<Piece> pieces;
  Ref<AudioSource> sound;
  // Whether they set off at `viewOffset` (right, up, ahead) from the camera.
  bool inView = false;
  Vector3 viewOffset;
  float grow = 0;  // how much a piece grows per second

  void OnEnable() override {
    age_ = 0;
    if (inView) {
      // Set off in the camera's picture (right, up and ahead of it), facing it.
      if (Camera* cam = Camera::main()) {
        Transform* eye = cam->transform();
        transform()->SetPosition(eye->position() + eye->right() * viewOffset.x + eye->up() * viewOffset.y +
                                 eye->forward() * viewOffset.z);
        transform()->SetRotation(eye->rotation());
      }
    }
    for (Piece& p : pieces)
      if (p.t) {
        p.t->SetLocalPosition(p.from);
        p.t->SetLocalScale(p.scale);
      }
    if (sound) sound->Play();
  }
  void Update() override {
    age_ += Time::deltaTime();
    for (Piece& p : pieces) {
      if (!p.t) continue;
      p.t->SetLocalPosition(p.from + p.velocity * age_ + Vector3{0, std::sin(age_ * 3 + p.from.x) * 0.15f, 0});
      if (p.flap > 0) {
        const float beat = 0.35f + 0.65f * std::fabs(std::sin(age_ * p.flap * Mathf::PI));
        p.t->SetLocalScale({p.scale.x, p.scale.y * beat, p.scale.z});
      } else {
        p.t->SetLocalScale(p.scale * (1 + grow * age_));
      }
    }
  }

 private:
  float age_ = 0;
};

// The crate's collider that breaks it is the dinosaur's chest, there only while it
// charges: at other times it would stand between a finger and the dinosaur's body.
class ArmWhileCharging : public Behaviour {
 public:
  Ref<MovePachyTwo> charge;
  Ref<Collider> chest;
  void LateUpdate() override {
    if (!chest) return;
    const bool on = charge && charge->IsMove;
    if (chest->enabled() != on) chest->SetEnabled(on);
  }
};

// Keeps itself where the camera would stand for a close look at the dinosaur from where
// the camera is now, so a camera flight sets off toward the dinosaur wherever it is framed.
class CloseUp : public Behaviour {
 public:
  Ref<GameObject> dinosaur;
  Ref<MoveItems2> flight;
  float share = 0.35f;  // of the way from the camera to the dinosaur
  void LateUpdate() override {
    if (!dinosaur || (flight && flight->HoldsCamera())) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    Transform* body = dinosaur->transform();
    Vector3 focus = body->position();
    if (Transform* head = body->FindDeep("head")) focus = (focus + head->position()) * 0.5f;
    const Vector3 from = cam->transform()->position();
    const Vector3 at = from + (focus - from) * share;
    transform()->SetPosition(at);
    if ((focus - at).sqrMagnitude() > 1e-4f) transform()->SetRotation(Quaternion::LookRotation(focus - at));
  }
};

GameObject* Coloured(PrimitiveType type, const std::string& name, Transform* parent, Color colour, Vector3 at,
                     Vector3 size, Vector3 euler = {}) {
  GameObject* go = CreatePrimitive(type, name, parent, colour);
  go->transform()->SetLocalPosition(at);
  go->transform()->SetLocalRotation(Quaternion::Euler(euler));
  go->transform()->SetLocalScale(size);
  return go;
}

// A wooden crate: the box itself (its mesh is what the charge hides), the zone the
// dinosaur's chest breaks it in, and the planks it leaves lying about.
void BuildCrate(GameObject& box, std::shared_ptr<AudioClip> crash, float size) {
  const Color wood{0.72f, 0.5f, 0.27f, 1}, dark{0.5f, 0.33f, 0.17f, 1};
  box.AddComponent<MeshFilter>(Mesh::CreateBox({size, size, size}));
  box.AddComponent<MeshRenderer>(Material::Create("Crate", wood));
  auto* body = box.AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  box.AddComponent<BoxCollider>()->SetSize({size, size, size});
  auto* zone = box.AddComponent<BoxCollider>();
  zone->SetSize(Vector3::one() * size * 1.6f);
  zone->SetIsTrigger(true);
  GameObject* pieces = GameObject::Create("BreakObj", box.transform());
  const float k = size / 1.3f;  // the planks of a crate of the big dinosaur's size
  for (int i = 0; i < 7; ++i) {
    const float a = i * 0.9f;
    const float r = 0.5f + 0.18f * static_cast<float>(i % 3);
    Coloured(PrimitiveType::Cube, "Plank", pieces->transform(), i % 2 ? wood : dark,
             Vector3{std::cos(a) * r * 1.6f, 0, std::sin(a) * r * 1.6f} * k +
                 Vector3{0, -size * 0.5f + (0.08f + 0.05f * static_cast<float>(i % 2)) * k, 0},
             Vector3{1.1f, 0.12f, 0.3f} * k, {static_cast<float>(i % 3) * 8, a * 57, static_cast<float>(i % 2) * 12});
  }
  auto* control = box.AddComponent<BoxTriggerControl>();
  control->BreakObj = pieces;
  control->BreakClip = std::move(crash);
}

// A little bird: a body and two wings, seen as a dark V flapping against the sky.
Transform* Bird(Transform* parent, Vector3 at, float size) {
  GameObject* bird = GameObject::Create("Bird", parent);
  bird->transform()->SetLocalPosition(at);
  const Color ink{0.18f, 0.16f, 0.2f, 1};
  Coloured(PrimitiveType::Sphere, "Body", bird->transform(), ink, {0, 0, 0}, Vector3{0.28f, 0.22f, 0.45f} * size);
  Coloured(PrimitiveType::Cube, "Wing", bird->transform(), ink, {-0.3f * size, 0.08f * size, 0},
           Vector3{0.6f, 0.05f, 0.25f} * size, {0, 0, 25});
  Coloured(PrimitiveType::Cube, "Wing", bird->transform(), ink, {0.3f * size, 0.08f * size, 0},
           Vector3{0.6f, 0.05f, 0.25f} * size, {0, 0, -25});
  return bird->transform();
}

// A "Z" of three bars, in a soft night blue.
Transform* LetterZ(Transform* parent, Vector3 at, float size) {
  GameObject* z = GameObject::Create("Z", parent);
  z->transform()->SetLocalPosition(at);
  const Color blue{0.62f, 0.74f, 1.0f, 1};
  Coloured(PrimitiveType::Cube, "Top", z->transform(), blue, {0, 0.4f * size, 0}, Vector3{0.8f, 0.14f, 0.1f} * size);
  Coloured(PrimitiveType::Cube, "Bottom", z->transform(), blue, {0, -0.4f * size, 0}, Vector3{0.8f, 0.14f, 0.1f} * size);
  Coloured(PrimitiveType::Cube, "Slant", z->transform(), blue, {0, 0, 0}, Vector3{0.98f, 0.14f, 0.1f} * size, {0, 0, 45});
  return z->transform();
}

// Wing beats: a soft thump per beat, a few birds out of step.
std::shared_ptr<AudioClip> Flutter(float seconds) {
  const int rate = Synth::kRate;
  const int frames = static_cast<int>(seconds * rate);
  auto clip = AudioClip::Create("Flutter", frames, 1, rate);
  std::vector<float> mix(static_cast<size_t>(frames), 0.0f);
  for (int beat = 0; beat < 28; ++beat) {
    auto thump = Synth::Footstep("Beat", 0.12f, kSeed + static_cast<uint32_t>(beat));
    std::vector<float> data(static_cast<size_t>(thump->samples()));
    thump->GetData(data, 0);
    const float at = 0.05f * static_cast<float>(beat) + 0.013f * static_cast<float>(beat % 3);
    const size_t start = static_cast<size_t>(at * static_cast<float>(rate));
    const float fade = 1.0f - static_cast<float>(beat) / 30.0f;
    for (size_t i = 0; i < data.size() && start + i < mix.size(); ++i) mix[start + i] += data[i] * fade;
  }
  // A chirp or two on top.
  for (int chirp = 0; chirp < 3; ++chirp) {
    auto c = Synth::Blip("Chirp", 2600.0f + 300.0f * static_cast<float>(chirp));
    std::vector<float> data(static_cast<size_t>(c->samples()));
    c->GetData(data, 0);
    const size_t start = static_cast<size_t>((0.2f + 0.35f * static_cast<float>(chirp)) * static_cast<float>(rate));
    for (size_t i = 0; i < data.size() && start + i < mix.size(); ++i) mix[start + i] += data[i] * 0.35f;
  }
  clip->SetData(mix, 0);
  Synth::Normalize(*clip, 0.7f);
  return clip;
}

std::shared_ptr<AudioClip> Snore(uint32_t seed) {
  Synth::GrowlSettings g;
  g.seconds = 1.6f;
  g.startHz = 60;
  g.endHz = 45;
  g.size = 1.3f;
  g.noise = 0.75f;
  g.roughness = 0.9f;
  g.peak = 0.6f;
  return Synth::Growl("Snore", g, seed);
}

// Every performance answers the same dinosaur, its controller and its spot; only the
// action number it waits for differs.
void CastFor(BigActionScene& scene, const PropPerformanceInputs& in, int action) {
  scene.playerControl = in.player;
  scene.PlayerTrans = in.dinosaur;
  scene.StartPos = in.spot;
  scene.CurrentAniType = action;
}

float HeightAt(const PropPerformanceInputs& in, float x, float z) {
  if (!in.ground) return in.groundFallback;
  return in.ground->SampleHeight(Vector3{x, 0, z}) + in.ground->GetPosition().y;
}

float ClipLength(const Animator* animator, const std::string& clip, float fallback) {
  if (!animator || !animator->clips()) return fallback;
  AnimationClipPtr c = animator->clips()->Find(clip);
  return c ? c->length : fallback;
}

}  // namespace

PropPerformanceObjects BuildPropPerformances(const PropPerformanceInputs& in) {
  PropPerformanceObjects out;
  if (!in.dinosaur || !in.player || !in.spot) {
    Log::Error("Big actions: no dinosaur or idle spot for the crates, the birds and the sleep");
    return out;
  }
  Transform* spot = in.spot->transform();
  const Vector3 home = spot->position();
  // Drawn for a spot at the origin facing yaw 150 (toward the camera and a little to its
  // right); turned and moved with the spot.
  const Quaternion turn = Quaternion::Euler(0, spot->eulerAngles().y - 150, 0);
  auto place = [&](float x, float z, float above) {
    Vector3 d = turn * Vector3{x, 0, z};
    Vector3 p{home.x + d.x, 0, home.z + d.z};
    p.y = HeightAt(in, p.x, p.z) + above;
    return p;
  };
  float reach = 2.5f;
  if (Transform* head = in.dinosaur->transform()->FindDeep("head")) {
    Vector3 d = head->position() - in.dinosaur->transform()->position();
    reach = std::max(0.3f, std::sqrt(d.x * d.x + d.z * d.z));
  }
  // The big dinosaur's meadow, drawn to its reach; a smaller one gets crates and runs
  // to its own size.
  const float scale = std::clamp(reach / 2.5f, 0.35f, 1.0f);

  {
    // Behind it on the left, straight behind, and on its right toward the pond: each
    // charge crosses the picture, and none is in the way of the camera.
    GameObject* go = GameObject::Create("BoxScene");
    auto* boxes = go->AddComponent<MovePachyTwo>();
    CastFor(*boxes, in, in.boxAction);
    const float spots[][2] = {{-4.5f, 4.5f}, {0.5f, 9}, {5, 4}};
    for (auto& s : spots) {
      GameObject* p = GameObject::Create("BoxPos", go->transform());
      p->transform()->SetPosition(place(s[0] * scale, s[1] * scale, 0.65f * scale));
      p->transform()->SetRotation(Quaternion::Euler(0, s[0] * 9, 0));
      boxes->BoxPos.push_back(p);
    }
    auto crash = Synth::Explosion("CrateCrash", kSeed + 1);
    const float crate = 1.3f * scale;
    boxes->BoxPrefab = Prefab{"Box", [crash, crate](GameObject& box) { BuildCrate(box, crash, crate); }};
    // It sets off when its stomp is done, stops short of the crate by its chest's reach
    // (the chest is in the crate's zone by then) and closes in quickly at first.
    const float stomp = ClipLength(in.animator, in.species + "|ActionStomp", 2);
    boxes->DelayTime = stomp;
    boxes->AttackDistance = reach * 0.55f + 0.5f * scale;
    boxes->HomeDistance = 0.3f;
    boxes->speed = 1.6f;
    boxes->Clips = {Synth::Roar("BoxCharge", 1.0f, kSeed + 2)};
    boxes->ClipTimes = {stomp};
    // The chest that breaks the crates, on the dinosaur, armed only while it charges.
    GameObject* chestObject = GameObject::Create("ChargeChest", in.dinosaur->transform());
    chestObject->SetTag("Player");
    chestObject->transform()->SetLocalPosition({0, 1.0f * scale, reach * 0.55f});
    auto* chest = chestObject->AddComponent<SphereCollider>();
    chest->SetRadius(0.55f * scale);
    chestObject->AddComponent<Rigidbody>()->SetIsKinematic(true);
    chest->SetEnabled(false);
    auto* arm = go->AddComponent<ArmWhileCharging>();
    arm->charge = boxes;
    arm->chest = chest;
    out.boxes = boxes;
  }

  {
    // A flock behind it, out of the trees at its roar.
    GameObject* go = GameObject::Create("BirdScene");
    GameObject* flock = GameObject::Create("Birds", go->transform());
    flock->transform()->SetPosition(place(1.5f * scale, 10 * scale, 1.0f + 2.5f * scale));
    flock->transform()->SetRotation(spot->rotation());
    auto* fly = flock->AddComponent<FlyAway>();
    for (int i = 0; i < 9; ++i) {
      const float a = static_cast<float>(i) * 2.3f;
      Vector3 at{std::cos(a) * 1.6f, 0.4f * static_cast<float>(i % 3), std::sin(a) * 0.8f};
      FlyAway::Piece p;
      p.t = Bird(flock->transform(), at, 1.0f + 0.15f * static_cast<float>(i % 3));
      p.from = at;
      p.velocity = Vector3{at.x * 1.2f, 1.2f + 0.2f * static_cast<float>(i % 4), -1.2f - 0.3f * static_cast<float>(i % 2)};
      p.flap = 4.0f + static_cast<float>(i % 3);
      fly->pieces.push_back(p);
    }
    auto* wings = flock->AddComponent<AudioSource>();
    wings->clip = Flutter(1.6f);
    wings->volume = 0.6f;
    fly->sound = wings;
    flock->SetActive(false);
    auto* birds = go->AddComponent<MoveItemSoundsItem>();
    CastFor(*birds, in, in.birdsAction);
    birds->ChildItem = flock;
    birds->MoveTime = 3.5f;
    out.birds = birds;
  }

  {
    // The sleep: the camera flies in for a close look, Zs float up, the camera goes back.
    GameObject* go = GameObject::Create("SleepScene");
    GameObject* zs = GameObject::Create("SleepZs", go->transform());
    zs->transform()->SetRotation(spot->rotation() * Quaternion::Euler(0, 180, 0));
    auto* floatUp = zs->AddComponent<FlyAway>();
    // Over its head in the close look the camera flies in for.
    floatUp->inView = true;
    floatUp->viewOffset = {0.35f, 0.05f, 3.2f};
    floatUp->grow = 0.12f;
    for (int i = 0; i < 3; ++i) {
      const float k = static_cast<float>(i);
      Vector3 at{0.22f * k, 0.32f * k, 0};
      FlyAway::Piece p;
      p.t = LetterZ(zs->transform(), at, 0.16f + 0.06f * k);
      p.from = at;
      p.velocity = {0.06f, 0.16f, 0};
      p.scale = Vector3::one();
      floatUp->pieces.push_back(p);
    }
    zs->SetActive(false);

    auto* flight = go->AddComponent<MoveItems2>();
    CastFor(*flight, in, in.flightAction);
    flight->ChildItem = zs;
    flight->IsDelayShow = true;
    flight->DelayShowTime = 3.0f;
    flight->IsCameraMove = true;
    flight->DelayTime = 1.2f;
    flight->MoveCameraTime = 1.6f;
    flight->DelayBackTime = 3.0f;
    flight->MoveCameraBackTime = 1.6f;
    flight->IsHideAfterMove = true;
    flight->MoveTime = 10;  // ends with the camera back, well before this
    flight->Clips = {Snore(kSeed + 3), Snore(kSeed + 4)};
    flight->ClipTimes = {2.6f, 4.6f};
    GameObject* target = GameObject::Create("Movetarget", go->transform());
    auto* closeUp = target->AddComponent<CloseUp>();
    closeUp->dinosaur = in.dinosaur;
    closeUp->flight = flight;
    flight->Movetarget = target;
    out.flight = flight;
  }
  return out;
}

}  // namespace talking_actions
