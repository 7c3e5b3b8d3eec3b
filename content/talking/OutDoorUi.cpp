#include "content/talking/OutDoorUi.h"

#include <string>

#include "content/talking_panels/PanelStyle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Theme.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiBuilder.h"
#include "talking/PlayerAniController.h"
#include "talking/UIMixer.h"

using namespace engine;

namespace outdoor {

namespace {

using panels::kInk;

// Down the right edge, under the menu's top row: the voice button, then the five action
// buttons. The menu's own buttons take the top row and the lower left corner, the
// banner the middle of the bottom edge.
void BuildActionButtons(Canvas* canvas, PlayerAniController* player, UIMixer* mixer, bool hunts) {
  using theme::Icon;
  const char* labels[] = {"Roar", "Stomp", "Sleep", "Charge", hunts ? "Hunt" : "Eat"};
  const Icon icons[] = {Icon::Roar, Icon::Stomp, Icon::Sleep, Icon::Charge, hunts ? Icon::Hunt : Icon::Eat};
  // A narrow column of icon tiles: the dinosaur keeps the width of the screen.
  constexpr float kTop = 84, kStep = 64, kFromRight = 46, kW = 70, kH = 60;
  Ref<UIMixer> m = mixer;
  Button* voice = theme::MakeTile("ShowMixerPanel", canvas->transform(), panels::Box({1, 1}, {-kFromRight, -kTop - 30}, {kW, kH}),
                                  panels::kBlue, "Voice", Icon::Mic, 14);
  voice->onClick.Add([m] {
    if (m) m->ShowPanel();
  });
  RectTransform* column = ui::MakeRect("ActionButtons", canvas->transform(), UiRect::Stretch({1, 0}, {1, 1}, {-92, 0}, {0, 0}));
  // The five performances share one tray, apart from the voice above them.
  Image* tray = ui::MakeImage("Tray", column->transform(), panels::Box({0.5f, 1}, {0, -(kTop + kStep * 3) - 30}, {kW + 12, kStep * 5 + 8}),
                              Color{1, 1, 1, 0.38f});
  tray->sprite = Engine::Get().System<theme::ThemeArt>().Rounded(static_cast<int>(kW + 12), static_cast<int>(kStep * 5 + 8),
                                                                  theme::kPanelRadius);
  tray->raycastTarget = false;
  Ref<PlayerAniController> target = player;
  for (int n = 1; n <= 5; ++n) {
    Button* b = theme::MakeTile("BigAction" + std::to_string(n), column->transform(),
                                panels::Box({0.5f, 1}, {0, -(kTop + kStep * n) - 30}, {kW, kH}), panels::kOrange,
                                labels[n - 1], icons[n - 1], 14);
    b->onClick.Add([target, n] {
      if (target) target->ClickAniButton(n);
    });
  }
}

// The voice panel: the ten effects in a group (one is always on), the level, a close
// button. Hidden until the voice button opens it.
void BuildMixerPanel(Canvas* canvas, UIMixer* mixer) {
  // A modal: while it is open a touch meant for a toggle never lands on the dinosaur.
  GameObject* panel = panels::MakeModal("MixerPanel", canvas->transform());
  Transform* p = panels::MakeCard(panel->transform(), {560, 360}, {-40, 0});
  theme::MakeTitle("Title", p, UiRect::At({0.5f, 1}, {0, -12}, {400, 44}), "Voice", 30, kInk);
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
  Button* close = panels::MakeLabelButton("HidePanel", p, UiRect::At({1, 0}, {-24, 20}, {110, 52}), panels::kGreen, "OK", 22,
                                          theme::Icon::Check);
  close->onClick.Add([m] {
    if (m) m->HidePanel();
  });
  mixer->MixerPanel = panel;
  mixer->VolumeSlider = slider;
  panel->SetActive(false);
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
