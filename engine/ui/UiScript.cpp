/*
 * Registers the script commands that tap interface objects and check their state. Each command
 * finds its object by name, requires it to be active where that matters, and returns a
 * ScriptResult carrying the reason for a failure. Reachability is left to UiReach, so tap-ui
 * refuses what expect-reachable would call covered at the centre. Only tap-ui advances the engine;
 * the expect commands step no frames.
 */
#include "engine/ui/UiScript.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/script/ScriptRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiReach.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// Accepts null, so the result of a failed search can be passed straight in.
bool Shown(GameObject* go) { return go && go->activeInHierarchy(); }

// A name, or "Panel/Child/..." below the first active object of that name (a panel deep
// in a canvas, whose own children's names repeat elsewhere).
GameObject* FindShown(const std::string& path) {
  size_t slash = path.find('/');
  if (slash == std::string::npos) return GameObject::Find(path);
  GameObject* top = GameObject::Find(path.substr(0, slash));
  // When the first part names nothing active, the whole path goes to GameObject::Find, which takes
  // paths as well.
  if (!Shown(top)) return GameObject::Find(path);
  Transform* t = top->transform()->Find(path.substr(slash + 1));
  // The child may itself be inactive, so the caller still has to test it with Shown.
  return t ? t->gameObject() : nullptr;
}

}  // namespace

void RegisterUiScriptCommands(ScriptRegistry& registry) {
  registry.Add({"tap-ui", "NAME", "tap the middle of a named interface object", ScriptArgs::Exactly(1),
                [](Engine& engine, const ScriptWords& args) {
                  GameObject* go = GameObject::Find(args[0]);
                  if (!Shown(go)) return ScriptResult::Expectation("no active object named \"" + args[0] + "\"");
                  RectTransform* rt = go->GetComponent<RectTransform>();
                  if (!rt) return ScriptResult::BadArgs("\"" + args[0] + "\" is not an interface object");
                  // The tap lands where a finger would: refused when nothing of the object
                  // is under it.
                  UiReach reach = CanTapCentre(engine, *rt);
                  if (!reach.ok) return ScriptResult::Expectation("\"" + args[0] + "\" cannot be tapped: " + reach.why);
                  // Read after CanTapCentre has laid the interface out, and kept for the release,
                  // so press and release share one point even if the object moves during the frame
                  // between them.
                  Vector2 p = rt->ScreenCenter();
                  Input::State().PointerDown(0, p);
                  // The press needs a frame of its own; sent together with the release, it would
                  // never be seen as held. The second Step lets the release take effect before the
                  // next command runs.
                  engine.Step();
                  Input::State().PointerUp(0, p);
                  engine.Step();
                  return ScriptResult::Ok();
                }});
  registry.Add({"expect-reachable", "[NAME]",
                "the named control, or every control on screen, is wholly on the screen and uncovered",
                ScriptArgs::Between(0, 1), [](Engine& engine, const ScriptWords& args) {
                  if (args.empty()) {
                    // Without a name every control is checked, and all failures are joined with ";
                    // " so that one run reports them together.
                    std::vector<std::string> bad = UnreachableControls(engine);
                    std::string text;
                    for (auto& b : bad) text += (text.empty() ? "" : "; ") + b;
                    return ScriptResult::Check(bad.empty(), text);
                  }
                  GameObject* go = GameObject::Find(args[0]);
                  if (!Shown(go)) return ScriptResult::Expectation("no active object named \"" + args[0] + "\"");
                  RectTransform* rt = go->GetComponent<RectTransform>();
                  if (!rt) return ScriptResult::BadArgs("\"" + args[0] + "\" is not an interface object");
                  // Stricter than tap-ui: the edges and the outer points count too, not just the
                  // centre.
                  UiReach reach = IsFullyReachable(engine, *rt);
                  return ScriptResult::Check(reach.ok, reach.why);
                }});
  registry.Add({"expect-text", "NAME \"TEXT\"",
                "the named interface text (or the text inside it) reads TEXT; NAME may be Panel/Child",
                ScriptArgs::Exactly(2), [](Engine&, const ScriptWords& args) {
                  GameObject* go = FindShown(args[0]);
                  if (!Shown(go)) return ScriptResult::Expectation("no active object named \"" + args[0] + "\"");
                  Text* text = go->GetComponent<Text>();
                  // The object's own text wins; a button has none, so its child label is read
                  // instead.
                  if (!text) text = go->GetComponentInChildren<Text>();
                  if (!text) return ScriptResult::BadArgs("\"" + args[0] + "\" shows no text");
                  // The comparison is exact, including case and spaces.
                  return ScriptResult::Check(text->text == args[1], "it reads \"" + text->text + "\"");
                }});
  registry.Add({"expect-active", "NAME", "the named object is active in the hierarchy", ScriptArgs::Exactly(1),
                [](Engine&, const ScriptWords& args) {
                  GameObject* go = GameObject::Find(args[0]);
                  // The message tells a hidden object from a missing one.
                  return ScriptResult::Check(Shown(go), go ? "it is inactive" : "no object has that name");
                }});
  registry.Add({"expect-inactive", "NAME", "the named object is inactive or absent", ScriptArgs::Exactly(1),
                [](Engine&, const ScriptWords& args) {
                  // A name that finds nothing passes, since Shown is false for null.
                  return ScriptResult::Check(!Shown(GameObject::Find(args[0])), "it is active");
                }});
}

}  // namespace engine
