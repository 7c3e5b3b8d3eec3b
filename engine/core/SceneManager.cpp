/*
 * Records load requests and carries them out later, in ProcessLoads. A plain load is a single
 * pending name, so the last request wins, while background loads queue and advance one at a time.
 * Both end in Activate, which swaps the scene and tells the listeners.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

void SceneManager::Register(const std::string& name, SceneBuilder builder) {
  // The size is read before the new key goes in, so the first scene gets 0. Registering a name
  // again swaps the builder and keeps the index.
  if (!builders_.count(name)) buildIndex_[name] = static_cast<int>(buildIndex_.size());
  builders_[name] = std::move(builder);
}

std::vector<std::string> SceneManager::SceneNames() const {
  std::vector<std::pair<int, std::string>> ordered;
  for (auto& [name, index] : buildIndex_) ordered.emplace_back(index, name);
  std::sort(ordered.begin(), ordered.end());
  std::vector<std::string> out;
  for (auto& [i, n] : ordered) out.push_back(n);
  return out;
}

void SceneManager::LoadScene(const std::string& name) {
  if (!Exists(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    return;
  }
  pendingName_ = name;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  if (!Exists(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->scene_ = name;
  asyncOps_.push_back(op);
  return op;
}

void SceneManager::ProcessLoads(float unscaledDelta) {
  if (!pendingName_.empty()) {
    // Emptied before Activate, so a load requested by the builder is kept for the next call.
    std::string name = std::move(pendingName_);
    pendingName_.clear();
    Activate(name);
    return;
  }
  if (asyncOps_.empty()) return;
  // Only the front operation advances; one held back by allowSceneActivation also holds up those
  // behind it.
  auto op = asyncOps_.front();
  op->elapsed_ += unscaledDelta;
  float loadTime = std::max(backgroundLoadSeconds, 1e-4f);
  // With a load time of 0.25, 0.1 seconds elapsed gives 0.36.
  op->progress_ = std::min(0.9f, static_cast<float>(op->elapsed_ / loadTime) * 0.9f);
  if (op->progress_ >= 0.9f && op->allowSceneActivation) {
    asyncOps_.erase(asyncOps_.begin());
    Activate(op->scene_);
    op->progress_ = 1.0f;
    op->isDone_ = true;
    op->completed.Invoke(op.get());
  }
}

bool SceneManager::LoadSceneImmediate(const std::string& name) {
  if (!Exists(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    return false;
  }
  Activate(name);
  return true;
}

// The name must be registered, which callers check with Exists: builders_[name] would otherwise
// insert an empty function, and calling that throws.
void SceneManager::Activate(const std::string& name) {
  engine_.UnloadSceneObjects();
  Scene next{name, buildIndex_[name], nextHandle_++};
  active_ = next;
  buildingHandle_ = next.handle;
  engine_.time().timeSinceLevelLoadStart = engine_.time().time;
  engine_.BeginConstruction();
  builders_[name](engine_);
  buildingHandle_ = 0;
  engine_.EndConstruction();
  engine_.NotifySceneLoaded();
  sceneLoaded.Invoke(active_);
}

}  // namespace engine
