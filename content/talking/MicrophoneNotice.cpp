#include "content/talking/MicrophoneNotice.h"

#include "content/talking_panels/PanelStyle.h"
#include "engine/audio/Microphone.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/Permission.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace outdoor {

namespace {

constexpr const char* kRefused =
    "The microphone is switched off for this game, so I can't repeat what you say. "
    "Allow it in the settings, or just tap me to play!";
constexpr const char* kMissing =
    "There is no microphone here, so I can't repeat what you say. Tap me to play instead!";

}  // namespace

std::string MicrophoneNotice::Problem() {
  if (!Permission::HasUserAuthorizedPermission(Permission::Microphone)) return kRefused;
  if (Microphone::devices().empty()) return kMissing;
  return {};
}

void MicrophoneNotice::Update() {
  const ScreenState& screen = Engine::Get().screen();
  const Vector2 middle{screen.width * 0.5f, screen.height * 0.5f};
  // Something over the middle of the screen: a panel the player opened, or an
  // advertisement.
  const bool covered = !Engine::Get().System<InputState>().CaptureAt(middle).empty() ||
                       !Engine::Get().System<UiSystem>().RaycastAll(middle).empty();
  if (shownFor_ >= 0) {
    shownFor_ += Time::unscaledDeltaTime();
    // The card lies above the panels on the canvas: it gives way to one the player
    // opens rather than sit over its buttons.
    if (shownFor_ >= ShowFor || covered) Hide();
    return;
  }
  MicrophoneNoticeRun& run = Engine::Get().System<MicrophoneNoticeRun>();
  if (run.told || !Panel) return;
  // Only play time counts, and not while something covers the game: a notice nobody
  // saw has not told anyone.
  if (covered) return;
  played_ += Time::deltaTime();
  if (played_ < ShowAfter) return;
  const std::string problem = Problem();
  run.told = true;
  if (problem.empty()) return;
  Log::Warning(std::string("Microphone: ") +
               (problem == kRefused ? "the permission is not granted" : "no device found") +
               "; the dinosaur cannot listen, and the player was told so");
  if (Message) Message->text = problem;
  Panel->SetActive(true);
  shownFor_ = 0;
}

void MicrophoneNotice::Hide() {
  if (Panel) Panel->SetActive(false);
  shownFor_ = -1;
}

MicrophoneNotice* BuildMicrophoneNotice(Canvas* canvas) {
  if (!canvas) return nullptr;
  GameObject* holder = GameObject::Create("MicrophoneNoticeControl", canvas->transform());
  auto* notice = holder->AddComponent<MicrophoneNotice>();
  // In the upper left corner under the top row, beside the dinosaur rather than over
  // its head (a tap there must still reach the dinosaur); the whole card is the button
  // that closes it.
  const Vector2 size{260, 164};
  Button* card = panels::MakeLabelButton("MicrophoneNotice", canvas->transform(),
                                         panels::Box({0, 1}, {14 + size.x / 2, -78 - size.y / 2}, size), panels::kCard,
                                         "", 18);
  ui::MakeText("Title", card->transform(), UiRect::At({0.5f, 1}, {0, -8}, {240, 30}), "I can't hear you!", 22,
               panels::kInk, TextAnchor::MiddleCenter);
  Text* body = ui::MakeText("Message", card->transform(), UiRect::At({0.5f, 1}, {0, -40}, {236, 116}), kRefused, 16,
                            panels::kMuted, TextAnchor::UpperCenter);
  Ref<MicrophoneNotice> self(notice);
  card->onClick.Add([self] {
    if (self) self->Hide();
  });
  notice->Panel = card->gameObject();
  notice->Message = body;
  card->gameObject()->SetActive(false);
  return notice;
}

}  // namespace outdoor
