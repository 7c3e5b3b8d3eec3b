#pragma once
// Named object pools. A pool hands out instances of prefabs and takes them back, so
// effects and creatures that come and go all the time (blood splashes, spawned
// dinosaurs) are built once and reused.
//
// Contract:
// - Spawn takes an inactive instance of the prefab (matched by the prefab's name) when
//   the pool holds one, else builds a new one with Instantiate. The instance is placed,
//   parented and activated (OnEnable runs again); its components keep every field as it
//   was when the instance went back - the pool resets nothing.
// - Despawn deactivates the instance at once and keeps it for the next Spawn of its
//   prefab. Despawn after a delay counts scaled game time (it waits while the game is
//   paused) and is forgotten if the instance was taken back and handed out again in the
//   meantime, so an old timer never pulls an instance out from under its new user.
// - An instance destroyed by someone else simply drops out of the pool.
// Pools live on the engine (PoolManager) and survive scene loads; their instances do
// not unless marked to survive.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

class ObjectPool {
 public:
  ObjectPool(Engine& engine, std::string name);

  const std::string& name() const { return name_; }

  // An active instance of `prefab` at the world pose, under `parent` when given.
  GameObject* Spawn(const Prefab& prefab, const Vector3& position = {},
                    const Quaternion& rotation = Quaternion::identity(), Transform* parent = nullptr);
  // Takes the instance back now. Logs a warning and does nothing for an object that is
  // not a live instance of this pool.
  void Despawn(GameObject* instance);
  // Takes the instance back after `seconds` of scaled time.
  void Despawn(GameObject* instance, float seconds);

  // The instance came from this pool and is out (not yet returned).
  bool IsSpawned(const GameObject* instance) const;
  int CountSpawned() const;
  // Instances waiting inside the pool (all prefabs).
  int CountDespawned() const;

  // Runs the delayed returns that are due; PoolManager calls it once per frame.
  void Tick(double now);
  // Forgets instances that were destroyed (scene unloads).
  void Prune();

 private:
  struct Entry {
    Ref<GameObject> object;
    std::string prefab;
    bool out = false;
    uint64_t serial = 0;  // bumped on every Spawn, so stale delayed returns are ignored
  };
  struct Delayed {
    Ref<GameObject> object;
    uint64_t serial = 0;
    double at = 0;
  };
  Entry* FindEntry(const GameObject* go);
  const Entry* FindEntry(const GameObject* go) const;

  Engine& engine_;
  std::string name_;
  std::vector<Entry> entries_;
  std::vector<Delayed> delayed_;
  uint64_t nextSerial_ = 1;
};

// The engine's pools by name: `engine.System<PoolManager>().Pool("EffectPool")`.
class PoolManager final : public EngineSystem {
 public:
  explicit PoolManager(Engine& engine) : engine_(engine) {}
  // The current engine's pools.
  static PoolManager& Current() { return Engine::Get().System<PoolManager>(); }
  // The pool of that name, made on first use.
  ObjectPool& Pool(const std::string& name);
  // Null when no pool of that name exists yet.
  ObjectPool* Find(const std::string& name);
  bool Has(const std::string& name) const { return pools_.count(name) != 0; }

  // Delayed returns are due after the frame's scripts ran, so an instance handed back
  // "after 1 second" is visible for that whole second.
  void OnLateUpdate() override;
  void OnSceneLoaded() override;

 private:
  Engine& engine_;
  std::map<std::string, std::unique_ptr<ObjectPool>> pools_;
};

}  // namespace engine
