#include "creature/CreatureScriptCommands.h"

#include <cmath>
#include <sstream>

#include "creature/WalkSceneLink.h"
#include "creature/manager.h"
#include "creature/shared.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/script/ScriptRegistry.h"

using namespace engine;

namespace {

shared* FindCreature(const std::string& name) {
  if (name == "player") {
    if (WalkSceneLink* hud = CreatureSceneHooks::Current().walkScene()) return hud->PlayerShared();
    return nullptr;
  }
  return RecordOf(GameObject::Find(name));
}

float* NumberField(shared& s, const std::string& field) {
  if (field == "health") return &s.Health;
  if (field == "food") return &s.Food;
  if (field == "water") return &s.Water;
  if (field == "fatigue") return &s.Fatigue;
  return nullptr;
}

const std::string* TextField(const shared& s, const std::string& field) {
  if (field == "behavior") return &s.behavior;
  if (field == "specie") return &s.specie;
  if (field == "regime") return &s.regime;
  return nullptr;
}

bool FlagField(const shared& s, const std::string& field, bool& out) {
  if (field == "ai") out = s.AI;
  else if (field == "dead") out = s.IsDead || s.Health <= 0;
  else if (field == "player") out = s.IsPlayer;
  else if (field == "onground") out = s.IsOnGround;
  else if (field == "onwater") out = s.IsOnWater;
  else if (field == "inwater") out = s.IsInWater;
  else if (field == "visible") out = s.IsVisible;
  else return false;
  return true;
}

bool Compare(double a, const std::string& op, double b, bool& out) {
  if (op == "<") out = a < b;
  else if (op == "<=") out = a <= b;
  else if (op == ">") out = a > b;
  else if (op == ">=") out = a >= b;
  else if (op == "=" || op == "==") out = a == b;
  else if (op == "!=") out = a != b;
  else return false;
  return true;
}

bool ParseBool(const std::string& text, bool& out) {
  if (text == "true" || text == "1") out = true;
  else if (text == "false" || text == "0") out = false;
  else return false;
  return true;
}

std::string Show(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

ScriptResult ExpectCreature(Engine&, const ScriptWords& a) {
  const std::string &name = a[0], &field = a[1], &op = a[2], &value = a[3];
  shared* s = FindCreature(name);
  if (!s) return ScriptResult::GameError("no creature named \"" + name + "\"");
  if (float* f = NumberField(*s, field)) {
    double want;
    if (!ParseScriptNumber(value, want)) return ScriptResult::BadArgs("expected a number, not \"" + value + "\"");
    bool held;
    if (!Compare(*f, op, want, held)) return ScriptResult::BadArgs("unknown comparison \"" + op + "\"");
    return ScriptResult::Check(held, name + " " + field + " is " + Show(*f));
  }
  bool eq = op == "=" || op == "==";
  if (!eq && op != "!=") return ScriptResult::BadArgs(field + " compares with = or !=");
  if (const std::string* t = TextField(*s, field))
    return ScriptResult::Check((*t == value) == eq, name + " " + field + " is \"" + *t + "\"");
  bool flag;
  if (FlagField(*s, field, flag)) {
    bool want;
    if (!ParseBool(value, want)) return ScriptResult::BadArgs("expected true or false, not \"" + value + "\"");
    return ScriptResult::Check((flag == want) == eq, name + " " + field + " is " + (flag ? "true" : "false"));
  }
  return ScriptResult::BadArgs("unknown creature field \"" + field + "\"");
}

ScriptResult SetCreature(Engine&, const ScriptWords& a) {
  const std::string &name = a[0], &field = a[1], &value = a[2];
  shared* s = FindCreature(name);
  if (!s) return ScriptResult::GameError("no creature named \"" + name + "\"");
  if (float* f = NumberField(*s, field)) {
    double v;
    if (!ParseScriptNumber(value, v)) return ScriptResult::BadArgs("expected a number, not \"" + value + "\"");
    *f = static_cast<float>(v);
    return ScriptResult::Ok();
  }
  if (field == "ai") {
    bool v;
    if (!ParseBool(value, v)) return ScriptResult::BadArgs("expected true or false, not \"" + value + "\"");
    s->SetAI(v);
    return ScriptResult::Ok();
  }
  if (field == "behavior") {
    s->behavior = value;
    return ScriptResult::Ok();
  }
  return ScriptResult::BadArgs("cannot set creature field \"" + field + "\"");
}

ScriptResult ExpectCreatures(Engine&, const ScriptWords& a) {
  double want;
  if (!ParseScriptNumber(a[1], want)) return ScriptResult::BadArgs("expected a number, not \"" + a[1] + "\"");
  Camera* cam = Camera::main();
  ::manager* m = cam ? cam->GetComponent<::manager>() : nullptr;
  if (!m) return ScriptResult::GameError("no creature manager on the main camera");
  int living = 0;
  for (const auto& r : m->creaturesList)
    if (shared* s = RecordOf(r.get()); s && s->Health > 0) ++living;
  bool held;
  if (!Compare(living, a[0], want, held)) return ScriptResult::BadArgs("unknown comparison \"" + a[0] + "\"");
  return ScriptResult::Check(held, Show(living) + " living creatures");
}

}  // namespace

void RegisterCreatureScriptCommands(ScriptRegistry& registry) {
  registry.Add({"expect-creature", "NAME FIELD OP VALUE",
                "a creature's vital (health food water fatigue), state text (behavior specie regime) or flag "
                "(ai dead player onground onwater inwater visible) compares as asked",
                ScriptArgs::Exactly(4), ExpectCreature});
  registry.Add({"set-creature", "NAME FIELD VALUE",
                "sets a creature's health, food, water, fatigue, ai or behavior (starve, wound, tire)",
                ScriptArgs::Exactly(3), SetCreature});
  registry.Add({"expect-creatures", "OP COUNT", "how many living creatures the scene's manager lists",
                ScriptArgs::Exactly(2), ExpectCreatures});
}
