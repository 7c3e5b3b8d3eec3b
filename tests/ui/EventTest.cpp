// Pointer events: hit-testing order and exclusions, clicks, colour states, the
// pointer-over-interface answer for the game, toggles, sliders, scrolling, typing and
// the on-screen controls.
#include "engine/ui/InputField.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/ui/UiFixture.h"

namespace engine::test {
namespace {

// ------------------------------------------------------------------ raycasts

TEST_F(UiFixture, RaycastPicksTheTopMostTarget) {
  auto* back = ui::MakePanel("Back", root, UiRect::Centered({0, 0}, {400, 300}), Color::white());
  auto* front = ui::MakePanel("Front", root, UiRect::Centered({50, 0}, {100, 100}), Color::red());
  auto* label = ui::MakeText("Label", front->transform(), UiRect::Fill(), "Hi");  // not a target
  auto* over = ui::MakeCanvas("Popup", {800, 480}, 1, 10);
  auto* popup = ui::MakePanel("PopupPanel", over->transform(), UiRect::Centered({-150, 0}, {80, 80}), Color::blue());
  // A later canvas with a lower sort order still draws and takes pointers below.
  auto* under = ui::MakeCanvas("Under", {800, 480}, 1, -5);
  auto* bottom = ui::MakePanel("Bottom", under->transform(), UiRect::Fill(), Color::gray());
  (void)label;
  uiSys().Layout();

  struct Case {
    Vector2 p;
    GameObject* expected;
  };
  const Case cases[] = {
      {{450, 240}, front->gameObject()},  // inside both panels: the later sibling is on top
      {{300, 240}, back->gameObject()},
      {{250, 240}, popup->gameObject()},  // higher sort order wins over the main canvas
      {{20, 20}, bottom->gameObject()},   // only the low canvas there
  };
  for (const Case& c : cases) EXPECT_EQ(uiSys().Raycast(c.p).gameObject, c.expected) << c.p.x << "," << c.p.y;

  auto all = uiSys().RaycastAll({250, 240});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].gameObject, popup->gameObject());
  EXPECT_EQ(all[1].gameObject, back->gameObject());
  EXPECT_EQ(all[2].gameObject, bottom->gameObject());
}

TEST_F(UiFixture, RaycastSkipsInactiveDisabledNonTargetsAndNonBlockingGroups) {
  auto* back = ui::MakePanel("Back", root, UiRect::Fill(), Color::white());
  auto* front = ui::MakePanel("Front", root, UiRect::Centered({0, 0}, {100, 100}), Color::red());
  const Vector2 p{400, 240};
  auto top = [&] {
    uiSys().Layout();
    return uiSys().Raycast(p).gameObject;
  };
  EXPECT_EQ(top(), front->gameObject());
  front->gameObject()->SetActive(false);
  EXPECT_EQ(top(), back->gameObject());
  front->gameObject()->SetActive(true);
  front->SetEnabled(false);
  EXPECT_EQ(top(), back->gameObject());
  front->SetEnabled(true);
  front->raycastTarget = false;
  EXPECT_EQ(top(), back->gameObject());
  front->raycastTarget = true;
  auto* group = front->gameObject()->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_EQ(top(), back->gameObject());
  // A transparent group still blocks: alpha only changes the look.
  group->blocksRaycasts = true;
  group->alpha = 0;
  EXPECT_EQ(top(), front->gameObject());
  // A whole canvas switched off takes nothing.
  canvas->gameObject()->SetActive(false);
  EXPECT_EQ(top(), nullptr);
}

// ------------------------------------------------------------------ clicks

