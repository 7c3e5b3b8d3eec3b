#pragma once
// What the three loading screens share: the bar's approach rule and the step that lets
// the held-back scene in.
#include <memory>

#include "engine/core/SceneManager.h"

namespace loading {

// `from` moved toward `to` by `amount`, never past it.
inline float Approach(float from, float to, float amount) {
  if (from < to) return from + amount < to ? from + amount : to;
  return from - amount > to ? from - amount : to;
}

inline void LetSceneIn(const std::shared_ptr<engine::AsyncOperation>& op) {
  if (op) op->allowSceneActivation = true;
}

}  // namespace loading
