#pragma once
// A behaviour that is the one of its kind, named by a static checked reference on its
// class (documented as `Instance`, `instance` or `_instance`). Each such class claims
// that name in its Awake through ClaimInstance, so every one of them keeps the same
// rules: the name is set on creation, reads empty once the object is destroyed (it is a
// Ref), is cleared between tests (StaticResets), and a second object of the class does
// what the class says.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

enum class SecondInstance {
  DestroysItself,  // the first one stays; a later copy destroys its own object
  IsIgnored,       // the first one stays; a later one lives on without the name
  Replaces,        // the newest one takes the name
};

// True when `self` holds the name after the call. With `keepAcrossScenes` the holder's
// object survives scene loads (the cross-scene managers).
//   void AnalyticsManager::Awake() {
//     if (!ClaimInstance<&Instance>(this, SecondInstance::DestroysItself, true)) return;
template <auto* kInstance, class T>
bool ClaimInstance(T* self, SecondInstance rule, bool keepAcrossScenes = false) {
  static const bool registered = StaticResets::Add([] { kInstance->Reset(); });
  (void)registered;
  auto& instance = *kInstance;
  if (instance && instance.get() != self) {
    if (rule == SecondInstance::DestroysItself) {
      Destroy(self->gameObject());
      return false;
    }
    if (rule == SecondInstance::IsIgnored) return false;
  }
  instance = self;
  if (keepAcrossScenes) DontDestroyOnLoad(self->gameObject());
  return true;
}

}  // namespace engine
