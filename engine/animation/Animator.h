#pragma once
// The animator on an object: runs a controller's state machine with its own parameter
// values, plays the states' clips onto the bones below the object, applies root motion
// and raises the clips' events. The AnimationSystem steps every live animator once per
// frame, after Update and before LateUpdate, so LateUpdate code bends bones on top of
// the animated pose.
//
// Normalized time: 0 at a state's start, 1 at its end; on looping states it wraps
// back to 0 each cycle, on the others it stops at 1.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorBinding.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class AnimationSystem;
class Renderer;
class Transform;

enum class AnimatorCullingMode {
  AlwaysAnimate,         // everything runs even when no renderer sees the object
  CullUpdateTransforms,  // unseen: the state machine and root motion run, bones are not written
  CullCompletely,        // unseen: nothing runs
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

struct AnimatorStateInfo {
  bool IsName(const std::string& name) const;  // the state's name, or "Layer.State"
  bool IsTag(const std::string& tag) const { return valid && tag == tag_; }
  bool valid = false;  // false for the next state when no transition runs
  // Animator::StringToHash of the name, of "Layer.Name" and of the tag, for code that
  // compares states by number.
  int shortNameHash = 0;
  int fullPathHash = 0;
  int tagHash = 0;
  float normalizedTime = 0;
  float length = 0;  // seconds of one cycle at speed 1
  float speed = 1;
  bool loop = false;
  const std::string& name() const { return name_; }
  const std::string& tag() const { return tag_; }

 private:
  friend class Animator;
  std::string name_;
  std::string tag_;
  std::string layerName_;
};

struct AnimatorTransitionInfo {
  bool valid = false;
  float normalizedTime = 0;  // 0 at the start of the blend, 1 at its end
  float duration = 0;        // seconds
  bool anyState = false;
};

class Animator final : public Component {
 public:
  Animator() = default;
  ~Animator() override;

  // A stable number for a state name or tag (32-bit FNV-1a).
  static int StringToHash(const std::string& text);

  // Assets. Changing either rebinds the bones and restarts every layer at its default
  // state with default parameter values.
  void SetController(AnimatorControllerPtr controller);
  const AnimatorControllerPtr& runtimeAnimatorController() const { return controller_; }
  void SetClips(AnimationClipLibraryPtr clips);
  const AnimationClipLibraryPtr& clips() const { return clips_; }

  // Parameters. An unknown name or a name of another kind logs a warning (once per
  // name) and does nothing; getters then return 0 / false.
  void SetFloat(const std::string& name, float value);
  // Moves toward `value` with the usual critically damped smoothing.
  void SetFloat(const std::string& name, float value, float dampTime, float deltaTime);
  void SetInteger(const std::string& name, int value);
  void SetBool(const std::string& name, bool value);
  // A trigger stays set until a transition that tests it fires (which consumes it) or
  // it is reset.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  float GetFloat(const std::string& name) const;
  int GetInteger(const std::string& name) const;
  bool GetBool(const std::string& name) const;  // also reads a trigger's state
  bool HasParameter(const std::string& name) const { return FindParam(name) >= 0; }
  // The controller's parameters in their authored order (capabilities are read from it).
  const std::vector<AnimatorControllerParameter>& parameters() const;
  int parameterCount() const { return static_cast<int>(parameters().size()); }
  AnimatorControllerParameter GetParameter(int index) const;

  // State queries, per layer (0 is the base layer). An invalid layer logs an error
  // and returns an invalid info.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
  int layerCount() const;
  int GetLayerIndex(const std::string& layerName) const;
  std::string GetLayerName(int layer) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  // Jumps to a state now (no blend) / blends to it over `seconds`. Unknown names log.
  void Play(const std::string& stateName, int layer = 0, float normalizedTime = 0);
  void CrossFadeInFixedTime(const std::string& stateName, float seconds, int layer = 0);

  // Playback.
  float speed = 1;
  AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  bool applyRootMotion = true;
  // Off: disabling the animator and enabling it again restarts every layer at its
  // default state with default parameters (as a fresh animator).
  bool keepAnimatorStateOnDisable = false;
  // Whether the object is seen, for the culling modes: any renderer on or below the
  // object that a camera saw last frame (an object without renderers counts as
  // seen). SetVisible overrides that (for code that decides visibility itself);
  // ClearVisibleOverride goes back to the renderers.
  void SetVisible(bool visible) {
    visibleOverride_ = true;
    visible_ = visible;
  }
  void ClearVisibleOverride() { visibleOverride_ = false; }
  bool isVisible() const;

  // Root motion of the last evaluation, in world space. Every frame, before it is
  // applied, the behaviours of the object get OnAnimatorMove and may read it.
  const Vector3& deltaPosition() const { return deltaPosition_; }
  const Quaternion& deltaRotation() const { return deltaRotation_; }
  // Where root motion goes: a sink, when set, gets each frame's world deltas; else a
  // Rigidbody on the object is moved (kinematic: led to the pose; dynamic: horizontal
  // velocity, its vertical velocity kept); else the transform moves. Nothing is
  // applied while applyRootMotion is off.
  using RootMotionSink = std::function<void(const Vector3& deltaPosition, const Quaternion& deltaRotation, float dt)>;
  void SetRootMotionSink(RootMotionSink sink) { rootMotionSink_ = std::move(sink); }

