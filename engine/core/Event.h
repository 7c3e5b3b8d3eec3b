#pragma once
// Subscriber lists. A handler on an object is matched by its target and method, so it
// can remove itself while the event is being raised; a raise calls the handlers that
// were subscribed when it began, skipping those whose object has been destroyed.
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  template <class T>
  void Add(T* target, void (T::*method)(Args...)) {
    auto h = std::make_shared<Handler>();
    h->target = target;
    StoreKey(*h, method);
    if constexpr (std::is_base_of_v<Object, T>) h->life = static_cast<const Object*>(target)->life();
    h->fn = [target, method](Args... a) { (target->*method)(a...); };
    handlers_.push_back(std::move(h));
  }
  template <class T>
  void Remove(T* target, void (T::*method)(Args...)) {
    Handler probe;
    probe.target = target;
    StoreKey(probe, method);
    for (size_t i = handlers_.size(); i-- > 0;) {
      if (handlers_[i]->SameKey(probe)) {
        handlers_.erase(handlers_.begin() + static_cast<long>(i));
        return;
      }
    }
  }
  // A free handler; keep the id to remove it.
  int Add(Fn fn, const Object* owner = nullptr) {
    auto h = std::make_shared<Handler>();
    h->id = nextId_++;
    if (owner) h->life = owner->life();
    h->fn = std::move(fn);
    handlers_.push_back(h);
    return h->id;
  }
  void Remove(int id) {
    for (size_t i = 0; i < handlers_.size(); ++i)
      if (handlers_[i]->id == id) {
        handlers_.erase(handlers_.begin() + static_cast<long>(i));
        return;
      }
  }
  template <class T>
  bool Contains(T* target, void (T::*method)(Args...)) const {
    Handler probe;
    probe.target = target;
    StoreKey(probe, method);
    for (auto& h : handlers_)
      if (h->SameKey(probe)) return true;
    return false;
  }

  void Invoke(Args... args) {
    auto snapshot = handlers_;
    for (auto& h : snapshot) {
      if (h->life && !h->life->object) continue;
      h->fn(args...);
    }
    // Destroyed subscribers leave the list for good.
    std::erase_if(handlers_, [](const std::shared_ptr<Handler>& h) { return h->life && !h->life->object; });
  }
  void operator()(Args... args) { Invoke(args...); }

  bool HasListeners() const {
    for (auto& h : handlers_)
      if (!h->life || h->life->object) return true;
    return false;
  }
  int Count() const { return static_cast<int>(handlers_.size()); }
  void Clear() { handlers_.clear(); }

 private:
  struct Handler {
    const void* target = nullptr;
    unsigned char key[32] = {};
    size_t keySize = 0;
    int id = 0;
    std::shared_ptr<detail::ObjectLife> life;
    Fn fn;
    bool SameKey(const Handler& o) const {
      return id == 0 && o.id == 0 && target == o.target && keySize == o.keySize &&
             std::memcmp(key, o.key, keySize) == 0;
    }
  };
  template <class M>
  static void StoreKey(Handler& h, M method) {
    static_assert(sizeof(M) <= sizeof(h.key));
    std::memcpy(h.key, &method, sizeof(M));
    h.keySize = sizeof(M);
  }
  std::vector<std::shared_ptr<Handler>> handlers_;
  int nextId_ = 1;
};

}  // namespace engine
