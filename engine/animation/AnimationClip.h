#pragma once
// Animation clips: keyed curves of bone local positions and rotations, addressed by the
// bone's path below the animated object ("Anky/root/pelvis"), plus the clip's root
// motion and its events. Clips are immutable once built and shared between every
// animator that plays them (AnimationClipPtr is a pointer to const).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

struct Vector3Key {
  float time = 0;  // seconds from the clip start
  Vector3 value;
};

struct QuaternionKey {
  float time = 0;
  Quaternion value;
};

// One bone's channels. An empty channel leaves that part of the bone's pose alone.
struct BoneCurve {
  std::string path;
  std::vector<Vector3Key> position;
  std::vector<QuaternionKey> rotation;
  // Set by AnimationClip::Finish when a channel's keys are evenly spaced (procedural
  // clips are), so sampling finds its key without a search. 0: uneven.
  float positionStep = 0;
  float rotationStep = 0;
};

// Called on the animated object's behaviours (through SendMessage) when playback
// passes `normalizedTime` (0..1 of the clip); once per cycle on looping states.
struct AnimationEvent {
  float normalizedTime = 0;
  std::string functionName;
  MethodArg arg;
};

// Root motion the clip carries, in the animated object's own frame: metres per second
// along its forward axis and degrees per second about the world up axis. The yaw rate
// is `yawRate` plus `turnYawRate` times the float parameter `turnParameter`, so a walk
// turns as the steering asks.
struct RootMotion {
  float forwardSpeed = 0;
  float yawRate = 0;
  float turnYawRate = 0;
  std::string turnParameter = "Turn";
  bool IsZero() const { return forwardSpeed == 0 && yawRate == 0 && turnYawRate == 0; }
};

class AnimationClip {
 public:
  std::string name;
  float length = 1;  // seconds; at least 1/1000
  bool loop = true;  // a state may override it
  float frameRate = 15;
  std::vector<BoneCurve> curves;
  std::vector<AnimationEvent> events;  // kept sorted by normalizedTime by Finish()
  RootMotion rootMotion;

  // Sorts keys and events and clamps the length; call once after filling the clip.
  void Finish();
  const BoneCurve* FindCurve(const std::string& path) const;
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

// Interpolated values at `time` seconds (clamped to the keys' range). Positions lerp,
// rotations take the shorter spherical path. Empty channels return the fallback.
Vector3 SamplePosition(const std::vector<Vector3Key>& keys, float time, const Vector3& fallback);
Quaternion SampleRotation(const std::vector<QuaternionKey>& keys, float time, const Quaternion& fallback);
// The same for a finished clip's curve, using its even key spacing when it has one.
// The rotation is a plain blend of the two keys, not normalized (callers that write
// it to a transform get it normalized there).
Vector3 SamplePosition(const BoneCurve& curve, float time, const Vector3& fallback);
Quaternion SampleRotationRaw(const BoneCurve& curve, float time, const Quaternion& fallback);

// The clips a rig offers, by name ("Anky|Walk"). Shared, immutable once built.
class AnimationClipLibrary {
 public:
  void Add(AnimationClipPtr clip);
  AnimationClipPtr Find(const std::string& name) const;
  bool Contains(const std::string& name) const { return clips_.count(name) != 0; }
  const std::map<std::string, AnimationClipPtr>& clips() const { return clips_; }
  size_t size() const { return clips_.size(); }

 private:
  std::map<std::string, AnimationClipPtr> clips_;
};

using AnimationClipLibraryPtr = std::shared_ptr<const AnimationClipLibrary>;

}  // namespace engine
