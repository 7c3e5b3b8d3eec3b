#pragma once
// The engine: the object registry, the frame loop and the services the game reads
// (time, log, random, clock, scenes, systems). One engine is current at a time; the
// static facades (Time, Log, Random, Input, ...) read the current one. Creating an
// engine also resets the game's static values registered with StaticResets, so each
// test starts clean.
//
// Frame order: input; Start of new behaviours; zero or more fixed steps (FixedUpdate,
// systems' fixed step - physics and contacts -, fixed-update coroutines); Update;
// systems' update; coroutines (next frame, seconds, predicates); invokes; animation;
// LateUpdate; systems' late update; render; end-of-frame coroutines; deferred destroys;
// scene loads.
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Backend.h"
#include "engine/core/Clock.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace engine {

class GameObject;
class Component;
class Behaviour;
class Transform;

// A module's per-engine service (physics world, renderer, audio mixer). Created on
// first use through Engine::System<T>(), destroyed after every object is gone.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // Lower runs first within a phase.
  virtual int Order() const { return 0; }
  virtual void OnFrameBegin() {}
  virtual void OnFixedStep(float dt) { (void)dt; }
  virtual void OnUpdate() {}
  virtual void OnAnimate() {}
  virtual void OnLateUpdate() {}
  virtual void OnRender() {}
  virtual void OnEndOfFrame() {}
  virtual void OnSceneUnloading() {}
  virtual void OnSceneLoaded() {}
};

// Game-side static values (the ones a game names as static) register a reset here;
// every new Engine runs them.
class StaticResets {
 public:
  static bool Add(void (*reset)());
  static void RunAll();
};

struct ScreenState {
  int width = 1280;
  int height = 720;
  float dpi = 160;
  Rect safeArea{0, 0, 1280, 720};
  bool SameShape(const ScreenState& o) const {
    return width == o.width && height == o.height && safeArea == o.safeArea;
  }
};

struct ApplicationState {
  std::string identifier = "com.dino.talking";
  std::string dataPath;  // the folder the game writes to
  // False when that folder can be read but not written (read-only, full): the
  // preferences then live in memory for the run and the saved ones are left untouched.
  bool dataWritable = true;
  // The screen stays on while the game runs (a phone's sleep timeout set to never); the
  // window backend holds off the screen saver while it is set. Stays until changed.
  bool keepScreenOn = false;
  int targetFrameRate = -1;
  bool isFocused = true;
  bool quitRequested = false;
  std::string platform = "desktop";
};

struct EngineSettings {
  uint32_t seed = 12345;
  bool echoLogToStderr = true;
};

namespace detail {
size_t NextSystemSlot();
// A small number per system type, the same in every engine of the process.
template <class T>
size_t SystemSlot() {
  static const size_t slot = NextSystemSlot();
  return slot;
}
}  // namespace detail

