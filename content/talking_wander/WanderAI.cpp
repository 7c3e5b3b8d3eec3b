/*
 * Equips a dinosaur to wander: a navigation agent, the AI class for its species, synthesised
 * sounds, places to eat and drink, and two particle effects. AddWanderAI checks its inputs first,
 * then adds the agent and lets AddSpeciesAI choose the class, whose clip fields are filled by name
 * from a SoundBank. The bank lives only for that call, while the clips are shared pointers. The
 * rest of AddWanderAI fills in the AI's fields, with fallbacks for inputs the caller left empty; a
 * missing spot or layer is logged and the setup goes on.
 */
#include "content/talking_wander/WanderAI.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "talking/AlloAI.h"
#include "talking/AnkyAI.h"
#include "talking/CarnAI.h"
#include "talking/CompAI.h"
#include "talking/DinoAI.h"
#include "talking/MicroAI.h"
#include "talking/PachyAI.h"
#include "talking/ParaAI.h"
#include "talking/ProtoAI.h"
#include "talking/RapAI.h"

using namespace engine;
using content::DinoSpecies;

namespace wander {

namespace {

// How big the species sounds: 1 is the large theropod; smaller animals sound higher.
float VoiceSize(DinoSpecies s) {
  // The result scales the pitch as well as the size of a growl, see Make. There is no default
  // case; a value outside the enum falls through to 1.
  switch (s) {
    case DinoSpecies::Tyrannosaurus: return 1.0f;
    case DinoSpecies::Carnotaurus:
    case DinoSpecies::Allosaurus: return 0.9f;
    case DinoSpecies::Ankylosaurus:
    case DinoSpecies::Parasaurolophus: return 0.8f;
    case DinoSpecies::Pachycephalosaurus: return 0.55f;
    case DinoSpecies::Protoceratops: return 0.45f;
    case DinoSpecies::Raptor: return 0.35f;
    case DinoSpecies::Microraptor: return 0.25f;
    case DinoSpecies::Compsognathus: return 0.2f;
  }
  return 1.0f;
}

// The clips the species classes ask for by name, synthesised once per name: footsteps
// by their size, bites, chewing and swallowing, sniffs and sleepy breaths, and the
// species' calls as growls of its size.
class SoundBank {
 public:
  explicit SoundBank(float size) : size_(size) {}
  // Asking twice for a name returns the same clip, so AI fields that name the same sound share it.
  std::shared_ptr<AudioClip> Get(const std::string& name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    auto clip = Make(name);
    clips_[name] = clip;
    return clip;
  }

