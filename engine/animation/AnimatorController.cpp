/*
 * Builds an animator controller from JSON text and refuses it unless its names fit together.
 * Loading runs in one direction: the file's text is parsed to JSON, the JSON is copied into
 * parameters, layers, states and transitions that refer to each other by name, and Resolve then
 * turns those names into indices. Resolving comes last because a transition may name a state
 * listed after it. The first problem found ends the load with one message that says where it lies,
 * and the half-filled controller is dropped. Behaviour settings are kept as text and converted
 * only when a getter asks for them.
 */
#include "engine/animation/AnimatorController.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

using nlohmann::json;

std::string StateBehaviourParams::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}
// Goes through strtod, so a fraction is cut toward zero and an exponent works: "2.7" gives 2 and
// "1e3" gives 1000. Text after the number is ignored, so "3abc" gives 3.
int StateBehaviourParams::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  char* end = nullptr;
  double v = std::strtod(it->second.c_str(), &end);
  // When strtod converts nothing it leaves end at the start of the text; that is how "abc" or an
  // empty value gets the fallback instead of 0.
  return end == it->second.c_str() ? fallback : static_cast<int>(v);
}
float StateBehaviourParams::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  char* end = nullptr;
  float v = std::strtof(it->second.c_str(), &end);
  return end == it->second.c_str() ? fallback : v;
}
// The fallback covers a missing key only. A key that is present with any text other than "true" or
// "1" reads as false, even if the fallback is true: "yes" and "True" are both false.
bool StateBehaviourParams::GetBool(const std::string& key, bool fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  return it->second == "true" || it->second == "1";
}

// Linear search by exact name; -1 means not found. The index returned is what transitions and the
// default state keep, so reordering states after Resolve makes those indices stale.
int AnimatorControllerLayer::FindState(const std::string& stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

// Same contract as FindState. Conditions and speed parameters store this index, so the parameter
// list must keep its order once they are resolved.
int AnimatorController::FindParameter(const std::string& parameterName) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameterName) return static_cast<int>(i);
  return -1;
}

const char* ToString(AnimatorControllerParameterType type) {
  switch (type) {
    case AnimatorControllerParameterType::Float: return "float";
    case AnimatorControllerParameterType::Int: return "int";
    case AnimatorControllerParameterType::Bool: return "bool";
    case AnimatorControllerParameterType::Trigger: return "trigger";
  }
  // Reached only by a value outside the four enumerators; it keeps the function from ending
  // without a return value.
  return "?";
}

