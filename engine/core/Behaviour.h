#pragma once
// The base of the game's scripts. The engine calls, per object, Awake and OnEnable when
// it becomes live, Start before the first Update, Update every frame, FixedUpdate every
// fixed step (0.02 s of game time), LateUpdate after animation, OnDisable and OnDestroy.
// Keep overrides public: the frame loop detects which phases a class takes part in.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"

namespace engine {

class Collider;
class Collider2D;
struct Collision;
struct Collision2D;

// The argument a named method receives (an invoke passes none; an animation event
// passes what it was authored with).
struct MethodArg {
  std::string stringParameter;
  float floatParameter = 0;
  int intParameter = 0;
  Object* objectReferenceParameter = nullptr;
};

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  // The app goes to the background (true) or comes back (false).
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationQuit() {}

  // Physics callbacks, delivered in the fixed step to every behaviour of the object
  // that owns the body (and of the collider's object).
  virtual void OnCollisionEnter(const Collision& c) { (void)c; }
  virtual void OnCollisionStay(const Collision& c) { (void)c; }
  virtual void OnCollisionExit(const Collision& c) { (void)c; }
  virtual void OnTriggerEnter(Collider* other) { (void)other; }
  virtual void OnTriggerStay(Collider* other) { (void)other; }
  virtual void OnTriggerExit(Collider* other) { (void)other; }
  virtual void OnCollisionEnter2D(const Collision2D& c) { (void)c; }
  virtual void OnCollisionStay2D(const Collision2D& c) { (void)c; }
  virtual void OnCollisionExit2D(const Collision2D& c) { (void)c; }
  virtual void OnTriggerEnter2D(Collider2D* other) { (void)other; }
  virtual void OnTriggerStay2D(Collider2D* other) { (void)other; }
  virtual void OnTriggerExit2D(Collider2D* other) { (void)other; }
  // Rendering: the object's renderer came into or left every camera's view.
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}
  // Animation: root motion is about to be applied; override to apply it yourself.
  virtual void OnAnimatorMove() {}

  // Coroutines. StartCoroutine runs the routine at once up to its first await.
  CoroutineHandle StartCoroutine(Coroutine routine);
  void StopCoroutine(const CoroutineHandle& handle);
  void StopAllCoroutines();

  // Named methods: Invoke, SendMessage and animation events call methods that a class
  // exposes by name (usually in its constructor).
  template <class T>
  void Expose(const std::string& name, void (T::*method)()) {
    T* self = static_cast<T*>(this);
    methods_[name] = [self, method](const MethodArg&) { (self->*method)(); };
  }
  template <class T>
  void Expose(const std::string& name, void (T::*method)(int)) {
    T* self = static_cast<T*>(this);
    methods_[name] = [self, method](const MethodArg& a) { (self->*method)(a.intParameter); };
  }
  template <class T>
  void Expose(const std::string& name, void (T::*method)(float)) {
    T* self = static_cast<T*>(this);
    methods_[name] = [self, method](const MethodArg& a) { (self->*method)(a.floatParameter); };
  }
  template <class T>
  void Expose(const std::string& name, void (T::*method)(const std::string&)) {
    T* self = static_cast<T*>(this);
    methods_[name] = [self, method](const MethodArg& a) { (self->*method)(a.stringParameter); };
  }
  void Expose(const std::string& name, std::function<void(const MethodArg&)> fn) { methods_[name] = std::move(fn); }
  bool HasMethod(const std::string& name) const { return methods_.count(name) != 0; }
  // Calls the exposed method now; false when there is none.
  bool CallMethod(const std::string& name, const MethodArg& arg = {});

  // Calls the exposed method `name` after `seconds` of scaled time (an error is logged
  // when the method is not exposed), repeating every `repeatRate` seconds.
  void Invoke(const std::string& name, float seconds);
  void InvokeRepeating(const std::string& name, float seconds, float repeatRate);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;

 private:
  std::unordered_map<std::string, std::function<void(const MethodArg&)>> methods_;
};

}  // namespace engine