struct ClickFixture : UiFixture {
  void SetUp() override {
    UiFixture::SetUp();
    button = ui::MakeButton("ShowDressPanel", root, UiRect::Centered({0, 0}, {200, 100}), Color::white(), "Dress");
    button->onClick.Add([this] { ++clicks; });
    Frame();
  }
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(ClickFixture, PressAndReleaseInsideClicksOnce) {
  Down({400, 240});
  EXPECT_EQ(clicks, 0);
  Frame(3);  // holding does not click
  EXPECT_EQ(clicks, 0);
  Up({410, 250});
  EXPECT_EQ(clicks, 1);
  Frame(3);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ClickFixture, ReleaseOutsideOrPressOutsideDoesNotClick) {
  Down({400, 240});
  Move({700, 400});
  Up({700, 400});
  EXPECT_EQ(clicks, 0);
  // Slid onto the button from outside.
  Down({700, 400});
  Move({400, 240});
  Up({400, 240});
  EXPECT_EQ(clicks, 0);
  // Left and came back: still the same press, so it clicks.
  Down({400, 240});
  Move({700, 400});
  Move({400, 240});
  Up({400, 240});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ClickFixture, TapOnTheLabelClicksTheButton) {
  // The label is not a target; even one that is passes the click up to the button.
  button->GetComponentInChildren<Text>()->raycastTarget = true;
  Tap({400, 240});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ClickFixture, NonInteractableOrGroupLockedButtonTakesNoClick) {
  button->SetInteractable(false);
  Tap({400, 240});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Disabled);
  button->SetInteractable(true);
  auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
  group->interactable = false;
  Tap({400, 240});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Disabled);
  group->interactable = true;
  Tap({400, 240});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ClickFixture, HiddenPanelTakesNoClickAndAHandlerMayHideItsPanel) {
  button->gameObject()->SetActive(false);
  Tap({400, 240});
  EXPECT_EQ(clicks, 0);
  button->gameObject()->SetActive(true);
  button->onClick.Add([this] { button->gameObject()->SetActive(false); });
  Tap({400, 240});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->gameObject()->activeSelf());
  Tap({400, 240});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ClickFixture, DestroyingThePressedButtonMidPressIsSafe) {
  Down({400, 240});
  Destroy(button->gameObject());
  Frame();  // gone at the end of this frame
  Up({400, 240});
  Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(Input::IsPointerOverUI(0));
  Tap({400, 240});
  EXPECT_EQ(clicks, 0);
}

TEST_F(ClickFixture, ColourStatesFollowThePointerAndFadeOnUnscaledTime) {
  auto* image = button->GetComponent<Image>();
  button->colors.fadeDuration = 0.1f;
  eng->time().timeScale = 0;  // a paused game still animates its buttons
  Down({400, 240});
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Pressed);
  EXPECT_EQ(image->targetTint(), button->colors.pressedColor);
  Frame(10);
  EXPECT_EQ(image->CurrentTint(), button->colors.pressedColor);
  Up({400, 240});
  // Released on it: selected until something else is pressed.
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Selected);
  Tap({10, 10});
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Normal);
  Frame(10);
  EXPECT_EQ(image->CurrentTint(), button->colors.normalColor);
  // Pressed then dragged off: highlighted no more, pressed no more.
  Down({400, 240});
  Move({700, 400});
  EXPECT_NE(button->currentSelectionState(), SelectionState::Pressed);
  Up({700, 400});
  button->SetInteractable(false);
  Frame(10);
  EXPECT_EQ(image->CurrentTint(), button->colors.disabledColor);
}

TEST_F(ClickFixture, PointerOverUiCoversTargetsAndPressesThatBeganOnThem) {
  bool overDuringUpdate = false;
  Down({400, 240});
  EXPECT_TRUE(Input::IsPointerOverUI(0));
  Move({700, 400});  // off the button, but the press began on it
  EXPECT_TRUE(Input::IsPointerOverUI(0));
  input().PointerUp(0, {700, 400});
  Frame();
  // The release frame of such a press still belongs to the interface.
  overDuringUpdate = Input::IsPointerOverUI(0);
  EXPECT_TRUE(overDuringUpdate);
  Down({700, 400});
  EXPECT_FALSE(Input::IsPointerOverUI(0));
  Up({700, 400});
  // The mouse, hovering, also highlights.
  input().MouseMove({400, 240});
  Frame();
  EXPECT_TRUE(Input::IsPointerOverUI(-1));
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Highlighted);
  // A press and release under the hovering mouse leaves it highlighted (selected wins).
  Tap({400, 240});
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Selected);
  input().MouseMove({10, 10});
  Frame();
  EXPECT_FALSE(Input::IsPointerOverUI(-1));
  Tap({10, 10});
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Normal);
  input().MouseMove({400, 240});
  Frame();
  Down({400, 240});
  Up({400, 240});
  Tap({10, 10});  // deselect with a finger while the mouse stays on the button
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Highlighted);
}

// ------------------------------------------------------------------ toggles

