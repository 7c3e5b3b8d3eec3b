#pragma once
// Assets by path ("Skin/Skin_1", "_Happy_particles"): content registers a factory per
// path and type when the game starts; Resources::Load makes the asset on first use and
// hands the same one out afterwards, within one engine. Unknown paths log a warning and
// give null.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

#include "engine/core/Engine.h"

namespace engine {

class ResourceRegistry final : public EngineSystem {
 public:
  explicit ResourceRegistry(Engine&) {}

  template <class T>
  void Register(const std::string& path, std::function<std::shared_ptr<T>()> factory) {
    factories_[Key{std::type_index(typeid(T)), path}] = [f = std::move(factory)]() -> std::shared_ptr<void> {
      return f();
    };
    cache_.erase(Key{std::type_index(typeid(T)), path});
  }
  // Registers a ready-made asset.
  template <class T>
  void Add(const std::string& path, std::shared_ptr<T> asset) {
    Register<T>(path, [asset] { return asset; });
  }
  template <class T>
  std::shared_ptr<T> Load(const std::string& path) {
    return std::static_pointer_cast<T>(LoadRaw(std::type_index(typeid(T)), path));
  }
  template <class T>
  bool Exists(const std::string& path) const {
    return factories_.count(Key{std::type_index(typeid(T)), path}) != 0;
  }
  // Drops the made assets (the next Load makes them again).
  void UnloadUnusedAssets() { cache_.clear(); }

 private:
  using Key = std::pair<std::type_index, std::string>;
  std::shared_ptr<void> LoadRaw(std::type_index type, const std::string& path);
  std::map<Key, std::function<std::shared_ptr<void>()>> factories_;
  std::map<Key, std::shared_ptr<void>> cache_;
};

namespace Resources {
template <class T>
std::shared_ptr<T> Load(const std::string& path) {
  return Engine::Get().System<ResourceRegistry>().Load<T>(path);
}
template <class T>
void Register(const std::string& path, std::function<std::shared_ptr<T>()> factory) {
  Engine::Get().System<ResourceRegistry>().Register<T>(path, std::move(factory));
}
inline void UnloadUnusedAssets() { Engine::Get().System<ResourceRegistry>().UnloadUnusedAssets(); }
}  // namespace Resources

}  // namespace engine
