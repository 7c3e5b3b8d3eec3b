/*
 * Handlers that let a script tap the talking scene and check the dinosaur's voice state, animator,
 * framing and rim light. Each one reads its words, looks the objects up anew in the running
 * engine, and answers with a script result: bad arguments for a word it can't use, a failed
 * expectation for a scene that doesn't match. Nothing is kept between commands, so a script may
 * load another scene in between. Waiting and tapping run frames themselves; the other checks only
 * look at the current frame.
 */
#include "content/talking/TalkingScriptCommands.h"

#include "content/talking/FramingCamera.h"
#include "content/talking/ViewRim.h"

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/script/ScriptRegistry.h"
#include "talking/PlayerAniController.h"
#include "talking/RepeatStateMachine.h"

using namespace engine;

namespace outdoor {

namespace {

bool OnScreen(const Vector3& p, const Camera& cam) {
  Rect r = cam.pixelRect();
  return p.z > 0 && p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

// Whether the first collider the ray through `screen` meets (triggers included, every
// layer) is `target`.
bool FirstHitIs(const Camera& cam, Vector2 screen, const Collider* target) {
  // A ray that meets nothing within 1000 units counts as a miss, so a target farther away is
  // reported as hidden.
  RaycastHit hit;
  if (!Physics::Raycast(cam.ScreenPointToRay(screen), hit, 1000, Physics::AllLayers, QueryTriggerInteraction::Collide))
    return false;
  return hit.collider == target;
}

}  // namespace

// `point` is written only on success, and `why`, which may be null, only on failure.
bool ScreenPointOfObject(const std::string& name, Vector2& point, std::string* why) {
  auto fail = [why](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  Camera* cam = Camera::main();
  if (!cam) return fail("there is no main camera");
  GameObject* go = GameObject::Find(name);
  if (!go || !go->activeInHierarchy()) return fail("no active object named \"" + name + "\"");
  Collider* collider = go->GetComponent<Collider>();
  if (!collider) {
    // Without a collider there is nothing for a ray to meet, so the object's own position is used
    // as it is, even when something stands in front of it.
    Vector3 p = cam->WorldToScreenPoint(go->transform()->position());
    if (!OnScreen(p, *cam)) return fail("\"" + name + "\" is not in the camera's view");
    point = {p.x, p.y};
    return true;
  }
  // The middle of the collider first; when something nearer hides it there, the first
  // visible point of a grid over its box on screen.
  Bounds b = collider->bounds();
  Vector3 c = cam->WorldToScreenPoint(b.center);
  if (OnScreen(c, *cam) && FirstHitIs(*cam, {c.x, c.y}, collider)) {
    point = {c.x, c.y};
    return true;
  }
  // The limits start inside out so that the first corner sets both. The three bits of `i` choose
  // the corner: i = 5 (binary 101) takes the largest x, the smallest y and the largest z.
  Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (int i = 0; i < 8; ++i) {
    Vector3 corner{i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y, i & 4 ? b.max().z : b.min().z};
    Vector3 s = cam->WorldToScreenPoint(corner);
    lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
    hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
  }
  constexpr int kGrid = 9;
  for (int gy = 0; gy < kGrid; ++gy)
    for (int gx = 0; gx < kGrid; ++gx) {
      // Samples lie in the middle of the cells, not on the box's edge: for x from 100 to 190 they
      // are 105, 115 and so on up to 185. The box is wider than the shape inside it, so many of
      // them may miss. The depth of 1 just passes the depth test, as a sample has only x and y.
      Vector2 s{lo.x + (hi.x - lo.x) * (gx + 0.5f) / kGrid, lo.y + (hi.y - lo.y) * (gy + 0.5f) / kGrid};
      if (OnScreen({s.x, s.y, 1}, *cam) && FirstHitIs(*cam, s, collider)) {
        point = s;
        return true;
      }
    }
  return fail("\"" + name + "\" is hidden or off screen");
}

namespace {

// The order must match the values of RepeatStates, because the index is cast to the enum and back.
// A new state also needs the 5 in the two functions below raised.
const char* const kStateNames[] = {"Idle", "Listen", "Speak", "PlayAction", "Stop"};

// Objects already marked for destruction are passed over, so a machine on its way out is not
// mistaken for the current one. Null when none is left.
RepeatStateMachine* VoiceMachine(Engine& engine) {
  for (GameObject* go : engine.objects())
    if (!go->IsDestroyRequested())
      if (auto* m = go->GetComponent<RepeatStateMachine>()) return m;
  return nullptr;
}

bool StateFromName(const std::string& name, RepeatStates& state) {
  for (int i = 0; i < 5; ++i)
    if (name == kStateNames[i]) {
      state = static_cast<RepeatStates>(i);
      return true;
    }
  return false;
}

std::string NameOf(RepeatStates s) {
  int i = static_cast<int>(s);
  return i >= 0 && i < 5 ? kStateNames[i] : "?";
}

// Makes the handler for both voice commands; they differ only in whether frames are run before the
// final check.
ScriptHandler VoiceCommand(bool wait) {
  return [wait](Engine& engine, const ScriptWords& args) {
    RepeatStates want;
    if (!StateFromName(args[0], want))
      return ScriptResult::BadArgs("not a voice state: " + args[0] + " (Idle, Listen, Speak, PlayAction, Stop)");
    double seconds = 10;
    if (args.size() == 2) {
      char* end = nullptr;
      seconds = std::strtod(args[1].c_str(), &end);
      // strtod stops at the first character it can't read, so "5s" leaves `end` on the "s" and is
      // refused. The negated comparison also refuses "nan", which `seconds <= 0` would let
      // through.
      if (args[1].empty() || *end != '\0' || !(seconds > 0))
        return ScriptResult::BadArgs("not a positive number of seconds: " + args[1]);
    }
    RepeatStateMachine* machine = VoiceMachine(engine);
    if (!machine) return ScriptResult::Expectation("the scene has no voice machine");
    if (wait) {
      // The state is tested before the first step, so a machine already there costs no frame.
      // Unscaled time keeps the limit independent of the game's time scale.
      const double until = engine.time().unscaledTime + seconds;
      while (machine->currentState() != want && engine.time().unscaledTime < until) {
        engine.Step();
        // A frame may destroy the machine, so the pointer from before the step must not be used
        // again.
        machine = VoiceMachine(engine);
        if (!machine) return ScriptResult::Expectation("the voice machine is gone");
      }
    }
    return ScriptResult::Check(machine->currentState() == want,
                               "the voice machine is in " + NameOf(machine->currentState()));
  };
}

// The expected word picks the type read: true or false reads a bool, anything else an integer.
// Integers are compared as text, so "3" matches a value of 3 but "03" and "3.0" do not.
ScriptResult AnimCommand(Engine& engine, const ScriptWords& args) {
  PlayerAniController* player = nullptr;
  for (GameObject* go : engine.objects())
    if (!go->IsDestroyRequested() && (player = go->GetComponent<PlayerAniController>())) break;
  Animator* animator = player ? player->gameObject()->GetComponent<Animator>() : nullptr;
  if (!animator) return ScriptResult::Expectation("the scene has no talking dinosaur");
  if (!animator->HasParameter(args[0])) return ScriptResult::BadArgs("the animator has no parameter " + args[0]);
  std::string actual;
  if (args[1] == "true" || args[1] == "false")
    actual = animator->GetBool(args[0]) ? "true" : "false";
  else
    actual = std::to_string(animator->GetInteger(args[0]));
  return ScriptResult::Check(actual == args[1], args[0] + " is " + actual);
}

// How a player sees the talking dinosaur: its body's box on the screen wholly inside the
// screen, touching none of the controls, and at least `share` of the screen's height.
ScriptResult FramedCommand(Engine& engine, const ScriptWords& args) {
  double share = 0.3;
  if (!args.empty()) {
    char* end = nullptr;
    share = std::strtod(args[0].c_str(), &end);
    if (args[0].empty() || *end != '\0' || !(share > 0 && share <= 1))
      return ScriptResult::BadArgs("not a share of the screen's height from 0 to 1: " + args[0]);
  }
  PlayerAniController* player = nullptr;
  for (GameObject* go : engine.objects())
    if (!go->IsDestroyRequested() && (player = go->GetComponent<PlayerAniController>())) break;
  Camera* cam = Camera::main();
  if (!player || !cam) return ScriptResult::Expectation("the scene has no talking dinosaur and camera");
  Rect box;
  if (!DinosaurScreenBox(*cam, player->gameObject(), box)) return ScriptResult::Expectation("the dinosaur is behind the camera");
  const float W = static_cast<float>(engine.screen().width), H = static_cast<float>(engine.screen().height);
  auto where = [&] {
    return " (its box " + std::to_string(std::lround(box.x)) + ", " + std::to_string(std::lround(box.y)) + ", " +
           std::to_string(std::lround(box.width)) + " x " + std::to_string(std::lround(box.height)) + " on " +
           std::to_string(engine.screen().width) + " x " + std::to_string(engine.screen().height) + ")";
  };
  // A box that just touches the screen's edge still passes.
  if (box.x < 0 || box.y < 0 || box.xMax() > W || box.yMax() > H)
    return ScriptResult::Expectation("the dinosaur reaches off the screen" + where());
  for (const InterfaceRect& control : InterfaceRects(engine))
    if (control.rect.Overlaps(box)) return ScriptResult::Expectation("the dinosaur is behind " + control.name + where());
  // With the default share on a screen 720 high the box needs about 216 pixels. The percentage in
  // the message is rounded, so a box of 215 fails while reading 30%.
  return ScriptResult::Check(box.height >= share * H, "the dinosaur is small: " +
                                                          std::to_string(std::lround(100 * box.height / H)) +
                                                          "% of the screen's height" + where());
}

// The rim light the talking dinosaur's body is drawn with, against a bound.
ScriptResult RimCommand(Engine& engine, const ScriptWords& args) {
  if (args[0] != "<" && args[0] != ">") return ScriptResult::BadArgs("not < or >: " + args[0]);
  char* end = nullptr;
  const double bound = std::strtod(args[1].c_str(), &end);
  if (args[1].empty() || *end != '\0') return ScriptResult::BadArgs("not a number: " + args[1]);
  PlayerAniController* player = nullptr;
  for (GameObject* go : engine.objects())
    if (!go->IsDestroyRequested() && (player = go->GetComponent<PlayerAniController>())) break;
  // A negative value stands for no rim to measure, whether the dinosaur or its rim is lacking.
  // Both comparisons are strict, so a rim equal to the bound fails either way.
  const float rim = player ? TalkingBodyRim(player->gameObject()) : -1;
  if (rim < 0) return ScriptResult::Expectation("the scene has no talking dinosaur with a rim light");
  return ScriptResult::Check(args[0] == "<" ? rim < bound : rim > bound, "the rim is " + std::to_string(rim));
}

// Press and release each get a frame of their own, so the scene sees the pointer down before it
// goes up. The point is found once, before the press, and the release uses it even if the object
// has moved.
ScriptResult TapObject(Engine& engine, const ScriptWords& args) {
  Vector2 p;
  std::string why;
  if (!ScreenPointOfObject(args[0], p, &why)) return ScriptResult::Expectation(why);
  Input::State().PointerDown(0, p);
  engine.Step();
  Input::State().PointerUp(0, p);
  engine.Step();
  return ScriptResult::Ok();
}

}  // namespace

// The argument counts given here are what lets the handlers index `args` without checking its
// size; loosening one means adding a check in its handler.
void RegisterTalkingScriptCommands(ScriptRegistry& registry) {
  registry.Add({"tap-object", "NAME", "tap where the main camera sees the world object NAME (e.g. Head)",
                ScriptArgs::Exactly(1), TapObject});
  registry.Add({"expect-voice", "STATE", "the voice machine is in STATE (Idle, Listen, Speak, PlayAction, Stop)",
                ScriptArgs::Exactly(1), VoiceCommand(false)});
  registry.Add({"wait-voice", "STATE [SECONDS]", "run frames until the voice machine is in STATE (10 s at most)",
                ScriptArgs::Between(1, 2), VoiceCommand(true)});
  registry.Add({"expect-framed", "[SHARE]",
                "the talking dinosaur is wholly on screen, behind no control, at least SHARE (0.3) of the screen tall",
                ScriptArgs::Between(0, 1), FramedCommand});
  registry.Add({"expect-rim", "< | > VALUE", "the talking dinosaur's body is drawn with a rim light below or above VALUE",
                ScriptArgs::Exactly(2), RimCommand});
  registry.Add({"expect-anim", "PARAM VALUE",
                "the talking dinosaur's animator parameter has VALUE (a number, true, false)", ScriptArgs::Exactly(2),
                AnimCommand});
}

}  // namespace outdoor