TEST_F(UiFixture, ToggleGroupKeepsExactlyOneOn) {
  auto* group = ui::MakeToggleGroup("TimeToggles", root, UiRect::Fill());
  Toggle* t[4];
  std::vector<std::pair<int, bool>> events;
  for (int i = 0; i < 4; ++i) {
    t[i] = ui::MakeToggle("Toggle" + std::to_string(i), group->transform(),
                          UiRect::At({0, 1}, {20, -20 - 60.0f * i}, {200, 40}), "T", false, group);
    t[i]->onValueChanged.Add([&events, i](bool on) { events.emplace_back(i, on); });
  }
  Frame();
  // Nothing was on: the group switched the first on, quietly (showing a group is no press).
  EXPECT_TRUE(t[0]->isOn());
  EXPECT_TRUE(events.empty());
  events.clear();

  auto centre = [&](int i) { return t[i]->GetComponent<RectTransform>()->ScreenCenter(); };
  Tap(centre(2));
  EXPECT_FALSE(t[0]->isOn());
  EXPECT_TRUE(t[2]->isOn());
  EXPECT_EQ(group->ActiveToggles().size(), 1u);
  EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{0, false}, {2, true}}));
  // Tapping the toggle that is on does not switch the group off.
  events.clear();
  Tap(centre(2));
  EXPECT_TRUE(t[2]->isOn());
  EXPECT_TRUE(events.empty());
  // Code switching another on keeps the rule too; without notify nothing is raised
  // for the one turned on.
  t[3]->SetIsOn(true);
  EXPECT_FALSE(t[2]->isOn());
  EXPECT_EQ(group->GetFirstActiveToggle(), t[3]);
  // The check mark shows only on the toggle that is on.
  Frame(20);
  EXPECT_EQ(t[3]->graphic->CurrentTint().a, 1);
  EXPECT_EQ(t[2]->graphic->CurrentTint().a, 0);

  group->allowSwitchOff = true;
  Tap(centre(3));
  EXPECT_FALSE(group->AnyTogglesOn());
}

// ------------------------------------------------------------------ sliders

struct SliderFixture : UiFixture {
  void SetUp() override {
    UiFixture::SetUp();
    // 420 units wide, the handle area 20 in from each end: 400 units of travel from
    // x = 200 to x = 600.
    slider = ui::MakeSlider("VolumeSlider", root, UiRect::Centered({0, 0}, {440, 40}), 0, 10, 5);
    slider->onValueChanged.Add([this](float v) { values.push_back(v); });
    Frame();
  }
  Slider* slider = nullptr;
  std::vector<float> values;
};

TEST_F(SliderFixture, DragSetsTheValueAndClampsAtTheEnds) {
  RectTransform* area = slider->handleRect->parentRect();
  Rect r = area->ScreenRect();
  EXPECT_NEAR(r.x, 200, 0.01f);
  EXPECT_NEAR(r.width, 400, 0.01f);
  // Press beside the handle: the value jumps there.
  Down({300, 240});
  EXPECT_NEAR(slider->value(), 2.5f, 1e-4f);
  Move({500, 240});
  EXPECT_NEAR(slider->value(), 7.5f, 1e-4f);
  Move({900, 240});  // far beyond the end
  EXPECT_EQ(slider->value(), 10);
  Move({-100, 240});
  EXPECT_EQ(slider->value(), 0);
  Up({-100, 240});
  EXPECT_EQ(values.back(), 0);
  // The fill follows the value.
  slider->SetValue(4);
  EXPECT_NEAR(slider->fillRect->anchorMax.x, 0.4f, 1e-5f);
  EXPECT_NEAR(slider->handleRect->anchorMin.x, 0.4f, 1e-5f);
  slider->SetValue(25);
  EXPECT_EQ(slider->value(), 10);
}

TEST_F(SliderFixture, WholeNumbersRoundAndEqualValuesRaiseNothing) {
  slider->SetWholeNumbers(true);
  values.clear();
  Down({200 + 400 * 0.33f, 240});
  EXPECT_EQ(slider->value(), 3);
  Move({200 + 400 * 0.34f, 240});  // still rounds to 3: no event
  Up({200 + 400 * 0.34f, 240});
  EXPECT_EQ(values, (std::vector<float>{3}));
  slider->SetValue(3.2f);
  EXPECT_EQ(values.size(), 1u);
  slider->SetValueWithoutNotify(7);
  EXPECT_EQ(slider->value(), 7);
  EXPECT_EQ(values.size(), 1u);
}

TEST_F(SliderFixture, PressOnTheHandleDoesNotJump) {
  Vector2 handle = slider->handleRect->ScreenCenter();
  EXPECT_NEAR(handle.x, 400, 0.01f);
  Down({handle.x + 8, 240});  // on the handle, right of its centre
  EXPECT_NEAR(slider->value(), 5, 1e-4f);
  Move({handle.x + 8 + 40, 240});
  EXPECT_NEAR(slider->value(), 6, 1e-4f);
  Up({handle.x + 48, 240});
}

