#include "content/talking/OutDoorUi.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiBuilder.h"
#include "talking/PlayerAniController.h"
#include "talking/UIMixer.h"

using namespace engine;

namespace outdoor {

namespace {

constexpr Color kInk{0.12f, 0.14f, 0.18f, 1};
constexpr Color kPanel{0.97f, 0.95f, 0.88f, 1};
constexpr Color kAction{0.91f, 0.49f, 0.20f, 1};
constexpr Color kVoice{0.25f, 0.55f, 0.85f, 1};

// White words on the coloured buttons.
void WhiteLabel(Button* b) {
  if (auto* label = b->gameObject()->GetComponentInChildren<Text>()) label->color = Color::white();
}

// Down the right edge, under the menu's top row: the voice button, then the five action
// buttons. The menu's own buttons take the top row and the lower left corner, the
// banner the middle of the bottom edge.
void BuildActionButtons(Canvas* canvas, PlayerAniController* player, UIMixer* mixer, bool hunts) {
  const char* labels[] = {"Roar", "Stomp", "Sleep", "Charge", hunts ? "Hunt" : "Eat"};
  constexpr float kTop = 74, kStep = 64, kFromRight = 55;
  Ref<UIMixer> m = mixer;
  Button* voice = ui::MakeButton("ShowMixerPanel", canvas->transform(), UiRect::At({1, 1}, {-kFromRight, -kTop}, {96, 56}),
                                 kVoice, "Voice", 20);
  voice->GetComponent<RectTransform>()->pivot = {0.5f, 1};
  WhiteLabel(voice);
  voice->onClick.Add([m] {
    if (m) m->ShowPanel();
  });
  RectTransform* column = ui::MakeRect("ActionButtons", canvas->transform(), UiRect::Stretch({1, 0}, {1, 1}, {-110, 0}, {0, 0}));
  Ref<PlayerAniController> target = player;
  for (int n = 1; n <= 5; ++n) {
    Button* b = ui::MakeButton("BigAction" + std::to_string(n), column->transform(),
                               UiRect::At({0.5f, 1}, {0, -(kTop + kStep * n)}, {96, 56}), kAction, labels[n - 1], 20);
    WhiteLabel(b);
    b->onClick.Add([target, n] {
      if (target) target->ClickAniButton(n);
    });
  }
}

// The voice panel: the ten effects in a group (one is always on), the level, a close
// button. Hidden until the voice button opens it.
void BuildMixerPanel(Canvas* canvas, UIMixer* mixer) {
  Image* panel = ui::MakePanel("MixerPanel", canvas->transform(), UiRect::Centered({-40, 0}, {560, 360}), kPanel);
  Transform* p = panel->transform();
  ui::MakeText("Title", p, UiRect::At({0.5f, 1}, {0, -12}, {400, 44}), "Voice", 30, kInk);
  // Three effects a row, the tenth alone in the middle of the last.
  ToggleGroup* group = ui::MakeToggleGroup("MixerToggles", p, UiRect::Fill());
  Ref<UIMixer> m = mixer;
  for (size_t i = 0; i < UIMixer::kMixerNames.size(); ++i) {
    const std::string name = UIMixer::kMixerNames[i];
    float x = i == 9 ? -5 : -180 + 175.0f * static_cast<float>(i % 3);
    float y = 85 - 46.0f * static_cast<float>(i / 3);
    Toggle* toggle = ui::MakeToggle(name, group->transform(), UiRect::Centered({x + 10, y}, {175, 40}), name, false, group);
    toggle->onValueChanged.Add([m, name](bool on) {
      if (on && m) m->ChangedToggle(name);
    });
    mixer->UGUIToggles.push_back(toggle);
  }
  // The level along the bottom, with the button that closes the panel.
  ui::MakeText("VolumeLabel", p, UiRect::At({0, 0}, {24, 24}, {100, 44}), "Level", 22, kInk, TextAnchor::MiddleLeft);
  Slider* slider = ui::MakeSlider("VolumeSlider", p, UiRect::At({0, 0}, {124, 24}, {280, 44}), 0, 10, 5, true);
  slider->onValueChanged.Add([m](float) {
    if (m) m->OnVolumeChanged();
  });
  Button* close = ui::MakeButton("HidePanel", p, UiRect::At({1, 0}, {-24, 20}, {110, 52}), kVoice, "OK", 22);
  WhiteLabel(close);
  close->onClick.Add([m] {
    if (m) m->HidePanel();
  });
  mixer->MixerPanel = panel->gameObject();
  mixer->VolumeSlider = slider;
  panel->gameObject()->SetActive(false);
}

}  // namespace

OutDoorInterface BuildOutDoorInterface(PlayerAniController* player, bool hunts) {
  OutDoorInterface out;
  out.canvas = ui::MakeCanvas("Canvas");
  out.mixer = GameObject::Create("UIMixer", out.canvas->transform())->AddComponent<UIMixer>();
  BuildActionButtons(out.canvas, player, out.mixer, hunts);
  BuildMixerPanel(out.canvas, out.mixer);
  return out;
}

}  // namespace outdoor
