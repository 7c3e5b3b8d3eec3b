#pragma once
// Base of everything that lives in a scene, and the checked reference to it.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object;

namespace detail {
// Shared between an object and every reference to it. `object` is cleared when the
// object is really destroyed (end of frame), so references read as empty from then on.
struct ObjectLife {
  Object* object = nullptr;
};
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint64_t GetInstanceID() const { return id_; }
  // Destroy was called; the object goes away at the end of the frame.
  bool IsDestroyRequested() const { return destroyRequested_; }

  const std::shared_ptr<detail::ObjectLife>& life() const { return life_; }

 private:
  friend class Engine;
  friend class GameObject;
  std::shared_ptr<detail::ObjectLife> life_;
  uint64_t id_;
  bool destroyRequested_ = false;
};

// A checked reference: reads as empty once its object has been destroyed, so a
// reference kept across frames never dangles. Holding one keeps nothing alive.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {  // NOLINT: implicit on purpose, references are taken from raw pointers
    if (object) {
      life_ = static_cast<const Object*>(object)->life();
      ptr_ = object;
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return life_ && life_->object ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }  // NOLINT
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* o) const { return get() == o; }
  void Reset() { life_.reset(); ptr_ = nullptr; }

 private:
  std::shared_ptr<detail::ObjectLife> life_;
  T* ptr_ = nullptr;
};

}  // namespace engine
