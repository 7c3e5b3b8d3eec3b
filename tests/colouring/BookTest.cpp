// The colouring book as the player meets it: taps fill one region one frame later,
// undo and redo, the saved history across runs, the finish reward, pan and zoom, the
// clear-picture dialog and the book's design events.
#include "tests/colouring/BookFixture.h"

#include "app/PlayerPrefsKey.h"
#include "content/minigames_colouring/ColouringPictures.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include <fstream>

#include "engine/platform/PlatformServices.h"
#include "engine/platform/PngCodec.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/sdk/ads/AdSdkSystem.h"
#include "engine/ui/Button.h"

using namespace engine;
using namespace booktest;

namespace {

// Three regions side by side, split by black columns at x = 8 and x = 16; any two of
// them painted still leave more than 300 white pixels, so the finish dialog stays away.
TexturePtr ThreeBands() {
  // Columns 8 and 16 are black, so the bands are 8, 7 and 7 columns wide: 384, 336 and 336 white
  // pixels, 1056 in all. Painting the left band and one other leaves 336, which is the tightest
  // case.
  return Picture(24, 48, [](int x, int) { return x == 8 || x == 16; });
}

// Compares whole colours exactly, alpha included, so a pixel that is off by one in a single
// channel is not counted.
int Count(const Texture2D& t, Color32 c) {
  int n = 0;
  for (auto& p : t.pixels()) n += p == c;
  return n;
}

// The object and its Button must exist, because neither lookup is checked; call it after the
// picture scene is open.
bool Interactable(const char* name) {
  return GameObject::Find(name)->GetComponent<Button>()->interactable();
}

// ---- taps, fills and history ----------------------------------------------------

TEST_F(Book, ATapFillsTheRegionUnderItOneFrameLaterAndRecordsIt) {
  // The tap is played by hand here instead of with Tap, because the test has to look at the
  // texture between the release and the fill.
  MakeBook({{ThreeBands()}});
  OpenPicture(0, 0);
  Brush(kRed);
  auto tex = OpenTexture();
  Vector2 p = ScreenOf(3, 5);
  In().PointerDown(0, p);
  eng->Step();
  In().PointerUp(0, p);
  eng->Step();
  EXPECT_EQ(FloodFill::instance->pending(), 1) << "the fill waits for the next frame";
  EXPECT_EQ(tex->GetPixel(3, 5), kWhite);
  eng->Step();
  // Two far-apart pixels of the left band, then the line and the first column behind it: the fill
  // must reach the band's edges and must not leak across column 8.
  EXPECT_EQ(tex->GetPixel(0, 0), kRed);
  EXPECT_EQ(tex->GetPixel(7, 23), kRed);
  EXPECT_EQ(tex->GetPixel(8, 5), kBlack);
  EXPECT_EQ(tex->GetPixel(9, 5), kWhite);
  // Exactly 384 red pixels means columns 0 to 7 over the full height and nothing else.
  EXPECT_EQ(Count(*tex, kRed), 8 * 48);
  auto& h = Open().history;
  ASSERT_EQ(h.elements.size(), 1u);
  // The pointer is the index of the last step in effect: 0 after one fill, -1 when nothing is left
  // to undo.
  EXPECT_EQ(h.pointer, 0);
  EXPECT_EQ(h.elements[0].newColor, kRed);
  EXPECT_EQ(h.elements[0].oldColor, kWhite);
  EXPECT_NEAR(h.elements[0].position.x, 3.5f, 0.05f) << "the fill point keeps its fraction";
  EXPECT_TRUE(Interactable("UndoButton"));
  EXPECT_FALSE(Interactable("RedoButton"));
}

// The colour picker: the "+" opens a panel of swatches and stops painting; a swatch
// gives the picker's brush its colour and chooses it; that colour is painted over like
// any other, and each fill sends a splash out that fades away.
TEST_F(Book, ThePickerGivesItsBrushAnyColourAndFillsSplash) {
  MakeBook({{ThreeBands()}});
  OpenPicture(0, 0);
  // Presses a control with a real pointer at its screen centre, so the touch also has the chance
  // to reach the picture underneath. A failed ASSERT_NE leaves the lambda alone; the test body
  // carries on.
  auto press = [&](const char* name) {
    auto* rt = RectTransform::Of(GameObject::Find(name));
    ASSERT_NE(rt, nullptr) << name;
    In().PointerDown(0, rt->ScreenCenter());
    eng->Step();
    In().PointerUp(0, rt->ScreenCenter());
    eng->RunFrames(2);
  };
  press("ColourPickerButton");
  // The pointer is kept because the picker is checked again after it has closed.
  GameObject* picker = GameObject::Find("ColourPicker");
  ASSERT_TRUE(picker && picker->activeSelf());
  EXPECT_FALSE(PaintShapes::GameManager::instance->interactable) << "no painting under the picker";
  press("PickerCanvas/ColourPicker/PickerBox/Swatch12");
  EXPECT_FALSE(picker->activeSelf());
  EXPECT_TRUE(PaintShapes::GameManager::instance->interactable);
  ::Brush* custom = PaintShapes::GameManager::instance->currentBrush.get();
  ASSERT_NE(custom, nullptr);
  // The swatch's colour is read from the brush, not written into the test. It has to differ from
  // kRed, or the later red fill would be a same-colour tap that does nothing.
  const Color32 picked = custom->value;
  EXPECT_NE(picked, kRed);
  auto tex = OpenTexture();
  Tap(3, 5);
  EXPECT_EQ(tex->GetPixel(3, 5), picked);
  EXPECT_TRUE(GameObject::Find("SplashCanvas/Splash")) << "the fill splashes";
  // Half a second is more than the splash's lifetime; straight after the tap it must still be
  // there.
  eng->RunSeconds(0.5);
  EXPECT_FALSE(GameObject::Find("SplashCanvas/Splash")) << "and the splash fades away";
  Brush(kRed);
  Tap(3, 5);
  EXPECT_EQ(tex->GetPixel(3, 5), kRed) << "a picked colour can be painted over";
  // Lets the red fill's splash fade before the undo. Otherwise a splash found at the end of the
  // test could be a leftover from this fill and not one made by the undo.
  eng->RunSeconds(0.5);
  UIEvents::instance->UndoClickEvent();
  eng->RunFrames(2);
  EXPECT_EQ(tex->GetPixel(3, 5), picked) << "and undone back to";
  // A tap beside the picker's box closes it without painting.
  press("ColourPickerButton");
  ASSERT_TRUE(picker->activeSelf());
  // The whole texture is compared afterwards, so a fill anywhere in the picture would be noticed,
  // not just one under the tap.
  const std::vector<Color32> before = tex->pixels();
  In().PointerDown(0, {20, 20});
  eng->Step();
  In().PointerUp(0, {20, 20});
  eng->RunFrames(3);
  EXPECT_FALSE(picker->activeSelf());
  EXPECT_EQ(tex->pixels(), before) << "the tap closed the picker and painted nothing";
  EXPECT_TRUE(PaintShapes::GameManager::instance->interactable);
  EXPECT_FALSE(GameObject::Find("SplashCanvas/Splash")) << "undo does not splash";
}

// Three taps that must be refused: on an outline, on a region that already has the brush's colour,
// and on a colour outside the allowed set. A refused tap must leave no history step either, or
// undo would appear to do nothing.
TEST_F(Book, OutlinesSameColourAndColoursNotAllowedDoNothing) {
  MakeBook({{ThreeBands()}});
  OpenPicture(0, 0);
  Brush(kRed);
  auto tex = OpenTexture();
  Tap(8, 5);  // the black line
  Tap(3, 5);
  ASSERT_EQ(Open().history.elements.size(), 1u);
  Tap(3, 5);  // red over red
  // A colour no brush has (painted behind the book's back) may not be replaced.
  tex->SetPixel(20, 20, Color32{1, 2, 3, 255});
  // Blue is itself an allowed colour. The refusal comes from the colour being replaced, which
  // belongs to no brush.
  Brush(kBlue);
  Tap(20, 20);
  EXPECT_EQ(Open().history.elements.size(), 1u);
  EXPECT_EQ(tex->GetPixel(8, 5), kBlack);
  EXPECT_EQ(tex->GetPixel(20, 20), (Color32{1, 2, 3, 255}));
}

// Walks the pointer down and up a three-step history, past its lower end, and then branches off
// with a new fill.
TEST_F(Book, UndoRestoresInReverseAndANewFillDropsTheUndoneSteps) {
  MakeBook({{ThreeBands()}});
  OpenPicture(0, 0);
  auto tex = OpenTexture();
  // All three fills hit the same band, so the old colour of one step is the new colour of the step
  // before: white to red, red to green, green to blue. Undoing in any other order would give the
  // wrong colour.
  for (Color32 c : {kRed, kGreen, kBlue}) {
    Brush(c);
    Tap(3, 5);
  }
  auto& h = Open().history;
  ASSERT_EQ(h.elements.size(), 3u);
  EXPECT_EQ(tex->GetPixel(0, 0), kBlue);
  UIEvents::instance->UndoClickEvent();
  eng->RunFrames(2);
  EXPECT_EQ(tex->GetPixel(0, 0), kGreen);
  UIEvents::instance->UndoClickEvent();
  eng->RunFrames(2);
  EXPECT_EQ(tex->GetPixel(0, 0), kRed);
  // Two undos bring the pointer from 2 to 0. One step is still in effect and two are undone, so
  // both buttons are on.
  EXPECT_EQ(h.pointer, 0);
  EXPECT_TRUE(Interactable("UndoButton"));
  EXPECT_TRUE(Interactable("RedoButton"));
  UIEvents::instance->RedoClickEvent();
  eng->RunFrames(2);
  EXPECT_EQ(tex->GetPixel(0, 0), kGreen);
  // The redo put the pointer at 1, so it takes two more undos to get to -1 and the blank picture.
  UIEvents::instance->UndoClickEvent();
  eng->RunFrames(2);
  UIEvents::instance->UndoClickEvent();
  eng->RunFrames(2);
  EXPECT_EQ(tex->GetPixel(0, 0), kWhite);
  EXPECT_EQ(h.pointer, -1);
  EXPECT_FALSE(Interactable("UndoButton"));
  EXPECT_TRUE(Interactable("RedoButton"));
  UIEvents::instance->UndoClickEvent();  // nothing left to undo
  eng->RunFrames(2);
  EXPECT_EQ(h.pointer, -1);
  // From -1 the redo must start with step 0, the red fill, even after the undo that had nothing to
  // do.
  UIEvents::instance->RedoClickEvent();
  eng->RunFrames(2);
  EXPECT_EQ(tex->GetPixel(0, 0), kRed);
  Brush(kGreen);
  // The pointer is at 0 with three steps stored. The fill cuts off steps 1 and 2 and adds itself
  // as the new step 1, leaving two steps and nothing to redo.
  Tap(12, 5);  // a new step after undos drops the undone ones
  ASSERT_EQ(h.elements.size(), 2u);
  EXPECT_EQ(h.elements[0].newColor, kRed);
  EXPECT_EQ(h.elements[1].newColor, kGreen);
  EXPECT_EQ(h.pointer, 1);
  EXPECT_FALSE(Interactable("RedoButton"));
}

TEST_F(Book, MissingUndoRedoButtonsAreLoggedNotFatal) {
  // No book is built in this test, so there are no undo and redo buttons to find; the call has to
  // report that and return.
  ShapesManager::History h;
  ShapesManager::CheckUnDoRedoButtonsStatus(h);
  EXPECT_TRUE(eng->log().Contains("Undefined Undo/Redo references", LogLevel::Error));
}

// ---- saved history --------------------------------------------------------------

TEST_F(Book, HistoryIsSavedInTheStoreAndReplayedOnTheNextRun) {
  // Two albums of different length, with the second picture of the first one opened, so that a
  // mix-up of album and shape numbers in the saved keys would show.
  MakeBook({{ThreeBands(), ThreeBands()}, {ThreeBands()}});
  OpenPicture(0, 1);
  Brush(kRed);
  Tap(3, 5);
  Brush(kGreen);
  Tap(12, 5);
  Brush(kBlue);
  Tap(3, 5);  // the left band: red, then blue
  // The fourth fill is undone below, which leaves the pointer at 2 with four steps stored.
  Tap(20, 5);
  UIEvents::instance->UndoClickEvent();  // the right band's blue stays redoable
  eng->RunFrames(2);
  // Pausing the application is what triggers the save here.
  eng->SetApplicationPaused(true);
  EXPECT_TRUE(eng->log().Contains("Saving Data..."));

  // The default of 99 tells a missing key from a saved value. The size counts the undone step as
  // well: four steps, the last one in effect being number 2.
  EXPECT_EQ(PlayerPrefs::GetInt("Album0-Shape1-HistoryPointer", 99), 2);
  EXPECT_EQ(PlayerPrefs::GetInt("Album0-Shape1-HistorySize", 99), 4);
  // Pictures that were not painted are saved too, as an empty history with pointer -1 and size 0.
  EXPECT_EQ(PlayerPrefs::GetInt("Album0-Shape0-HistoryPointer", 99), -1);
  EXPECT_EQ(PlayerPrefs::GetInt("Album0-Shape0-HistorySize", 99), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("Album1-Shape0-HistorySize", 99), 0);
  // Colours are stored as red, green, blue and alpha in decimal, separated by commas.
  EXPECT_EQ(PlayerPrefs::GetString("Album0-Shape1-Element0-newColor"), "230,57,70,255");
  EXPECT_EQ(PlayerPrefs::GetString("Album0-Shape1-Element0-oldColor"), "255,255,255,255");
  // Element 2 is the third fill, blue over the red left band, so its old colour is red and not
  // white.
  EXPECT_EQ(PlayerPrefs::GetString("Album0-Shape1-Element2-oldColor"), "230,57,70,255");
  EXPECT_EQ(PlayerPrefs::GetString("Album0-Shape1-Element2-newColor"), "69,123,220,255");
  // Element 1 is the tap on pixel 12, stored as about 12.5. The fraction must survive the trip
  // through text, with a point as the decimal mark because the comma already separates the two
  // coordinates.
  std::string pos = PlayerPrefs::GetString("Album0-Shape1-Element1-position");
  Vector2 p;
  ASSERT_TRUE(DataManager::ParsePosition(pos, &p)) << pos;
  EXPECT_NEAR(p.x, 12.5f, 0.05f);
  EXPECT_NE(pos.find('.'), std::string::npos);
  // Taken with the right band undone, so the replay must leave that band white to match it.
  auto before = OpenTexture()->pixels();

  // The store outlives the engine, while the book and its textures are made anew; the painted
  // pixels can come back from the saved steps alone.
  StartEngine();  // the next run of the game
  MakeBook({{ThreeBands(), ThreeBands()}, {ThreeBands()}});
  OpenPicture(0, 1);
  EXPECT_TRUE(eng->log().Contains("Loading shapes is done"));
  EXPECT_EQ(OpenTexture()->pixels(), before);
  EXPECT_EQ(OpenTexture()->GetPixel(0, 0), kBlue) << "the latest fill of a region wins the replay";
  auto& h = Open().history;
  // The undone step is loaded but not painted, which is why redo is available straight after the
  // start.
  EXPECT_EQ(h.elements.size(), 4u);
  EXPECT_EQ(h.pointer, 2);
  EXPECT_TRUE(Interactable("RedoButton"));
  UIEvents::instance->RedoClickEvent();
  eng->RunFrames(2);
  EXPECT_EQ(OpenTexture()->GetPixel(20, 5), kBlue);
  // Two undos are requested with no frame between them, and both must take effect: the pointer
  // goes from 3 to 1, the right band turns white and the left one goes from blue back to red.
  UIEvents::instance->UndoClickEvent();
  UIEvents::instance->UndoClickEvent();
  eng->RunFrames(3);
  EXPECT_EQ(OpenTexture()->GetPixel(0, 0), kRed) << "undo after a replay goes back through the saved steps";
}

TEST_F(Book, ASavedStepFarOutsideThePictureEndsItsHistoryThere) {
  // The save is written by hand before the book is built, since the book reads it while loading.
  // Step 0 is good; step 1 holds a number that parses but lies far beyond a picture 24 pixels
  // wide.
  PlayerPrefs::SetInt("Album0-Shape0-HistoryPointer", 1);
  PlayerPrefs::SetInt("Album0-Shape0-HistorySize", 2);
  PlayerPrefs::SetString("Album0-Shape0-Element0-position", "3.0,5.0");
  PlayerPrefs::SetString("Album0-Shape0-Element0-oldColor", "255,255,255,255");
  PlayerPrefs::SetString("Album0-Shape0-Element0-newColor", "230,57,70,255");
  PlayerPrefs::SetString("Album0-Shape0-Element1-position", "1e30,5.0");
  PlayerPrefs::SetString("Album0-Shape0-Element1-oldColor", "255,255,255,255");
  PlayerPrefs::SetString("Album0-Shape0-Element1-newColor", "69,123,220,255");
  MakeBook({{ThreeBands()}});
  OpenPicture(0, 0);
  EXPECT_TRUE(eng->log().Contains("Colouring history of Album0-Shape0 is damaged at step 1"));
  // The history is cut in front of the bad step: size 2 becomes 1, and the pointer moves from 1 to
  // 0 so that it still names an existing step.
  EXPECT_EQ(Open().history.elements.size(), 1u);
  EXPECT_EQ(Open().history.pointer, 0);
  EXPECT_EQ(OpenTexture()->GetPixel(3, 5), kRed);
}

TEST_F(Book, QuittingTheGameSavesTheHistory) {
  MakeBook({{ThreeBands()}});
  OpenPicture(0, 0);
  Brush(kRed);
  Tap(3, 5);
  StartEngine();  // no pause first: the engine ends with the store still open
  // Read before the new book is built, so the value can only come from the save made while the
  // first engine was ending.
  EXPECT_EQ(PlayerPrefs::GetInt("Album0-Shape0-HistorySize", 0), 1);
  MakeBook({{ThreeBands()}});
  OpenPicture(0, 0);
  EXPECT_EQ(OpenTexture()->GetPixel(0, 0), kRed);
}

TEST_F(Book, LeavingTheBookSavesAndADamagedSaveKeepsTheGoodSteps) {
  MakeBook({{ThreeBands()}});
  OpenPicture(0, 0);
  Brush(kRed);
  Tap(3, 5);
  Tap(12, 5);
  // Leaving destroys the book's manager, so the history has to reach the store before that
  // happens.
  UIEvents::instance->LeaveApp();
  eng->RunFrames(3);
  EXPECT_FALSE(ShapesManager::instance);
  EXPECT_EQ(PlayerPrefs::GetInt("Album0-Shape0-HistorySize", 0), 2);
  // Two of the four colour parts are gone, so step 1 can no longer be read, while step 0 stays
  // intact.
  PlayerPrefs::SetString("Album0-Shape0-Element1-newColor", "230,57");
  PlayerPrefs::Save();

  StartEngine();
  MakeBook({{ThreeBands()}});
  OpenPicture(0, 0);
  EXPECT_TRUE(eng->log().Contains("damaged", LogLevel::Warning));
  // The good step is still replayed: the left band is red, the middle one is white again, and the
  // pointer has moved from 1 to 0.
  EXPECT_EQ(Open().history.elements.size(), 1u);
  EXPECT_EQ(Open().history.pointer, 0);
  EXPECT_EQ(OpenTexture()->GetPixel(0, 0), kRed);
  EXPECT_EQ(OpenTexture()->GetPixel(12, 5), kWhite);
}

// ---- finishing a picture --------------------------------------------------------

TEST_F(Book, FinishingAPicturePaysTenCoinsOnceEverAndShowsTheEffect) {
  // Two identical pictures, so the test can see that finishing the second one marks that picture
  // and not its neighbour.
  MakeBook({{TwoHalves(), TwoHalves()}});
  OpenPicture(0, 1);
  int coins = PlayerPrefsKey::GetGameCoins();
  Brush(kRed);
  Tap(3, 5);  // 264 white pixels left
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), coins + 10);
  // The reward mark is keyed by album and then picture, both counted from 0.
  EXPECT_EQ(PlayerPrefs::GetInt("PaintState_0_1", 0), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("PaintState_0_0", 0), 0);
  GameObject* panel = GameObject::Find("Panel_Complete");
  ASSERT_NE(panel, nullptr) << "the completion dialog is shown";
  GameObject* fx = GameObject::Find("CameraEffect");
  ASSERT_NE(fx, nullptr);
  // The effect is the first child of CameraEffect. It is on while the dialog is shown, and
  // HideComplete must switch it off together with the panel.
  EXPECT_TRUE(fx->transform()->GetChild(0)->gameObject()->activeSelf());
  UIEvents::instance->HideComplete(panel->transform()->Find("YesButton")->gameObject());
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(fx->transform()->GetChild(0)->gameObject()->activeSelf());

  // This fill also ends below the limit on white pixels, so it meets the finish rule again; the
  // stored mark is what holds back the second payment.
  Brush(kGreen);
  Tap(20, 5);  // still complete, already paid
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), coins + 10);
  EXPECT_EQ(GameObject::Find("Panel_Complete"), nullptr);
  eng->SetApplicationPaused(true);

  StartEngine();
  MakeBook({{TwoHalves(), TwoHalves()}});
  OpenPicture(0, 1);
  // A null button must be accepted without clearing the picture or failing.
  UIEvents::instance->TrashConfirmDialogEvent(nullptr);
  GameObject* yes = nullptr;
  UIEvents::instance->ShowTrashConfirmDialog();
  yes = GameObject::Find("TrashConfirmDialog")->transform()->Find("YesButton")->gameObject();
  UIEvents::instance->TrashConfirmDialogEvent(yes);
  // Clearing the replayed picture makes the left half white again, so the blue fill below finishes
  // it a second time, now in a new run.
  eng->RunFrames(3);
  Brush(kBlue);
  Tap(3, 5);
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), coins + 10) << "a later run does not pay again";
  EXPECT_EQ(GameObject::Find("Panel_Complete"), nullptr);
}

