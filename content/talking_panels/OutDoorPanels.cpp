/*
 * Builds the outdoor scene's menu and its pop-up panels in code and connects them to the
 * behaviours that run them. BuildOutDoorPanels creates most of those behaviours first, then calls
 * one builder per panel; a builder makes the widgets, binds the buttons to the behaviour's methods
 * and stores the widgets it will need in that behaviour's public fields. From then on a click goes
 * from the button through Bind to the behaviour, which holds the panel to show or hide. The menu
 * is built active, while the panels made by the builders here are left inactive until something
 * opens them. The main panel is shared between the menu and the weather behaviour.
 */
#include "content/talking_panels/OutDoorPanels.h"

#include <algorithm>
#include <functional>

#include "content/scenes/Managers.h"
#include "content/talking_panels/MoreGamesContent.h"
#include "content/talking_panels/PanelPictures.h"
#include "content/talking_panels/PanelSounds.h"
#include "content/talking_panels/PanelStyle.h"
#include "content/talking_panels/ScreenFit.h"
#include "content/talking_panels/ShareDialog.h"
#include "content/talking_panels/SkinResources.h"
#include "app/PlayerPrefsKey.h"
#include "engine/core/Application.h"
#include "content/weather/WeatherSky.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiBuilder.h"
#include "talking/DressControl.h"
#include "talking/PlayerAniController.h"
#include "talking/RepeatStateMachine.h"
#include "talking/ScreenShotControl.h"
#include "talking/UIDress.h"
#include "talking/UIFeedback.h"
#include "talking/UIMixer.h"
#include "talking/UIMoreGames.h"
#include "talking/UINoCoins.h"
#include "talking/UIOutDoor.h"
#include "talking/UIPosition.h"
#include "talking/UIWeather.h"

using namespace engine;

