/*
 * Forwards a component's identity queries to its owning object and turns a change of the enabled
 * flag into an engine activation or deactivation.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(const std::string& t) const { return gameObject_->CompareTag(t); }

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // Before Awake, or while the object is inactive, just the flag changes; ActivateComponent reads
  // it when it runs later.
  if (!gameObject_ || !awoken_ || !gameObject_->activeInHierarchy()) return;
  if (value)
    gameObject_->engine().ActivateComponent(this);
  else
    gameObject_->engine().DeactivateComponent(this);
}

bool Component::isActiveAndEnabled() const { return live_; }

}  // namespace engine
