#pragma once
// Scenes are builder functions registered by name. A load replaces the active scene
// (single mode): every object not marked to survive is destroyed, then the builder runs.
// Loads take effect at the end of the frame; a background load climbs to progress 0.9
// and waits there until its activation is allowed.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class Engine;

using SceneBuilder = std::function<void(Engine&)>;

struct Scene {
  std::string name;
  int buildIndex = -1;
  int handle = 0;
  bool IsValid() const { return buildIndex >= 0; }
};

class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return isDone_; }
  // While false the load stops at 0.9 and the scene is not let in.
  bool allowSceneActivation = true;
  const std::string& sceneName() const { return scene_; }
  Event<AsyncOperation*> completed;

 private:
  friend class SceneManager;
  std::string scene_;
  float progress_ = 0;
  double elapsed_ = 0;
  bool isDone_ = false;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine) : engine_(engine) {}

  // Registers a scene; the order of registration gives the build index.
  void Register(const std::string& name, SceneBuilder builder);
  bool Exists(const std::string& name) const { return builders_.count(name) != 0; }
  std::vector<std::string> SceneNames() const;

  // Loads at the end of this frame. Unknown names log an error and change nothing.
  void LoadScene(const std::string& name);
  // Starts a background load; null (with an error) for an unknown name.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

  const Scene& GetActiveScene() const { return active_; }
  // Raised after a scene was built and its objects awoke.
  Event<const Scene&> sceneLoaded;

  // Real seconds a background load takes to reach 0.9 (the builders are instant; this
  // gives loading screens the time they are designed around).
  float backgroundLoadSeconds = 0.25f;

  // Called by the engine at the end of every frame.
  void ProcessLoads(float unscaledDelta);
  // Builds a scene right now (for tests and start-up).
  bool LoadSceneImmediate(const std::string& name);
  bool HasPendingLoad() const { return !pendingName_.empty() || !asyncOps_.empty(); }
  // The handle new root objects go to (the scene being built, or the active one).
  int CurrentSceneHandle() const { return buildingHandle_ ? buildingHandle_ : active_.handle; }
  static constexpr int kDontDestroyOnLoadHandle = -1;

 private:
  void Activate(const std::string& name);

  Engine& engine_;
  std::map<std::string, SceneBuilder> builders_;
  std::map<std::string, int> buildIndex_;
  Scene active_;
  int nextHandle_ = 1;
  int buildingHandle_ = 0;
  std::string pendingName_;
  std::vector<std::shared_ptr<AsyncOperation>> asyncOps_;
};

}  // namespace engine
