/*
 * Gives scripts coroutines, timed invokes and calls by name. Methods live in a per-object table,
 * while coroutines and pending invokes are handed to the engine with this behaviour as owner.
 * Those forwards go through gameObject(), so the behaviour must already be attached to an object.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"

namespace engine {

Behaviour::~Behaviour() = default;

CoroutineHandle Behaviour::StartCoroutine(Coroutine routine) {
  return gameObject()->engine().StartCoroutine(this, std::move(routine));
}

void Behaviour::StopCoroutine(const CoroutineHandle& handle) { gameObject()->engine().StopCoroutine(handle); }

void Behaviour::StopAllCoroutines() { gameObject()->engine().StopAllCoroutines(this); }

bool Behaviour::CallMethod(const std::string& name, const MethodArg& arg) {
  auto it = methods_.find(name);
  if (it == methods_.end()) return false;
  auto fn = it->second;  // the method may expose or remove methods while it runs
  fn(arg);
  return true;
}

// The -1 marks a single call; it cannot clash with a real period because InvokeRepeating rejects
// anything not above 0.
void Behaviour::Invoke(const std::string& name, float seconds) { gameObject()->engine().AddInvoke(this, name, seconds, -1); }

void Behaviour::InvokeRepeating(const std::string& name, float seconds, float repeatRate) {
  if (repeatRate <= 0) {
    Log::Error("InvokeRepeating: repeat rate must be above 0 for " + name);
    return;
  }
  gameObject()->engine().AddInvoke(this, name, seconds, repeatRate);
}

// A pointer to a name cancels that method's invokes; the null in the overload below stands for
// every name.
void Behaviour::CancelInvoke(const std::string& name) { gameObject()->engine().CancelInvoke(this, &name); }
void Behaviour::CancelInvoke() { gameObject()->engine().CancelInvoke(this, nullptr); }
bool Behaviour::IsInvoking(const std::string& name) const { return gameObject()->engine().IsInvoking(this, name); }

}  // namespace engine
