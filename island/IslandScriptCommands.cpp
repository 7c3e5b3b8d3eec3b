/*
 * Drives the island the way a player's fingers would, and checks what the dinosaur did. The touch
 * commands lay the interface out, put a finger on the control's screen position and step the
 * engine, so a later command sees the input already handled. The stick uses finger zero and the
 * buttons finger one, which lets a script hold both at once. The expect commands find the player's
 * controller afresh and read its table, animator or position without stepping.
 */
#include "island/IslandScriptCommands.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/script/ScriptRegistry.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "island/IslandConfig.h"
#include "island/SpeciesController.h"

namespace island {

using namespace engine;

// Takes the first tagged creature whose table reads player input and whose record is the player's.
// A controller that has not yet fetched its record in Create also passes, so it can be found
// before its first frame.
SpeciesController* FindPlayerController() {
  for (GameObject* go : GameObject::FindGameObjectsWithTag("Creature"))
    if (auto* c = go->GetComponent<SpeciesController>())
      if (c->table().playerInput && (!c->shared || c->shared->IsPlayer)) return c;
  return nullptr;
}

namespace {

// Finger zero on the on-screen stick, pushed to (x, y) of its full deflection.
ScriptResult HoldStick(Engine& engine, float x, float y) {
  GameObject* go = GameObject::Find("Joystick");
  // An inactive stick counts as absent, since no finger could reach it.
  auto* stick = go && go->activeInHierarchy() ? go->GetComponent<OnScreenStick>() : nullptr;
  RectTransform* rt = go ? go->GetComponent<RectTransform>() : nullptr;
  if (!stick || !rt) return ScriptResult::Expectation("there is no on-screen stick \"Joystick\" on screen");
  // The screen rects read below come from the last layout, so it is brought up to date first.
  engine.System<UiSystem>().Layout();
  Vector2 centre = rt->ScreenCenter();
  // Converts the stick's range from canvas units to pixels. A rect 200 units wide that covers 400
  // pixels gives 2; with a range of 50, x = 0.5 then lands 50 pixels right of the centre. A zero
  // width falls back to 1 instead of dividing by it.
  float pixelsPerUnit = rt->rect().width > 0 ? rt->ScreenRect().width / rt->rect().width : 1;
  Vector2 at = centre + Vector2{x, y} * (stick->movementRange * pixelsPerUnit);
  InputState& in = Input::State();
  // The press gets a step of its own at the centre, so the stick has hold of the finger before it
  // moves. A stick already held skips this, and repeated commands just slide the same finger.
  if (!stick->held()) {
    in.PointerDown(0, centre);
    engine.Step();
  }
  in.PointerMove(0, at);
  engine.Step();
  return ScriptResult::Ok();
}

}  // namespace

void RegisterIslandScriptCommands(ScriptRegistry& registry) {
  registry.Add({"stick", "X Y", "hold the on-screen stick with finger zero, pushed to X Y (each -1..1)",
                ScriptArgs::Exactly(2), [](Engine& engine, const ScriptWords& args) {
                  double x = 0, y = 0;
                  if (!ParseScriptNumber(args[0], x) || !ParseScriptNumber(args[1], y) || x < -1 || x > 1 || y < -1 ||
                      y > 1)
                    return ScriptResult::BadArgs("X and Y must be numbers from -1 to 1");
                  return HoldStick(engine, static_cast<float>(x), static_cast<float>(y));
                }});
  registry.Add({"stick-release", "", "lift finger zero off the on-screen stick", ScriptArgs::None(),
                [](Engine& engine, const ScriptWords&) {
                  InputState& in = Input::State();
                  // The finger lifts where it last was; with no touch down the mouse position
                  // stands in.
                  Vector2 at = in.touches().empty() ? in.mousePosition() : in.touches()[0].position;
                  in.PointerUp(0, at);
                  engine.Step();
                  return ScriptResult::Ok();
                }});
  // The action buttons are held with a finger of their own (finger 1), beside the
  // stick's finger zero, as a player's two thumbs do.
  registry.Add({"hold-button", "NAME", "put finger one on the on-screen button NAME (Action1 ... Action5) and keep it there",
                ScriptArgs::Exactly(1), [](Engine& engine, const ScriptWords& args) {
                  GameObject* go = GameObject::Find(args[0]);
                  RectTransform* rt = go && go->activeInHierarchy() ? go->GetComponent<RectTransform>() : nullptr;
                  // A non-null rt implies a non-null go, so the second test may use go.
                  if (!rt || !go->GetComponent<OnScreenButton>())
                    return ScriptResult::Expectation("there is no on-screen button \"" + args[0] + "\" on screen");
                  engine.System<UiSystem>().Layout();
                  Input::State().PointerDown(1, rt->ScreenCenter());
                  engine.Step();
                  return ScriptResult::Ok();
                }});
  registry.Add({"release-button", "", "lift finger one", ScriptArgs::None(), [](Engine& engine, const ScriptWords&) {
                  InputState& in = Input::State();
                  Vector2 at;
                  // Finger one is looked up by its id, because its place in the list depends on
                  // which other fingers are down.
                  for (const Touch& t : in.touches())
                    if (t.fingerId == 1) at = t.position;
                  in.PointerUp(1, at);
                  engine.Step();
                  return ScriptResult::Ok();
                }});
  registry.Add({"island-species", "NAME", "the dinosaur the player steers on the island from its next visit",
                ScriptArgs::Exactly(1), [](Engine& engine, const ScriptWords& args) {
                  std::string cls;
                  if (!ParseIslandSpecies(args[0], cls))
                    return ScriptResult::BadArgs("no playable species '" + args[0] + "' (" + PlayableNames() + ")");
                  // Only the setting changes; a dinosaur already in the scene keeps its
                  // controller.
                  engine.System<IslandConfig>().playerClass = cls;
                  return ScriptResult::Ok();
                }});
  registry.Add({"expect-player-species", "NAME", "the island's player dinosaur is NAME", ScriptArgs::Exactly(1),
                [](Engine&, const ScriptWords& args) {
                  std::string cls;
                  if (!ParseIslandSpecies(args[0], cls)) return ScriptResult::BadArgs("no playable species '" + args[0] + "'");
                  SpeciesController* c = FindPlayerController();
                  if (!c) return ScriptResult::Expectation("there is no player dinosaur in this scene");
                  // Both sides are class names, so "rap", "raptor" and "rapMove" all check for the
                  // same controller.
                  return ScriptResult::Check(c->table().className == cls,
                                             "the player dinosaur runs " + c->table().className + ", not " + cls);
                }});
  registry.Add({"expect-player-state", "STATE [STATE...]",
                "the player dinosaur's animator plays one of the STATEs (\"Walk\", \"Run\" ...)", ScriptArgs::AtLeast(1),
                [](Engine&, const ScriptWords& args) {
                  SpeciesController* c = FindPlayerController();
                  if (!c || !c->anm) return ScriptResult::Expectation("there is no player dinosaur in this scene");
                  AnimatorStateInfo s = c->anm->GetCurrentAnimatorStateInfo(0);
                  std::string names;
                  for (const std::string& a : args) {
                    // StateName turns the script's short name into the full one the animator uses.
                    // One match is enough; the names gathered so far serve only the failure
                    // message.
                    if (s.IsName(c->StateName(a))) return ScriptResult::Ok();
                    names += (names.empty() ? "" : " or ") + c->StateName(a);
                  }
                  return ScriptResult::Expectation("the player dinosaur plays " + s.name() + ", not " + names);
                }});
  registry.Add({"expect-player-moved", "METRES", "the player dinosaur stands at least METRES from where it started",
                ScriptArgs::Exactly(1), [](Engine&, const ScriptWords& args) {
                  double metres = 0;
                  if (!ParseScriptNumber(args[0], metres)) return ScriptResult::BadArgs("METRES must be a number");
                  SpeciesController* c = FindPlayerController();
                  GameObject* start = GameObject::Find("PlayerStart");
                  if (!c || !start) return ScriptResult::Expectation("there is no player dinosaur in this scene");
                  Vector3 a = c->transform()->position(), b = start->transform()->position();
                  // Height is dropped, so falling or settling on the ground does not count as
                  // moving. From a start at (0, 0, 0), standing at (3, 9, 4) is a distance of 5.
                  a.y = b.y = 0;
                  float d = Vector3::Distance(a, b);
                  return ScriptResult::Check(d >= metres, "the player dinosaur is " + std::to_string(d) +
                                                              " m from its start, not " + args[0]);
                }});
}

}  // namespace island