// The white count behind the finish rule is carried from fill to fill; it has to stay
// the true count through undo and redo, and through a picture changed by other code.
TEST_F(Book, TheFinishRuleCountsWhiteTrulyThroughUndoRedoAndOutsideChanges) {
  MakeBook({{ThreeBands()}});
  OpenPicture(0, 0);
  auto tex = OpenTexture();
  int coins = PlayerPrefsKey::GetGameCoins();
  Brush(kRed);
  Tap(3, 5);
  Tap(12, 5);  // two bands red: 336 white left, not finished
  // 1056 white pixels less 384 and 336 leaves 336, just above the finish limit.
  EXPECT_EQ(FloodFill::instance->WhitePixels(tex), 336);
  UIEvents::instance->UndoClickEvent();
  eng->RunFrames(3);
  // The undo gives the middle band back, so the carried count must rise to 672. It is checked
  // against a fresh count of the pixels.
  EXPECT_EQ(FloodFill::instance->WhitePixels(tex), Count(*tex, kWhite));
  UIEvents::instance->RedoClickEvent();
  eng->RunFrames(3);
  EXPECT_EQ(FloodFill::instance->WhitePixels(tex), 336);
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), coins);
  // Other code blackens the last band but its bottom row, not through a fill. Colouring
  // that row leaves no white at all: the picture is finished, which a count carried on
  // from before the change (329 left) would miss.
  for (int y = 1; y < 48; ++y)
    for (int x = 17; x < 24; ++x) tex->SetPixel(x, y, kBlack);
  tex->Apply();
  Brush(kGreen);
  // Row 0 still has seven white pixels, in columns 17 to 23, so the fill is accepted and takes the
  // last white there is.
  Tap(20, 0);
  EXPECT_EQ(Count(*tex, kWhite), 0);
  EXPECT_EQ(FloodFill::instance->WhitePixels(tex), 0);
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), coins + 10);
}

