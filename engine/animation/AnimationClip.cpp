#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
template <class Key>
float EvenStep(const std::vector<Key>& keys) {
  if (keys.size() < 2) return 0;
  float step = (keys.back().time - keys.front().time) / static_cast<float>(keys.size() - 1);
  if (step <= 0) return 0;
  for (size_t i = 0; i < keys.size(); ++i)
    if (std::fabs(keys[i].time - (keys.front().time + step * i)) > step * 1e-3f) return 0;
  return step;
}
}  // namespace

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
    c.positionStep = EvenStep(c.position);
    c.rotationStep = EvenStep(c.rotation);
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

namespace {
// Index of the key at or before `time` on an evenly spaced channel, clamped so that
// [i, i + 1] is a valid pair; -1 / size when `time` lies outside the keys.
template <class Key>
long EvenIndex(const std::vector<Key>& keys, float step, float time) {
  float f = (time - keys.front().time) / step;
  if (f <= 0) return -1;
  long i = static_cast<long>(f);
  return i >= static_cast<long>(keys.size()) - 1 ? static_cast<long>(keys.size()) : i;
}
}  // namespace

Vector3 SamplePosition(const BoneCurve& curve, float time, const Vector3& fallback) {
  const auto& keys = curve.position;
  if (keys.empty()) return fallback;
  if (curve.positionStep <= 0) return SamplePosition(keys, time, fallback);
  long i = EvenIndex(keys, curve.positionStep, time);
  if (i < 0) return keys.front().value;
  if (i >= static_cast<long>(keys.size())) return keys.back().value;
  float t = (time - keys[i].time) / curve.positionStep;
  return Vector3::LerpUnclamped(keys[i].value, keys[i + 1].value, t);
}

Quaternion SampleRotationRaw(const BoneCurve& curve, float time, const Quaternion& fallback) {
  const auto& keys = curve.rotation;
  if (keys.empty()) return fallback;
  const QuaternionKey *a, *b;
  float t;
  if (curve.rotationStep > 0) {
    long i = EvenIndex(keys, curve.rotationStep, time);
    if (i < 0) return keys.front().value;
    if (i >= static_cast<long>(keys.size())) return keys.back().value;
    a = &keys[i];
    b = &keys[i + 1];
    t = (time - a->time) / curve.rotationStep;
  } else {
    size_t hi = UpperKey(keys, time);
    if (hi == 0) return keys.front().value;
    if (hi >= keys.size()) return keys.back().value;
    a = &keys[hi - 1];
    b = &keys[hi];
    float span = b->time - a->time;
    t = span > 0 ? (time - a->time) / span : 0;
  }
  // Neighbouring keys share a hemisphere (Finish sees to it), so a straight blend is
  // the short way round.
  const Quaternion& p = a->value;
  const Quaternion& q = b->value;
  return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t, p.w + (q.w - p.w) * t};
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
