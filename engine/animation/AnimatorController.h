#pragma once
// Animator controllers as data: the ordered parameter list, layers of states with
// their clips and tags, the transitions between them and the behaviours attached to
// states. Loaded from JSON (content/controllers) and shared, immutable, by every
// animator that runs it.
//
// JSON shape (unknown fields are ignored; missing ones take the defaults below):
//   { "name": "...",
//     "parameters": [ {"name": "Attack", "type": "bool|int|float|trigger", "default": 0}, ... ],
//     "layers": [ { "name": "Base Layer", "weight": 1, "defaultState": "Anky|Idle1A",
//       "states": [ { "name": "Anky|Walk", "tag": "", "clip": "Anky|Walk", "speed": 1,
//                     "speedParameter": "", "loop": true, "cycleOffset": 0,
//                     "behaviours": [ {"type": "RandomBehaviour", "Range": 3} ],
//                     "transitions": [ TRANSITION, ... ] } ],
//       "anyStateTransitions": [ TRANSITION, ... ] } ] }
//   TRANSITION: { "to": "Anky|Run", "conditions": [ {"mode": "greater|less|equals|
//                 notEqual|if|ifNot", "parameter": "Move", "threshold": 1} ],
//                 "hasExitTime": false, "exitTime": 1, "duration": 0.25,
//                 "fixedDuration": true, "offset": 0, "interruption": "none|source|
//                 destination|sourceThenDestination|destinationThenSource",
//                 "canTransitionToSelf": false }
// "loop" left out takes the clip's own setting.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;
  int parameterIndex = -1;  // resolved at load
};

enum class TransitionInterruptionSource { None, Source, Destination, SourceThenDestination, DestinationThenSource };

struct AnimatorStateTransition {
  std::string destination;
  int destinationIndex = -1;  // resolved at load
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalized time of the source state
  float duration = 0.25f;
  bool hasFixedDuration = true;  // duration in seconds, else in source-state lengths
  float offset = 0;              // normalized start time of the destination
  TransitionInterruptionSource interruptionSource = TransitionInterruptionSource::None;
  bool canTransitionToSelf = false;
};

// Settings a state behaviour is authored with (every JSON field but "type"), kept as
// text so the factories read them in the type they expect.
class StateBehaviourParams {
 public:
  void Set(const std::string& key, std::string value) { values_[key] = std::move(value); }
  bool Has(const std::string& key) const { return values_.count(key) != 0; }
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  int GetInt(const std::string& key, int fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0) const;
  bool GetBool(const std::string& key, bool fallback = false) const;
  const std::map<std::string, std::string>& values() const { return values_; }

 private:
  std::map<std::string, std::string> values_;
};

struct StateBehaviourEntry {
  std::string type;
  StateBehaviourParams params;
};

struct AnimatorState {
  std::string name;  // full name as the game tests it ("Anky|Walk")
  std::string tag;
  std::string clip;  // name in the rig's clip library; empty plays nothing for 1 s
  float speed = 1;
  std::string speedParameter;  // float multiplier, when set
  int speedParameterIndex = -1;
  std::optional<bool> loop;  // unset: the clip's own flag
  float cycleOffset = 0;
  std::vector<AnimatorStateTransition> transitions;
  std::vector<StateBehaviourEntry> behaviours;
};

struct AnimatorControllerLayer {
  std::string name = "Base Layer";
  float defaultWeight = 1;
  std::string defaultState;
  int defaultStateIndex = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorStateTransition> anyStateTransitions;
  int FindState(const std::string& stateName) const;
};

class AnimatorController;
using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorControllerLayer> layers;

  int FindParameter(const std::string& parameterName) const;

  // Parses a controller; on bad data returns null and says why in `error` (the state,
  // transition or parameter at fault, by name).
  static AnimatorControllerPtr FromJson(const std::string& text, std::string* error = nullptr);
  // Reads and parses a file; failures are also written to the log.
  static AnimatorControllerPtr Load(const std::string& path, std::string* error = nullptr);

  // Resolves state and parameter names to indices and checks them; FromJson calls it.
  // Code that builds a controller by hand calls it before use.
  bool Resolve(std::string* error);
};

const char* ToString(AnimatorControllerParameterType type);

}  // namespace engine
