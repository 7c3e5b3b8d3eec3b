/*
 * Steps layered state machines over animation clips and turns the result into bone poses, root
 * motion, behaviour callbacks and events. Update binds the animator if needed, steps each layer,
 * works out the base layer's motion, writes the pose if it is wanted, moves the object and then
 * sends the events collected on the way. Binding resolves curve paths to bone indices, and the
 * resulting table is shared through AnimationSystem, while parameters, layer times, rest pose and
 * state behaviours belong to the animator. Changing the controller or the clips clears bound_, so
 * the next Update, Play or cross-fade binds again before it reads per-state data.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

namespace {
// A blend of two rotations without normalizing (the transform normalizes on write);
// takes the short way round.
Quaternion BlendRaw(const Quaternion& a, const Quaternion& b0, float t) {
  // A rotation and its negation turn a vector the same way, so a negative dot product means b0 is
  // the far representative. Flipping its sign keeps the blend from going the long way round.
  float sign = Quaternion::Dot(a, b0) < 0 ? -1.0f : 1.0f;
  return {a.x + (sign * b0.x - a.x) * t, a.y + (sign * b0.y - a.y) * t, a.z + (sign * b0.z - a.z) * t,
          a.w + (sign * b0.w - a.w) * t};
}
// More cycles than this in one frame only happen after a hitch; firing every one of
// them would flood the receivers, so the rest are dropped.
constexpr int kMaxEventCyclesPerFrame = 4;
// Lives for the whole program because parameters() returns a reference, which must stay valid when
// there is no controller.
const std::vector<AnimatorControllerParameter> kNoParameters;
}  // namespace

// Accepts the bare state name or "layer.state": with layer "Base" and state "Walk", both "Walk"
// and "Base.Walk" match. The length is compared first, which keeps the index of the dot inside the
// string, and no joined string has to be built.
bool AnimatorStateInfo::IsName(const std::string& name) const {
  if (!valid) return false;
  if (name == name_) return true;
  return name.size() == layerName_.size() + 1 + name_.size() && name.compare(0, layerName_.size(), layerName_) == 0 &&
         name[layerName_.size()] == '.' && name.compare(layerName_.size() + 1, std::string::npos, name_) == 0;
}

// 32-bit FNV-1a over the bytes. The unsigned char matters: with a signed char, bytes above 127
// would sign-extend before the xor and the hash would differ between platforms. The multiplication
// wraps in unsigned arithmetic, and the result may come out negative as an int.
int Animator::StringToHash(const std::string& text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return static_cast<int>(h);
}

// Runs the factory on each call, so the caller owns a fresh instance. An unregistered type gives
// null, which Bind reports and skips.
std::unique_ptr<StateMachineBehaviour> StateBehaviourRegistry::Create(const StateBehaviourEntry& entry) const {
  auto it = factories_.find(entry.type);
  if (it == factories_.end()) return nullptr;
  return it->second(entry.params);
}

Animator::~Animator() = default;

// The name index is rebuilt together with the controller, because the setters and getters find
// their slot through it. If two parameters share a name, the later one takes the name.
// ResetToDefaults comes last since it sizes its arrays from the new controller.
void Animator::SetController(AnimatorControllerPtr controller) {
  controller_ = std::move(controller);
  paramIndex_.clear();
  if (controller_)
    for (size_t i = 0; i < controller_->parameters.size(); ++i)
      paramIndex_[controller_->parameters[i].name] = static_cast<int>(i);
  bound_ = false;
  ResetToDefaults();
}

// Parameters, layer weights and state times survive a change of clips; the curves, lengths and
// bones are looked up anew on the next bind.
void Animator::SetClips(AnimationClipLibraryPtr clips) {
  clips_ = std::move(clips);
  bound_ = false;
}

const std::vector<AnimatorControllerParameter>& Animator::parameters() const {
  return controller_ ? controller_->parameters : kNoParameters;
}

// Unlike access by name, a bad index is logged on each call and yields a default-constructed
// parameter.
AnimatorControllerParameter Animator::GetParameter(int index) const {
  const auto& ps = parameters();
  if (index < 0 || index >= static_cast<int>(ps.size())) {
    Log::Error("Animator: parameter index " + std::to_string(index) + " out of range");
    return {};
  }
  return ps[index];
}

// Puts parameters, smoothing velocities and layers back to what the controller declares. Without a
// controller all three stay empty, so CheckLayer then refuses any index.
void Animator::ResetToDefaults() {
  params_.clear();
  dampVelocity_.clear();
  layers_.clear();
  defaultsEntered_ = false;
  if (!controller_) return;
  params_.resize(controller_->parameters.size());
  dampVelocity_.assign(controller_->parameters.size(), 0.0f);
  for (size_t i = 0; i < params_.size(); ++i) {
    const auto& p = controller_->parameters[i];
    params_[i].f = p.defaultFloat;
    params_[i].i = p.defaultInt;
    params_[i].b = p.defaultBool;
  }
  layers_.resize(controller_->layers.size());
  for (size_t l = 0; l < layers_.size(); ++l) {
    // The base layer starts at full weight whatever its definition says; the other layers take
    // their own default.
    layers_[l].weight = l == 0 ? 1.0f : controller_->layers[l].defaultWeight;
    // State index, time in seconds, and the fresh flag. Fresh lets an event placed exactly at the
    // start time fire on the first step, which the usual "later than the previous time" test would
    // miss.
    layers_[l].current = {controller_->layers[l].defaultStateIndex, 0, true};
  }
  // Per-state runtime (clips, bound curves, behaviours) is rebuilt on the next bind.
  bound_ = false;
}

// emplace reports an insertion the first time a key is seen, so a bad name used each frame logs
// one line instead of flooding the log. The key prefixes used by callers keep different kinds of
// warning about the same name apart.
void Animator::WarnOnce(const std::string& key, const std::string& text) const {
  if (warned_.emplace(key, true).second) Log::Warning(text);
}

int Animator::FindParam(const std::string& name) const {
  auto it = paramIndex_.find(name);
  return it == paramIndex_.end() ? -1 : it->second;
}

// Gives the index, or -1 after a warning if the name is unknown or the type differs. Setters then
// do nothing and getters return zero or false. Reading controller_ is valid once an index was
// found, since the name index is empty without a controller.
int Animator::CheckedParam(const std::string& name, AnimatorControllerParameterType type) const {
  int i = FindParam(name);
  const std::string owner = gameObject() ? gameObject()->name() : std::string("?");
  if (i < 0) {
    WarnOnce("param:" + name, "Animator on " + owner + ": parameter \"" + name + "\" does not exist");
    return -1;
  }
  if (controller_->parameters[i].type != type) {
    WarnOnce("type:" + name, "Animator on " + owner + ": parameter \"" + name + "\" is a " +
                                 ToString(controller_->parameters[i].type) + ", not a " + ToString(type));
    return -1;
  }
  return i;
}

void Animator::SetFloat(const std::string& name, float value) {
  int i = CheckedParam(name, AnimatorControllerParameterType::Float);
  if (i >= 0) params_[i].f = value;
}
void Animator::SetFloat(const std::string& name, float value, float dampTime, float deltaTime) {
  int i = CheckedParam(name, AnimatorControllerParameterType::Float);
  if (i < 0) return;
  // The smoothing velocity is kept per parameter between calls, so the value approaches its target
  // smoothly when this is called repeatedly. ResetToDefaults clears it along with the value.
  params_[i].f = Mathf::SmoothDamp(params_[i].f, value, dampVelocity_[i], dampTime, Mathf::Infinity, deltaTime);
}
void Animator::SetInteger(const std::string& name, int value) {
  int i = CheckedParam(name, AnimatorControllerParameterType::Int);
  if (i >= 0) params_[i].i = value;
}
void Animator::SetBool(const std::string& name, bool value) {
  int i = CheckedParam(name, AnimatorControllerParameterType::Bool);
  if (i >= 0) params_[i].b = value;
}
// A trigger shares the bool slot. It stays set until a transition that names it in its conditions
// starts, or until ResetTrigger.
void Animator::SetTrigger(const std::string& name) {
  int i = CheckedParam(name, AnimatorControllerParameterType::Trigger);
  if (i >= 0) params_[i].b = true;
}
void Animator::ResetTrigger(const std::string& name) {
  int i = CheckedParam(name, AnimatorControllerParameterType::Trigger);
  if (i >= 0) params_[i].b = false;
}
float Animator::GetFloat(const std::string& name) const {
  int i = CheckedParam(name, AnimatorControllerParameterType::Float);
  return i >= 0 ? params_[i].f : 0.0f;
}
int Animator::GetInteger(const std::string& name) const {
  int i = CheckedParam(name, AnimatorControllerParameterType::Int);
  return i >= 0 ? params_[i].i : 0;
}
// Triggers can be read as bools without a type warning, hence the lookup before CheckedParam. For
// other types CheckedParam decides and warns.
bool Animator::GetBool(const std::string& name) const {
  int i = FindParam(name);
  if (i >= 0 && controller_->parameters[i].type == AnimatorControllerParameterType::Trigger) return params_[i].b;
  i = CheckedParam(name, AnimatorControllerParameterType::Bool);
  return i >= 0 ? params_[i].b : false;
}

// Guards the calls that take a layer index. It warns once per index and lets the caller return a
// neutral result.
bool Animator::CheckLayer(int layer) const {
  if (layer >= 0 && layer < static_cast<int>(layers_.size())) return true;
  WarnOnce("layer:" + std::to_string(layer), "Animator on " + (gameObject() ? gameObject()->name() : std::string("?")) +
                                                 ": no layer " + std::to_string(layer));
  return false;
}

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }
int Animator::GetLayerIndex(const std::string& layerName) const {
  if (!controller_) return -1;
  for (size_t i = 0; i < controller_->layers.size(); ++i)
    if (controller_->layers[i].name == layerName) return static_cast<int>(i);
  return -1;
}
std::string Animator::GetLayerName(int layer) const {
  return CheckLayer(layer) ? controller_->layers[layer].name : std::string();
}
float Animator::GetLayerWeight(int layer) const { return CheckLayer(layer) ? layers_[layer].weight : 0.0f; }
// The weight is clamped to 0..1. On layer 0 it can be set and read back, but EvaluatePose does not
// use it: the base layer is the pose that the others override.
void Animator::SetLayerWeight(int layer, float weight) {
  if (CheckLayer(layer)) layers_[layer].weight = Mathf::Clamp01(weight);
}

float Animator::StateSpeed(const LayerRuntime& lr, int state) const {
  (void)lr;
  // The layer index comes from the address of lr, so lr must be an element of layers_ and not a
  // copy, or the subtraction is meaningless.
  const AnimatorState& s = controller_->layers[&lr - layers_.data()].states[state];
  float v = s.speed;
  // The parameter scales the state's own speed: speed 1.5 with a parameter value of 2 plays at 3.
  // A negative product runs the state backwards.
  if (s.speedParameterIndex >= 0) v *= params_[s.speedParameterIndex].f;
  return v;
}

// Builds the snapshot handed to scripts and state behaviours. It also works before binding, with a
// length of 1 second and the hashes computed on the spot; once bound it uses the stored values. An
// empty slot (negative state) gives an invalid info.
AnimatorStateInfo Animator::MakeInfo(int layer, const PlayingState& ps) const {
  AnimatorStateInfo info;
  if (ps.state < 0) return info;
  const auto& layerDef = controller_->layers[layer];
  const AnimatorState& s = layerDef.states[ps.state];
  const LayerRuntime& lr = layers_[layer];
  float length = 1;
  bool loop = s.loop.value_or(false);
  if (bound_ && ps.state < static_cast<int>(lr.states.size())) {
    length = lr.states[ps.state].length;
    loop = lr.states[ps.state].loop;
  }
  info.valid = true;
  info.name_ = s.name;
  info.tag_ = s.tag;
  info.layerName_ = layerDef.name;
  if (bound_ && ps.state < static_cast<int>(lr.states.size())) {
    info.shortNameHash = lr.states[ps.state].nameHash;
    info.fullPathHash = lr.states[ps.state].fullPathHash;
    info.tagHash = lr.states[ps.state].tagHash;
  } else {
    info.shortNameHash = StringToHash(s.name);
    info.fullPathHash = StringToHash(layerDef.name + "." + s.name);
    info.tagHash = StringToHash(s.tag);
  }
  info.length = length;
  info.loop = loop;
  info.speed = StateSpeed(lr, ps.state);
  // State time is not wrapped while playing, so it is folded here. At 2.6 s in a 2 s state with a
  // cycle offset of 0.1, n is 1.4: a looping state reports 0.4, any other reports 1. Subtracting
  // the floor also brings negative times into the 0..1 range.
  double n = ps.time / length + s.cycleOffset;
  if (loop) {
    n -= std::floor(n);
  } else {
    n = std::clamp(n, 0.0, 1.0);
  }
  info.normalizedTime = static_cast<float>(n);
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (!CheckLayer(layer)) return {};
  return MakeInfo(layer, layers_[layer].current);
}
// Outside a transition there is no next state, and the info returned is an invalid one.
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (!CheckLayer(layer)) return {};
  const LayerRuntime& lr = layers_[layer];
  return lr.inTransition ? MakeInfo(layer, lr.next) : AnimatorStateInfo{};
}
bool Animator::IsInTransition(int layer) const { return CheckLayer(layer) && layers_[layer].inTransition; }
AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
  AnimatorTransitionInfo info;
  if (!CheckLayer(layer) || !layers_[layer].inTransition) return info;
  const LayerRuntime& lr = layers_[layer];
  info.valid = true;
  info.duration = lr.transitionDuration;
  // A zero duration counts as finished, which avoids dividing by zero. It can be seen from
  // OnStateEnter, which StartTransition calls before it closes an instant transition.
  info.normalizedTime = lr.transitionDuration > 0 ? Mathf::Clamp01(lr.transitionTime / lr.transitionDuration) : 1.0f;
  info.anyState = lr.transitionFromAny;
  return info;
}

// Rebuilds what depends on the rig, controller and clips, and leaves parameters, weights and state
// times as they are. The current bone poses become the rest pose, so callers that have already
// animated the bones should restore them first, as Rebind does.
void Animator::Bind() {
  bound_ = true;
  bones_.clear();
  liveBones_.clear();
  restPose_.clear();
  missingPaths_.clear();
  binding_.reset();
  for (auto& lr : layers_) {
    lr.states = {};
    lr.behaviours.clear();
  }
  if (!controller_ || !gameObject()) return;
  system_ = &gameObject()->engine().System<AnimationSystem>();
  // The renderers are collected once per bind, so one added later does not count for isVisible
  // until the next bind.
  renderers_.clear();
  for (Renderer* r : gameObject()->GetComponentsInChildren<Renderer>(true)) renderers_.push_back(r);
  // A crowd is many creatures of a few rigs: the first of each makes the binding (which
  // hashes every curve's path), the others only look up its bones.
  for (const AnimatorBindingPtr& known : system_->Bindings(controller_, clips_))
    if (FindBones(*known)) {
      // FindBones has filled bones_ in this binding's order. A candidate that does not fit leaves
      // bones_ empty, which MakeBinding relies on because it appends to it.
      binding_ = known;
      break;
    }
  if (!binding_) {
    binding_ = MakeBinding();
    // AnimationSystem keeps a weak reference; the animators' own binding_ pointers are what keep a
    // shared binding alive.
    system_->AddBinding(binding_);
  }
  // Runs parallel to bones_: the same index means the same bone in restPose_, liveBones_, the pose
  // buffers and the binding's channels.
  for (const auto& bone : bones_) restPose_.push_back({bone->localPosition(), bone->localRotation()});
  missingPaths_ = binding_->missingPaths;
  // This animator's own share: its warnings and its state behaviours.
  const std::string owner = gameObject()->name();
  for (size_t l = 0; l < layers_.size(); ++l) {
    LayerRuntime& lr = layers_[l];
    const auto& layerDef = controller_->layers[l];
    lr.states = binding_->layers[l];
    for (size_t si = 0; si < layerDef.states.size(); ++si) {
      const AnimatorState& s = layerDef.states[si];
      const AnimatorBinding::State& st = lr.states[si];
      if (!s.clip.empty() && !st.clip)
        WarnOnce("clip:" + s.clip, "Animator on " + owner + ": state \"" + s.name + "\" plays missing clip \"" +
                                       s.clip + "\"");
      // A missing path is listed at the first state that uses it, so a bone absent from twenty
      // clips is warned about once and not twenty times.
      for (int m : st.missingFirstHere) {
        const std::string& path = binding_->missingPaths[m];
        WarnOnce("bone:" + path, "Animator on " + owner + ": clip \"" + st.clip->name + "\" animates missing bone \"" +
                                     path + "\"");
      }
      if (s.behaviours.empty()) continue;
      // Sized to the number of states so a state index can be used directly. A layer without
      // behaviours keeps an empty list, which is why the Call methods test hasBehaviours before
      // indexing.
      lr.behaviours.resize(layerDef.states.size());
      for (const auto& entry : s.behaviours) {
        // Behaviours may hold data of their own, so each animator gets separate instances instead
        // of sharing them through the binding.
        std::unique_ptr<StateMachineBehaviour> b = system_->behaviours().Create(entry);
        if (!b) {
          WarnOnce("behaviour:" + entry.type, "Animator on " + owner + ": state behaviour type \"" + entry.type +
                                                 "\" is not registered");
          continue;
        }
        lr.behaviours[si].push_back(std::move(b));
      }
    }
  }
}

// Tests whether a binding made for another animator fits this hierarchy. The bones are gathered in
// bonePaths order, since the binding's curves refer to them by index. They go into a local list
// first, so a failed attempt leaves bones_ untouched.
bool Animator::FindBones(const AnimatorBinding& binding) {
  const Transform* self = transform();
  std::vector<Ref<Transform>> found;
  found.reserve(binding.bonePaths.size());
  for (const std::string& path : binding.bonePaths) {
    Transform* bone = self->Find(path);
    if (!bone) return false;
    found.push_back(bone);
  }
  // A path the first rig lacked but this one has would never be animated with that binding, so it
  // rules the binding out. The empty path is recorded as missing without a lookup, so it is left
  // out of the test.
  for (const std::string& path : binding.missingPaths)
    if (!path.empty() && self->Find(path)) return false;
  bones_ = std::move(found);
  return true;
}

// Resolves the curves of each state against this hierarchy and records the result by index. It
// expects bones_ to be empty and fills it in step with bonePaths and channels, so the new binding
// fits this animator without a FindBones pass.
AnimatorBindingPtr Animator::MakeBinding() {
  const Transform* self = transform();
  auto binding = std::make_shared<AnimatorBinding>();
  binding->controller = controller_;
  binding->clips = clips_;
  // One bit mask per bone, 1 for position and 2 for rotation, gathered over the states of all
  // layers. A bone moved by one clip and turned by another ends up with 3.
  std::vector<uint8_t>& channels = binding->channels;
  std::unordered_map<std::string, int> boneByPath;
  binding->layers.resize(layers_.size());
  for (size_t l = 0; l < layers_.size(); ++l) {
    const auto& layerDef = controller_->layers[l];
    auto& states = binding->layers[l];
    states.resize(layerDef.states.size());
    for (size_t si = 0; si < layerDef.states.size(); ++si) {
      const AnimatorState& s = layerDef.states[si];
      AnimatorBinding::State& st = states[si];
      st.nameHash = StringToHash(s.name);
      st.fullPathHash = StringToHash(layerDef.name + "." + s.name);
      st.tagHash = StringToHash(s.tag);
      st.hasBehaviours = !s.behaviours.empty();
      if (!s.clip.empty()) st.clip = clips_ ? clips_->Find(s.clip) : nullptr;
      // A state without a clip lasts one second, so the divisions by length elsewhere stay valid.
      st.length = st.clip ? st.clip->length : 1.0f;
      // A loop setting on the state wins over the clip's; with neither, the state does not loop.
      st.loop = s.loop.value_or(st.clip ? st.clip->loop : false);
      if (!st.clip) continue;
      const RootMotion& rm = st.clip->rootMotion;
      // Looked up without a warning: if the parameter is missing or not a float, turnParameter
      // keeps its default and AccumulateRootMotion ignores the turn unless that index is valid.
      int turn = rm.turnYawRate != 0 ? FindParam(rm.turnParameter) : -1;
      if (turn >= 0 && controller_->parameters[turn].type == AnimatorControllerParameterType::Float)
        st.turnParameter = turn;
      for (const BoneCurve& c : st.clip->curves) {
        auto it = boneByPath.find(c.path);
        int index;
        if (it == boneByPath.end()) {
          Transform* bone = c.path.empty() ? nullptr : self->Find(c.path);
          if (!bone) {
            index = -1;
            st.missingFirstHere.push_back(static_cast<int>(binding->missingPaths.size()));
            binding->missingPaths.push_back(c.path);
          } else {
            index = static_cast<int>(bones_.size());
            bones_.push_back(bone);
            binding->bonePaths.push_back(c.path);
            channels.push_back(0);
          }
          // Misses are remembered as -1 too, so a path that many clips use is searched for in the
          // hierarchy once and enters missingPaths once.
          boneByPath.emplace(c.path, index);
        } else {
          index = it->second;
        }
        if (index < 0) continue;
        // Accumulated over the states, so these masks are complete only after this loop. That is
        // why coverage is worked out in a second pass.
        channels[index] |= (c.position.empty() ? 0 : 1) | (c.rotation.empty() ? 0 : 2);
        // The entry points into the clip's own curve list, so it is valid only while the clip is
        // alive and its curves stay unchanged.
        st.curves.push_back({&c, index});
      }
    }
  }
  for (auto& states : binding->layers)
    for (auto& st : states) {
      // Compares what this state sets with what any state sets. If bone 4 has mask 3 overall and
      // this clip only turns it, covered[4] is 2: coversAll is false and 4 goes into uncovered. A
      // state without a clip leaves all animated bones uncovered and so shows the rest pose.
      std::vector<uint8_t> covered(bones_.size(), 0);
      for (const auto& bc : st.curves)
        covered[bc.bone] |= (bc.curve->position.empty() ? 0 : 1) | (bc.curve->rotation.empty() ? 0 : 2);
      st.coversAll = covered == channels;
      for (size_t i = 0; i < covered.size(); ++i)
        if (covered[i] != channels[i]) st.uncovered.push_back(static_cast<int>(i));
    }
  // Deepest bones are written first (see EvaluatePose).
  std::vector<int> depth(bones_.size(), 0);
  // Counts the steps from the bone up to the animator's object, so a direct child has depth 1.
  for (size_t i = 0; i < bones_.size(); ++i)
    for (const Transform* t = bones_[i].get(); t && t != self; t = t->parent()) ++depth[i];
  auto& writeOrder = binding->writeOrder;
  writeOrder.resize(bones_.size());
  for (size_t i = 0; i < writeOrder.size(); ++i) writeOrder[i] = static_cast<int>(i);
  // Depths 1, 3, 2 give the order 1, 2, 0. The stable sort keeps bones of equal depth in the order
  // they were found.
  std::stable_sort(writeOrder.begin(), writeOrder.end(), [&](int a, int b) { return depth[a] > depth[b]; });
  return binding;
}

// Needed after bones were added, removed or renamed under the object. State times and parameters
// carry on; bones that no longer exist are skipped.
void Animator::Rebind() {
  // Put the bones back to their rest pose first, so the new rest pose is not an
  // animated one.
  for (size_t i = 0; i < bones_.size(); ++i)
    if (Transform* b = bones_[i].get()) {
      b->SetLocalPosition(restPose_[i].position);
      b->SetLocalRotation(restPose_[i].rotation);
    }
  Bind();
}

// All conditions must hold, so a transition without conditions passes and is then held back only
// by its exit time, if it has one. Triggers are tested like bools, and testing does not reset
// them.
bool Animator::ConditionsMet(const AnimatorStateTransition& t) const {
  for (const auto& c : t.conditions) {
    const ParamValue& v = params_[c.parameterIndex];
    auto type = controller_->parameters[c.parameterIndex].type;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = v.b; break;
      case AnimatorConditionMode::IfNot: ok = !v.b; break;
      case AnimatorConditionMode::Greater:
        ok = type == AnimatorControllerParameterType::Int ? v.i > c.threshold : v.f > c.threshold;
        break;
      case AnimatorConditionMode::Less:
        ok = type == AnimatorControllerParameterType::Int ? v.i < c.threshold : v.f < c.threshold;
        break;
      // The threshold is stored as a float, so it is rounded to the nearest integer instead of
      // truncated: 2.9999 compares as 3.
      case AnimatorConditionMode::Equals: ok = v.i == static_cast<int>(std::lround(c.threshold)); break;
      case AnimatorConditionMode::NotEqual: ok = v.i != static_cast<int>(std::lround(c.threshold)); break;
    }
    if (!ok) return false;
  }
  return true;
}

// Called when a transition is taken, not when it is tested, so a trigger set too early waits for a
// transition that can use it. Other triggers stay set.
void Animator::ConsumeTriggers(const AnimatorStateTransition& t) {
  for (const auto& c : t.conditions)
    if (controller_->parameters[c.parameterIndex].type == AnimatorControllerParameterType::Trigger)
      params_[c.parameterIndex].b = false;
}

bool Animator::ExitTimeReached(const AnimatorStateTransition& t, const LayerRuntime& lr, const PlayingState& src,
                               double prevTime) const {
  if (!t.hasExitTime) return true;
  const AnimatorBinding::State& st = lr.states[src.state];
  // Both times count whole cycles since the state was entered, without wrapping, so 2.75 means
  // three quarters through the third cycle.
  double n0 = prevTime / st.length;
  double n1 = src.time / st.length;
  if (st.loop && t.exitTime < 1) {
    // A looping state offers its exit point once per cycle: the transition can only
    // leave at a cycle's exit time, and waits for the next cycle if its conditions
    // were false then.
    double k = std::floor(n1 - t.exitTime);
    double point = t.exitTime + k;
    // With length 2 and exit time 0.75, a step from 1.4 s to 1.6 s goes from 0.7 to 0.8: k is 0
    // and the point 0.75 lies inside, so the exit is open. The next step, 0.8 to 0.9, has passed
    // it and must wait for 1.75. The test on k rejects points before the first cycle.
    return point > n0 && point <= n1 && k >= 0;
  }
  // Once past a single exit point the transition stays ready (a clip held on its last
  // frame leaves as soon as the conditions allow).
  return n1 >= t.exitTime;
}

// Returns the first usable transition in list order, any-state ones ahead of the state's own, so
// their order in the controller is their priority. The pointer leads into the controller's lists.
// fromAny is written only when something is found.
const AnimatorStateTransition* Animator::FindTransition(int layer, const PlayingState& src, double prevTime,
                                                        bool anyAllowed, bool* fromAny) const {
  const LayerRuntime& lr = layers_[layer];
  const auto& layerDef = controller_->layers[layer];
  if (anyAllowed) {
    for (size_t i = 0; i < layerDef.anyStateTransitions.size(); ++i) {
      const auto& t = layerDef.anyStateTransitions[i];
      // Without this, an any-state transition whose condition stays true would restart its own
      // destination on each step. During a blend the incoming state counts as well as the current
      // one.
      if (!t.canTransitionToSelf &&
          (t.destinationIndex == lr.current.state || (lr.inTransition && t.destinationIndex == lr.next.state)))
        continue;
      if (!ConditionsMet(t)) continue;
      // Any-state transitions have no source clip; an exit time there reads the
      // current state's time.
      if (t.hasExitTime && !ExitTimeReached(t, lr, lr.current, prevTime)) continue;
      *fromAny = true;
      return &t;
    }
  }
  // An empty PlayingState asks for any-state transitions alone, which StepLayer uses during a
  // blend.
  if (src.state < 0) return nullptr;
  const auto& transitions = layerDef.states[src.state].transitions;
  for (size_t i = 0; i < transitions.size(); ++i) {
    const auto& t = transitions[i];
    if (!ConditionsMet(t)) continue;
    if (!ExitTimeReached(t, lr, src, prevTime)) continue;
    *fromAny = false;
    return &t;
  }
  return nullptr;
}

void Animator::CallEnter(int layer, const PlayingState& ps) {
  LayerRuntime& lr = layers_[layer];
  if (ps.state < 0 || ps.state >= static_cast<int>(lr.states.size()) || !lr.states[ps.state].hasBehaviours) return;
  // Taken once before the loop, so all behaviours of the state receive the same snapshot.
  AnimatorStateInfo info = MakeInfo(layer, ps);
  for (auto& b : lr.behaviours[ps.state]) b->OnStateEnter(*this, info, layer);
}

// The caller passes a copy of the state being left, because by then the layer's current slot may
// already hold its successor.
void Animator::CallExit(int layer, int state, const PlayingState& ps) {
  LayerRuntime& lr = layers_[layer];
  if (state < 0 || state >= static_cast<int>(lr.states.size()) || !lr.states[state].hasBehaviours) return;
  AnimatorStateInfo info = MakeInfo(layer, ps);
  for (auto& b : lr.behaviours[state]) b->OnStateExit(*this, info, layer);
}

void Animator::CallUpdate(int layer, const PlayingState& ps) {
  LayerRuntime& lr = layers_[layer];
  if (ps.state < 0 || !lr.states[ps.state].hasBehaviours) return;
  AnimatorStateInfo info = MakeInfo(layer, ps);
  for (auto& b : lr.behaviours[ps.state]) b->OnStateUpdate(*this, info, layer);
}

// Begins a blend, or replaces the running one, from the layer's current state to the transition's
// destination. The destination gets OnStateEnter now; the source gets OnStateExit only when the
// blend ends, so in between both are active.
void Animator::StartTransition(int layer, const AnimatorStateTransition& t, bool fromAny, bool fromDestination) {
  LayerRuntime& lr = layers_[layer];
  ConsumeTriggers(t);
  if (lr.inTransition) {
    // An interruption: the blend restarts toward the new destination from whichever
    // state the new transition belongs to.
    if (fromDestination) {
      // If A to B is running and B's own transition to C fires, B becomes the source, A gets its
      // exit, and a blend from B to C starts at zero.
      PlayingState old = lr.current;
      lr.current = lr.next;
      CallExit(layer, old.state, old);
    } else {
      // If A to B is interrupted by a transition to C that does not belong to B, A stays the
      // source and B exits although it never became current.
      PlayingState abandoned = lr.next;
      CallExit(layer, abandoned.state, abandoned);
    }
    lr.inTransition = false;
    lr.next = {};
  }
  // Read after the interruption above has settled which state is current, since a relative
  // duration is measured in that state's length.
  const AnimatorBinding::State& src = lr.states[lr.current.state];
  const AnimatorBinding::State& dst = lr.states[t.destinationIndex];
  // A relative duration of 0.25 on a 2 s source blends for 0.5 s. A fixed duration is already in
  // seconds.
  float duration = t.hasFixedDuration ? t.duration : t.duration * src.length;
  // The offset is a share of the destination's length. The state starts fresh, so an event exactly
  // at the offset still fires.
  lr.next = {t.destinationIndex, static_cast<double>(t.offset) * dst.length, true};
  lr.inTransition = true;
  lr.transitionFromAny = fromAny;
  lr.transitionDuration = duration;
  lr.transitionTime = 0;
  lr.interruption = t.interruptionSource;
  CallEnter(layer, lr.next);
  // An instant transition is closed here, not on the next step, so the pose of this frame already
  // shows the destination. The exit call comes last, when the layer reports the new state as
  // current.
  if (duration <= 0) {
    PlayingState old = lr.current;
    lr.current = lr.next;
    lr.next = {};
    lr.inTransition = false;
    CallExit(layer, old.state, old);
  }
}

// Queues the events passed between two unwrapped times. The range excludes its start and includes
// its end, so an event on a frame boundary fires in one of the two frames and not in both; a state
// just entered includes its start as well. Backward playback queues nothing.
void Animator::CollectEvents(const AnimatorBinding::State& st, double from, double to, bool entered) {
  if (!st.clip || st.clip->events.empty() || to < from) return;
  double n0 = from / st.length, n1 = to / st.length;
  for (const AnimationEvent& e : st.clip->events) {
    double t = e.normalizedTime;
    if (!st.loop) {
      if ((t > n0 || (entered && t >= n0)) && t <= n1) pendingEvents_.push_back({e.functionName, e.arg});
      continue;
    }
    // Each cycle k offers the event at t + k.
    double k = std::ceil(n0 - t);
    // With length 2 and an event at 0.25, a step from 1.0 s to 2.6 s covers 0.5 to 1.3; k is 1 and
    // the event fires at 1.25. If the step had started exactly at 1.25, that occurrence was fired
    // by the step before, so k moves on to 2.
    if (!entered && t + k <= n0) k += 1;
    for (int fired = 0; t + k <= n1 && fired < kMaxEventCyclesPerFrame; k += 1, ++fired)
      pendingEvents_.push_back({e.functionName, e.arg});
  }
}

// Advances one layer: state times and their events first, then the search for a transition, then
// the behaviours' updates. A layer starts at most one transition found this way per step, however
// long dt is.
void Animator::StepLayer(int layer, float dt) {
  LayerRuntime& lr = layers_[layer];
  // Kept from before the advance, since the exit-time test and the events need the whole interval
  // covered by this step.
  double prevCur = lr.current.time;
  bool curFresh = lr.current.fresh;
  lr.current.time += StateSpeed(lr, lr.current.state) * dt;
  lr.current.fresh = false;
  CollectEvents(lr.states[lr.current.state], prevCur, lr.current.time, curFresh);
  double prevNext = 0;
  if (lr.inTransition) {
    prevNext = lr.next.time;
    bool nextFresh = lr.next.fresh;
    lr.next.time += StateSpeed(lr, lr.next.state) * dt;
    lr.next.fresh = false;
    CollectEvents(lr.states[lr.next.state], prevNext, lr.next.time, nextFresh);
    lr.transitionTime += dt;
  }

  bool fromAny = false;
  bool fromDestination = false;
  const AnimatorStateTransition* t = nullptr;
  if (!lr.inTransition) {
    // Outside a blend, any-state transitions and the current state's own are searched in one call.
    t = FindTransition(layer, lr.current, prevCur, true, &fromAny);
  } else {
    // Interruptions: any-state transitions always may; the running transition's
    // source and destination states may when its interruption source says so.
    auto src = lr.interruption;
    t = FindTransition(layer, PlayingState{}, prevCur, true, &fromAny);
    auto tryFrom = [&](bool destination) {
      // An earlier match wins, so the order of the calls below is the priority. Each state is
      // tested with its own previous time, because the two clocks run separately.
      if (t) return;
      const PlayingState& ps = destination ? lr.next : lr.current;
      t = FindTransition(layer, ps, destination ? prevNext : prevCur, false, &fromAny);
      fromDestination = t && destination;
    };
    using S = TransitionInterruptionSource;
    if (src == S::Source || src == S::SourceThenDestination) tryFrom(false);
    // Destination-first must be tried here, before the source attempt on the next line, while
    // source-first has already had its turn above. With no interruption source set, only the
    // any-state search applies.
    if (src == S::Destination || src == S::SourceThenDestination || src == S::DestinationThenSource) tryFrom(true);
    if (src == S::DestinationThenSource) tryFrom(false);
  }
  // A transition that starts takes precedence over a blend that would finish in this same step;
  // the blend is then treated as interrupted.
  if (t) {
    StartTransition(layer, *t, fromAny, fromDestination);
  } else if (lr.inTransition && lr.transitionTime >= lr.transitionDuration) {
    PlayingState old = lr.current;
    lr.current = lr.next;
    lr.next = {};
    lr.inTransition = false;
    CallExit(layer, old.state, old);
  }
  // Runs after any change of state, so a state entered in this step also gets its first update in
  // it.
  CallUpdate(layer, lr.current);
  if (lr.inTransition) CallUpdate(layer, lr.next);
}

// Folds an unwrapped state time into the clip. In a looping state of 2 s, 5 s becomes 1 s; fmod
// keeps the sign, so -0.5 s needs the added length to become 1.5 s. A state that does not loop
// holds its first or last frame.
float Animator::StateClipTime(const AnimatorBinding::State& st, double time) const {
  double len = st.length;
  if (st.loop) {
    double t = std::fmod(time, len);
    if (t < 0) t += len;
    return static_cast<float>(t);
  }
  return static_cast<float>(std::clamp(time, 0.0, len));
}

// Overwrites only the channels this state's curves have keys for. The caller must have put
// sensible values in the rest, as the buffer may still hold another animator's pose.
void Animator::SampleState(const LayerRuntime& lr, const PlayingState& ps, std::vector<BonePose>& pose) const {
  const AnimatorBinding::State& st = lr.states[ps.state];
  if (st.curves.empty()) return;
  const AnimatorState& s = controller_->layers[&lr - layers_.data()].states[ps.state];
  // The cycle offset is a share of the length: 0.25 of a 2 s clip samples half a second further
  // on.
  float t = StateClipTime(st, ps.time + static_cast<double>(s.cycleOffset) * st.length);
  for (const auto& bc : st.curves) {
    BonePose& p = pose[bc.bone];
    if (!bc.curve->position.empty()) p.position = SamplePosition(*bc.curve, t, p.position);
    if (!bc.curve->rotation.empty()) p.rotation = SampleRotationRaw(*bc.curve, t, p.rotation);
  }
}

void Animator::RefreshLiveBones() {
  // Raw pointers are cheaper to follow than references, but hold only while no bone leaves the
  // hierarchy. A changed descendantsLeft value, or the list cleared by Bind, triggers a new
  // lookup, so this must run before liveBones_ is used for writing.
  if (liveBonesChecked_ != transform()->descendantsLeft() || liveBones_.size() != bones_.size()) {
    liveBonesChecked_ = transform()->descendantsLeft();
    liveBones_.resize(bones_.size());
    strayBones_ = false;
    for (size_t i = 0; i < bones_.size(); ++i) {
      Transform* b = bones_[i].get();
      // A bone moved out of the subtree can then be destroyed without the count above
      // moving, so such a bone is read through its reference every frame instead.
      if (b && !b->IsChildOf(transform())) {
        b = nullptr;
        strayBones_ = true;
      }
      liveBones_[i] = b;
    }
  }
}

// The direct path of EvaluatePose, valid only for a state that covers all animated channels: there
// is no rest pose or blend here to fill a gap.
void Animator::WriteSampledState(const LayerRuntime& lr, const PlayingState& ps) {
  const AnimatorBinding::State& st = lr.states[ps.state];
  if (st.curves.empty()) return;
  const AnimatorState& s = controller_->layers[&lr - layers_.data()].states[ps.state];
  float t = StateClipTime(st, ps.time + static_cast<double>(s.cycleOffset) * st.length);
  for (const auto& bc : st.curves) {
    Transform* b = liveBones_[bc.bone];
    if (!b && strayBones_) b = bones_[bc.bone].get();
    if (!b) continue;
    // As the buffered path: a bone whose pose did not move is not written.
    if (!bc.curve->position.empty()) {
      Vector3 p = SamplePosition(*bc.curve, t, Vector3{});
      const Vector3& cur = b->localPosition();
      if (p.x != cur.x || p.y != cur.y || p.z != cur.z) b->SetLocalPosition(p);
    }
    if (!bc.curve->rotation.empty()) {
      // Normalized before the comparison because the transform holds unit rotations. A raw blend
      // would differ from the stored value on a bone that stands still and cause a write each
      // frame.
      Quaternion q = SampleRotationRaw(*bc.curve, t, Quaternion::identity()).normalized();
      const Quaternion& cur = b->localRotation();
      if (q.x != cur.x || q.y != cur.y || q.z != cur.z || q.w != cur.w) b->SetLocalRotation(q);
    }
  }
}

// Combines the layers into one local pose per bone and writes it. The base layer gives a full
// pose, blended during a transition, and upper layers with weight are laid over it in order.
void Animator::EvaluatePose() {
  if (bones_.empty()) return;
  // The usual frame of a crowd: one layer at work, no blend, a clip that sets every
  // animated channel. Each curve's sample then goes straight to its bone, without the
  // pose buffer (which is only a scratch of the frame) and its cache lines.
  const LayerRuntime& base = layers_[0];
  bool upperAtWork = false;
  for (size_t l = 1; l < layers_.size(); ++l) upperAtWork = upperAtWork || layers_[l].weight > 0;
  if (!upperAtWork && !base.inTransition && base.states[base.current.state].coversAll) {
    RefreshLiveBones();
    WriteSampledState(base, base.current);
    return;
  }
  std::vector<BonePose>& pose = system_->poseScratch(0);
  std::vector<BonePose>& blend = system_->poseScratch(1);
  // Resizing does not clear what another animator left behind. The base pose is complete only
  // because the uncovered bones are filled from the rest pose before the clip is sampled over
  // them.
  pose.resize(bones_.size());
  blend.resize(bones_.size());
  for (size_t l = 0; l < layers_.size(); ++l) {
    const LayerRuntime& lr = layers_[l];
    if (l == 0) {
      // Bones a clip leaves alone go back to their rest pose.
      for (int i : lr.states[lr.current.state].uncovered) pose[i] = restPose_[i];
      SampleState(lr, lr.current, pose);
      if (lr.inTransition) {
        for (int i : lr.states[lr.next.state].uncovered) blend[i] = restPose_[i];
        SampleState(lr, lr.next, blend);
        // 0.15 s into a 0.6 s transition gives a weight of 0.25. AccumulateRootMotion uses the
        // same formula, so the body's speed follows the blend of the legs.
        float w = lr.transitionDuration > 0 ? Mathf::Clamp01(lr.transitionTime / lr.transitionDuration) : 1.0f;
        for (size_t i = 0; i < pose.size(); ++i) {
          pose[i].position = Vector3::LerpUnclamped(pose[i].position, blend[i].position, w);
          pose[i].rotation = BlendRaw(pose[i].rotation, blend[i].rotation, w);
        }
      }
      continue;
    }
    // Upper layers override the pose below them by their weight, on the bones their
    // own clips move.
    if (lr.weight <= 0) continue;
    // Starts from the pose below, so a channel the upper clip has no keys for is blended with
    // itself and comes out unchanged.
    blend.assign(pose.begin(), pose.end());
    SampleState(lr, lr.current, blend);
    float w = lr.weight;
    const AnimatorBinding::State& st = lr.states[lr.current.state];
    for (const auto& bc : st.curves) {
      pose[bc.bone].position = Vector3::LerpUnclamped(pose[bc.bone].position, blend[bc.bone].position, w);
      pose[bc.bone].rotation = BlendRaw(pose[bc.bone].rotation, blend[bc.bone].rotation, w);
    }
  }
  // Children before parents: a write on a bone whose subtree is already marked
  // changed stops at once, so the frame marks each transform about once. A bone whose
  // pose did not move is not written at all: marking a transform visits its children,
  // and across a crowd those visits cost more than the sampling.
  RefreshLiveBones();
  for (int i : binding_->writeOrder) {
    Transform* b = liveBones_[i];
    if (!b && strayBones_) b = bones_[i].get();
    if (!b) continue;
    // Only channels that some clip animates are written. A bone that is merely turned keeps
    // whatever position other code gave it.
    if (binding_->channels[i] & 1) {
      const Vector3& p = pose[i].position;
      const Vector3& cur = b->localPosition();
      if (p.x != cur.x || p.y != cur.y || p.z != cur.z) b->SetLocalPosition(p);
    }
    if (binding_->channels[i] & 2) {
      // BlendRaw leaves the rotation shorter than unit length between two different keys, so it is
      // normalized before the comparison and the write.
      Quaternion q = pose[i].rotation.normalized();
      const Quaternion& cur = b->localRotation();
      if (q.x != cur.x || q.y != cur.y || q.z != cur.z || q.w != cur.w) b->SetLocalRotation(q);
    }
  }
}

// Works out how far the base layer carries the object in this step, in metres and degrees. dt is
// already scaled by the animator's speed, and the state's speed is applied on top, so a faster
// walk also covers more ground.
void Animator::AccumulateRootMotion(const LayerRuntime& lr, float dt) {
  auto motion = [&](const PlayingState& ps, float* fwd, float* yaw) {
    const AnimatorBinding::State& st = lr.states[ps.state];
    *fwd = 0;
    *yaw = 0;
    if (!st.clip || st.clip->rootMotion.IsZero()) return;
    // A clip that does not loop stops carrying the body once it holds its last frame.
    if (!st.loop && ps.time >= st.length) return;
    const RootMotion& rm = st.clip->rootMotion;
    float s = StateSpeed(lr, ps.state) * dt;
    // With a yaw rate of 10, a turn rate of 90 and a parameter value of 0.5, the clip turns at 55
    // degrees per second, which is 1.1 degrees in a 0.02 s step at normal speed.
    float turn = rm.turnYawRate != 0 && st.turnParameter >= 0 ? params_[st.turnParameter].f : 0.0f;
    *fwd = rm.forwardSpeed * s;
    *yaw = (rm.yawRate + rm.turnYawRate * turn) * s;
  };
  float f0, y0;
  motion(lr.current, &f0, &y0);
  if (lr.inTransition) {
    float f1, y1;
    motion(lr.next, &f1, &y1);
    float w = lr.transitionDuration > 0 ? Mathf::Clamp01(lr.transitionTime / lr.transitionDuration) : 1.0f;
    f0 += (f1 - f0) * w;
    y0 += (y1 - y0) * w;
  }
  // Assigned, not added up: the values stand for this step alone.
  rootForward_ = f0;
  rootYaw_ = y0;
}

// Turns the step's motion into world-space deltas, lets scripts see them, then hands them to the
// first taker: the sink, the Rigidbody or the transform.
void Animator::ApplyRootMotion(float dt) {
  Transform* t = transform();
  // A bigger dinosaur takes longer strides: motion scales with the object.
  float scale = t->lossyScale().x;
  deltaRotation_ = Quaternion::AngleAxis(rootYaw_, Vector3::up());
  // Uses the facing from before this step's turn.
  deltaPosition_ = t->forward() * (rootForward_ * scale);
  // Scripts that steer the body themselves read the deltas here (and switch
  // applyRootMotion off so the motion is not applied twice).
  if (gameObject()->animatorMoveCount() > 0) {
    const auto& comps = gameObject()->components();
    // Indexed, with the size read again on each pass, because a callback may add components and
    // that would invalidate an iterator.
    for (size_t i = 0; i < comps.size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(comps[i].get()); b && b->isActiveAndEnabled()) b->OnAnimatorMove();
  }
  // Tested after the callbacks, so scripts get OnAnimatorMove even while standing still. Leaving
  // here also means an idle clip does not overwrite a body's velocity with zero.
  if (rootForward_ == 0 && rootYaw_ == 0) return;
  if (!applyRootMotion) return;
  // A sink replaces both ways of moving below, so its owner is responsible for the object's
  // position and rotation.
  if (rootMotionSink_) {
    rootMotionSink_(deltaPosition_, deltaRotation_, dt);
    return;
  }
  if (Rigidbody* body = GetComponent<Rigidbody>()) {
    // A body is moved through physics so contacts still stop it: a kinematic one is
    // led to the new pose, a dynamic one gets the motion as horizontal velocity and
    // keeps falling or being held by its own vertical forces.
    Quaternion rot = deltaRotation_ * t->rotation();
    if (body->isKinematic()) {
      body->MovePosition(t->position() + deltaPosition_);
    } else if (dt > 0) {
      // Dividing by the step gives metres per second again: 0.06 m in 0.02 s is 3 m/s. The branch
      // requires a positive dt, so a paused animator does not divide by zero.
      Vector3 v = deltaPosition_ / dt;
      body->SetVelocity({v.x, body->velocity().y, v.z});
    }
    body->MoveRotation(rot);
    return;
  }
  // The turn is multiplied from the left because it is about the world up axis, not the object's
  // own.
  t->SetPositionAndRotation(t->position() + deltaPosition_, deltaRotation_ * t->rotation());
}

namespace {
void PrefetchBytes(const void* start, size_t bytes) {
  const char* p = static_cast<const char*>(start);
  // Touches one address per 64 bytes. A prefetch is only a hint and does not fault, and a size of
  // zero issues none.
  for (size_t i = 0; i < bytes; i += 64) __builtin_prefetch(p + i);
}
}  // namespace

void Animator::PrefetchSelf() const {
  // The fields a frame reads end with the root-motion sink.
  const char* end = reinterpret_cast<const char*>(&rootMotionSink_ + 1);
  // Covers the object up to and including rootMotionSink_, so a field that Update reads each frame
  // has to be declared before it to benefit.
  PrefetchBytes(this, static_cast<size_t>(end - reinterpret_cast<const char*>(this)));
}

// Follows the vectors' data pointers, which PrefetchSelf requested one animator earlier. Calling
// it without that lead would stall on the very misses it is meant to hide. Only the first layer is
// fetched.
void Animator::PrefetchOwnState() const {
  PrefetchBytes(liveBones_.data(), liveBones_.size() * sizeof(Transform*));
  PrefetchBytes(layers_.data(), sizeof(LayerRuntime));
  PrefetchBytes(params_.data(), params_.size() * sizeof(ParamValue));
  if (gameObject()) PrefetchBytes(gameObject(), sizeof(GameObject));
}

// Last link of the chain: it reads the pointers in liveBones_ that PrefetchOwnState asked for on
// the previous turn.
void Animator::PrefetchBones() const {
  for (Transform* b : liveBones_)
    if (b) b->PrefetchLocalPose();
  if (gameObject()) PrefetchBytes(transform(), sizeof(Transform));
}

// An explicit override wins. An object that had no renderers at bind time counts as visible, so a
// bare rig is still animated; one whose renderers have all been destroyed does not.
bool Animator::isVisible() const {
  if (visibleOverride_) return visible_;
  if (renderers_.empty()) return true;
  for (const auto& r : renderers_)
    if (Renderer* renderer = r.get(); renderer && renderer->isVisible()) return true;
  return false;
}

// Runs one frame in a fixed order: states advance first, because motion, pose and events all
// depend on where they end up.
void Animator::Update(float deltaTime) {
  if (!controller_ || !gameObject()) return;
  if (!bound_) Bind();
  const bool seen = cullingMode == AnimatorCullingMode::AlwaysAnimate || isVisible();
  // Full culling returns before anything moves, so state times stand still while unseen. In the
  // remaining mode an unseen animator still steps its states, moves and sends events, and only the
  // pose is skipped.
  if (cullingMode == AnimatorCullingMode::CullCompletely && !seen) return;
  // The default states' OnStateEnter waits for the first update after a reset, when the behaviours
  // exist.
  if (!defaultsEntered_) {
    defaultsEntered_ = true;
    for (size_t l = 0; l < layers_.size(); ++l) CallEnter(static_cast<int>(l), layers_[l].current);
  }
  float dt = deltaTime * speed;
  pendingEvents_.clear();
  for (size_t l = 0; l < layers_.size(); ++l) StepLayer(static_cast<int>(l), dt);
  if (!layers_.empty()) AccumulateRootMotion(layers_[0], dt);
  if (seen) EvaluatePose();
  ApplyRootMotion(dt);
  if (pendingEvents_.empty()) return;
  // Receivers may change this animator (or destroy the object); work from a copy.
  std::vector<PendingEvent> events;
  // The swap empties the member list, so a receiver that causes another collection cannot disturb
  // this loop.
  events.swap(pendingEvents_);
  Ref<GameObject> self = gameObject();
  for (const auto& e : events) {
    // Checked before each event, because the previous receiver may have destroyed the object and
    // the remaining events must not reach it.
    if (!self || self->IsDestroyRequested()) break;
    if (!self->SendMessage(e.functionName, e.arg))
      WarnOnce("event:" + e.functionName,
               "AnimationEvent \"" + e.functionName + "\" on " + self->name() + " has no receiver");
  }
}

// Switches at once, without a blend, and drops a running transition. Playing the state that is
// already current restarts it, with an exit and an enter call.
void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  if (!controller_ || !CheckLayer(layer)) return;
  int s = controller_->layers[layer].FindState(stateName);
  if (s < 0) {
    Log::Warning("Animator.Play: no state \"" + stateName + "\" on layer " + std::to_string(layer));
    return;
  }
  if (!bound_) Bind();
  LayerRuntime& lr = layers_[layer];
  if (lr.inTransition) CallExit(layer, lr.next.state, lr.next);
  PlayingState old = lr.current;
  lr.inTransition = false;
  lr.next = {};
  // The start is given as a share of the length, so 0.5 on a 2 s state begins at 1 s. The length
  // comes from the binding, hence the Bind above.
  lr.current = {s, static_cast<double>(normalizedTime) * lr.states[s].length, true};
  // Before the first update the default state has not been entered, so it gets no exit; the first
  // update then sends the enter call for the state chosen here.
  if (defaultsEntered_) {
    CallExit(layer, old.state, old);
    CallEnter(layer, lr.current);
  }
}

// Builds a transition without conditions and starts it like one from the controller. The local
// object may go out of scope afterwards, since StartTransition copies what it needs into the
// layer. A duration of zero or less switches immediately, and a blend already running loses its
// destination.
void Animator::CrossFadeInFixedTime(const std::string& stateName, float seconds, int layer) {
  if (!controller_ || !CheckLayer(layer)) return;
  int s = controller_->layers[layer].FindState(stateName);
  if (s < 0) {
    Log::Warning("Animator.CrossFade: no state \"" + stateName + "\" on layer " + std::to_string(layer));
    return;
  }
  if (!bound_) Bind();
  AnimatorStateTransition t;
  t.destinationIndex = s;
  t.duration = seconds;
  t.hasFixedDuration = true;
  t.canTransitionToSelf = true;
  StartTransition(layer, t, false, false);
}

void Animator::OnEnable() {
  // Applies only to a re-enable: parameters set before the first enable are kept. With
  // keepAnimatorStateOnDisable the states go on from where they stopped.
  if (wasDisabled_ && !keepAnimatorStateOnDisable) {
    // Put the bones back where they were authored before starting over.
    for (size_t i = 0; i < bones_.size(); ++i)
      if (Transform* b = bones_[i].get()) {
        b->SetLocalPosition(restPose_[i].position);
        b->SetLocalRotation(restPose_[i].rotation);
      }
    // Follows the restore because it clears bound_, and the next bind records the bones' poses at
    // that moment as the rest pose.
    ResetToDefaults();
  }
  wasDisabled_ = false;
  gameObject()->engine().System<AnimationSystem>().Register(this);
}

void Animator::OnDisable() {
  wasDisabled_ = true;
  // The lookup may find no system, in which case there is nothing to unregister from.
  if (auto* system = gameObject()->engine().FindSystem<AnimationSystem>()) system->Unregister(this);
}

}  // namespace engine