 private:
  std::shared_ptr<AudioClip> Make(const std::string& name) {
    // Counts the clips made so far, as Get stores the new one only after this returns: the first
    // gets 101, the second 108. The order in which clips are asked for therefore affects how they
    // sound.
    const uint32_t seed = 101 + static_cast<uint32_t>(clips_.size()) * 7;
    if (name == "Smallstep") return Synth::Footstep(name, 0.25f, seed);
    if (name == "Medstep") return Synth::Footstep(name, 0.6f, seed);
    if (name == "Bigstep") return Synth::Footstep(name, 1.0f, seed);
    if (name == "Largestep") return Synth::Footstep(name, 1.4f, seed);
    if (name == "Bite") return Synth::Bite(name, seed);
    if (name == "Chew") return Synth::Chew(name, 4, seed);
    if (name == "Swallow") return Synth::Chew(name, 2, seed);
    if (name == "Slip") return Synth::Splash(name, seed);
    Synth::GrowlSettings g;
    g.size = size_;
    // Pitch falls as size grows: 110 Hz at size 1, 550 Hz at 0.2. The lower limit keeps a tiny or
    // zero size from giving an extreme or infinite pitch.
    g.startHz = 110.0f / std::max(0.2f, size_);
    g.endHz = g.startHz * 0.7f;
    // rfind with position 0 tests for a prefix, so numbered variants of a name match too.
    if (name.rfind("Sniff", 0) == 0) {
      g.seconds = 0.5f;
      g.noise = 0.9f;
      g.peak = 0.5f;
    } else if (name.rfind("Idle", 0) == 0) {
      g.seconds = 1.6f;
      g.noise = 0.7f;
      g.startHz *= 0.6f;
      // Worked out again because the start was just lowered: at size 1 the breath goes from 66 Hz
      // to 52.8 Hz.
      g.endHz = g.startHz * 0.8f;
      g.peak = 0.4f;
    } else {
      // The species' calls: a little different from one another by their number.
      int n = name.empty() ? 0 : name.back() - '0';
      g.seconds = 0.8f + 0.15f * static_cast<float>(n % 4);
      // Only the start moves; the end keeps its value from above. At size 1 a name ending in 2
      // lasts 1.1 seconds and falls from 127.6 Hz to 77 Hz.
      g.startHz *= 1.0f + 0.08f * static_cast<float>(n % 3);
    }
    return Synth::Growl(name, g, seed);
  }
  float size_;
  std::map<std::string, std::shared_ptr<AudioClip>> clips_;
};

// Adds the species' AI with every clip field of its table filled from the bank.
template <class AI>
AI* AddFilled(GameObject* go, SoundBank& sounds) {
  auto* a = go->AddComponent<AI>();
  // The lambda refers to the caller's bank, which is gone once AddWanderAI returns, so it must not
  // be kept for later calls.
  a->FillClips([&](const std::string& name) { return sounds.Get(name); });
  return a;
}

// Tyrannosaurus and Carnotaurus share one class and differ by the state prefix. The result is null
// only for a value outside the enum.
DinoAI* AddSpeciesAI(GameObject* go, DinoSpecies species, SoundBank& sounds) {
  switch (species) {
    case DinoSpecies::Tyrannosaurus: {
      auto* a = AddFilled<CarnAI>(go, sounds);
      a->SetStatePrefix("Trex");  // its talking animations are named "Trex|Walk" ...
      return a;
    }
    case DinoSpecies::Carnotaurus: return AddFilled<CarnAI>(go, sounds);
    case DinoSpecies::Allosaurus: return AddFilled<AlloAI>(go, sounds);
    case DinoSpecies::Raptor: return AddFilled<RapAI>(go, sounds);
    case DinoSpecies::Microraptor: return AddFilled<MicroAI>(go, sounds);
    case DinoSpecies::Ankylosaurus: return AddFilled<AnkyAI>(go, sounds);
    case DinoSpecies::Compsognathus: return AddFilled<CompAI>(go, sounds);
    case DinoSpecies::Pachycephalosaurus: return AddFilled<PachyAI>(go, sounds);
    case DinoSpecies::Parasaurolophus: return AddFilled<ParaAI>(go, sounds);
    case DinoSpecies::Protoceratops: return AddFilled<ProtoAI>(go, sounds);
  }
  return nullptr;
}

// A soft white dot for the particles, which take their tint from the effect's colours.
TexturePtr DotTexture() {
  const int n = 32;
  auto tex = std::make_shared<Texture2D>(n, n, Color32{255, 255, 255, 0});
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Measured from the pixel's middle to the texture's centre, in fractions of the texture's
      // width, so the dot is symmetrical.
      float dx = (x + 0.5f) / n - 0.5f, dy = (y + 0.5f) / n - 0.5f;
      // Falls from 1 at the centre to 0 at distance 0.5, and the clamp keeps the corners at 0.
      // Squaring it below softens the edge: at distance 0.25 this is 0.5 and the stored alpha is
      // 63.
      float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) * 2.0f, 0.0f, 1.0f);
      tex->SetPixel(x, y, Color32{255, 255, 255, static_cast<uint8_t>(a * a * 255)});
    }
  tex->Apply();
  return tex;
}

// Sets up what both effects have in common; the caller adds timing, size and emission. The object
// is created without a parent and doesn't play on awake, so something has to start it.
ParticleSystem* MakeEffect(const std::string& name, const Color& color, bool loop) {
  GameObject* go = GameObject::Create(name);
  auto* fx = go->AddComponent<ParticleSystem>();
  auto m = Material::Create(name, Color::white());
  m->SetMainTexture(DotTexture());
  m->renderMode = RenderMode::Transparent;
  m->lit = false;
  fx->SetSharedMaterial(m);
  fx->playOnAwake = false;
  fx->loop = loop;
  fx->simulationSpace = ParticleSimulationSpace::World;
  fx->startColor = color;
  // The same colour at zero alpha, so particles fade out without changing hue.
  fx->endColor = Color{color.r, color.g, color.b, 0};
  fx->shape = ParticleShape::Cone;
  fx->shapeAngle = 35;
  fx->shapeRadius = 0.3f;
  go->transform()->SetRotation(Quaternion::Euler({-90, 0, 0}));  // spraying upward
  return fx;
}

}  // namespace

