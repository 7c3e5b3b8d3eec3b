/*
 * Registers script commands that play input as a device would. Each handler checks its words,
 * queues raw events on the current InputState, and calls engine.Step() so that OnFrameBegin
 * applies them. Gestures are spread over several steps, because a press and its release need
 * separate frames to both be seen. A command that leaves a finger or key down relies on a later
 * one to lift it.
 */
#include "engine/input/InputScript.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/script/ScriptRegistry.h"

namespace engine {

namespace {

// Reads the first two words without checking the count, so callers must make sure they exist. The
// point is left unchanged on failure.
bool ReadPoint(const ScriptWords& args, Vector2& p) {
  double x = 0, y = 0;
  if (!ParseScriptNumber(args[0], x) || !ParseScriptNumber(args[1], y)) return false;
  p = {static_cast<float>(x), static_cast<float>(y)};
  return true;
}

// A press, a move or a release of finger zero at the point the words name, one frame each.
template <class Act>
ScriptHandler PointerAt(Act act) {
  return [act](Engine& engine, const ScriptWords& args) {
    Vector2 p;
    if (!ReadPoint(args, p)) return ScriptResult::BadArgs("X and Y must be numbers");
    // Events go to the current engine's input while the engine passed in is stepped, so the two
    // must be the same for the events to take effect.
    act(engine, Input::State(), p);
    return ScriptResult::Ok();
  };
}

// A key pressed for one frame, or only pressed, or only released.
ScriptHandler KeyStroke(bool down, bool up) {
  return [down, up](Engine& engine, const ScriptWords& args) {
    KeyCode k = KeyCodeFromName(args[0]);
    if (k == KeyCode::None) return ScriptResult::BadArgs("unknown key name " + args[0]);
    auto& in = Input::State();
    if (down) in.KeyDown(k);
    // Without this step the release would share the press's frame, be put off by OnFrameBegin, and
    // leave the key held when the command returns.
    if (down && up) engine.Step();
    if (up) in.KeyUp(k);
    engine.Step();
    return ScriptResult::Ok();
  };
}

}  // namespace

void RegisterInputScriptCommands(ScriptRegistry& registry) {
  registry.Add({"tap", "X Y", "press and release finger zero there, a frame each", ScriptArgs::Exactly(2),
                PointerAt([](Engine& engine, InputState& in, Vector2 p) {
                  in.PointerDown(0, p);
                  // Gives the press its own frame; otherwise the release would be deferred and the
                  // finger would still be down after the tap.
                  engine.Step();
                  in.PointerUp(0, p);
                  engine.Step();
                })});
  registry.Add({"press", "X Y", "put finger zero down there", ScriptArgs::Exactly(2),
                PointerAt([](Engine& engine, InputState& in, Vector2 p) {
                  in.PointerDown(0, p);
                  engine.Step();
                })});
  // Needs an earlier press: a move for a finger that is not down is dropped, and the mouse
  // position stays as it was.
  registry.Add({"move", "X Y", "move finger zero there", ScriptArgs::Exactly(2),
                PointerAt([](Engine& engine, InputState& in, Vector2 p) {
                  in.PointerMove(0, p);
                  engine.Step();
                })});
  // release may name where the finger leaves the screen, or let go where it is.
  registry.Add({"release", "[X Y]", "lift finger zero (where it is, or at X Y)", ScriptArgs::Between(0, 2),
                [](Engine& engine, const ScriptWords& args) {
                  // The accepted range of 0 to 2 words also lets a single one through, which is
                  // only half a point.
                  if (args.size() == 1) return ScriptResult::BadArgs("expected: release [X Y]");
                  auto& in = Input::State();
                  // Taken from the last frame's state. A captured finger is missing from
                  // touches(), so with no other touch the mouse position, which follows the
                  // pointer's finger, stands in.
                  Vector2 at = in.touches().empty() ? in.mousePosition() : in.touches()[0].position;
                  if (!args.empty()) {
                    if (!ReadPoint(args, at)) return ScriptResult::BadArgs("X and Y must be numbers");
                    in.PointerMove(0, at);
                  }
                  in.PointerUp(0, at);
                  engine.Step();
                  return ScriptResult::Ok();
                }});
  // Two fingers either side of a point, moving apart (zoom in) or together (zoom out).
  registry.Add({"pinch", "X Y FROM TO [SECONDS]",
                "two fingers centred on X Y, FROM pixels apart going to TO pixels apart (0.4 s)",
                ScriptArgs::Between(4, 5), [](Engine& engine, const ScriptWords& args) {
                  // Missing words keep these defaults, so the duration is 0.4 seconds unless a
                  // fifth word replaces it.
                  double v[5] = {0, 0, 0, 0, 0.4};
                  for (size_t i = 0; i < args.size(); ++i)
                    if (!ParseScriptNumber(args[i], v[i])) return ScriptResult::BadArgs("not a number: " + args[i]);
                  if (v[2] < 0 || v[3] < 0) return ScriptResult::BadArgs("the distances must be >= 0");
                  auto& in = Input::State();
                  // Puts the fingers half the distance to either side on one horizontal line: X
                  // 300 and 100 apart gives 250 and 350. Returns both points so the fingers can be
                  // lifted where they stopped.
                  auto place = [&](double apart, bool down) {
                    Vector2 a{static_cast<float>(v[0] - apart / 2), static_cast<float>(v[1])};
                    Vector2 b{static_cast<float>(v[0] + apart / 2), static_cast<float>(v[1])};
                    if (down) {
                      // Ids 1 and 2 keep clear of finger zero. Finger 1 goes first, so it becomes
                      // the pointer if no press is held.
                      in.PointerDown(1, a);
                      in.PointerDown(2, b);
                    } else {
                      in.PointerMove(1, a);
                      in.PointerMove(2, b);
                    }
                    return std::pair{a, b};
                  };
                  place(v[2], true);
                  engine.Step();
                  // Counts 60 steps a second, so 0.4 seconds is 24. The minimum of two covers tiny
                  // or negative durations and keeps the division below from dividing by zero.
                  int steps = std::max(2, static_cast<int>(v[4] * 60));
                  std::pair<Vector2, Vector2> at;
                  // Starts at 1 because the starting distance already had its frame. From 100 to
                  // 200 in 24 steps, step 12 is 150 apart and step 24 exactly 200.
                  for (int s = 1; s <= steps; ++s) {
                    at = place(v[2] + (v[3] - v[2]) * static_cast<double>(s) / steps, false);
                    engine.Step();
                  }
                  in.PointerUp(1, at.first);
                  in.PointerUp(2, at.second);
                  engine.Step();
                  return ScriptResult::Ok();
                }});
  registry.Add({"scroll", "X Y DX DY", "the mouse over X Y turns its wheel by DX DY (up is positive)",
                ScriptArgs::Exactly(4), [](Engine& engine, const ScriptWords& args) {
                  double v[4] = {0, 0, 0, 0};
                  for (size_t i = 0; i < 4; ++i)
                    if (!ParseScriptNumber(args[i], v[i])) return ScriptResult::BadArgs("not a number: " + args[i]);
                  auto& in = Input::State();
                  // Queued ahead of the wheel in the same frame, so whatever reads the scroll
                  // finds the mouse already over the point.
                  in.MouseMove({static_cast<float>(v[0]), static_cast<float>(v[1])});
                  in.Scroll({static_cast<float>(v[2]), static_cast<float>(v[3])});
                  engine.Step();
                  return ScriptResult::Ok();
                }});
  registry.Add({"swipe", "X1 Y1 X2 Y2 [SECONDS]", "drag finger zero from one point to the other (0.25 s)",
                ScriptArgs::Between(4, 5), [](Engine& engine, const ScriptWords& args) {
                  double v[5] = {0, 0, 0, 0, 0.25};
                  for (size_t i = 0; i < args.size(); ++i)
                    if (!ParseScriptNumber(args[i], v[i])) return ScriptResult::BadArgs("not a number: " + args[i]);
                  auto& in = Input::State();
                  in.PointerDown(0, {static_cast<float>(v[0]), static_cast<float>(v[1])});
                  engine.Step();
                  // The default 0.25 seconds gives 15 moves, 17 frames with the press and the
                  // release. A swipe of 300 pixels then advances about 20 a frame.
                  int steps = std::max(2, static_cast<int>(v[4] * 60));
                  for (int s = 1; s <= steps; ++s) {
                    double t = static_cast<double>(s) / steps;
                    in.PointerMove(0, {static_cast<float>(v[0] + (v[2] - v[0]) * t),
                                       static_cast<float>(v[1] + (v[3] - v[1]) * t)});
                    engine.Step();
                  }
                  // The last move already reached the end point, so the frame that lifts the
                  // finger adds no movement.
                  in.PointerUp(0, {static_cast<float>(v[2]), static_cast<float>(v[3])});
                  engine.Step();
                  return ScriptResult::Ok();
                }});
  registry.Add({"key", "NAME", "press and release a key (\"back\" is the phone's back key)", ScriptArgs::Exactly(1),
                KeyStroke(true, true)});
  // The key stays held across later commands until key-up names it.
  registry.Add({"key-down", "NAME", "hold a key down", ScriptArgs::Exactly(1), KeyStroke(true, false)});
  registry.Add({"key-up", "NAME", "let a held key go", ScriptArgs::Exactly(1), KeyStroke(false, true)});
  registry.Add({"type", "TEXT", "text into the focused field", ScriptArgs::AtLeast(1),
                [](Engine& engine, const ScriptWords& args) {
                  std::string text;
                  // Joins the words with single spaces, so hello and world arrive as "hello
                  // world".
                  for (auto& a : args) text += (text.empty() ? "" : " ") + a;
                  // Only inputString() receives this, for one frame; no key is pressed.
                  Input::State().TextInput(text);
                  engine.Step();
                  return ScriptResult::Ok();
                }});
  // Does the same as key with the name back. Back handlers are asked in the first frame; the
  // second releases Escape, without which the next back would not count as a new press.
  registry.Add({"back", "", "the phone's back key", ScriptArgs::None(), [](Engine& engine, const ScriptWords&) {
                  auto& in = Input::State();
                  in.KeyDown(KeyCode::Escape);
                  engine.Step();
                  in.KeyUp(KeyCode::Escape);
                  engine.Step();
                  return ScriptResult::Ok();
                }});
}

}  // namespace engine
