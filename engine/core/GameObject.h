#pragma once
// A named object in a scene: a tag, a layer, an active flag, a Transform and the
// components attached to it. Created through GameObject::Create (or a prefab); owned by
// the engine; destroyed with Destroy() at the end of the frame.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Engine;
class Behaviour;
struct MethodArg;

class GameObject final : public Object {
 public:
  // A new active object in the scene being built (or the active scene), optionally
  // under a parent (local pose zero).
  static GameObject* Create(std::string name, Transform* parent = nullptr);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer);
  // Sets the layer of this object and all below it.
  void SetLayerRecursively(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform* transform() const { return transform_; }
  Engine& engine() const { return *engine_; }
  // Index of the scene the object belongs to (see SceneManager); objects under a
  // parent belong to the parent's scene.
  int sceneIndex() const;

  template <class T, class... A>
  T* AddComponent(A&&... args);
  template <class T> T* GetComponent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // How many of its components are behaviours (kept as they come and go): the physics
  // asks per contact whether anyone here listens.
  int behaviourCount() const { return behaviourCount_; }
  // How many of them have their own OnAnimatorMove: an animator calls round only when
  // someone listens.
  int animatorMoveCount() const { return animatorMoveCount_; }

  // Calls the exposed method `method` on every behaviour of this object. Returns
  // whether any behaviour had it.
  bool SendMessage(const std::string& method, const MethodArg& arg);
  bool SendMessage(const std::string& method);

  // First active object with this name, or with this path ("Canvas/ExitPanel").
  static GameObject* Find(const std::string& nameOrPath);
  static GameObject* FindWithTag(const std::string& tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

 private:
  friend class Engine;
  friend class Transform;
  GameObject(Engine& engine, std::string name);
  Component* AttachComponent(std::unique_ptr<Component> c, unsigned phaseMask);
  // GetComponentsInChildren into one list, without a list per level.
  template <class T> void AppendComponents(std::vector<T*>& out) const;
  template <class T> void CollectComponentsInChildren(std::vector<T*>& out, bool includeInactive) const;
  void UpdateActiveInHierarchy(bool parentActive);

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  int behaviourCount_ = 0;
  int animatorMoveCount_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  int scene_ = 0;  // meaningful on roots only
  int registryIndex_ = -1;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

// Which per-frame phases a behaviour type takes part in, worked out from the methods
// it overrides so the frame loop only calls what exists.
enum PhaseBits : unsigned { kPhaseUpdate = 1, kPhaseFixedUpdate = 2, kPhaseLateUpdate = 4, kPhaseAnimatorMove = 8 };

template <class T>
constexpr unsigned PhaseMaskOf() {
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    unsigned mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) mask |= kPhaseUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>) mask |= kPhaseFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) mask |= kPhaseLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnAnimatorMove), void (Behaviour::*)()>) mask |= kPhaseAnimatorMove;
    return mask;
  } else {
    return 0;
  }
}

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
  static_assert(!std::is_same_v<T, Transform>, "every GameObject already has a Transform");
  auto c = std::make_unique<T>(std::forward<A>(args)...);
  return static_cast<T*>(AttachComponent(std::move(c), PhaseMaskOf<T>()));
}

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) return t;
  return nullptr;
}
template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  AppendComponents(out);
  return out;
}
template <class T>
void GameObject::AppendComponents(std::vector<T*>& out) const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) out.push_back(t);
}
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->children()) {
    if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectComponentsInChildren(out, includeInactive);
  return out;
}
template <class T>
void GameObject::CollectComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  AppendComponents(out);
  for (Transform* child : transform_->children()) child->gameObject()->CollectComponentsInChildren(out, includeInactive);
}
template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    if (T* c = t->gameObject()->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const {
  return gameObject_->GetComponentInChildren<T>(inc);
}
template <class T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
  return gameObject_->GetComponentsInChildren<T>(inc);
}

}  // namespace engine