  // Advances by `deltaTime` seconds (before `speed`) and writes the pose. The
  // AnimationSystem calls it every frame; tests and tools may call it directly.
  void Update(float deltaTime);
  // A crowd too big for the caches runs at the speed of one that fits when the memory
  // system is asked for each animator's data a few animators ahead, one link of its
  // pointer chain per step: PrefetchSelf three ahead (the animator's own fields),
  // PrefetchOwnState two ahead (its lists, its object), PrefetchBones one ahead (the
  // bones it writes and the object's transform).
  void PrefetchSelf() const;
  void PrefetchOwnState() const;
  void PrefetchBones() const;
  // Finds the bones again (after the hierarchy below the object changed).
  void Rebind();
  // Number of bones the controller's clips drive that were found below the object.
  int boundBoneCount() const { return static_cast<int>(bones_.size()); }
  // Clip paths that matched no bone at the last bind (logged once as a warning).
  const std::vector<std::string>& missingBonePaths() const { return missingPaths_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct ParamValue {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct PlayingState {
    int state = -1;
    double time = 0;    // seconds of state time since entry (speed applied), not wrapped
    bool fresh = true;  // not advanced yet: events at its start time still fire
  };
  struct LayerRuntime {
    PlayingState current;
    PlayingState next;  // state < 0 when no transition runs
    bool inTransition = false;
    bool transitionFromAny = false;
    float transitionDuration = 0;  // seconds
    float transitionTime = 0;      // seconds elapsed
    TransitionInterruptionSource interruption = TransitionInterruptionSource::None;
    float weight = 1;
    // Bound at the first update, shared with every animator bound alike.
    std::span<const AnimatorBinding::State> states;
    // Per state, the behaviours this animator made for it (empty for most).
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;
  };
  struct PendingEvent {
    std::string functionName;
    MethodArg arg;
  };

  int FindParam(const std::string& name) const;
  int CheckedParam(const std::string& name, AnimatorControllerParameterType type) const;
  void WarnOnce(const std::string& key, const std::string& text) const;
  void Bind();
  // Bind's two ways: the bones of a binding another animator made, if this hierarchy
  // has exactly them (into bones_); or a binding of its own.
  bool FindBones(const AnimatorBinding& binding);
  AnimatorBindingPtr MakeBinding();
  void ResetToDefaults();
  void EnterDefaultStates();
  bool CheckLayer(int layer) const;
  float StateSpeed(const LayerRuntime& lr, int state) const;
  AnimatorStateInfo MakeInfo(int layer, const PlayingState& ps) const;
  bool ConditionsMet(const AnimatorStateTransition& t) const;
  void ConsumeTriggers(const AnimatorStateTransition& t);
  bool ExitTimeReached(const AnimatorStateTransition& t, const LayerRuntime& lr, const PlayingState& src,
                       double prevTime) const;
  const AnimatorStateTransition* FindTransition(int layer, const PlayingState& src, double prevTime,
                                                bool anyAllowed, bool* fromAny) const;
  void StartTransition(int layer, const AnimatorStateTransition& t, bool fromAny, bool fromDestination);
  void StepLayer(int layer, float dt);
  void CollectEvents(const AnimatorBinding::State& st, double from, double to, bool entered);
  void EvaluatePose();
  // Re-checks the plain bone pointers after a transform left the subtree.
  void RefreshLiveBones();
  // Samples one state's curves straight onto the bones.
  void WriteSampledState(const LayerRuntime& lr, const PlayingState& ps);
  void SampleState(const LayerRuntime& lr, const PlayingState& ps, std::vector<BonePose>& pose) const;
  float StateClipTime(const AnimatorBinding::State& st, double time) const;
  void AccumulateRootMotion(const LayerRuntime& lr, float dt);
  void ApplyRootMotion(float dt);
  void CallEnter(int layer, const PlayingState& ps);
  void CallExit(int layer, int state, const PlayingState& ps);
  void CallUpdate(int layer, const PlayingState& ps);

  // What every frame reads comes first, after the public playback settings, so that a
  // crowd's animator costs as few cache lines as it can (PrefetchSelf fetches them).
  AnimatorControllerPtr controller_;
  std::vector<ParamValue> params_;
  std::vector<LayerRuntime> layers_;
  // The bones as plain pointers, checked against bones_ again only when a transform
  // left this object's subtree: a crowd reads them every frame, and the references'
  // liveness records are one more scattered memory read per bone.
  std::vector<Transform*> liveBones_;
  uint32_t liveBonesChecked_ = ~0u;
  bool strayBones_ = false;  // some bone lives outside this object's subtree
  bool bound_ = false;
  bool defaultsEntered_ = false;
  bool visible_ = true;
  bool visibleOverride_ = false;
  bool wasDisabled_ = false;
  std::vector<PendingEvent> pendingEvents_;
  Vector3 deltaPosition_;
  Quaternion deltaRotation_ = Quaternion::identity();
  float rootForward_ = 0;  // metres this frame along the object's forward axis
  float rootYaw_ = 0;      // degrees this frame
  RootMotionSink rootMotionSink_;
  std::vector<Ref<Transform>> bones_;
  AnimatorBindingPtr binding_;
  AnimationSystem* system_ = nullptr;  // found at bind; outlives every animator
  // Read at bind and by the calls of game code.
  AnimationClipLibraryPtr clips_;
  std::vector<float> dampVelocity_;
  std::vector<BonePose> restPose_;
  std::vector<std::string> missingPaths_;
  mutable std::unordered_map<std::string, bool> warned_;
  std::unordered_map<std::string, int> paramIndex_;
  std::vector<Ref<Renderer>> renderers_;  // found at bind
};

}  // namespace engine
