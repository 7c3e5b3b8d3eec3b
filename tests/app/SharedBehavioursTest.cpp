// The small shared interface behaviours: a button whose colour states tint its label,
// a background that covers any screen, and a pop-up that hides itself after a delay.
#include <gtest/gtest.h>

#include "app/AudioHide.h"
#include "app/BgAdjust.h"
#include "app/ButtonColorText.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

// Exercises three small interface components in a headless engine. There is no shared engine: each
// test calls Start with the screen size it needs and keeps the returned pointer for as long as its
// objects are used. Start runs one frame before handing the engine over. The tests then build
// objects directly, run a counted number of frames and read the resulting tint, size or active
// state.
class SharedBehavioursTest : public ::testing::Test {
 protected:
  std::unique_ptr<Engine> Start(int w, int h) {
    HeadlessSettings hs;
    hs.screenWidth = w;
    hs.screenHeight = h;
    auto e = MakeHeadlessEngine(hs);
    e->Step();
    return e;
  }
  // A button with a label and an icon, both tinted by its states.
  ButtonColorText* MakeTintedButton(Transform* parent) {
    auto* go = GameObject::Create("Tinted");
    go->transform()->SetParent(parent, false);
    // The RectTransform has to exist before the layout is applied to it and before the children
    // are placed inside it.
    go->AddComponent<RectTransform>();
    UiRect::Centered({0, 0}, {200, 80}).ApplyTo(*RectTransform::Of(go));
    go->AddComponent<Image>();
    ui::MakeText("Label", go->transform(), UiRect::Fill(), "Go");
    ui::MakeImage("Icon", go->transform(), UiRect::Centered({60, 0}, {30, 30}));
    auto* b = go->AddComponent<ButtonColorText>();
    // Without a fade a new state's colour is reached at once, so a couple of frames are enough.
    b->colors.fadeDuration = 0;
    return b;
  }
};

TEST_F(SharedBehavioursTest, ButtonStatesTintItsTextsAndImages) {
  auto eng = Start(800, 480);
  Canvas* canvas = ui::MakeCanvas("Canvas");
  ButtonColorText* b = MakeTintedButton(canvas->transform());
  b->colors.normalColor = {0.5f, 0.5f, 0.5f, 0.5f};
  b->colors.pressedColor = {0.2f, 0.3f, 0.4f, 1};
  b->colors.selectedColor = {1, 0, 0, 1};  // selected shows the normal colour
  b->colors.disabledColor = {0.1f, 0.1f, 0.1f, 0.5f};
  b->colors.colorMultiplier = 2;
  eng->RunFrames(2);
  auto* label = b->transform()->Find("Label")->gameObject()->GetComponent<Text>();
  auto* icon = b->transform()->Find("Icon")->gameObject()->GetComponent<Image>();
  // Half grey times two is full white, alpha included.
  EXPECT_EQ(label->targetTint(), (Color{1, 1, 1, 1}));
  EXPECT_EQ(icon->targetTint(), (Color{1, 1, 1, 1}));

  auto& input = eng->System<InputState>();
  // The middle of the 800 by 480 screen, which lies inside the centred button.
  input.PointerDown(0, {400, 240});
  eng->RunFrames(2);
  // Pressed colour times two. Alpha becomes 2, so the product is not clamped to 1.
  EXPECT_EQ(label->targetTint(), (Color{0.4f, 0.6f, 0.8f, 2}));
  input.PointerUp(0, {400, 240});
  eng->RunFrames(2);

  b->SetInteractable(false);
  eng->RunFrames(1);
  EXPECT_EQ(label->targetTint(), (Color{0.2f, 0.2f, 0.2f, 1}));
  EXPECT_EQ(icon->targetTint(), (Color{0.2f, 0.2f, 0.2f, 1}));
}

TEST_F(SharedBehavioursTest, BackgroundCoversWideScreensAndKeepsTheReferenceOtherwise) {
  struct Case {
    int w, h;
    Vector2 size;
  };
  // The reference is 800 by 480. A wider screen gets a width of 480 * w / h and a height in the
  // same proportion: 2340 / 1080 * 480 = 1040, which is 1.3 times 800, and 1.3 * 480 = 624. The
  // square screen is narrower than the reference, so the size stays.
  const Case cases[] = {{1600, 480, {1600, 960}}, {800, 800, {800, 480}}, {800, 480, {800, 480}}, {2340, 1080, {1040, 624}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    auto eng = Start(c.w, c.h);
    auto* go = GameObject::Create("Background");
    go->AddComponent<RectTransform>();
    // No frame runs before the checks, so the size must already be set while the component is
    // being added.
    auto* bg = go->AddComponent<BgAdjust>();
    EXPECT_NEAR(RectTransform::Of(go)->sizeDelta.x, c.size.x, 0.01f);
    EXPECT_NEAR(RectTransform::Of(go)->sizeDelta.y, c.size.y, 0.01f);
    (void)bg;
  }
}

TEST_F(SharedBehavioursTest, APopUpHidesItselfAndSwitchingItOnAgainRestartsTheDelay) {
  auto eng = Start(800, 480);
  auto* go = GameObject::Create("Reward");
  auto* hide = go->AddComponent<AudioHide>();
  hide->DelayTime = 1;
  eng->Step();
  eng->RunFrames(48);  // 0.8 s
  EXPECT_TRUE(go->activeSelf());
  // Off and on happen within one frame, and that alone must discard the running delay.
  go->SetActive(false);
  go->SetActive(true);
  eng->RunFrames(48);  // 0.8 s after the restart: the first delay would have ended
  EXPECT_TRUE(go->activeSelf());
  // 48 + 18 = 66 frames, 1.1 s after the restart, just past the one second delay.
  eng->RunFrames(18);
  EXPECT_FALSE(go->activeSelf());
}

}  // namespace