class Engine {
 public:
  explicit Engine(std::unique_ptr<Backend> backend, EngineSettings settings = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine the static facades use; null when none exists.
  static Engine* Current();
  static Engine& Get();  // asserts there is one

  // Runs one frame.
  void Step();
  void RunFrames(int frames);
  // Runs frames until `seconds` of real (unscaled) time passed.
  void RunSeconds(double seconds);
  void RunUntil(const std::function<bool()>& done, int maxFrames);

  Backend& backend() { return *backend_; }
  Logger& log() { return log_; }
  RandomGenerator& random() { return random_; }
  LocalClock& clock() { return clock_; }
  TimeState& time() { return time_; }
  SceneManager& scenes() { return scenes_; }
  ScreenState& screen() { return screen_; }
  // Raised at the start of the frame in which the screen's size or safe area changed
  // (a resized window, a rotated phone).
  Event<> screenChanged;
  ApplicationState& application() { return app_; }

  // Facades call these on every use (Physics::Raycast, Input::GetTouch), so a found
  // system is cached in a slot per type and the map is only searched once.
  template <class T>
  T& System() {
    const size_t slot = detail::SystemSlot<T>();
    if (slot < slots_.size() && slots_[slot]) return *static_cast<T*>(slots_[slot]);
    auto it = systems_.find(std::type_index(typeid(T)));
    if (it != systems_.end()) {
      CacheSlot(slot, it->second.get());
      return *static_cast<T*>(it->second.get());
    }
    auto sys = std::make_unique<T>(*this);
    T& ref = *sys;
    AddSystem(std::type_index(typeid(T)), std::move(sys));
    CacheSlot(slot, &ref);
    return ref;
  }
  template <class T>
  T* FindSystem() const {
    const size_t slot = detail::SystemSlot<T>();
    if (slot < slots_.size() && slots_[slot]) return static_cast<T*>(slots_[slot]);
    auto it = systems_.find(std::type_index(typeid(T)));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // Layers: 32 named layers. "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2,
  // "Water" 4, "UI" 5 and the game's named layers from 8 on.
  int NameToLayer(const std::string& name) const;
  const std::string& LayerToName(int layer) const;
  void SetLayerName(int layer, const std::string& name);

  // Objects. Registry order is creation order.
  const std::vector<GameObject*>& objects() const { return objectList_; }
  void Destroy(Object* object, float delaySeconds = 0);
  void DestroyImmediate(Object* object);
  void DontDestroyOnLoad(GameObject* object);

  // While a construction scope is open (scene builders, prefab factories), Awake and
  // OnEnable wait until it closes, so the builder can set fields first.
  void BeginConstruction() { ++constructionDepth_; }
  void EndConstruction();
  bool IsConstructing() const { return constructionDepth_ > 0; }

  // App focus changes: OnApplicationPause on every behaviour.
  void SetApplicationPaused(bool paused);
  void Quit() { app_.quitRequested = true; }

  // Internal hooks for GameObject, Behaviour and the coroutine scheduler.
  void RegisterObject(GameObject* go);
  void OnComponentAttached(Component* c, unsigned phaseMask);
  void ActivateComponent(Component* c);
  void DeactivateComponent(Component* c);
  CoroutineHandle StartCoroutine(Behaviour* owner, Coroutine routine);
  void StopCoroutine(const CoroutineHandle& h);
  void StopAllCoroutines(Behaviour* owner);
  void AddInvoke(Behaviour* owner, const std::string& name, float seconds, float repeat);
  void CancelInvoke(Behaviour* owner, const std::string* name);
  bool IsInvoking(const Behaviour* owner, const std::string& name) const;
  void UnloadSceneObjects();
  void NotifySceneLoaded();
  void DestroyAllObjects();

 private:
  void AddSystem(std::type_index type, std::unique_ptr<EngineSystem> sys);
  void CacheSlot(size_t slot, EngineSystem* sys);
  void RunStarts();
  void RunFixedSteps();
  void RunPhase(int phase);
  void RunCoroutines(CoroutineWait::Kind phaseKind);
  void ResumeCoroutine(CoroutineState& s);
  void RunInvokes();
  void FlushDestroys();
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void RemoveFromPhases(Component* c);
  void CompactPhases();
  void ForEachSystem(const std::function<void(EngineSystem&)>& fn);

  std::unique_ptr<Backend> backend_;
  Logger log_;
  RandomGenerator random_;
  LocalClock clock_;
  TimeState time_;
  SceneManager scenes_;
  ScreenState screen_;
  ScreenState lastScreen_;
  ApplicationState app_;
  std::array<std::string, 32> layers_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> objectList_;
  std::vector<Component*> phaseLists_[3];
  bool phasesDirty_ = false;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<Component>> pendingAwake_;
  int constructionDepth_ = 0;

  struct PendingDestroy {
    Ref<Object> target;
    double at = 0;
  };
  std::vector<PendingDestroy> destroyQueue_;

  std::vector<std::shared_ptr<CoroutineState>> coroutines_;
  uint64_t nextCoroutineId_ = 1;

  struct InvokeEntry {
    Ref<Behaviour> owner;
    std::string name;
    double at = 0;
    float repeat = -1;
    bool cancelled = false;
  };
  std::vector<InvokeEntry> invokes_;

  std::map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
  std::vector<EngineSystem*> systemOrder_;
  std::vector<EngineSystem*> slots_;
  bool tearingDown_ = false;
  Engine* previous_ = nullptr;
};

// Lifetime helpers in the usual engine spelling.
void Destroy(Object* object, float delaySeconds = 0);
void DontDestroyOnLoad(GameObject* object);

// A prefab is a factory: Instantiate opens a construction scope, makes a root object
// named `name`, lets `build` fill it, places it and then wakes it.
struct Prefab {
  std::string name;
  std::function<void(GameObject&)> build;
};
GameObject* Instantiate(const Prefab& prefab, const Vector3& position = {},
                        const Quaternion& rotation = Quaternion::identity(), Transform* parent = nullptr);

namespace LayerMask {
int NameToLayer(const std::string& name);
std::string LayerToName(int layer);
// Bit mask of the named layers; unknown names are skipped.
int GetMask(std::initializer_list<std::string> names);
}  // namespace LayerMask

}  // namespace engine
