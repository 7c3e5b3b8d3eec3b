#pragma once
// What an animator's bind works out from its controller, its clips and the bones its
// hierarchy has: which curve drives which bone in each state, and the order bones are
// written in. Every creature of one rig works out the same, so the AnimationSystem keeps
// one copy for all of them: a crowd then reads a single table that stays in the caches
// instead of one table per creature, scattered over memory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Math.h"

namespace engine {

struct BonePose {
  Vector3 position;
  Quaternion rotation;
};

class AnimatorController;
class AnimationClipLibrary;

struct AnimatorBinding {
  struct BoundCurve {
    const BoneCurve* curve = nullptr;
    int bone = -1;
  };
  struct State {
    AnimationClipPtr clip;
    std::vector<BoundCurve> curves;
    float length = 1;
    bool loop = false;
    bool coversAll = false;  // its clip sets every animated channel: no rest pose needed first
    bool hasBehaviours = false;  // the controller lists behaviours for it
    std::vector<int> uncovered;  // bones with an animated channel its clip leaves alone
    int nameHash = 0, fullPathHash = 0, tagHash = 0;
    int turnParameter = -1;  // the float parameter its root motion turns by, if any
    std::vector<int> missingFirstHere;  // indices into missingPaths its clip was first to name
  };
  // What it was made from: a hierarchy that finds every one of `bonePaths` (in bone
  // order) and none of `missingPaths` binds the same.
  std::weak_ptr<const AnimatorController> controller;
  std::weak_ptr<const AnimationClipLibrary> clips;
  std::vector<std::string> bonePaths;
  std::vector<std::string> missingPaths;
  std::vector<std::vector<State>> layers;  // per layer, per state
  std::vector<uint8_t> channels;           // per bone: bit 0 position, bit 1 rotation animated
  std::vector<int> writeOrder;             // deepest bones first
  bool MadeFrom(const std::shared_ptr<const AnimatorController>& c,
                const std::shared_ptr<const AnimationClipLibrary>& l) const {
    return controller.lock() == c && clips.lock() == l && !controller.expired();
  }
};

using AnimatorBindingPtr = std::shared_ptr<const AnimatorBinding>;

}  // namespace engine