namespace {

// Returns false in every case, so a check can report and leave in one statement. A null error is
// allowed and just loses the message.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Fills in the destination index and each condition's parameter index, and rejects conditions that
// make no sense for their parameter's type. The destination is looked up in the given layer only,
// so a transition can't lead to another layer. On failure the indices written so far stay in
// place, so the controller must not be used then.
bool ResolveTransition(const AnimatorController& c, const AnimatorControllerLayer& layer, AnimatorStateTransition& t,
                       const std::string& where, std::string* error) {
  t.destinationIndex = layer.FindState(t.destination);
  if (t.destinationIndex < 0) return Fail(error, where + ": unknown destination state \"" + t.destination + "\"");
  for (auto& cond : t.conditions) {
    cond.parameterIndex = c.FindParameter(cond.parameter);
    if (cond.parameterIndex < 0)
      return Fail(error, where + ": unknown parameter \"" + cond.parameter + "\"");
    auto type = c.parameters[cond.parameterIndex].type;
    bool boolish = type == AnimatorControllerParameterType::Bool || type == AnimatorControllerParameterType::Trigger;
    bool boolMode = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
    // Both flags must agree. "greater" on a trigger gives boolish true and boolMode false, and
    // fails; "if" on a float gives false and true, and fails as well. An int passes with any of
    // the four comparing modes.
    if (boolish != boolMode)
      return Fail(error, where + ": condition mode does not fit " + ToString(type) + " parameter \"" +
                             cond.parameter + "\"");
    // The check above lets every comparing mode through for a float, so the two equality modes are
    // turned away here.
    if (type == AnimatorControllerParameterType::Float &&
        (cond.mode == AnimatorConditionMode::Equals || cond.mode == AnimatorConditionMode::NotEqual))
      return Fail(error, where + ": float parameter \"" + cond.parameter + "\" can only be compared greater or less");
  }
  // Zero is accepted; only a duration below it is an error.
  if (t.duration < 0) return Fail(error, where + ": negative duration");
  return true;
}

// Matches the exact spelling, case included. The If returned for an unknown word is only a filler,
// so the caller has to look at ok before using the result.
AnimatorConditionMode ParseMode(const std::string& s, bool* ok) {
  *ok = true;
  if (s == "if") return AnimatorConditionMode::If;
  if (s == "ifNot") return AnimatorConditionMode::IfNot;
  if (s == "greater") return AnimatorConditionMode::Greater;
  if (s == "less") return AnimatorConditionMode::Less;
  if (s == "equals") return AnimatorConditionMode::Equals;
  if (s == "notEqual") return AnimatorConditionMode::NotEqual;
  *ok = false;
  return AnimatorConditionMode::If;
}

// Writes *out only on a match; for an unknown word it keeps its old value and the result is false.
bool ParseInterruption(const std::string& s, TransitionInterruptionSource* out) {
  static const std::pair<const char*, TransitionInterruptionSource> kNames[] = {
      {"none", TransitionInterruptionSource::None},
      {"source", TransitionInterruptionSource::Source},
      {"destination", TransitionInterruptionSource::Destination},
      {"sourceThenDestination", TransitionInterruptionSource::SourceThenDestination},
      {"destinationThenSource", TransitionInterruptionSource::DestinationThenSource}};
  for (auto& [name, v] : kNames)
    if (s == name) {
      *out = v;
      return true;
    }
  return false;
}

// Copies one transition as names and numbers, leaving its indices for ResolveTransition. Every
// field but "to" may be left out and then takes the default given here. A field of the wrong JSON
// kind makes value() throw, which FromJson catches.
bool ParseTransition(const json& j, AnimatorStateTransition& t, const std::string& where, std::string* error) {
  if (!j.is_object()) return Fail(error, where + ": a transition must be an object");
  t.destination = j.value("to", std::string());
  if (t.destination.empty()) return Fail(error, where + ": transition without \"to\"");
  t.hasExitTime = j.value("hasExitTime", false);
  t.exitTime = j.value("exitTime", 1.0f);
  t.duration = j.value("duration", 0.25f);
  t.hasFixedDuration = j.value("fixedDuration", true);
  t.offset = j.value("offset", 0.0f);
  t.canTransitionToSelf = j.value("canTransitionToSelf", false);
  std::string interruption = j.value("interruption", std::string("none"));
  if (!ParseInterruption(interruption, &t.interruptionSource))
    return Fail(error, where + ": unknown interruption \"" + interruption + "\"");
  // The key is tested first because operator[] on a const json must not be given a key that is
  // missing.
  if (j.contains("conditions")) {
    if (!j["conditions"].is_array()) return Fail(error, where + ": \"conditions\" must be a list");
    for (const auto& cj : j["conditions"]) {
      if (!cj.is_object()) return Fail(error, where + ": a condition must be an object");
      AnimatorCondition c;
      bool ok = false;
      // A condition without a mode gets the empty string, which ParseMode doesn't know, so leaving
      // it out is an error and not a silent "if".
      std::string mode = cj.value("mode", std::string());
      c.mode = ParseMode(mode, &ok);
      if (!ok) return Fail(error, where + ": unknown condition mode \"" + mode + "\"");
      c.parameter = cj.value("parameter", std::string());
      c.threshold = cj.value("threshold", 0.0f);
      t.conditions.push_back(std::move(c));
    }
  }
  return true;
}

// Gives the text form the StateBehaviourParams getters read back: true becomes "true" and 5
// becomes "5". Strings are taken as they are because dump() would put quotes around them; lists
// and objects are kept as their JSON text.
std::string ScalarText(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  return v.dump();
}

bool ParseController(const json& root, AnimatorController& c, std::string* error) {
  if (!root.is_object()) return Fail(error, "controller: the file must hold an object");
  c.name = root.value("name", std::string());
  const std::string where = "controller \"" + c.name + "\"";
  if (root.contains("parameters")) {
    if (!root["parameters"].is_array()) return Fail(error, where + ": \"parameters\" must be a list");
    for (const auto& pj : root["parameters"]) {
      AnimatorControllerParameter p;
      p.name = pj.value("name", std::string());
      std::string type = pj.value("type", std::string());
      if (p.name.empty()) return Fail(error, where + ": parameter without a name");
      // Looks among the parameters already added, so the second of two equal names is the one
      // reported. Lookups by name rely on this to have a single answer.
      if (c.FindParameter(p.name) >= 0) return Fail(error, where + ": parameter \"" + p.name + "\" listed twice");
      if (type == "float") {
        p.type = AnimatorControllerParameterType::Float;
        p.defaultFloat = pj.value("default", 0.0f);
      } else if (type == "int") {
        p.type = AnimatorControllerParameterType::Int;
        p.defaultInt = pj.value("default", 0);
      } else if (type == "bool") {
        p.type = AnimatorControllerParameterType::Bool;
        p.defaultBool = pj.value("default", false);
      } else if (type == "trigger") {
        // A "default" given for a trigger is not read.
        p.type = AnimatorControllerParameterType::Trigger;
      } else {
        return Fail(error, where + ": parameter \"" + p.name + "\" has unknown type \"" + type + "\"");
      }
      c.parameters.push_back(std::move(p));
    }
  }
  if (!root.contains("layers") || !root["layers"].is_array() || root["layers"].empty())
    return Fail(error, where + ": needs at least one layer");
  for (const auto& lj : root["layers"]) {
    AnimatorControllerLayer layer;
    layer.name = lj.value("name", std::string("Base Layer"));
    layer.defaultWeight = lj.value("weight", 1.0f);
    layer.defaultState = lj.value("defaultState", std::string());
    const std::string lwhere = where + " layer \"" + layer.name + "\"";
    if (!lj.contains("states") || !lj["states"].is_array() || lj["states"].empty())
      return Fail(error, lwhere + ": needs at least one state");
    for (const auto& sj : lj["states"]) {
      AnimatorState s;
      s.name = sj.value("name", std::string());
      if (s.name.empty()) return Fail(error, lwhere + ": state without a name");
      // State names need to be unique within their layer only; two layers may both have an "Idle".
      if (layer.FindState(s.name) >= 0) return Fail(error, lwhere + ": state \"" + s.name + "\" listed twice");
      s.tag = sj.value("tag", std::string());
      s.clip = sj.value("clip", std::string());
      s.speed = sj.value("speed", 1.0f);
      s.speedParameter = sj.value("speedParameter", std::string());
      s.cycleOffset = sj.value("cycleOffset", 0.0f);
      // Unlike the other fields, a "loop" that is not a boolean is skipped without an error, and
      // s.loop keeps the value AnimatorState starts with.
      if (sj.contains("loop") && sj["loop"].is_boolean()) s.loop = sj["loop"].get<bool>();
      const std::string swhere = lwhere + " state \"" + s.name + "\"";
      if (sj.contains("behaviours")) {
        for (const auto& bj : sj["behaviours"]) {
          StateBehaviourEntry entry;
          entry.type = bj.value("type", std::string());
          if (entry.type.empty()) return Fail(error, swhere + ": behaviour without a type");
          // Every key except "type" becomes a setting of the behaviour; no key is checked here, so
          // a misspelled one is stored like any other.
          for (auto it = bj.begin(); it != bj.end(); ++it)
            if (it.key() != "type") entry.params.Set(it.key(), ScalarText(it.value()));
          s.behaviours.push_back(std::move(entry));
        }
      }
      if (sj.contains("transitions")) {
        for (const auto& tj : sj["transitions"]) {
          AnimatorStateTransition t;
          // ParseTransition has already written the message, so false is passed on without another
          // Fail that would replace it.
          if (!ParseTransition(tj, t, swhere, error)) return false;
          s.transitions.push_back(std::move(t));
        }
      }
      layer.states.push_back(std::move(s));
    }
    if (lj.contains("anyStateTransitions")) {
      for (const auto& tj : lj["anyStateTransitions"]) {
        AnimatorStateTransition t;
        if (!ParseTransition(tj, t, lwhere + " any state", error)) return false;
        layer.anyStateTransitions.push_back(std::move(t));
      }
    }
    c.layers.push_back(std::move(layer));
  }
  return c.Resolve(error);
}

}  // namespace