// ---- the clear-picture dialog ---------------------------------------------------

TEST_F(Book, TheTrashDialogStopsPaintingAndYesClearsNoKeeps) {
  MakeBook({{ThreeBands()}});
  OpenPicture(0, 0);
  Brush(kRed);
  // Red and then green on the left band, then green on the right: three steps in two bands.
  // Clearing must unwind both fills of the left band to get back to white.
  Tap(3, 5);
  Brush(kGreen);
  Tap(3, 5);
  Tap(20, 5);
  auto tex = OpenTexture();
  auto painted = tex->pixels();

  UIEvents::instance->ShowTrashConfirmDialog();
  GameObject* dialog = GameObject::Find("TrashConfirmDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(PaintShapes::GameManager::instance->interactable);
  Tap(12, 5);  // a tap while the dialog is open paints nothing
  EXPECT_EQ(tex->pixels(), painted);
  // The handler learns the answer from the button object it is given, so the same call serves Yes
  // and No.
  UIEvents::instance->TrashConfirmDialogEvent(dialog->transform()->Find("NoButton")->gameObject());
  eng->RunFrames(2);
  EXPECT_TRUE(eng->log().Contains("Trash Confirm Dialog : No button clicked"));
  EXPECT_FALSE(dialog->activeSelf());
  EXPECT_TRUE(PaintShapes::GameManager::instance->interactable);
  EXPECT_EQ(tex->pixels(), painted);
  EXPECT_EQ(Open().history.elements.size(), 3u);

  UIEvents::instance->ShowTrashConfirmDialog();
  UIEvents::instance->TrashConfirmDialogEvent(dialog->transform()->Find("YesButton")->gameObject());
  eng->RunFrames(3);
  EXPECT_TRUE(eng->log().Contains("Trash Confirm Dialog : Yes button clicked"));
  // Both black columns stay, so a blank picture has 22 white columns of 48 pixels.
  EXPECT_EQ(Count(*tex, kWhite), 22 * 48) << "every fill undone";
  // Clearing empties the history instead of moving the pointer back, so the cleared fills cannot
  // be redone.
  EXPECT_TRUE(Open().history.elements.empty());
  EXPECT_EQ(Open().history.pointer, -1);
  EXPECT_FALSE(Interactable("UndoButton"));
  EXPECT_FALSE(Interactable("RedoButton"));
  EXPECT_TRUE(PaintShapes::GameManager::instance->interactable);
  // Yes and No send the same event name, so the two answers above give a count of two.
  int trashEvents = 0;
  for (auto& n : DesignEvents()) trashEvents += n == "GamePaint:TrashConfirmDialogEvent";
  EXPECT_EQ(trashEvents, 2);
  EXPECT_TRUE(Sent("GamePaint:ShowTrashConfirmDialog"));
}

// ---- pan and zoom ---------------------------------------------------------------

class PanZoom : public Book {
 protected:
  void SetUp() override {
    Book::SetUp();
    MakeBook({{ThreeBands()}});
    OpenPicture(0, 0);
    // Set by hand because no mouse enters the picture in these tests, and panning needs the flag
    // on.
    PaintShapes::GameManager::instance->pointerInShapeArea = true;
    cam = PaintShapes::GameManager::instance->middleCamera.get();
    drag = cam->gameObject()->GetComponent<CameraDrag>();
    zoom = cam->gameObject()->GetComponent<CameraZoom>();
  }
  // The camera glides towards the wanted size, so checks on its real size have to wait for it to
  // arrive.
  void Settle() { eng->RunSeconds(2.0); }
  // Drags one finger from `from` by `by` screen pixels in steps and lets go.
  void Drag(Vector2 from, Vector2 by, bool release = true) {
    In().PointerDown(0, from);
    eng->Step();
    // Twenty small moves with a frame after each, so the camera code sees a moving finger and not
    // a single jump.
    for (int i = 1; i <= 20; ++i) {
      In().PointerMove(0, from + by * (static_cast<float>(i) / 20));
      eng->Step();
    }
    // The finger stays down for a second so the smoothed camera can catch up before the release.
    // With release set to false finger 0 is still down on return, and the caller must lift it.
    eng->RunSeconds(1.0);
    if (release) {
      In().PointerUp(0, from + by);
      eng->Step();
      eng->RunFrames(2);
    }
  }
  // An orthographic camera shows twice its size in height; 720 pixels at size 5, for example, make
  // 72 pixels per unit. The main camera is measured here, not the zoomed one in cam.
  float PixelsPerUnit() { return static_cast<float>(eng->screen().height) / (2 * Camera::main()->orthographicSize); }
  Camera* cam = nullptr;
  CameraDrag* drag = nullptr;
  CameraZoom* zoom = nullptr;
};

// At the starting size the view already covers its whole range, so the limits leave the camera no
// room to move and it stays at 0, 0.
TEST_F(PanZoom, AtTheStartingZoomThePictureCannotBePanned) {
  Drag(ScreenOf(12, 12), {-300, 200});
  EXPECT_NEAR(cam->transform()->position().x, 0, 1e-4);
  EXPECT_NEAR(cam->transform()->position().y, 0, 1e-4);
}

TEST_F(PanZoom, ZoomedInOneUnitItPansOneUnitUpAndAspectSideways) {
  // This is the wanted size, shared as a static; the camera's own size follows over the next
  // frames.
  CameraZoom::currentOrthographicSize = 4;
  Settle();
  EXPECT_NEAR(cam->orthographicSize, 4, 0.01);
  // Twice what the limits allow, staying over the picture (panning stops off it).
  float far = 3 * PixelsPerUnit();
  Vector2 from = ScreenOf(12, 24);  // the middle of the screen
  // The finger goes left and down, so the camera goes right and up. It is kept down so the next
  // move continues the same drag.
  Drag(from, {-far, -far}, false);
  // Going from size 5 to 4 frees one unit upwards. The view's half width is its size times the
  // aspect, so sideways it frees one aspect.
  EXPECT_NEAR(cam->transform()->position().x, cam->aspect(), 0.02);
  EXPECT_NEAR(cam->transform()->position().y, 1, 0.02);
  // The axis was re-anchored on the limit: moving back moves the camera at once.
  // Touch points count in the zoomed camera's units: half a screen unit is 0.4 here.
  Vector2 at = from + Vector2{-far, -far};
  // Half a unit on the main camera is 0.5 * 4 / 5 = 0.4 at size 4, so the camera goes from 1 to
  // 0.6 upwards. Had the extra drag beyond the limit been remembered, this small move back would
  // not have shown.
  In().PointerMove(0, at + Vector2{0.5f * PixelsPerUnit(), 0.5f * PixelsPerUnit()});
  eng->RunSeconds(1.0);
  EXPECT_NEAR(cam->transform()->position().x, cam->aspect() - 0.4f, 0.05);
  EXPECT_NEAR(cam->transform()->position().y, 0.6f, 0.05);
  In().PointerUp(0, at);
  eng->RunFrames(2);
  EXPECT_FALSE(CameraDrag::touchBegan);
}

TEST_F(PanZoom, ADragThatEndsOverThePictureDoesNotFillButAShortOneDoes) {
  CameraZoom::currentOrthographicSize = 4;
  Settle();
  Brush(kRed);
  // The move is 50 pixels long, enough to count as a pan, so the release over the picture must not
  // be taken for a tap.
  Drag(ScreenOf(3, 5), {30, 40});
  EXPECT_TRUE(CameraDrag::isCameraMoved);
  EXPECT_EQ(OpenTexture()->GetPixel(3, 5), kWhite);
  EXPECT_TRUE(Open().history.elements.empty());
  // A wobble of a few pixels (well under 0.05 world units) is still a tap.
  Vector2 p = ScreenOf(3, 5);
  In().PointerDown(0, p);
  eng->Step();
  In().PointerMove(0, p + Vector2{0.5f, 0});
  eng->Step();
  In().PointerUp(0, p + Vector2{0.5f, 0});
  eng->RunFrames(3);
  // The flag from the earlier drag must be cleared for the new touch, or this tap would be
  // swallowed as well.
  EXPECT_FALSE(CameraDrag::isCameraMoved);
  EXPECT_EQ(Open().history.elements.size(), 1u);
}

TEST_F(PanZoom, PinchWheelAndButtonsMoveTheWantedSizeWithinItsScope) {
  // Spreading two fingers by 100 pixels lowers the wanted size by 1.
  In().PointerDown(0, {500, 360});
  In().PointerDown(1, {700, 360});
  eng->Step();
  // Each finger moves 50 pixels outwards, so the gap grows from 200 to 300 and the wanted size
  // drops from 5 to 4.
  for (int i = 1; i <= 10; ++i) {
    In().PointerMove(0, {500.0f - 5 * static_cast<float>(i), 360});
    In().PointerMove(1, {700.0f + 5 * static_cast<float>(i), 360});
    eng->Step();
  }
  EXPECT_TRUE(CameraZoom::isCameraZooming);
  EXPECT_NEAR(CameraZoom::currentOrthographicSize, 4, 1e-3);
  // Spreading much further stops at the smallest size.
  for (int i = 1; i <= 10; ++i) {
    // Another 600 pixels of spread would lower the size by 6, from 4 to -2; the scope stops it at
    // 2.
    In().PointerMove(0, {450.0f - 30 * static_cast<float>(i), 360});
    In().PointerMove(1, {750.0f + 30 * static_cast<float>(i), 360});
    eng->Step();
  }
  EXPECT_NEAR(CameraZoom::currentOrthographicSize, 2, 1e-3);
  In().PointerUp(0, {150, 360});
  In().PointerUp(1, {1050, 360});
  // Once both fingers are up the zooming flag must go off, and the camera gets time to reach the
  // wanted size.
  eng->RunSeconds(2.0);
  EXPECT_FALSE(CameraZoom::isCameraZooming);
  EXPECT_NEAR(cam->orthographicSize, 2, 0.01);

  // The reset brings back the starting size and is reported.
  UIEvents::instance->ResetZoom();
  // The reset changes the wanted size at once, with no frame in between.
  EXPECT_NEAR(CameraZoom::currentOrthographicSize, 5, 1e-4);
  EXPECT_TRUE(Sent("GamePaint:ResetZoom"));

  // Holding zoom-in for a second lowers the wanted size by 5 (and the scope keeps it at
  // 2); panning stops while the button is held.
  zoom->OnZoomInPress();
  EXPECT_FALSE(CameraDrag::isRunning);
  zoom->cameraScope = {-100, 100};  // wide open, to measure the hold alone
  float before = CameraZoom::currentOrthographicSize;
  eng->RunSeconds(1.0);
  // With the scope wide open the size goes from 5 to about 0; the tolerance allows for a small
  // difference in how the frames are counted.
  EXPECT_NEAR(CameraZoom::currentOrthographicSize, before - 5, 0.15);
  zoom->OnZoomInPressRelease();
  EXPECT_TRUE(CameraDrag::isRunning);
  zoom->cameraScope = {2, 5};
  // One step is enough to bring the size back into the restored scope, from about 0 up to 2, with
  // no button held.
  eng->Step();
  EXPECT_NEAR(CameraZoom::currentOrthographicSize, 2, 1e-4);
}

}  // namespace