DinoAI* AddWanderAI(GameObject* dinosaur, const WanderInputs& inputs) {
  if (!dinosaur) {
    Log::Warning("Wander AI: no dinosaur to add it to");
    return nullptr;
  }
  // Checked before anything is added, so a failure here leaves the dinosaur unchanged.
  Camera* cam = inputs.camera ? inputs.camera : Camera::main();
  if (!cam) {
    Log::Warning("Wander AI: no camera; " + dinosaur->name() + " stays on its spot");
    return nullptr;
  }
  auto* agent = dinosaur->AddComponent<NavMeshAgent>();
  agent->speed = 2;
  agent->acceleration = 6;
  agent->angularSpeed = 160;
  agent->radius = 0.5f;

  SoundBank sounds(VoiceSize(inputs.species));
  DinoAI* ai = AddSpeciesAI(dinosaur, inputs.species, sounds);
  if (!ai) return nullptr;
  ai->Cam = cam;
  ai->CameraTrans = cam->transform();
  ai->Agent = agent;

  GameObject* source = GameObject::Create("AIAudio", dinosaur->transform());
  ai->AudioSet = source->AddComponent<AudioSource>();
  ai->AudioSet->volume = 0.6f;  // under the touch reactions and the repeated voice

  Transform* eat = inputs.feedingSpot;
  // The caller's spot wins; the scene is searched by name only when none was given. The watering
  // spot works the same way.
  if (!eat)
    if (GameObject* g = GameObject::Find("PlayerEatPos")) eat = g->transform();
  Transform* drink = inputs.wateringSpot;
  if (!drink)
    if (GameObject* g = GameObject::Find("PlayerDrinkPos")) drink = g->transform();
  if (!eat) Log::Warning("Wander AI: the scene has no feeding spot \"PlayerEatPos\"");
  if (!drink) Log::Warning("Wander AI: the scene has no watering spot \"PlayerDrinkPos\"");
  ai->PlayerEatPos = eat;
  ai->PlayerDrinkPos = drink;

  Engine& engine = Engine::Get();
  int mask = 0;
  for (const char* layer : {"PlayerAni", "Land"}) {
    int i = engine.NameToLayer(layer);
    // A negative index means the layer doesn't exist, and shifting by it would be undefined.
    // Layers 8 and 9 would give 256 | 512 = 768.
    if (i >= 0) mask |= 1 << i;
    else Log::Warning(std::string("Wander AI: the scene has no layer \"") + layer + "\"");
  }
  ai->TouchLayers = mask;

  // One positive component is enough for the pair to be taken exactly as given, including a zero
  // in the other.
  if (inputs.areaZ.x > 0 || inputs.areaZ.y > 0) {
    ai->AreaZ = inputs.areaZ;
  } else {
    // From a little in front of the dinosaur's spot to well behind it: it keeps to the
    // part of the meadow the player sees, never walking into the camera.
    Vector3 eye = cam->transform()->position(), spot = dinosaur->transform()->position();
    // Measured flat on the ground, ignoring the camera's height. A dinosaur 4 units away gets a
    // range from 3 to 7.6.
    float d = std::hypot(spot.x - eye.x, spot.z - eye.z);
    ai->AreaZ = {d * 0.75f, d * 1.9f};
  }

  ParticleSystem* click = MakeEffect("ClickEffect", Color{1.0f, 0.95f, 0.55f, 0.9f}, false);
  click->duration = 0.6f;
  click->startLifetime = 0.6f;
  click->startSpeed = 2;
  click->startSize = 0.55f;
  // Nothing is emitted continuously: the effect is a single burst of 30 at its start, and their
  // lifetime equals its duration.
  click->rateOverTime = 0;
  click->bursts = {ParticleBurst{0, 30}};
  ai->ClickEffect = click;

  ParticleSystem* splash = MakeEffect("WaterEffect", Color{0.75f, 0.88f, 1.0f, 0.8f}, true);
  splash->startLifetime = 0.7f;
  splash->startSpeed = 2.5f;
  splash->startSize = 0.18f;
  // Pulls the upward spray back down like water.
  splash->gravityModifier = 1;
  // With a lifetime of 0.7 seconds, about 21 drops are in the air at once.
  splash->rateOverTime = 30;
  ai->WaterEffect = splash;
  return ai;
}

}  // namespace wander
