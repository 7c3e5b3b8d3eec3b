/*
 * Keeps instances for reuse, with one entry each that says whether it is handed out. Spawn marks a
 * waiting entry as out or builds a new instance, and Despawn marks it as in again. A delayed
 * Despawn queues a record that Tick settles later, using the serial stamped at each Spawn to tell
 * one use from the next. The manager ticks its pools in late update and prunes them after a scene
 * load.
 */
#include "engine/core/ObjectPool.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace engine {

ObjectPool::ObjectPool(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

ObjectPool::Entry* ObjectPool::FindEntry(const GameObject* go) {
  if (!go) return nullptr;
  // A destroyed object's entry reads null, so without the check above a null argument would match
  // it.
  for (auto& e : entries_)
    if (e.object.get() == go) return &e;
  return nullptr;
}

const ObjectPool::Entry* ObjectPool::FindEntry(const GameObject* go) const {
  return const_cast<ObjectPool*>(this)->FindEntry(go);
}

GameObject* ObjectPool::Spawn(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                              Transform* parent) {
  Prune();
  for (auto& e : entries_) {
    if (e.out || e.prefab != prefab.name) continue;
    GameObject* go = e.object.get();
    if (!go || go->IsDestroyRequested()) continue;
    e.out = true;
    e.serial = nextSerial_++;
    Transform* t = go->transform();
    // The parent comes first because the world pose is converted against the current parent.
    // Activation comes last, so OnEnable code finds the instance in place.
    if (t->parent() != parent) t->SetParent(parent, true);
    t->SetPositionAndRotation(position, rotation);
    go->SetActive(true);
    return go;
  }
  GameObject* go = Instantiate(prefab, position, rotation, parent);
  if (!go) return nullptr;
  Entry e;
  e.object = go;
  e.prefab = prefab.name;
  e.out = true;
  e.serial = nextSerial_++;
  entries_.push_back(std::move(e));
  return go;
}

void ObjectPool::Despawn(GameObject* instance) {
  Entry* e = FindEntry(instance);
  if (!e || !e->out) {
    engine_.log().Write(LogLevel::Warning, "ObjectPool '" + name_ + "': " +
                                               (instance ? "'" + instance->name() + "'" : std::string("null")) +
                                               " is not an instance out of this pool");
    return;
  }
  // Cleared before SetActive, since OnDisable code may call Spawn, which can move the entries and
  // leave e dangling.
  e->out = false;
  instance->SetActive(false);
}

void ObjectPool::Despawn(GameObject* instance, float seconds) {
  Entry* e = FindEntry(instance);
  if (!e || !e->out) {
    Despawn(instance);  // logs why
    return;
  }
  if (seconds <= 0) {
    Despawn(instance);
    return;
  }
  // An instance out with serial 5 and given 2 seconds at time 10 is due at 12. If it was respawned
  // as serial 6 by then, Tick drops this record.
  delayed_.push_back({Ref<GameObject>(instance), e->serial, engine_.time().time + seconds});
}

bool ObjectPool::IsSpawned(const GameObject* instance) const {
  const Entry* e = FindEntry(instance);
  return e && e->out;
}

int ObjectPool::CountSpawned() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
    return e.out && e.object.get() != nullptr;
  }));
}

int ObjectPool::CountDespawned() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
    return !e.out && e.object.get() != nullptr;
  }));
}

void ObjectPool::Tick(double now) {
  if (delayed_.empty()) return;
  // Copy out the due ones first: a deactivation may run OnDisable code that schedules
  // more returns.
  std::vector<Delayed> due;
  for (auto it = delayed_.begin(); it != delayed_.end();) {
    if (it->at <= now) {
      due.push_back(*it);
      it = delayed_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& d : due) {
    GameObject* go = d.object.get();
    // Looked up for each record, since the previous deactivation may have changed entries_. Of two
    // timers on one use, the later finds the instance already in.
    Entry* e = FindEntry(go);
    if (!e || !e->out || e->serial != d.serial) continue;
    e->out = false;
    go->SetActive(false);
  }
}

void ObjectPool::Prune() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const Entry& e) { return e.object.get() == nullptr; }),
                 entries_.end());
}

ObjectPool& PoolManager::Pool(const std::string& name) {
  auto it = pools_.find(name);
  if (it != pools_.end()) return *it->second;
  // Held by pointer, so returned references stay valid as pools are added.
  auto pool = std::make_unique<ObjectPool>(engine_, name);
  ObjectPool& ref = *pool;
  pools_.emplace(name, std::move(pool));
  return ref;
}

ObjectPool* PoolManager::Find(const std::string& name) {
  auto it = pools_.find(name);
  return it == pools_.end() ? nullptr : it->second.get();
}

void PoolManager::OnLateUpdate() {
  double now = engine_.time().time;
  for (auto& [name, pool] : pools_) pool->Tick(now);
}

void PoolManager::OnSceneLoaded() {
  for (auto& [name, pool] : pools_) pool->Prune();
}

}  // namespace engine
