/*
 * Gives scripts a way to read, change and check live creatures, the creature list on the main
 * camera and the water spawner's springs. Each handler looks its target up afresh, then reports
 * through ScriptResult: BadArgs for words it cannot use, GameError when the scene lacks the thing
 * asked for, Check or Expectation for the outcome of a test. The small helpers at the top sort
 * field names into numbers, texts and flags and are shared by the handlers. Only the soak advances
 * the game, stepping the engine inside its own loop; the others act on the state as it stands.
 */
#include "creature/CreatureScriptCommands.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include <cmath>
#include <sstream>

#include "creature/RandomWater.h"
#include "creature/WalkSceneLink.h"
#include "creature/manager.h"
#include "creature/shared.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/script/ScriptRegistry.h"
#include "engine/terrain/Terrain.h"

#if defined(__linux__)
#include <unistd.h>
#endif


using namespace engine;

namespace {

// The word "player" is taken before any object lookup, so an object with that name cannot be
// reached by it. The result is null when no HUD is published or the HUD has no player creature;
// callers test for that before using the record.
shared* FindCreature(const std::string& name) {
  if (name == "player") {
    if (WalkSceneLink* hud = CreatureSceneHooks::Current().walkScene()) return hud->PlayerShared();
    return nullptr;
  }
  return RecordOf(GameObject::Find(name));
}

// Returns a pointer into the record, so the same lookup serves both the reading and the writing
// command. Null only means the field is not a number, and callers then go on to the other kinds.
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

// The return value says whether the field is known; the flag's value goes to `out`, which stays
// untouched for an unknown field. "dead" also holds for a creature whose health has reached 0
// while IsDead is not set.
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

// Returns false for an unknown operator and leaves `out` unset, so callers must test the result
// first. Equality is exact, and vitals are floats widened to double: a stored 0.5 equals a
// scripted 0.5, but a stored 0.1 does not equal a scripted 0.1.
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

// Takes just these four spellings; "True" or "yes" is refused and leaves `out` untouched.
bool ParseBool(const std::string& text, bool& out) {
  if (text == "true" || text == "1") out = true;
  else if (text == "false" || text == "0") out = false;
  else return false;
  return true;
}

// Default stream formatting keeps six significant digits, so 99.99999 is shown as 100 although the
// comparison used the full value.
std::string Show(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// The field is tried as a number, then as a text, then as a flag, and the first kind that knows it
// decides which operators and values are valid.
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
  // For texts and flags `(match) == eq` serves both operators. With behavior "Sleep" and the words
  // "!= Eat", the match is false and `eq` is false, so the check holds.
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

// Nothing is written until the value has parsed, so a refused command leaves the creature as it
// was.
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
    // Any text is accepted here; there is no list of known behaviours to compare it with.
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

// The process's resident memory in KiB (0 where the system does not say).
long ResidentKiB() {
#if defined(__linux__)
  // The first two numbers in statm are total and resident size, both in pages. With 4096-byte
  // pages the factor is 4, so 1000 resident pages give 4000 KiB.
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (statm >> pages >> resident) return resident * (sysconf(_SC_PAGESIZE) / 1024);
#endif
  return 0;
}

// Lives the island for a while and checks it stays sound: nobody under the ground,
// nobody standing in one place awake for minutes, the population alive and the memory
// flat. Writes what it saw to the log.
ScriptResult SoakCreatures(Engine& engine, const ScriptWords& a) {
  double seconds;
  // Zero or less is refused because the loop below would never run and there would be no sample to
  // judge.
  if (!ParseScriptNumber(a[0], seconds) || seconds <= 0)
    return ScriptResult::BadArgs("expected a number of seconds, not \"" + a[0] + "\"");
  Camera* cam = Camera::main();
  ::manager* m = cam ? cam->GetComponent<::manager>() : nullptr;
  if (!m) return ScriptResult::GameError("no creature manager on the main camera");
  // What is remembered per creature between samples: the spot it is measured from, the game time
  // it has counted from there, and its longest stay so far. A `since` of 0 marks a creature not
  // seen before.
  struct Track {
    Vector3 anchor;
    double since = 0;
    double longestStill = 0;
  };
  std::map<const shared*, Track> tracks;
  const double stuckLimit = 180;  // seconds awake in one spot
  const float stuckRadius = 1.0f;
  // The -1 means the warm-up reading has not been taken yet.
  long startRss = ResidentKiB(), peakRss = startRss, rssAfterWarmUp = -1;
  // `minLiving` starts far above any real count so that the first sample replaces it.
  int below = 0, stuck = 0, deaths = 0, maxLiving = 0, minLiving = 1 << 30;
  std::map<std::string, int> behaviours;
  std::string worst;
  double start = engine.time().time;
  double nextSample = start;
  std::set<const shared*> dead;
  while (engine.time().time - start < seconds) {
    engine.Step();
    double now = engine.time().time;
    // Every frame is simulated, but creatures are looked at no more than once per game second. The
    // counts below are therefore samples: a creature under the ground for five seconds adds about
    // five to `below`.
    if (now < nextSample) continue;
    nextSample = now + 1;
    int living = 0;
    for (const auto& r : m->creaturesList) {
      shared* s = RecordOf(r.get());
      if (!s) continue;
      if (s->Health <= 0) {
        // `insert` reports true only the first time, so a carcass lying through thirty samples is
        // one death.
        if (dead.insert(s).second) ++deaths;
        continue;
      }
      // Forgetting a creature that lives again lets a pooled one that dies a second time count as
      // a second death.
      dead.erase(s);
      ++living;
      ++behaviours[s->behavior];
      Vector3 p = s->transform()->position();
      if (Terrain* t = m->terrain.get()) {
        // The sampled height is relative to the terrain object, so its own y is added to compare
        // with a world position.
        float ground = t->SampleHeight(p) + t->GetPosition().y;
        float u, v;
        // Positions outside the terrain are not judged. The tolerance is the creature's withers
        // size but at least 1: over ground at 20, a size of 3 counts only below 17 and a size of
        // 0.4 only below 19.
        if (t->WorldToNormalized(p, u, v) && p.y < ground - std::max(1.0f, s->withersSize)) {
          ++below;
          worst = s->gameObject()->name() + " under the ground at " + ToString(p);
        }
      }
      Track& tr = tracks[s];
      // Resting is standing still on purpose, and off-screen creatures of a scene that
      // is not real-time are frozen by design.
      bool resting = s->behavior == "Sleep" || s->behavior == "Eat" || s->behavior == "Drink" || s->IsPlayer ||
                     !s->IsActive;
      // Distance is taken from the anchor, not from the last sample, so a slow walk still restarts
      // the clock once it adds up to more than the radius. Resting restarts it at every sample, so
      // time asleep never counts as being stuck.
      if (tr.since == 0 || (p - tr.anchor).magnitude() > stuckRadius || resting) {
        tr.anchor = p;
        tr.since = now;
      } else if (now - tr.since > tr.longestStill) {
        tr.longestStill = now - tr.since;
        if (tr.longestStill > stuckLimit && tr.longestStill - 1 <= stuckLimit) {
          ++stuck;
          worst = s->gameObject()->name() + " stuck at " + ToString(p) + " as \"" + s->behavior + "\"";
        }
      }
    }
    maxLiving = std::max(maxLiving, living);
    minLiving = std::min(minLiving, living);
    long rss = ResidentKiB();
    peakRss = std::max(peakRss, rss);
    // Taken once, at the first sample past 120 s. In a shorter run it stays -1, and where resident
    // memory reads 0 it is 0; both skip the growth check at the end. A baseline of 500000 KiB
    // allows an end value up to 570000.
    if (rssAfterWarmUp < 0 && now - start > 120) rssAfterWarmUp = rss;
  }
  long endRss = ResidentKiB();
  std::ostringstream out;
  out << "Creature soak: " << seconds << " s, living " << minLiving << ".." << maxLiving << ", deaths " << deaths
      << ", under the ground " << below << ", stuck " << stuck << ", memory " << startRss << " -> " << rssAfterWarmUp
      << " (after 2 min) -> " << endRss << " KiB (peak " << peakRss << "); behaviours seen:";
  for (const auto& [name, count] : behaviours) out << " " << (name.empty() ? "-" : name) << "=" << count;
  Log::Info(out.str());
  // The log line is written before any verdict, so a failed soak still leaves its figures. `worst`
  // names the last offence found, as each new one overwrites it.
  if (below > 0 || stuck > 0) return ScriptResult::Expectation(worst);
  // Memory may settle in the first minutes (pools, caches); after that it must stay put.
  if (rssAfterWarmUp > 0 && endRss > rssAfterWarmUp + rssAfterWarmUp / 10 + 20000)
    return ScriptResult::Expectation("memory grew from " + std::to_string(rssAfterWarmUp) + " to " +
                                     std::to_string(endRss) + " KiB");
  return ScriptResult::Ok();
}

ScriptResult ExpectSprings(Engine&, const ScriptWords& a) {
  double want;
  if (!ParseScriptNumber(a[1], want)) return ScriptResult::BadArgs("expected a number, not \"" + a[1] + "\"");
  RandomWater* w = RandomWater::Instance.get();
  if (!w) return ScriptResult::GameError("this scene has no water spawner");
  // The spawner prunes its list only when a spring is used up, so entries already gone or about to
  // be destroyed are left out here.
  int open = 0;
  for (const auto& water : w->Waters)
    if (water && !water->IsDestroyRequested()) ++open;
  bool held;
  if (!Compare(open, a[0], want, held)) return ScriptResult::BadArgs("unknown comparison \"" + a[0] + "\"");
  return ScriptResult::Check(held, Show(open) + " springs open");
}

// Puts the player's dinosaur in the middle of a spring, as if it had walked there.
ScriptResult GoToSpring(Engine&, const ScriptWords& a) {
  double index;
  // Numbers arrive as doubles, so the floor test is what turns away 1.5.
  if (!ParseScriptNumber(a[0], index) || index < 0 || index != std::floor(index))
    return ScriptResult::BadArgs("expected a spring number from 0, not \"" + a[0] + "\"");
  RandomWater* w = RandomWater::Instance.get();
  if (!w) return ScriptResult::GameError("this scene has no water spawner");
  // The range is compared as doubles before the cast, so a huge number never reaches the
  // conversion to size_t. The index is a position in `Waters` and shifts when an earlier spring is
  // erased.
  if (index >= static_cast<double>(w->Waters.size()) || !w->Waters[static_cast<size_t>(index)])
    return ScriptResult::Expectation("there is no spring " + a[0] + " (" + Show(static_cast<double>(w->Waters.size())) +
                                     " open)");
  shared* player = FindCreature("player");
  if (!player) return ScriptResult::GameError("no player dinosaur");
  Vector3 p = w->Waters[static_cast<size_t>(index)]->transform()->position();
  // Stands the player on the terrain surface at the spring; without a manager or terrain the
  // spring's own height is kept.
  if (::manager* m = player->manager.get(); m && m->terrain)
    p.y = m->terrain->SampleHeight(p) + m->terrain->GetPosition().y;
  player->transform()->SetPosition(p);
  return ScriptResult::Ok();
}

}  // namespace

// The exact word counts must match the highest `a[...]` each handler reads, since the handlers do
// not check the size themselves.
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
  registry.Add({"expect-springs", "OP COUNT", "how many drinking springs the island's water spawner has open",
                ScriptArgs::Exactly(2), ExpectSprings});
  registry.Add({"go-to-spring", "INDEX", "puts the player dinosaur in the middle of open spring INDEX (from 0)",
                ScriptArgs::Exactly(1), GoToSpring});
  registry.Add({"soak-creatures", "SECONDS",
                "lives the island that long and fails if a creature ends under the ground, stands awake in one "
                "place for three minutes, or the memory grows; logs what it saw",
                ScriptArgs::Exactly(1), SoakCreatures});
}
