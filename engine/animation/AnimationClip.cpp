#include "engine/animation/AnimationClip.h"

#include <algorithm>

namespace engine {

void AnimationClip::Finish() {
  length = std::max(length, 0.001f);
  for (auto& c : curves) {
    std::stable_sort(c.position.begin(), c.position.end(),
                     [](const Vector3Key& a, const Vector3Key& b) { return a.time < b.time; });
    std::stable_sort(c.rotation.begin(), c.rotation.end(),
                     [](const QuaternionKey& a, const QuaternionKey& b) { return a.time < b.time; });
    // Neighbouring keys on opposite hemispheres would make the blend take the long way
    // round; flipping the sign keeps the same rotation and a short path.
    for (size_t i = 1; i < c.rotation.size(); ++i) {
      if (Quaternion::Dot(c.rotation[i - 1].value, c.rotation[i].value) < 0) {
        Quaternion& q = c.rotation[i].value;
        q = {-q.x, -q.y, -q.z, -q.w};
      }
    }
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.normalizedTime < b.normalizedTime; });
}

const BoneCurve* AnimationClip::FindCurve(const std::string& path) const {
  for (const auto& c : curves)
    if (c.path == path) return &c;
  return nullptr;
}

namespace {
template <class Key>
size_t UpperKey(const std::vector<Key>& keys, float time) {
  // Clips have a dozen or two keys per channel: a binary search stays cheap.
  return static_cast<size_t>(
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; }) -
      keys.begin());
}
}  // namespace

Vector3 SamplePosition(const std::vector<Vector3Key>& keys, float time, const Vector3& fallback) {
  if (keys.empty()) return fallback;
  size_t hi = UpperKey(keys, time);
  if (hi == 0) return keys.front().value;
  if (hi >= keys.size()) return keys.back().value;
  const auto& a = keys[hi - 1];
  const auto& b = keys[hi];
  float span = b.time - a.time;
  float t = span > 0 ? (time - a.time) / span : 0;
  return Vector3::LerpUnclamped(a.value, b.value, t);
}

Quaternion SampleRotation(const std::vector<QuaternionKey>& keys, float time, const Quaternion& fallback) {
  if (keys.empty()) return fallback;
  size_t hi = UpperKey(keys, time);
  if (hi == 0) return keys.front().value;
  if (hi >= keys.size()) return keys.back().value;
  const auto& a = keys[hi - 1];
  const auto& b = keys[hi];
  float span = b.time - a.time;
  float t = span > 0 ? (time - a.time) / span : 0;
  return Quaternion::Lerp(a.value, b.value, t);  // normalized lerp: keys are close together
}

void AnimationClipLibrary::Add(AnimationClipPtr clip) {
  if (!clip) return;
  clips_[clip->name] = std::move(clip);
}

AnimationClipPtr AnimationClipLibrary::Find(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

}  // namespace engine
