/*
 * Builds objects, carries active state down the transform tree, and finds objects by name, path or
 * tag. Create registers a new object with the engine, and a component attached later is handed to
 * the engine with its phase mask. SetActive changes the object's own flag, then
 * UpdateActiveInHierarchy works out the combined state for it and its descendants, activating or
 * deactivating components on the way. The static lookups scan the engine's object list, so their
 * cost grows with the number of objects.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace engine {

// The Transform is wired by hand and marked awoken instead of going through AttachComponent, so
// the engine gets no attach call for it. components_ owns it as its first entry; transform_ is a
// plain pointer to the same object.
GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
  auto t = std::unique_ptr<Transform>(new Transform());
  t->gameObject_ = this;
  t->awoken_ = true;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
  Engine& e = Engine::Get();
  auto* go = new GameObject(e, std::move(name));
  go->scene_ = e.scenes().CurrentSceneHandle();
  e.RegisterObject(go);
  if (parent) {
    go->transform_->SetParent(parent, false);
  }
  return go;
}

int GameObject::sceneIndex() const { return transform_->root()->gameObject()->scene_; }

// Layers run from 0 to 31; a value outside that range becomes 0, so both -1 and 32 give layer 0.
void GameObject::SetLayer(int layer) { layer_ = (layer >= 0 && layer < 32) ? layer : 0; }

void GameObject::SetLayerRecursively(int layer) {
  SetLayer(layer);
  for (Transform* c : transform_->children()) c->gameObject()->SetLayerRecursively(layer);
}

// The back pointer, counters and list entry are set before the engine is told, so code it runs on
// attach already finds the component on its object.
Component* GameObject::AttachComponent(std::unique_ptr<Component> c, unsigned phaseMask) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  if (dynamic_cast<Behaviour*>(raw)) ++behaviourCount_;
  if (phaseMask & kPhaseAnimatorMove) ++animatorMoveCount_;
  components_.push_back(std::move(c));
  engine_->OnComponentAttached(raw, phaseMask);
  return raw;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* p = transform_->parent();
  UpdateActiveInHierarchy(p ? p->gameObject()->activeInHierarchy() : true);
}

// Stops where the combined state does not change: below a child whose own flag is off, switching
// the parent on or off touches nothing.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Components may add or remove components in their callbacks: walk by index.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c == transform_ || c->IsDestroyRequested()) continue;
    if (now) {
      engine_->ActivateComponent(c);
    } else {
      engine_->DeactivateComponent(c);
      if (auto* b = dynamic_cast<Behaviour*>(c)) b->StopAllCoroutines();
    }
    if (activeInHierarchy_ != now) return;  // a callback switched us back
  }
  // A local copy of the list, so callbacks that reparent children do not disturb the walk.
  auto children = transform_->children();
  for (Transform* child : children) child->gameObject()->UpdateActiveInHierarchy(activeInHierarchy_);
}

bool GameObject::SendMessage(const std::string& method, const MethodArg& arg) {
  bool any = false;
  for (size_t i = 0; i < components_.size(); ++i) {
    if (auto* b = dynamic_cast<Behaviour*>(components_[i].get())) {
      if (b->CallMethod(method, arg)) any = true;
    }
  }
  return any;
}

bool GameObject::SendMessage(const std::string& method) { return SendMessage(method, MethodArg{}); }

GameObject* GameObject::Find(const std::string& nameOrPath) {
  Engine& e = Engine::Get();
  size_t slash = nameOrPath.find('/');
  if (slash == std::string::npos) {
    for (GameObject* go : e.objects())
      if (go->activeInHierarchy_ && !go->IsDestroyRequested() && go->name_ == nameOrPath) return go;
    return nullptr;
  }
  std::string rootName = nameOrPath.substr(0, slash);
  for (GameObject* go : e.objects()) {
    // A path must start at a root. The root's name is compared first and the rest goes to
    // Transform::Find, so "Canvas/ExitPanel" looks for "ExitPanel" under each root named "Canvas"
    // until an active match turns up.
    if (go->transform_->parent() || go->name_ != rootName || go->IsDestroyRequested()) continue;
    if (Transform* t = go->transform_->Find(nameOrPath.substr(slash + 1)))
      if (t->gameObject()->activeInHierarchy_) return t->gameObject();
  }
  return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
  for (GameObject* go : Engine::Get().objects())
    if (go->activeInHierarchy_ && !go->IsDestroyRequested() && go->tag_ == tag) return go;
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
  std::vector<GameObject*> out;
  for (GameObject* go : Engine::Get().objects())
    if (go->activeInHierarchy_ && !go->IsDestroyRequested() && go->tag_ == tag) out.push_back(go);
  return out;
}

}  // namespace engine
