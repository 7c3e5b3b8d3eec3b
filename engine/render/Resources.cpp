/*
 * Returns one shared asset per type and path: the cache answers first, otherwise the registered
 * factory runs.
 */
#include "engine/render/Resources.h"

#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<void> ResourceRegistry::LoadRaw(std::type_index type, const std::string& path) {
  Key key{type, path};
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto f = factories_.find(key);
  if (f == factories_.end()) {
    Log::Warning("Resources.Load: nothing at \"" + path + "\" of type " + type.name());
    return nullptr;
  }
  auto asset = f->second();
  // A null result stays out of the cache, so the next load runs the factory again.
  if (!asset) Log::Warning("Resources.Load: the factory for \"" + path + "\" made nothing");
  else cache_[key] = asset;
  return asset;
}

}  // namespace engine