// ------------------------------------------------------------------ scrolling

struct ScrollFixture : UiFixture {
  void SetUp() override {
    UiFixture::SetUp();
    // A 300-unit-high view over 35 entries of 50 units.
    view = ui::MakeScrollView("MoreAppPanel", root, UiRect::Centered({0, 0}, {300, 300}), {0, 35 * 50});
    view->movementType = ScrollRect::MovementType::Clamped;
    view->inertia = false;
    for (int i = 0; i < 35; ++i) {
      auto* b = ui::MakeButton("Entry" + std::to_string(i), view->content->transform(),
                               UiRect::Stretch({0, 1}, {1, 1}, {0, -50.0f * (i + 1)}, {0, -50.0f * i}), Color::white());
      b->onClick.Add([this, i] { clicked.push_back(i); });
    }
    Frame();
  }
  ScrollRect* view = nullptr;
  std::vector<int> clicked;
};

TEST_F(ScrollFixture, DragScrollsClampsAndDoesNotClickTheEntry) {
  EXPECT_NEAR(view->verticalNormalizedPosition(), 1, 1e-4f);  // at the top
  // Drag up by 200 units: the list moves up, entries 4..9 come into view.
  Drag({400, 150}, {400, 350});
  EXPECT_TRUE(clicked.empty());
  EXPECT_NEAR(view->content->anchoredPosition.y, 200, 0.5f);
  Tap({400, 380});  // the top row of the view now shows entry 4
  EXPECT_EQ(clicked, (std::vector<int>{4}));
  // Far beyond the end stops at the last entry.
  Drag({400, 100}, {400, 2500}, 20);
  EXPECT_NEAR(view->content->anchoredPosition.y, 35 * 50 - 300, 0.5f);
  EXPECT_NEAR(view->verticalNormalizedPosition(), 0, 1e-4f);
  view->SetVerticalNormalizedPosition(1);
  EXPECT_NEAR(view->content->anchoredPosition.y, 0, 0.01f);
}

TEST_F(ScrollFixture, MouseWheelScrollsTheViewUnderTheMouse) {
  input().MouseMove({400, 240});
  input().Scroll({0, -2});  // wheel down: show what is further down the list
  Frame();
  EXPECT_GT(view->content->anchoredPosition.y, 0);
  float y = view->content->anchoredPosition.y;
  input().MouseMove({20, 20});  // outside the view: nothing scrolls
  input().Scroll({0, -2});
  Frame();
  EXPECT_EQ(view->content->anchoredPosition.y, y);
}

TEST_F(ScrollFixture, ElasticContentSpringsBackAndInertiaCoasts) {
  view->movementType = ScrollRect::MovementType::Elastic;
  view->inertia = true;
  // Pull down past the top: it follows only part of the way, then returns.
  Down({400, 300});
  for (int i = 1; i <= 10; ++i) Move({400, 300 - 10.0f * i});
  float pulled = view->content->anchoredPosition.y;
  EXPECT_LT(pulled, 0);
  EXPECT_GT(pulled, -100);
  Up({400, 200});
  Frame(120);
  EXPECT_NEAR(view->content->anchoredPosition.y, 0, 1);
  // A quick flick keeps moving after the finger lifts.
  Down({400, 150});
  Move({400, 200});
  Move({400, 250});
  input().PointerUp(0, {400, 250});
  Frame();
  float atRelease = view->content->anchoredPosition.y;
  Frame(10);
  EXPECT_GT(view->content->anchoredPosition.y, atRelease + 5);
}

TEST_F(ScrollFixture, ContentOutsideTheViewIsClippedAndTakesNoPointer) {
  OverlayDrawList list = uiSys().BuildDrawList();
  Rect viewRect = view->viewport->ScreenRect();
  int entries = 0;
  for (const OverlayQuad& q : list.quads) {
    bool isEntry = q.rect.width == 300 && q.rect.height == 50;
    if (!isEntry) continue;
    ++entries;
    // Nothing is drawn wholly outside the view; what crosses its edge is scissored.
    EXPECT_TRUE(viewRect.Overlaps(q.rect));
    bool inside = q.rect.y >= viewRect.y && q.rect.yMax() <= viewRect.yMax();
    if (!inside) ExpectRectNear(q.clip, viewRect);
  }
  EXPECT_EQ(entries, 6);  // 300 / 50 entries visible, none of the other 29
  // Entry 6 lies just under the view: a tap there hits what is behind, not the entry.
  Tap({400, viewRect.y - 20});
  EXPECT_TRUE(clicked.empty());
}

