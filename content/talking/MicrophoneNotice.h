#pragma once
// A short, friendly word to the player when the dinosaur cannot hear them: the
// microphone permission was refused, or the device has no microphone. Without it the
// dinosaur just never listens and the player cannot tell why. Shown once per run (not
// again on every return to the meadow), a few seconds of play after the scene starts,
// and gone on a tap or by itself.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine {
class Canvas;
class GameObject;
class Text;
}  // namespace engine

namespace outdoor {

// Whether this run has told the player already.
class MicrophoneNoticeRun final : public engine::EngineSystem {
 public:
  explicit MicrophoneNoticeRun(engine::Engine&) {}
  bool told = false;
};

class MicrophoneNotice : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> Panel;  // hidden until there is something to say
  engine::Ref<engine::Text> Message;
  float ShowAfter = 3;   // seconds of play, so the entry and any first advertisement pass
  float ShowFor = 8;     // then it goes by itself

  void Update() override;
  void Hide();

  // What to tell the player now, empty when the dinosaur can hear them.
  static std::string Problem();

 private:
  float played_ = 0;
  float shownFor_ = -1;
};

// The notice on `canvas`, in the upper left corner, clear of the buttons.
MicrophoneNotice* BuildMicrophoneNotice(engine::Canvas* canvas);

}  // namespace outdoor
