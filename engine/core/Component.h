#pragma once
// Components are owned by their GameObject. The engine calls the lifecycle hooks; an
// engine module's component (a renderer, a rigidbody) uses OnEnable/OnDisable to join
// and leave its system.
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& tag) const;

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Components without an enabled flag of their own (Transform, Rigidbody) are always
  // enabled; Behaviour, renderers and colliders can be switched.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Lifecycle, called by the engine. Awake once, when the object first becomes active
  // (deferred to the end of a scene build or prefab factory); OnEnable/OnDisable each
  // time the component becomes live or stops being live; OnDestroy once, before the
  // component is freed, if Awake ran.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  unsigned phaseMask_ = 0;
  int phaseSlot_[3] = {-1, -1, -1};
};

}  // namespace engine