namespace panels {

namespace {

// A button that calls `action` on a live target; the target may die before the click.
template <class T>
Button* Bind(Button* button, T* target, std::function<void(T&)> action) {
  // The click handler keeps a Ref instead of the raw pointer, so once the target is gone ref.get()
  // gives null and the click does nothing. Callers spell out T because a lambda cannot be deduced
  // as std::function<void(T&)>.
  Ref<T> ref = target;
  button->onClick.Add([ref, action] {
    if (T* t = ref.get()) action(*t);
  });
  return button;
}

Text* Label(Transform* parent, const std::string& name, const UiRect& rect, const std::string& text, int size,
            Color color = kInk, TextAnchor anchor = TextAnchor::MiddleCenter) {
  return ui::MakeText(name, parent, rect, text, size, color, anchor);
}

// A card's title: bold, shrinking to its box rather than running out of it.
Text* Title(Transform* parent, const UiRect& rect, const std::string& text, int size) {
  return theme::MakeTitle("Title", parent, rect, text, size, kInk);
}

using theme::Icon;

// A soft tray behind a group of the menu's buttons, so the groups read apart over the
// meadow; it takes no touches.
void Tray(Transform* group, const UiRect& rect) {
  Image* tray = ui::MakeImage("Tray", group, rect, Color{1, 1, 1, 0.38f});
  tray->sprite = Engine::Get().System<theme::ThemeArt>().Rounded(static_cast<int>(rect.sizeDelta.x),
                                                                  static_cast<int>(rect.sizeDelta.y), theme::kPanelRadius);
  tray->raycastTarget = false;
  // Moving the tray to the front of the sibling order keeps it behind the buttons even when it is
  // added after them.
  tray->transform()->SetAsFirstSibling();
}

// --- the menu buttons ---------------------------------------------------------------

struct MenuButtons {
  // Handed back so that BuildOutDoorPanels can give the one main panel to both the menu and the
  // weather behaviour, and return the two rows to its caller.
  GameObject* mainPanel = nullptr;
  UIPosition* topLeft = nullptr;
  UIPosition* topRight = nullptr;
};

UIPosition* EdgeRow(const std::string& name, Transform* parent, Vector2 anchor, Vector2 size, Vector3 offset) {
  RectTransform* row = ui::MakeRect(name, parent, UiRect::At(anchor, {}, size));
  // With the pivot equal to the anchor the row hangs from the corner it is anchored to: {0, 1}
  // puts its top-left corner on the parent's top-left corner. The distance from the edges is not
  // in the rect, which is made at zero, but goes to UIPosition as Offset.
  row->pivot = anchor;
  auto* place = row->gameObject()->AddComponent<UIPosition>();
  place->ContainerUGUI = row;
  place->Offset = offset;
  return place;
}

// Height of the bottom row's centre above the canvas's lower edge. The tray there is 78 high, so
// it reaches down to 61; a taller tray needs a larger value to stay as far from the bottom.
constexpr float kBottomRowY = 100;


MenuButtons BuildMenu(Transform* canvas, UIOutDoor* menu, UIWeather* weather, ScreenShotControl* shot) {
  MenuButtons out;
  RectTransform* main = ui::MakeRect("MainPanel", canvas, UiRect::Fill());
  out.mainPanel = main->gameObject();

  // Three small groups of icon tiles at the edges (the scene's own voice and action
  // column is the fourth): the dinosaur keeps the middle of the screen.
  constexpr float kTile = 64, kTileH = 60, kStep = 70;
  // The width is six steps plus a margin of 5 at both ends: 70 * 6 + 10 = 430. Adding a tile means
  // changing the 6 here, in the loop and in the fit to the screen's width.
  out.topLeft = EdgeRow("TopLeftButtons", main->transform(), {0, 1}, {kStep * 6 + 10, kTileH + 10}, {8, -6, 0});
  Transform* left = out.topLeft->transform();
  Tray(left, UiRect::Fill());
  struct Entry {
    const char* name;
    const char* label;
    Color color;
    Icon icon;
  };
  // The order counts: the Bind calls after the loop pick these buttons by index, so moving an
  // entry without moving its Bind would make a tile run another tile's action.
  const Entry leftEntries[] = {{"ShowMoreApp", "Games", kPurple, Icon::Games},
                               {"ShowDressPanel", "Skins", kOrange, Icon::Shirt},
                               {"ShowWeather", "Weather", kBlue, Icon::Cloud},
                               {"ShowTime", "Time", kBlue, Icon::Clock},
                               {"CaptureRenderTexture", "Photo", kGreen, Icon::Camera},
                               {"Share", "Share", kGreen, Icon::Share}};
  std::vector<Button*> buttons;
  // Tile centres fall at 5 + 70 * i + 35, so at 40 for the first and 390 for the last. Tiles are
  // 64 wide, which leaves 6 between neighbours.
  for (int i = 0; i < 6; ++i)
    buttons.push_back(theme::MakeTile(leftEntries[i].name, left, Box({0, 1}, {5 + kStep * i + kStep / 2, -35}, {kTile, kTileH}),
                                      leftEntries[i].color, leftEntries[i].label, leftEntries[i].icon, 14));
  // On a narrow screen the row shrinks rather than run under the top-right row.
  FitToScreenWidth(left->gameObject(), kStep * 6 + 10 + 8, kStep * 2 + 10 + 8);
  Bind<UIOutDoor>(buttons[0], menu, [](UIOutDoor& m) { m.ShowMoreApp(); });
  Bind<UIOutDoor>(buttons[1], menu, [](UIOutDoor& m) { m.ShowDressPanel(); });
  Bind<UIWeather>(buttons[2], weather, [](UIWeather& w) { w.ShowWeather(); });
  Bind<UIWeather>(buttons[3], weather, [](UIWeather& w) { w.ShowTime(); });
  Bind<ScreenShotControl>(buttons[4], shot, [](ScreenShotControl& s) { s.CaptureRenderTexture(); });
  Bind<UIOutDoor>(buttons[5], menu, [](UIOutDoor& m) { m.Share(); });

  out.topRight = EdgeRow("TopRightButtons", main->transform(), {1, 1}, {kStep * 2 + 10, kTileH + 10}, {-8, -6, 0});
  Transform* right = out.topRight->transform();
  Tray(right, UiRect::Fill());
  // This row is measured from its right edge, so offsets are negative: the rate tile's centre is
  // at -5 - 105 = -110 and the exit tile's, outermost, at -40.
  Bind<UIOutDoor>(theme::MakeTile("ShowRatePanel", right, Box({1, 1}, {-5 - kStep * 1.5f, -35}, {kTile, kTileH}), kGold,
                                  "Rate", Icon::Star, 14),
                  menu, [](UIOutDoor& m) { m.ShowRatePanel(); });
  Bind<UIOutDoor>(theme::MakeTile("ShowExitPanel", right, Box({1, 1}, {-5 - kStep / 2, -35}, {kTile, kTileH}), kRed, "Exit",
                                  Icon::Exit, 14),
                  menu, [](UIOutDoor& m) { m.ShowExitPanel(); });

  // The bottom row sits above the bottom banner's slot (320 x 50 points at the bottom
  // centre), which reaches over it on narrow screens.
  Tray(main->transform(), Box({0, 0}, {112, kBottomRowY}, {190, kTileH + 18}));
  // The two bottom tiles span 24..108 and 116..200, inside the tray's 17..207. The tray's centre
  // and width are written out by hand, so they have to follow any change to these positions.
  Bind<UIOutDoor>(theme::MakeTile("SmallGames", main->transform(), Box({0, 0}, {66, kBottomRowY}, {84, kTileH + 8}), kPurple,
                                  "Mini games", Icon::Puzzle, 14),
                  menu, [](UIOutDoor& m) { m.SmallGames(); });
  Bind<UIOutDoor>(theme::MakeTile("GoMoveModel", main->transform(), Box({0, 0}, {158, kBottomRowY}, {84, kTileH + 8}), kGreen,
                                  "Island", Icon::Island, 14),
                  menu, [](UIOutDoor& m) { m.GoMoveModel(); });
  return out;
}

// --- more games -----------------------------------------------------------------------

GameObject* BuildMoreGames(Transform* canvas, UIOutDoor* menu, UIMoreGames* games) {
  GameObject* panel = MakeModal("MoreAppPanel", canvas);
  Transform* card = MakeCard(panel->transform(), {700, 440});
  Title(card, Box({0.5f, 1}, {0, -30}, {500, 44}), "More Games", 30);
  MoreGamesList list = MakeMoreGamesList();
  // The four lists share one index, the same one ClickMoreAppNumber gets from the entry's button,
  // so they must stay equally long and in the same order.
  games->moreApp = list.links;
  games->moreAppName = list.names;
  games->moreAppIcon = list.icons;
  games->moreAppIconUGUI = list.pictures;
  games->MoreAppPanel = panel;

  constexpr int kColumns = 5;
  // Rounds up so that a part-filled last row still counts: 35 entries give 39 / 5 = 7 rows, and 36
  // would give 8. The row count sets the scrolled content's height, here 112 * 7 + 8 = 792 inside
  // a view 300 high.
  const int rows = (kMoreGamesCount + kColumns - 1) / kColumns;
  const Vector2 cell{128, 112};
  ScrollRect* scroll = ui::MakeScrollView("MoreAppList", card, Box({0.5f, 0.5f}, {0, -6}, {660, 300}),
                                          {660, cell.y * rows + 8}, true, false, theme::kCardDeep);
  Transform* content = scroll->content->transform();
  for (int i = 0; i < kMoreGamesCount; ++i) {
    // Positions are cell centres, measured from the middle of the content's top edge. Entry 7 is
    // in column 2 and row 1, so x = -264 + 256 = -8 and y = -56 - 4 - 112 = -172.
    const float x = -264 + cell.x * (i % kColumns);
    const float y = -cell.y * 0.5f - 4 - cell.y * (i / kColumns);
    // The button's own picture has zero alpha, so the player sees only the icon and the name
    // placed on it, while the button still covers nearly the whole cell.
    Button* entry = ui::MakeButton("ClickMoreAppNumber" + std::to_string(i), content,
                                   Box({0.5f, 1}, {x, y}, {cell.x - 8, cell.y - 8}), Color{1, 1, 1, 0.0f});
    ui::MakeImage("Icon", entry->transform(), Box({0.5f, 1}, {0, -36}, {60, 60}), Color::white(),
                  list.pictures[static_cast<size_t>(i)]);
    Label(entry->transform(), "Name", Box({0.5f, 0}, {0, 18}, {cell.x - 8, 34}), list.names[static_cast<size_t>(i)],
          14);
    // The index is captured by value; a reference to the loop variable would dangle by the time of
    // the click.
    Bind<UIMoreGames>(entry, games, [i](UIMoreGames& g) { g.ClickMoreAppNumber(i); });
  }
  Bind<UIOutDoor>(MakeLabelButton("CloseMoreApp", card, Box({0.5f, 0}, {0, 36}, {160, 50}), kGrey, "Close", 22, Icon::Close),
                  menu, [](UIOutDoor& m) { m.CloseMoreApp(); });

  // The offer of one entry, over the list.
  GameObject* offer = MakeModal("DownLoadPane", panel->transform());
  // The offer is a child of the list's panel, so hiding the list hides it as well.
  Transform* offerCard = MakeCard(offer->transform(), {400, 300});
  // Icon and name start empty and are handed to the behaviour, as one offer card serves all the
  // entries.
  games->DownIcon = ui::MakeImage("DownIcon", offerCard, Box({0.5f, 1}, {0, -80}, {100, 100}));
  games->DownName = theme::MakeTitle("DownName", offerCard, Box({0.5f, 1}, {0, -158}, {360, 36}), "", 26);
  Bind<UIMoreGames>(MakeLabelButton("DownLoad", offerCard, Box({0.5f, 0}, {-90, 46}, {150, 52}), kGreen, "Get", 22, Icon::Download),
                    games, [](UIMoreGames& g) { g.DownLoad(); });
  Bind<UIMoreGames>(
      MakeLabelButton("CanCelDown", offerCard, Box({0.5f, 0}, {90, 46}, {150, 52}), kGrey, "Cancel", 22, Icon::Close), games,
      [](UIMoreGames& g) { g.CanCelDown(); });
  games->DownLoadPane = offer;
  // The offer is switched off by itself as well as through its parent; otherwise opening the list
  // would bring up an empty offer over it.
  offer->SetActive(false);
  panel->SetActive(false);
  return panel;
}

// --- rate, feedback, exit -------------------------------------------------------------

GameObject* BuildRate(Transform* canvas, UIOutDoor* menu) {
  GameObject* panel = MakeModal("RatePanel", canvas);
  Transform* card = MakeCard(panel->transform(), {480, 300});
  Title(card, Box({0.5f, 1}, {0, -40}, {440, 44}), "Enjoying your dinosaur?", 28);
  // The five stars are one text label and take no rating; the button below carries the action.
  Label(card, "Stars", Box({0.5f, 1}, {0, -100}, {440, 56}), "\u2605\u2605\u2605\u2605\u2605", 46, kGold);
  Bind<UIOutDoor>(MakeLabelButton("Rate", card, Box({0.5f, 0}, {0, 110}, {260, 52}), kGold, "Rate 5 stars", 22, Icon::Star), menu,
                  [](UIOutDoor& m) { m.Rate(); });
  Bind<UIOutDoor>(
      MakeLabelButton("ShowFeedBackPanel", card, Box({0.5f, 0}, {-110, 42}, {190, 50}), kBlue, "Feedback", 22, Icon::Comment), menu,
      [](UIOutDoor& m) { m.ShowFeedBackPanel(); });
  Bind<UIOutDoor>(MakeLabelButton("CloseRatePanel", card, Box({0.5f, 0}, {110, 42}, {190, 50}), kGrey, "Later", 22, Icon::Clock),
                  menu, [](UIOutDoor& m) { m.CloseRatePanel(); });
  panel->SetActive(false);
  return panel;
}

GameObject* BuildFeedback(Transform* canvas, UIFeedback** formOut) {
  GameObject* panel = MakeModal("FeedbackPanel", canvas);
  Transform* card = MakeCard(panel->transform(), {580, 300}, {0, 40});
  Title(card, Box({0.5f, 1}, {0, -36}, {520, 44}), "Tell us what you think", 28);
  // The form sits on the panel itself, so it becomes active and inactive together with it. The
  // caller gets the panel as the result and the form through formOut, which must not be null.
  auto* form = panel->AddComponent<UIFeedback>();
  form->_InputField =
      ui::MakeInputField("_InputField", card, Box({0.5f, 0.5f}, {0, 10}, {520, 60}), "Type here...", 300, 22);
  Button* submit = MakeLabelButton("Submit", card, Box({0.5f, 0}, {-110, 46}, {190, 52}), kGreen, "Send", 22, Icon::Send);
  form->ButtonSubmit = submit;
  Bind<UIFeedback>(submit, form, [](UIFeedback& f) { f.Submit(); });
  Bind<UIFeedback>(MakeLabelButton("Close", card, Box({0.5f, 0}, {110, 46}, {190, 52}), kGrey, "Close", 22, Icon::Close), form,
                   [](UIFeedback& f) { f.Close(); });
  panel->SetActive(false);
  *formOut = form;
  return panel;
}

GameObject* BuildExit(Transform* canvas, UIOutDoor* menu) {
  GameObject* panel = MakeModal("ExitPanel", canvas);
  Transform* card = MakeCard(panel->transform(), {440, 240});
  Title(card, Box({0.5f, 1}, {0, -60}, {400, 48}), "Leave the game?", 30);
  // Leaving needs this second press: the menu's exit tile only calls ShowExitPanel, and Exit is
  // bound here.
  Bind<UIOutDoor>(MakeLabelButton("Exit", card, Box({0.5f, 0}, {-100, 50}, {170, 52}), kRed, "Exit", 22, Icon::Exit), menu,
                  [](UIOutDoor& m) { m.Exit(); });
  Bind<UIOutDoor>(MakeLabelButton("HideExitPanel", card, Box({0.5f, 0}, {100, 50}, {170, 52}), kGreen, "Stay", 22, Icon::Heart),
                  menu, [](UIOutDoor& m) { m.HideExitPanel(); });
  panel->SetActive(false);
  return panel;
}

// --- skins and coins ------------------------------------------------------------------

std::string SkinLabel(int index) {
  static const char* kCoats[] = {"Classic", "Dusk", "Pale"};
  // The first three skins have fixed names and later ones take theirs from the shop's schemes, so
  // index 3 reads scheme 0. The index is not checked against either end; BuildDress passes 0 up to
  // SkinCount() - 1, which must not exceed three plus the number of schemes.
  if (index < 3) return kCoats[index];
  return ShopSchemes()[static_cast<size_t>(index - 3)].name;
}

UIDress* BuildDress(Transform* canvas) {
  // A side sheet on the left, so the dinosaur stays in view while it changes.
  Image* panel = theme::MakePanel("DressPanel", canvas, UiRect::Stretch({0, 0}, {0, 1}, {8, 8}, {372, -8}), kCard);
  // Opening the panel is enabling its behaviour.
  auto* dress = panel->gameObject()->AddComponent<UIDress>();
  // The audio source and both sounds are given to the behaviour here, before the panel is first
  // opened.
  dress->AudioSet = panel->gameObject()->AddComponent<AudioSource>();
  dress->ClickClip = MakeClickClip();
  dress->BuyClip = MakeBuyClip();
  Transform* p = panel->transform();
  Title(p, Box({0, 1}, {90, -34}, {160, 44}), "Skins", 30);
  ui::MakeImage("CoinIcon", p, Box({1, 1}, {-126, -34}, {30, 30}), kGold, Engine::Get().System<PanelArt>().Circle(30));
  dress->CoinText = Label(p, "CoinText", Box({1, 1}, {-60, -34}, {90, 36}), "0", 26, kInk, TextAnchor::MiddleLeft);
  const int count = SkinCount();
  for (int i = 0; i < count; ++i) {
    // Two columns, filled row by row: skin 3 lands at x = 92 + 180 = 272 and y = -96 - 84 = -180.
    // Buttons of 170 by 76 leave gaps of 10 and 8. The sheet is 364 wide, so a third column would
    // not fit.
    const float x = 92 + 180.0f * (i % 2);
    const float y = -96 - 84.0f * (i / 2);
    Button* b = ui::MakeButton("SelectSkin" + std::to_string(i), p, Box({0, 1}, {x, y}, {170, 76}), Color::white());
    theme::Style(b->GetComponent<Image>(), {170, 76}, theme::kChipRadius, true);
    ui::MakeRawImage("Swatch", b->transform(), Box({0, 0.5f}, {38, 0}, {60, 60}),
                     Resources::Load<Texture2D>(SkinResourcePath(i)));
    Label(b->transform(), "Name", Box({1, 0.5f}, {-46, 10}, {92, 28}), SkinLabel(i), 17);
    // Price badge for skins on sale, check mark for the worn one.
    Image* buy = ui::MakeImage("Buy", b->transform(), Box({1, 0.5f}, {-46, -18}, {76, 26}), kGold,
                               Engine::Get().System<PanelArt>().Rounded(76, 26, 12));
    Label(buy->transform(), "Price", UiRect::Fill(), std::to_string(kSkinPrice), 17, Color::white());
    // The worn mark takes exactly the price badge's place, so the two are meant to be shown one at
    // a time. It starts hidden, which leaves the price showing until the behaviour updates the
    // button.
    Image* worn = ui::MakeImage("Toggle", b->transform(), Box({1, 0.5f}, {-46, -18}, {76, 26}), kGreen,
                                Engine::Get().System<PanelArt>().Rounded(76, 26, 12));
    Label(worn->transform(), "Mark", UiRect::Fill(), "\u2714 Worn", 16, Color::white());
    worn->gameObject()->SetActive(false);
    Bind<UIDress>(b, dress, [i](UIDress& d) { d.SelectSkin(i); });
    // Appended in index order, so Buttons[i] is the button whose click calls SelectSkin(i).
    dress->Buttons.push_back(b->gameObject());
  }
  Bind<UIDress>(MakeLabelButton("Back", p, Box({0.5f, 0}, {0, 40}, {180, 52}), kGreen, "Done", 22, Icon::Check), dress,
                [](UIDress& d) { d.Back(); });
  panel->gameObject()->SetActive(false);
  return dress;
}

GameObject* BuildNoCoins(Transform* canvas, UINoCoins** out) {
  GameObject* panel = MakeModal("NoCoinPanel", canvas);
  Transform* card = MakeCard(panel->transform(), {480, 270});
  Text* title = Title(card, Box({0.5f, 1}, {0, -40}, {440, 44}), "Not enough coins", 30);
  Text* offer = Label(card, "Offer", Box({0.5f, 1}, {0, -96}, {440, 60}), "Watch a video to get 100 coins.", 22, kMuted);
  // The behaviour receives both texts, so it can reword the card without searching for them. As
  // with the feedback form, the panel is returned and the behaviour comes back through the pointer
  // argument, which must not be null.
  auto* noCoins = panel->AddComponent<UINoCoins>();
  noCoins->TitleText = title;
  noCoins->OfferText = offer;
  Bind<UINoCoins>(MakeLabelButton("WatchAds", card, Box({0.5f, 0}, {-105, 48}, {180, 52}), kGreen, "Watch", 22, Icon::Play),
                  noCoins, [](UINoCoins& n) { n.WatchAds(); });
  Bind<UINoCoins>(MakeLabelButton("Close", card, Box({0.5f, 0}, {105, 48}, {180, 52}), kGrey, "Close", 22, Icon::Close), noCoins,
                  [](UINoCoins& n) { n.Close(); });
  panel->SetActive(false);
  *out = noCoins;
  return panel;
}

// --- weather and time -----------------------------------------------------------------

void BuildWeatherPanels(Transform* canvas, UIWeather* weather) {
  // Bottom sheets: the sky above them is what the player is choosing.
  Image* wp = theme::MakePanel("Panel_Weather", canvas, Box({0.5f, 0}, {0, 172}, {720, 220}), kCard);
  Transform* w = wp->transform();
  // The first number repeats the sheet's width given to MakePanel, and the second is 16 for either
  // side; the width has to be changed in both places.
  FitToScreenWidth(wp->gameObject(), 720, 2 * 16);
  Title(w, Box({0, 1}, {80, -26}, {140, 36}), "Weather", 24);
  ToggleGroup* group = ui::MakeToggleGroup("WeatherToggles", w, UiRect::Fill());
  Ref<UIWeather> ref = weather;
  for (int i = 0; i < SkyWeather::kPresetCount; ++i) {
    // Four toggles to a row: preset 5 sits at x = 100 + 174 = 274 and y = -70 - 46 = -116. The
    // last column ends at 622 + 83 = 705, just inside the sheet's 720.
    const float x = 100 + 174.0f * (i % 4);
    const float y = -70 - 46.0f * (i / 4);
    Toggle* t = ui::MakeToggle("WeatherToggle" + std::to_string(i), group->transform(), Box({0, 1}, {x, y}, {166, 32}),
                               content::PresetLabel(i), false, group);
    // Choosing a toggle in a group also switches the previous one off, and that change is reported
    // too. Without the test on `on`, the toggle being left could apply its own weather over the
    // new choice. The Ref covers a weather behaviour destroyed before its toggles.
    t->onValueChanged.Add([ref, i](bool on) {
      if (!on || !ref) return;
      // The automatic choice is one of the presets in the list but is not passed on as a weather
      // number; the other indexes go to SetWeatherID unchanged.
      if (i == SkyWeather::kAutomaticWeather) ref->AutoWeather();
      else ref->SetWeatherID(i);
    });
    // Kept in preset order, so a position in WeatherToggles is also the preset's number.
    weather->WeatherToggles.push_back(t);
  }
  Bind<UIWeather>(MakeLabelButton("Hide", w, Box({1, 1}, {-60, -26}, {100, 40}), kGreen, "OK", 20, Icon::Check), weather,
                  [](UIWeather& u) { u.Hide(); });
  weather->Panel_Weather = wp->gameObject();
  wp->gameObject()->SetActive(false);

  Image* tp = theme::MakePanel("Panel_Time", canvas, Box({0.5f, 0}, {0, 166}, {640, 210}), kCard);
  FitToScreenWidth(tp->gameObject(), 640, 2 * 16);
  Transform* tt = tp->transform();
  // The pictures must be set before ImageBack is made, since it starts with the first of them; the
  // set therefore has to hold at least one.
  weather->ImagerSet = MakeTimeBandPictures();
  weather->ImageBack = ui::MakeImage("ImageBack", tt, Box({0, 1}, {104, -48}, {176, 62}), Color::white(),
                                     weather->ImagerSet[0]);
  Title(tt, Box({0, 1}, {290, -30}, {160, 36}), "Time of day", 24);
  ToggleGroup* timeGroup = ui::MakeToggleGroup("TimeToggles", tt, UiRect::Fill());
  // The order is part of the meaning: the index of a name is the number given to ChangeTimeClick,
  // from 0 for Morning to 3 for Night.
  const char* names[] = {"Morning", "Noon", "Evening", "Night"};
  for (int i = 0; i < 4; ++i) {
    Toggle* t = ui::MakeToggle(std::string("TimeToggle") + names[i], timeGroup->transform(),
                               Box({0, 1}, {84.0f + 150 * i, -108}, {140, 36}), names[i], false, timeGroup);
    // The same guard as for the weather: the toggle being switched off is ignored, so one choice
    // leads to one ChangeTimeClick.
    t->onValueChanged.Add([ref, i](bool on) {
      if (on && ref) ref->ChangeTimeClick(i);
    });
    weather->TimeToggles.push_back(t);
  }
  Slider* slider = ui::MakeSlider("sliderTime", tt, Box({0.5f, 0}, {-50, 42}, {460, 30}), 0, 1, 0.5f);
  // The new value is dropped because ChangeTimeSlider takes none; the behaviour has the slider
  // itself in sliderTime. The listener is added after the slider was made at 0.5, so setting that
  // starting value does not count as a change of time.
  slider->onValueChanged.Add([ref](float) {
    if (ref) ref->ChangeTimeSlider();
  });
  weather->sliderTime = slider;
  // Both sheets close through the same Hide, which is not told which of the two was open.
  Bind<UIWeather>(MakeLabelButton("Hide", tt, Box({1, 0}, {-64, 42}, {100, 44}), kGreen, "OK", 20, Icon::Check), weather,
                  [](UIWeather& u) { u.Hide(); });
  weather->Panel_Time = tp->gameObject();
  tp->gameObject()->SetActive(false);
}

// --- screenshot preview ---------------------------------------------------------------

GameObject* BuildScreenShotPanel(Transform* canvas, ScreenShotControl* shot) {
  GameObject* panel = MakeModal("ScreenShotPanel", canvas);
  Transform* card = MakeCard(panel->transform(), {680, 450});
  // The picture has no texture until a photo is taken. Its 600 by 338 is close to 16:9, and it
  // ends 359 below the card's top, above the buttons that begin at 384.
  shot->TextureShot = ui::MakeRawImage("TextureShot", card, Box({0.5f, 1}, {0, -190}, {600, 338}), nullptr);
  Bind<ScreenShotControl>(
      MakeLabelButton("SaveScreenShot", card, Box({0.5f, 0}, {-200, 40}, {170, 52}), kGreen, "Save", 22, Icon::Save), shot,
      [](ScreenShotControl& s) { s.SaveScreenShot(); });
  Bind<ScreenShotControl>(
      MakeLabelButton("ShareTexture", card, Box({0.5f, 0}, {0, 40}, {170, 52}), kBlue, "Share", 22, Icon::Share), shot,
      [](ScreenShotControl& s) { s.ShareTexture(); });
  Bind<ScreenShotControl>(
      MakeLabelButton("CloseScreenShot", card, Box({0.5f, 0}, {200, 40}, {170, 52}), kGrey, "Close", 22, Icon::Close), shot,
      [](ScreenShotControl& s) { s.CloseScreenShot(); });
  shot->ScreenShotPanel = panel;
  panel->SetActive(false);
  return panel;
}

}  // namespace

OutDoorPanels BuildOutDoorPanels(const OutDoorPanelInputs& in) {
  OutDoorPanels out;
  // Without a canvas nothing is built and the result is returned as it was created. This happens
  // before BeginConstruction, so that path leaves no construction open.
  if (!in.canvas) {
    Log::Error("OutDoor panels: no canvas to build on");
    return out;
  }
  Engine& eng = Engine::Get();
  // The start screen records the device's safe area; a run that starts in this scene
  // (the desktop's --scene, tests) has not, and the menu rows would be pushed right by
  // the whole difference between the layout's 800 and the screen's width.
  if (PlayerPrefsKey::SafeArea == Rect{0, 0, 800, 480}) PlayerPrefsKey::SafeArea = eng.screen().safeArea;
  eng.BeginConstruction();
  // Must come before BuildDress, which loads a swatch for each skin through SkinResourcePath.
  RegisterSkinResources(in.species);
  Transform* canvas = CanvasTransform(in.canvas);

  // The behaviours first, so the buttons can be bound to them.
  GameObject* menuObject = GameObject::Create("UIOutDoor", canvas);
  auto* menu = menuObject->AddComponent<UIOutDoor>();
  menu->playerSet = in.player;
  menu->repeatSet = in.voice;
  menu->MixerSet = in.mixer;
  // The game's --feedback-server (or its settings file) unless the caller names one.
  if (!in.feedbackServer.empty()) menu->feedbackServer = in.feedbackServer;
  else if (auto* config = eng.FindSystem<GameConfig>(); config && !config->setup.feedbackServer.empty())
    menu->feedbackServer = config->setup.feedbackServer;
  out.menu = menu;

  auto* shot = GameObject::Create("ScreenShotControl", canvas)->AddComponent<ScreenShotControl>();
  shot->CurrentCamera = in.camera;
  // The menu and the caller share this one screenshot behaviour; its panel is built and attached
  // further down, still within the same construction.
  menu->ScreenShot = shot;
  out.screenShot = shot;

  auto* weather = GameObject::Create("UIWeather", canvas)->AddComponent<UIWeather>();
  weather->IsWalkScene = false;
  out.weather = weather;

  auto* games = GameObject::Create("UIMoreGames", canvas)->AddComponent<UIMoreGames>();
  out.moreGames = games;

  MenuButtons buttons = BuildMenu(canvas, menu, weather, shot);
  // Puts the menu before everything already on the canvas, and the panels built after it follow as
  // later siblings, so they lie over the menu when opened.
  buttons.mainPanel->transform()->SetAsFirstSibling();
  menu->MainPanel = buttons.mainPanel;
  // The weather behaviour holds the same main panel as the menu, so hiding or showing it from
  // either side affects the same buttons.
  weather->Panel_Common = buttons.mainPanel;
  out.topLeft = buttons.topLeft;
  out.topRight = buttons.topRight;
  // The scene's own action and voice buttons hide with the menu while skins are chosen.
  for (const char* name : {"ActionButtons", "ShowMixerPanel"})
    if (Transform* t = canvas->Find(name)) t->SetParent(buttons.mainPanel->transform(), false);

  menu->MoreAppPanel = BuildMoreGames(canvas, menu, games);
  menu->RatePanel = BuildRate(canvas, menu);
  menu->FeedbackPanel = BuildFeedback(canvas, &out.feedback);
  menu->ExitPanel = BuildExit(canvas, menu);

  UIDress* dress = BuildDress(canvas);
  dress->PlayerControl = in.player;
  // A missing player is allowed: the panels are still built, but no DressControl is added and the
  // skin wiring gets a null dinosaur.
  GameObject* dinosaur = in.player ? in.player->gameObject() : nullptr;
  menu->DressPanel = dress->gameObject();
  out.dress = dress;
  if (dinosaur) out.dressControl = dinosaur->AddComponent<DressControl>();
  WireSkinRenderer(dinosaur, dress, out.dressControl);
  menu->NoCoinPanel = BuildNoCoins(canvas, &out.noCoins);
  // The skins sheet and the menu point at one no-coins panel, so it has to be built before this
  // line.
  dress->WatchVideoPanel = menu->NoCoinPanel;

  // Falls back to the main camera for the sky; if there is none either, the weather system is
  // given a null transform.
  Camera* camera = in.camera ? in.camera : Camera::main();
  out.sky = content::BuildWeatherSystem(in.sun, camera ? camera->transform() : nullptr);
  weather->Sky = out.sky;
  BuildWeatherPanels(canvas, weather);

  BuildScreenShotPanel(canvas, shot);
  out.share = BuildShareDialog(canvas);
  eng.EndConstruction();
  return out;
}

// Gives other builders the two sheets alone. It fills in the behaviour's panels, toggles, slider
// and pictures, but Sky and Panel_Common are left for the caller to set. Toggles are appended, so
// a second call on the same behaviour would add a second set to its lists.
void BuildWeatherPanelsOn(Transform* canvas, UIWeather* weather) { BuildWeatherPanels(canvas, weather); }

}  // namespace panels