// Repeats the checks for empty layers and states, so it doesn't depend on the parser having made
// them. Running it again recomputes every index from the names, which is what makes it usable
// after the lists change. It stops at the first failure, with earlier layers already resolved.
bool AnimatorController::Resolve(std::string* error) {
  const std::string where = "controller \"" + name + "\"";
  if (layers.empty()) return Fail(error, where + ": needs at least one layer");
  for (auto& layer : layers) {
    const std::string lwhere = where + " layer \"" + layer.name + "\"";
    if (layer.states.empty()) return Fail(error, lwhere + ": needs at least one state");
    // Without a named default the first state is used. Its name is written back too, so name and
    // index agree and a later run finds the same state by name.
    if (layer.defaultState.empty()) {
      layer.defaultStateIndex = 0;
      layer.defaultState = layer.states[0].name;
    } else {
      layer.defaultStateIndex = layer.FindState(layer.defaultState);
      if (layer.defaultStateIndex < 0)
        return Fail(error, lwhere + ": unknown default state \"" + layer.defaultState + "\"");
    }
    for (auto& s : layer.states) {
      const std::string swhere = lwhere + " state \"" + s.name + "\"";
      // Reset first, so that a state without a speed parameter ends with -1 even if an earlier run
      // had set an index.
      s.speedParameterIndex = -1;
      if (!s.speedParameter.empty()) {
        s.speedParameterIndex = FindParameter(s.speedParameter);
        // The order matters: the index must be known not to be negative before it is used to read
        // the parameter's type.
        if (s.speedParameterIndex < 0 ||
            parameters[s.speedParameterIndex].type != AnimatorControllerParameterType::Float)
          return Fail(error, swhere + ": speed parameter \"" + s.speedParameter + "\" is not a float parameter");
      }
      for (auto& t : s.transitions)
        if (!ResolveTransition(*this, layer, t, swhere, error)) return false;
    }
    for (auto& t : layer.anyStateTransitions)
      if (!ResolveTransition(*this, layer, t, lwhere + " any state", error)) return false;
  }
  return true;
}

AnimatorControllerPtr AnimatorController::FromJson(const std::string& text, std::string* error) {
  // With exceptions off, malformed text comes back as a discarded value, tested next. Comments in
  // the text are accepted, which strict JSON would not allow.
  json root = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (root.is_discarded()) {
    Fail(error, "controller: not valid JSON");
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  try {
    if (!ParseController(root, *c, error)) return nullptr;
  } catch (const json::exception& e) {
    // A field of the wrong kind ("speed": "fast") lands here.
    Fail(error, "controller \"" + c->name + "\": " + e.what());
    return nullptr;
  }
  return c;
}

// Reports to the log as well as to the caller, while FromJson only fills in error. On success
// error is left untouched.
AnimatorControllerPtr AnimatorController::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  // A local message is used so that the log gets the reason even when the caller passed no error
  // string.
  std::string why;
  if (!in) {
    why = "Animator controller file not found: " + path;
    Log::Error(why);
    if (error) *error = why;
    return nullptr;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  // An empty file gives an empty text here and fails in FromJson as invalid JSON.
  auto c = FromJson(buffer.str(), &why);
  if (!c) {
    Log::Error("Animator controller " + path + " not loaded: " + why);
    if (error) *error = why;
  }
  return c;
}

}  // namespace engine
