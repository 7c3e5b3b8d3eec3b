// The talking scene's menu: the back key's order, the pauses of the modal panels, the
// share text, rating, the more-games list and the safe-area placement.
#include <gtest/gtest.h>

#include "ads/AdLinkOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/Text.h"
#include "talking/ScreenShotControl.h"
#include "talking/UIMoreGames.h"
#include "talking/UIWeather.h"
#include "talking/UIPosition.h"
#include "tests/panels/PanelsFixture.h"

using namespace engine;

namespace ptest {
namespace {

// Runs on the scene that the fixture builds. The three helpers read the live panel references on
// each call, so the tables below can store functions instead of panels and look them up at the
// moment of use.
class MenuTest : public PanelsTest {
 public:
  UIOutDoor& menu() { return *panels.menu; }
  Ref<GameObject> MixerPanel() { return mixer->MixerPanel; }
  Ref<GameObject> Preview() { return panels.screenShot->ScreenShotPanel; }
};

// Each case opens two neighbours of the chain, or the last panel alone, and one press must close
// just the first. The six pairs overlap, so together they fix the whole order: more games, rate,
// exit, preview, voice, no coins, feedback.
TEST_F(MenuTest, BackKeyClosesTheFirstOpenPanelOfTheChainOnly) {
  struct Case {
    const char* name;
    // Entry 0 is the panel expected to close; the ones after it must stay open.
    std::vector<std::function<Ref<GameObject>(MenuTest&)>> open;  // in chain order
  };
  auto more = [](MenuTest& t) { return t.menu().MoreAppPanel; };
  auto rate = [](MenuTest& t) { return t.menu().RatePanel; };
  auto exitPanel = [](MenuTest& t) { return t.menu().ExitPanel; };
  auto preview = [](MenuTest& t) { return t.Preview(); };
  auto voicePanel = [](MenuTest& t) { return t.MixerPanel(); };
  auto noCoins = [](MenuTest& t) { return t.menu().NoCoinPanel; };
  auto feedback = [](MenuTest& t) { return t.menu().FeedbackPanel; };
  const std::vector<Case> cases = {
      {"more games before rate", {more, rate}},
      {"rate before exit", {rate, exitPanel}},
      {"exit before the screenshot preview", {exitPanel, preview}},
      {"preview before the voice panel", {preview, voicePanel}},
      {"voice panel before no coins", {voicePanel, noCoins}},
      {"no coins before feedback", {noCoins, feedback}},
      {"feedback alone", {feedback}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The panels are activated directly, not through the menu's Show methods, because those have
    // effects of their own: ShowFeedBackPanel, for one, would close the rate panel.
    for (auto& panel : c.open) panel(*this)->SetActive(true);
    BackKey();
    EXPECT_FALSE(Open(c.open[0](*this))) << "the first open panel closes";
    for (size_t i = 1; i < c.open.size(); ++i) EXPECT_TRUE(Open(c.open[i](*this))) << "the later ones stay";
    // Two cases contain the exit panel themselves and are left out of the next check. In the other
    // five it must stay closed, or a single press would both close a panel and go on to the exit
    // offer.
    bool exitWasOpen = false;
    for (auto& panel : c.open) exitWasOpen |= panel(*this) == menu().ExitPanel;
    if (!exitWasOpen) EXPECT_FALSE(Open(menu().ExitPanel)) << "closing a panel does not also offer exit";
    // A failed expectation does not end the loop, so whatever is still open is closed here and the
    // time scale put back. Otherwise a leftover panel early in the chain would take the next
    // case's key press.
    for (auto& panel : c.open) panel(*this)->SetActive(false);
    Time::SetTimeScale(1);
  }
}

// The same key works as a toggle: with an empty chain it opens the exit panel and stops time, and
// on the second press it finds that panel open, closes it and starts time again. The scale is
// asserted to be 1 first, so the final 1 means a return to the starting state.
TEST_F(MenuTest, BackKeyWithNothingOpenOffersExitAndPausesThenCloses) {
  ASSERT_EQ(Time::timeScale(), 1);
  BackKey();
  EXPECT_TRUE(Open(menu().ExitPanel));
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(Sent("Click:ShowExitPanel"));
  BackKey();
  EXPECT_FALSE(Open(menu().ExitPanel));
  EXPECT_EQ(Time::timeScale(), 1);
}

// The skin panel is not in the back key's chain. The press therefore acts as if nothing were open
// and offers exit while the skins stay on screen.
TEST_F(MenuTest, TheSkinPanelIsNotClosedByTheBackKey) {
  menu().ShowDressPanel();
  eng->Step();
  BackKey();
  EXPECT_TRUE(Open(menu().DressPanel));
  EXPECT_TRUE(Open(menu().ExitPanel));
}

// The steps share one scene and run in order, each starting from what the one before left behind.
// Going from rate to feedback must keep the scale at 0, and closing feedback must bring it to 1
// although it was the rate panel that paused the game.
TEST_F(MenuTest, ModalPanelsPauseTheGameWhileOpen) {
  struct Step {
    const char* name;
    std::function<void(UIOutDoor&)> act;
    float timeScale;
  };
  const std::vector<Step> steps = {
      {"rate opens", [](UIOutDoor& m) { m.ShowRatePanel(); }, 0},
      {"feedback from rate stays paused", [](UIOutDoor& m) { m.ShowFeedBackPanel(); }, 0},
      {"feedback closes", [](UIOutDoor& m) { m.HideFeedBackPanel(); }, 1},
      {"exit opens", [](UIOutDoor& m) { m.ShowExitPanel(); }, 0},
      {"exit closes", [](UIOutDoor& m) { m.HideExitPanel(); }, 1},
      {"rate again", [](UIOutDoor& m) { m.ShowRatePanel(); }, 0},
      {"rate closes", [](UIOutDoor& m) { m.CloseRatePanel(); }, 1},
      {"more games does not pause", [](UIOutDoor& m) { m.ShowMoreApp(); }, 1},
  };
  for (const Step& s : steps) {
    s.act(menu());
    // The scale is read after a frame has run, so it has to outlast the updates of that frame and
    // not just the call that set it.
    eng->Step();
    EXPECT_EQ(Time::timeScale(), s.timeScale) << s.name;
  }
  EXPECT_FALSE(Open(menu().RatePanel));
  // Feedback is reached from the rate panel, which it replaces.
  menu().ShowRatePanel();
  menu().ShowFeedBackPanel();
  EXPECT_FALSE(Open(menu().RatePanel));
  EXPECT_TRUE(Open(menu().FeedbackPanel));
}

TEST_F(MenuTest, SharingSendsTheStoreLinkThroughTheShareDialog) {
  menu().Share();
  // The cast gives null when the platform's share sheet is some other implementation than the
  // in-game dialog. The assertion then ends the test before the pointer is used.
  auto* sheet = dynamic_cast<panels::ShareDialogSheet*>(&eng->System<PlatformServices>().shareSheet());
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->shared.size(), 1u);
  const ShareRequest& r = sheet->shared[0];
  EXPECT_EQ(r.subject, "Share to Friends");
  EXPECT_EQ(r.chooserTitle, "Share via...");
  // The text is compared whole, so the missing space after the full stop and the space at the very
  // end are part of what is expected.
  EXPECT_EQ(r.text, "I find a cool Talking Game, the link is market://details?id=com.dino.talking . Wish play with "
                    "you.Come join me! ");
  EXPECT_FALSE(r.picture.has_value());
  EXPECT_TRUE(panels.share->isOpen());
  eng->Step();
  // Text alone: no empty band where a screenshot would be, between the subject and it.
  const Rect subject = RectTransform::Of(panels.share->SubjectText->gameObject())->ScreenRect();
  // Screen y grows upwards, so subject.y is the lower edge of the subject and body.yMax() the
  // upper edge of the text. Their difference is the gap: it must be above 0 and below a tenth of
  // the screen height, which is 72 pixels on a screen 720 high.
  const Rect body = RectTransform::Of(panels.share->BodyText->gameObject())->ScreenRect();
  EXPECT_LT(subject.y - body.yMax(), 0.1f * eng->screen().height) << "a gap over the text";
  EXPECT_GT(subject.y, body.yMax()) << "the subject overlaps the text";
  panels.share->Copy();
  EXPECT_EQ(Application::ClipboardText(), r.text);
  panels.share->CloseShareDialog();
  EXPECT_FALSE(panels.share->isOpen());
  EXPECT_TRUE(Sent("Click:Share"));
}

// One call to Rate has to do four things: resume time, close the panel, store that the player has
// rated and open the store link. The flag is asserted to be unset beforehand, so finding it set
// afterwards is the work of that call.
TEST_F(MenuTest, RatingOpensTheStorePageResumesAndRemembers) {
  menu().ShowRatePanel();
  ASSERT_FALSE(PlayerPrefsKey::HaveRate());
  menu().Rate();
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(Open(menu().RatePanel));
  EXPECT_TRUE(PlayerPrefsKey::HaveRate());
  auto& links = eng->System<AdLinkOpener>();
  // Calling back() on an empty list is undefined, so an empty one ends the test here.
  ASSERT_FALSE(links.opened.empty());
  EXPECT_EQ(links.opened.back(), "market://details?id=com.dino.talking");
  EXPECT_TRUE(Sent("Click:Rate"));
}

// Either condition alone must block the panel, so the flag and the preview are set one at a time
// and by hand, without taking a real screenshot. The third call, with both cleared, shows that
// nothing else was in the way.
TEST_F(MenuTest, MoreGamesIsRefusedWhileAScreenshotIsTakenOrPreviewed) {
  panels.screenShot->IsTakeShot = true;
  menu().ShowMoreApp();
  EXPECT_FALSE(Open(menu().MoreAppPanel));
  panels.screenShot->IsTakeShot = false;
  Preview()->SetActive(true);
  menu().ShowMoreApp();
  EXPECT_FALSE(Open(menu().MoreAppPanel));
  Preview()->SetActive(false);
  menu().ShowMoreApp();
  EXPECT_TRUE(Open(menu().MoreAppPanel));
  // ShowMoreApp was called three times but may report only the accepted call. Each comparison adds
  // 1 for a match and 0 otherwise.
  int shown = 0;
  for (const auto& n : DesignEvents()) shown += n == "Click:ShowMoreApp";
  EXPECT_EQ(shown, 1);
}

// Names, icons and links are parallel lists under one index, so entry 3 must give the
// third-indexed element of each. The sizes are asserted before any indexing. ClickMoreAppNumber
// chooses the entry and opens the offer; DownLoad takes no index and acts on that choice.
TEST_F(MenuTest, MoreGamesOffersAnEntryAndOpensItsStoreLink) {
  UIMoreGames& games = *panels.moreGames;
  ASSERT_EQ(games.moreApp.size(), 35u);
  ASSERT_EQ(games.moreAppName.size(), 35u);
  ASSERT_EQ(games.moreAppIconUGUI.size(), 35u);
  EXPECT_EQ(games.moreAppIcon[0], "More_1");
  // With a start position of 0, rfind can match only at the beginning of the link, so a result of
  // 0 means that the link starts with the store prefix.
  for (const auto& link : games.moreApp) EXPECT_EQ(link.rfind("market://details?id=", 0), 0u) << link;
  menu().ShowMoreApp();
  games.ClickMoreAppNumber(3);
  EXPECT_TRUE(Open(games.DownLoadPane));
  EXPECT_EQ(games.DownName->text, games.moreAppName[3]);
  EXPECT_EQ(games.DownIcon->sprite, games.moreAppIconUGUI[3]);
  games.DownLoad();
  EXPECT_FALSE(Open(games.DownLoadPane));
  EXPECT_EQ(eng->System<AdLinkOpener>().opened.back(), games.moreApp[3]);
  EXPECT_TRUE(Sent("Click:MoreAppNumber:3"));
  EXPECT_TRUE(Sent("Click:DownLoad:" + games.moreAppName[3]));

  // An index beyond the list sends no download event and opens nothing.
  const size_t linksBefore = eng->System<AdLinkOpener>().opened.size();
  const size_t eventsBefore = DesignEvents().size();
  // Valid indices run from 0 to 34. Entry 3 was chosen earlier in this test, so the call also
  // shows that DownLoad does not fall back on the old choice. Only the click itself is reported,
  // which makes exactly one new event.
  games.ClickMoreAppNumber(40);
  games.DownLoad();
  EXPECT_EQ(eng->System<AdLinkOpener>().opened.size(), linksBefore);
  ASSERT_EQ(DesignEvents().size(), eventsBefore + 1);
  EXPECT_EQ(DesignEvents().back(), "Click:MoreAppNumber:40");
}

// Finds each button by its object's name and presses it through its Button component, then looks
// at the effect on the scene. This catches a button that exists but is connected to nothing or to
// the wrong operation.
TEST_F(MenuTest, TheMenuButtonsAreWiredToTheirOperations) {
  struct Case {
    const char* button;
    std::function<bool(MenuTest&)> happened;
  };
  const std::vector<Case> cases = {
      {"ShowMoreApp", [](MenuTest& t) { return t.Open(t.menu().MoreAppPanel); }},
      {"ShowDressPanel", [](MenuTest& t) { return t.Open(t.menu().DressPanel) && !t.Open(t.menu().MainPanel); }},
      {"ShowWeather", [](MenuTest& t) { return t.Open(t.panels.weather->Panel_Weather); }},
      {"ShowTime", [](MenuTest& t) { return t.Open(t.panels.weather->Panel_Time); }},
      {"CaptureRenderTexture", [](MenuTest& t) { return t.panels.screenShot->IsTakeShot; }},
      {"Share", [](MenuTest& t) { return t.panels.share->isOpen(); }},
      {"ShowRatePanel", [](MenuTest& t) { return t.Open(t.menu().RatePanel) && Time::timeScale() == 0; }},
      {"ShowExitPanel", [](MenuTest& t) { return t.Open(t.menu().ExitPanel) && Time::timeScale() == 0; }},
      {"Exit", [](MenuTest& t) { return t.eng->application().quitRequested; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    if (std::string(c.button) == "Exit") menu().ShowExitPanel();  // its button is on that panel
    GameObject* go = Find(c.button);
    ASSERT_NE(go, nullptr);
    auto* button = go->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    button->Press();
    EXPECT_TRUE(c.happened(*this));
    // Back to the plain menu for the next button.
    menu().HideDressPanel();
    panels.weather->Hide();
    panels.share->CloseShareDialog();
    for (auto* panel : {&menu().MoreAppPanel, &menu().RatePanel, &menu().ExitPanel}) (*panel)->SetActive(false);
    Time::SetTimeScale(1);
  }
}

// --- container placement -------------------------------------------------------------

struct PlacementCase {
  // Also becomes part of the test's name, after the generator below has replaced the characters
  // that are not allowed there.
  const char* name;
  Vector2 anchorMin, anchorMax;
  // In pixels, for a safe area that starts at x = 0. The full 1600 means no inset.
  float safeWidth;
  Vector2 expected;
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// The root is 1600 x 480 units and centred, so its edges lie at x = -800 and 800 and at y = -240
// and 240. The anchors choose the edge and the offset is added to it: left top gives 10 - 800 =
// -790 and 240 - 5 = 235, and an inset of 100 moves x to -690. Anchors that match no known edge
// leave x and y at 0. The box's own size does not enter into it.
TEST_P(PlacementTest, PlacesAgainstTheEdgeShiftedByTheSafeAreaInset) {
  const PlacementCase& c = GetParam();
  HeadlessSettings screen;
  screen.screenWidth = 1600;
  screen.screenHeight = 480;
  auto eng = MakeHeadlessEngine(screen);
  eng->log().SetEchoToStderr(false);
  // This value is static and outlives the engine of the previous case, so each case sets it before
  // the first step runs the placement.
  PlayerPrefsKey::SafeArea = Rect{0, 0, c.safeWidth, 480};
  RectTransform* root = ui::MakeRect("Root", nullptr, UiRect::Centered({}, {1600, 480}));
  RectTransform* box = ui::MakeRect("Box", root->transform(), UiRect::Centered({}, {100, 50}));
  box->anchorMin = c.anchorMin;
  box->anchorMax = c.anchorMax;
  auto* place = GameObject::Create("Placer")->AddComponent<UIPosition>();
  place->ContainerUGUI = box;
  place->Offset = {10, -5, 3};
  eng->Step();
  EXPECT_FLOAT_EQ(place->SetVec.x, c.expected.x);
  EXPECT_FLOAT_EQ(place->SetVec.y, c.expected.y);
  EXPECT_FLOAT_EQ(place->SetVec.z, 3);
  EXPECT_FLOAT_EQ(box->transform()->localPosition().x, c.expected.x);
}

// 1600 x 480 against the 800 x 480 layout: w = 1600 layout units. A safe area 100 pixels
// narrower than the screen shifts everything by w * 100 / 1600 = 100 units.
INSTANTIATE_TEST_SUITE_P(
    Anchors, PlacementTest,
    ::testing::Values(PlacementCase{"left top", {0, 1}, {0, 1}, 1600, {10 - 800, 240 - 5}},
                      PlacementCase{"left top with inset", {0, 1}, {0, 1}, 1500, {10 - 800 + 100, 240 - 5}},
                      PlacementCase{"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, 1600, {10, -5}},
                      PlacementCase{"right bottom", {1, 0}, {1, 0}, 1600, {800 + 10, -5 - 240}},
                      PlacementCase{"left stretched", {0, 0}, {0, 1}, 1600, {10 - 800, -5}},
                      PlacementCase{"odd anchors", {0.3f, 0.3f}, {0.3f, 0.3f}, 1600, {0, 0}}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "left top with inset" becomes
      // "left_top_with_inset". The cast is needed because isalnum is undefined for negative char
      // values.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Two boxes with the same anchors differ only in IsUpdate. Without it the component disables
// itself after placing its box; with it the component stays enabled and reads the safe area again
// in later frames.
TEST(Placement, WithoutUpdatesItPlacesOnceAndThenSwitchesItselfOff) {
  auto eng = MakeHeadlessEngine();
  eng->log().SetEchoToStderr(false);
  PlayerPrefsKey::SafeArea = Rect{0, 0, 1280, 720};
  RectTransform* box = ui::MakeRect("Box", nullptr, UiRect::Centered({}, {100, 50}));
  box->anchorMin = box->anchorMax = {0, 1};
  auto* once = GameObject::Create("Once")->AddComponent<UIPosition>();
  once->ContainerUGUI = box;
  RectTransform* box2 = ui::MakeRect("Box2", nullptr, UiRect::Centered({}, {100, 50}));
  box2->anchorMin = box2->anchorMax = {0, 1};
  auto* follow = GameObject::Create("Follow")->AddComponent<UIPosition>();
  follow->ContainerUGUI = box2;
  follow->IsUpdate = true;
  eng->RunFrames(3);
  EXPECT_FALSE(once->enabled());
  EXPECT_TRUE(follow->enabled());
  const float before = box2->transform()->localPosition().x;
  PlayerPrefsKey::SafeArea = Rect{0, 0, 1180, 720};  // a notch appears
  // Only the direction is checked: a narrower safe area must push a box on the left edge to the
  // right.
  eng->RunFrames(2);
  EXPECT_GT(box2->transform()->localPosition().x, before);
}

}  // namespace
}  // namespace ptest

namespace ptest {
namespace {

// A window that changes size places the edge rows again, for the new screen and its
// safe area, even after the placement switched itself off.
TEST(Placement, AResizedScreenPlacesTheRowsAgain) {
  HeadlessSettings screen;
  screen.screenWidth = 800;
  screen.screenHeight = 480;
  auto eng = MakeHeadlessEngine(screen);
  eng->log().SetEchoToStderr(false);
  PlayerPrefsKey::SafeArea = Rect{0, 0, 800, 480};
  RectTransform* box = ui::MakeRect("Box", nullptr, UiRect::Centered({}, {100, 50}));
  box->anchorMin = box->anchorMax = {1, 1};
  auto* once = GameObject::Create("Once")->AddComponent<UIPosition>();
  once->ContainerUGUI = box;
  eng->RunFrames(3);
  // The component must be off before the resize. Only then does the later move show that a new
  // screen size reaches a placement that is already disabled.
  ASSERT_FALSE(once->enabled());
  EXPECT_FLOAT_EQ(box->transform()->localPosition().x, 400);
  eng->screen().width = 1920;
  eng->screen().height = 1080;
  // The new safe area is given to the screen alone. The last check expects it in
  // PlayerPrefsKey::SafeArea as well, which this test itself set only for the old size.
  eng->screen().safeArea = Rect{0, 0, 1920, 1080};
  eng->RunFrames(3);
  // 1920 x 1080 against the 480-unit height: 853.3 units wide, the right edge at half.
  EXPECT_NEAR(box->transform()->localPosition().x, 1920.0f / (1080.0f / 480.0f) / 2, 0.01f);
  // The parentheses around the rectangle keep its commas from being taken as separators between
  // the macro's arguments.
  EXPECT_EQ(PlayerPrefsKey::SafeArea, (Rect{0, 0, 1920, 1080}));
}

}  // namespace
}  // namespace ptest