// ------------------------------------------------------------------ typing

TEST_F(UiFixture, InputFieldTakesTypedTextUpToTheLimit) {
  auto* field = ui::MakeInputField("_InputField", root, UiRect::Centered({0, 0}, {400, 60}), "Your words", 10);
  std::vector<std::string> changes, ends;
  field->onValueChanged.Add([&](const std::string& s) { changes.push_back(s); });
  field->onEndEdit.Add([&](const std::string& s) { ends.push_back(s); });
  Frame();
  EXPECT_TRUE(field->placeholder->enabled());
  // Typing before focus goes nowhere.
  input().TextInput("lost");
  Frame();
  EXPECT_EQ(field->text(), "");
  Tap({400, 240});
  EXPECT_TRUE(field->isFocused());
  input().TextInput("H\xC3\xA9llo");  // five characters, six bytes
  Frame();
  EXPECT_EQ(field->text(), "H\xC3\xA9llo");
  EXPECT_FALSE(field->placeholder->enabled());
  EXPECT_EQ(field->textComponent->text, field->text());
  input().TextInput(" world\tand more");
  Frame();
  EXPECT_EQ(Utf8Length(field->text()), 10);
  EXPECT_EQ(field->text(), "H\xC3\xA9llo worl");
  input().KeyDown(KeyCode::Backspace);
  Frame();
  input().KeyUp(KeyCode::Backspace);
  Frame();
  EXPECT_EQ(field->text(), "H\xC3\xA9llo wor");
  EXPECT_TRUE(ends.empty());
  // A press elsewhere ends the edit.
  Tap({20, 20});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"H\xC3\xA9llo wor"}));
  // Return ends it too; Backspace on a multi-byte character removes the whole character.
  Tap({400, 240});
  field->SetText("\xC3\xA9");
  input().KeyDown(KeyCode::Backspace);
  Frame();
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(field->placeholder->enabled());
  input().TextInput("ok");
  input().KeyDown(KeyCode::Return);
  Frame();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends.back(), "ok");
  // One change per frame, with everything typed in it.
  EXPECT_EQ(changes.front(), "H\xC3\xA9llo");
}

// ------------------------------------------------------------------ on-screen controls

TEST_F(UiFixture, StickAndActionButtonsFeedTheInputLayerPerFinger) {
  auto* stick = ui::MakeJoystick("Joystick", root, UiRect::At({0, 0}, {40, 40}, {160, 160}), 50);
  OnScreenButton* actions[5];
  for (int i = 0; i < 5; ++i)
    actions[i] = ui::MakeActionButton("Action" + std::to_string(i + 1), root,
                                      UiRect::At({1, 0}, {-40.0f - 90 * i, 40}, {80, 80}),
                                      "Action" + std::to_string(i + 1));
  Frame();
  Vector2 c = RectTransform::Of(stick->gameObject())->ScreenCenter();
  EXPECT_NEAR(c.x, 120, 0.01f);
  Down(c + Vector2{25, 0}, 0);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-4f);
  EXPECT_NEAR(Input::GetAxis("Vertical"), 0, 1e-4f);
  Move(c + Vector2{0, 200}, 0);  // beyond the range: full up
  EXPECT_NEAR(Input::GetAxis("Vertical"), 1, 1e-4f);
  EXPECT_NEAR(stick->knob->anchoredPosition.y, 50, 1e-3f);
  // A second finger holds Action3 while the first keeps steering.
  Vector2 a3 = RectTransform::Of(actions[2]->gameObject())->ScreenCenter();
  Down(a3, 1);
  EXPECT_TRUE(Input::GetButton("Action3"));
  Frame();  // the press edge shows on the frame after the touch, like a gamepad's
  EXPECT_TRUE(Input::GetButtonDown("Action3"));
  EXPECT_TRUE(Input::GetButton("Action3"));
  EXPECT_FALSE(Input::GetButton("Action1"));
  EXPECT_NEAR(Input::GetAxis("Vertical"), 1, 1e-4f);
  EXPECT_TRUE(Input::IsPointerOverUI(0));  // the steering finger is not a world touch
  Up(a3, 1);
  EXPECT_FALSE(Input::GetButton("Action3"));
  Up(c + Vector2{0, 200}, 0);
  EXPECT_EQ(Input::GetAxis("Vertical"), 0);
  // Hidden while held: the stick lets go.
  Down(c + Vector2{-50, 0}, 0);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -1, 1e-4f);
  stick->gameObject()->SetActive(false);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
  Up(c, 0);
}

}  // namespace
}  // namespace engine::test