namespace {

// ---- scene changes, events and leaving ------------------------------------------

TEST_F(Book, ChoosingAnAlbumAndAPictureMovesThroughTheBookWithItsEvents) {
  // This test goes through the real album scenes with the built-in pictures, not a book made by
  // MakeBook.
  eng->scenes().LoadScene("PaintSelectAlbum");
  eng->Step();
  WaitLoaded();
  eng->RunSeconds(0.6);
  ASSERT_TRUE(ShapesManager::instance);
  EXPECT_EQ(ShapesManager::instance->albums.size(), colouring::MakeAlbums(16).size());
  UIEvents::instance->LoadAlbumScene(1);
  // The call and its event count albums from 1, while selectedAlbum counts from 0.
  EXPECT_EQ(ShapesManager::instance->selectedAlbum, 0);
  EXPECT_TRUE(Sent("GamePaint:SelectedAlbum:1"));
  eng->RunFrames(2);
  EXPECT_EQ(eng->scenes().GetActiveScene().name, "PaintAlbum");
  EXPECT_TRUE(Sent("EnterScene:PaintAlbum"));

  // The second picture of the list, by its button.
  Button* entry = GameObject::Find("Shape2")->GetComponent<Button>();
  // The list's objects are named from 1, but the event and lastSelectedShape use the index, so
  // Shape2 is reported as 1.
  entry->Press();
  EXPECT_TRUE(Sent("GamePaint:SelectShape:1"));
  eng->RunFrames(2);
  EXPECT_EQ(eng->scenes().GetActiveScene().name, "PaintGame");
  EXPECT_EQ(ShapesManager::instance->albums[0].lastSelectedShape, 1);
  ASSERT_TRUE(PaintShapes::GameManager::instance);
  const std::string count = std::to_string(ShapesManager::instance->albums[0].shapes.size());
  EXPECT_EQ(PaintShapes::GameManager::instance->shapeOrder->text, "2/" + count);
  EXPECT_TRUE(Open().history.imageReference->gameObject()->activeInHierarchy());
  // Starting at index 1, one press fewer than there are pictures lands just past the end: with
  // five pictures, 1 + 4 = 5 wraps to 0. Going back from there must wrap to the last one.
  for (size_t i = 1; i < ShapesManager::instance->albums[0].shapes.size(); ++i) UIEvents::instance->NextButtonClickEvent();
  EXPECT_EQ(PaintShapes::GameManager::instance->shapeOrder->text, "1/" + count) << "wraps around";
  UIEvents::instance->PreviousButtonClickEvent();
  EXPECT_EQ(PaintShapes::GameManager::instance->shapeOrder->text, count + "/" + count);

  // Empty arguments do nothing.
  UIEvents::instance->AlbumShapeEvent(nullptr);
  UIEvents::instance->BrushClickEvent(nullptr);
  UIEvents::instance->PointerButtonEvent(nullptr);
  // Gives a scene change wrongly requested by one of the null calls time to show.
  eng->RunFrames(2);
  EXPECT_EQ(eng->scenes().GetActiveScene().name, "PaintGame");
}

TEST_F(Book, TheBrushChoiceMovesTheSelectionAndThePointerSetsTheCursor) {
  MakeBook({{ThreeBands()}});
  OpenPicture(0, 0);
  auto* gm = PaintShapes::GameManager::instance.get();
  ::Brush* first = gm->currentBrush.get();
  // A brush is already chosen when the scene opens, and runScale marks the chosen one. Choosing
  // another must clear the mark on the old brush as well as set it on the new one.
  EXPECT_TRUE(first->runScale);
  Brush(kBlue);
  EXPECT_FALSE(first->runScale);
  EXPECT_TRUE(gm->currentBrush->runScale);
  EXPECT_EQ(gm->currentBrush->value, kBlue);
  // Every brush colour may be painted over.
  EXPECT_TRUE(FloodFill::instance->IsAllowed(kBlue));
  EXPECT_TRUE(FloodFill::instance->IsAllowed(kWhite));
  // Both cursor calls also switch pointerInShapeArea, so the cursor's look and the permission to
  // pan change together.
  UIEvents::instance->ChangeCursorToCurrentSprite();
  EXPECT_TRUE(gm->pointerInShapeArea);
  EXPECT_EQ(gm->cursor->sprite, gm->currentBrush->picture);
  UIEvents::instance->ChangeCursorToArrow();
  EXPECT_FALSE(gm->pointerInShapeArea);
  EXPECT_EQ(gm->cursor->sprite, gm->arrowSprite);
}

TEST_F(Book, LeavingTheBookEndsItsSingletonsAndTheNextVisitMakesNewOnes) {
  MakeBook({{ThreeBands()}});
  OpenPicture(0, 0);
  AudioClips* oldClips = AudioClips::instance.get();
  ASSERT_NE(oldClips, nullptr);
  ASSERT_TRUE(oldClips->musicSource);
  EXPECT_TRUE(oldClips->musicSource->isPlaying());
  GameObject::Find("MusicButton")->GetComponent<MusicToggle>()->ToggleMusic();
  EXPECT_TRUE(oldClips->musicSource->mute);
  EXPECT_TRUE(Sent("GamePaint:ToggleMusic"));
  // A Ref turns false once its object is destroyed, so it can be tested after leaving, which a
  // plain pointer could not.
  Ref<GameObject> canvas = ShapesManager::instance->shapesCanvas;
  UIEvents::instance->LeaveApp();
  // Through the scene-change advertisement when one is ready.
  for (int i = 0; i < 60 * 30 && eng->scenes().GetActiveScene().name != "SmallGames"; ++i) {
    AdSdk().Dismiss();  // the player closes it at once
    eng->Step();
  }
  // The loop gives up after 1800 frames, so a change of scene that gets stuck fails here and does
  // not hang the test.
  EXPECT_EQ(eng->scenes().GetActiveScene().name, "SmallGames");
  EXPECT_FALSE(ShapesManager::instance);
  EXPECT_FALSE(FloodFill::instance);
  EXPECT_FALSE(AudioClips::instance);
  EXPECT_FALSE(LoadingDataCanvas::instance);
  // The shapes canvas outlives changes between the book's own scenes, but it must go when the book
  // is left.
  EXPECT_FALSE(canvas);

  eng->scenes().LoadScene("PaintSelectAlbum");
  eng->Step();
  WaitLoaded();
  ASSERT_TRUE(AudioClips::instance);
  EXPECT_TRUE(FloodFill::instance);
  EXPECT_TRUE(ShapesManager::instance);
  // The mute was set on the old music source, which ended with the book; the new source starts
  // without it.
  EXPECT_FALSE(AudioClips::instance->musicSource->mute) << "the music plays again on the next visit";
  EXPECT_TRUE(AudioClips::instance->musicSource->isPlaying());
}

TEST_F(Book, ALaterBookSceneKeepsTheFirstSingletons) {
  MakeBook({{ThreeBands()}});
  ShapesManager* first = ShapesManager::instance.get();
  OpenPicture(0, 0);
  // A second manager, as would appear if a scene brought its own. The one already registered must
  // stay, because the loaded pictures and their histories belong to it.
  auto* copy = GameObject::Create("ShapesManager2")->AddComponent<ShapesManager>();
  (void)copy;
  eng->RunFrames(2);
  EXPECT_EQ(ShapesManager::instance.get(), first);
  // The loading message appears once, so the second manager did not start loading again.
  EXPECT_EQ(eng->log().Count("Loading shapes..."), 1);
}

TEST_F(Book, SharingWaitsForTheCaptureAndSendsThePicture) {
  MakeBook({{ThreeBands()}});
  OpenPicture(0, 0);
  auto* share = GameObject::Find("ShareButton")->GetComponent<NativeShare>();
  std::string captured;
  // Replaces the screen capture with one that just notes the path, so the test decides when the
  // file appears.
  share->captureScreen = [&captured](const std::string& path) { captured = path; };
  auto sheet = std::make_unique<RecordingShareSheet>();
  // The plain pointer is taken before the sheet is moved into the platform services, which own it
  // from then on.
  RecordingShareSheet* rec = sheet.get();
  eng->System<PlatformServices>().SetShareSheet(std::move(sheet));
  share->ShareScreenshotWithText("Look at my picture");
  EXPECT_FALSE(share->shareButton->interactable());
  // The capture is requested within the call itself, before any frame has run.
  ASSERT_FALSE(captured.empty());
  EXPECT_NE(captured.find("Colouring_"), std::string::npos);
  eng->RunSeconds(0.5);
  EXPECT_TRUE(rec->shared.empty()) << "no file yet: nothing shared, button stays off";
  EXPECT_FALSE(share->shareButton->interactable());
  // The capture lands: a small PNG of the picture.
  PixelImage img;
  // Four by four pixels with four bytes each: 64 bytes, matching the width and height set here.
  img.width = img.height = 4;
  img.rgba.assign(4 * 4 * 4, 200);
  auto bytes = PngCodec().Encode(img);
  ASSERT_TRUE(bytes);
  {
    // The inner block closes the stream, so the whole file is on disk before the engine next looks
    // for it.
    std::ofstream f(captured, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  }
  eng->RunSeconds(0.2);
  ASSERT_EQ(rec->shared.size(), 1u);
  EXPECT_EQ(rec->shared[0].text, "Look at my picture");
  EXPECT_EQ(rec->shared[0].chooserTitle, "Share via...");
  EXPECT_TRUE(rec->shared[0].picture.has_value());
  // The button comes back after the picture has been handed over, so a second share cannot start
  // while one is waiting.
  EXPECT_TRUE(share->shareButton->interactable());
  EXPECT_TRUE(Sent("GamePaint:Share"));
}

}  // namespace
