/*
 * Builds the drawing puzzle's two scenes entirely in code and registers a builder for each with
 * the engine. Each builder first makes sure the managers and the sound object exist, then sets up
 * a flat camera, lays out the canvas, and finally connects the buttons to the scene's manager
 * components. The managers hold the behaviour; the code here creates objects, fills their fields
 * and forwards clicks. In the level scene creation order matters: ink and line drawing come before
 * the interface, and the game manager follows once the walls exist. The sound object is shared by
 * both scenes, so whichever is built first creates it.
 */
#include "content/minigames_physicsball/PhysicsBallScenes.h"

#include <algorithm>
#include <cmath>

#include "content/minigames_physicsball/PhysicsBallLevels.h"
#include "content/scenes/Managers.h"
#include "content/scenes/SceneKit.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiBuilder.h"
#include "minigames/physicsball/PhysicsBall.h"

using namespace engine;
using ZederOzozedezoz::AudioManager;
using ZederOzozedezoz::GameManager;

namespace {

const Color kButton = theme::kCard;
const Color kInk = theme::kInk;

// Draws a round icon at 96 pixels with a white symbol. The crossed form marks the switched-off
// state of the music and sound buttons.
SpritePtr Badge(Color fill, theme::Icon icon, bool crossed = false) {
  return Engine::Get().System<theme::ThemeArt>().Badge(96, fill, icon, theme::kWhite, crossed);
}

// A short looping tune of plain sine notes: the puzzle's background music.
std::shared_ptr<AudioClip> MakeTune() {
  const int rate = Synth::kRate;
  const float notes[] = {523.25f, 659.25f, 783.99f, 659.25f, 587.33f, 698.46f, 880.0f, 698.46f};
  // A quarter of a second per note, so the eight notes loop every two seconds. At a rate of 44100
  // that would be 11025 samples a note and 88200 in all; the clip length and the buffer below must
  // both stay at perNote * 8.
  const int perNote = rate / 4;
  auto clip = AudioClip::Create("PhysicsBallTune", perNote * 8, 1, rate);
  if (!clip) return clip;
  std::vector<float> data(static_cast<size_t>(perNote) * 8);
  for (int i = 0; i < 8; ++i)
    for (int s = 0; s < perNote; ++s) {
      // Time restarts at zero for each note, so every note begins at the sine's zero crossing with
      // its envelope at full strength.
      const float t = static_cast<float>(s) / rate;
      // Decays like a plucked string: 1 at the start of a note and exp(-1.5), about 0.22, at its
      // end.
      const float env = std::exp(-t * 6.0f);
      // Notes lie one after another in the mono buffer, note i starting at sample i * perNote. The
      // factor 0.25 caps the peak well below full scale, leaving room for effects played on top.
      data[static_cast<size_t>(i) * perNote + s] = 0.25f * env * std::sin(2 * Mathf::PI * notes[i] * t);
    }
  clip->SetData(data, 0);
  return clip;
}

// The puzzle's sounds travel across its scenes; a later copy removes itself.
void EnsureAudio() {
  // Keeps the sound object an earlier scene made, so the tune is not built a second time when the
  // player moves between scenes.
  if (AudioManager::instance) return;
  GameObject* go = GameObject::Create("AudioManager");
  // Effects and music get separate sources, so looping and the lower music volume do not touch the
  // clicks and chimes.
  auto* effects = go->AddComponent<AudioSource>();
  auto* music = go->AddComponent<AudioSource>();
  music->clip = MakeTune();
  music->loop = true;
  music->volume = 0.35f;
  music->playOnAwake = true;
  auto* am = go->AddComponent<AudioManager>();
  am->characterSound = effects;
  am->mainMusic = music;
  am->clickSound = Synth::Click("PhysicsBallClick");
  am->starHitSound = Synth::Coin("PhysicsBallStar");
  am->levelCompleteSfx = Synth::Chime("PhysicsBallComplete", 660);
}

// Looks straight down the z axis without perspective. A size of 5 is half the visible height, so
// the view is 10 world units tall; the level builder may enlarge it afterwards.
Camera* MakeFlatCamera(Color background) {
  Camera* cam = scenekit::MakeMainCamera({0, 0, -10}, {0, 0, 0});
  cam->orthographic = true;
  cam->orthographicSize = 5;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = background;
  scenekit::MakeSun({25, 20, 0});
  return cam;
}

Button* MakeButton(const std::string& name, Transform* parent, const UiRect& rect, const std::string& label,
                   Color color = kButton, int fontSize = 26, theme::Icon icon = theme::Icon::None) {
  return theme::MakeButton(name, parent, rect, color, label, fontSize, icon);
}

// The visible box and its 2D collider take the same width and height; the 0.6 depth is only for
// show. The wall starts inactive, so it neither shows nor blocks a ball until it is activated.
GameObject* MakeWall(const std::string& name, Vector3 position, Vector2 size) {
  GameObject* go = scenekit::MakeBox(name, nullptr, position, {size.x, size.y, 0.6f}, Color{0.35f, 0.33f, 0.32f, 1});
  go->AddComponent<BoxCollider2D>()->SetSize(size);
  go->SetActive(false);
  return go;
}

}  // namespace

void BuildPhysicsBallHome() {
  EnsureManagers();
  EnsureAudio();
  MakeFlatCamera(Color{0.55f, 0.80f, 0.95f, 1});
  // A few resting balls and a drawn line, so the title shows what the game is.
  scenekit::MakeSphere("DecorBall", nullptr, {-5.5f, -2.6f, 0}, 0.5f, Color{0.95f, 0.45f, 0.15f, 1});
  scenekit::MakeSphere("DecorBall2", nullptr, {5.5f, -2.6f, 0}, 0.5f, Color{0.2f, 0.45f, 0.95f, 1});
  auto* plank = scenekit::MakeBox("DecorLine", nullptr, {0, -3.4f, 0}, {13, 0.2f, 0.4f}, kInk);
  plank->transform()->SetEulerAngles({0, 0, 0});

  Canvas* canvas = ui::MakeCanvas("Canvas");
  Transform* root = canvas->transform();
  // The title on a card below the back button's row, its star spinning at the corner.
  Image* titleCard = theme::MakePanel("TitleCard", root, UiRect::At({0.5f, 1}, {0, -76}, {420, 96}));
  // The card is decoration, so it lets pointer hits through.
  titleCard->raycastTarget = false;
  theme::MakeTitle("Title", titleCard->transform(), UiRect::Fill(10), "DRAW & ROLL", 52, theme::kBlue);
  // Spins about its own middle, on the card's corner.
  UiRect starRect = UiRect::At({1, 1}, {-8, -6}, {48, 48});
  starRect.pivot = {0.5f, 0.5f};
  auto* star = theme::MakeIcon("TitleStar", titleCard->transform(), starRect, theme::Icon::Star, 40, theme::kGold);
  star->gameObject()->AddComponent<RotateUI>()->speed = 60;

  auto* home = GameObject::Create("HomeManager")->AddComponent<HomeManager>();
  Button* play = MakeButton("playBtn", root, UiRect::Centered({0, 0}, {240, 70}), "PLAY", theme::kGreen, 32,
                            theme::Icon::Play);
  Button* more = MakeButton("moreGameBtn", root, UiRect::Centered({0, -90}, {240, 60}), "MORE GAMES", theme::kPurple, 22,
                            theme::Icon::Games);
  Button* single = MakeButton("singleBallBtn", root, UiRect::Centered({-135, 0}, {250, 70}), "SINGLE BALL",
                              theme::kOrange, 24, theme::Icon::Coin);
  Button* multi = MakeButton("multiBallBtn", root, UiRect::Centered({135, 0}, {250, 70}), "MULTI BALL", theme::kBlue, 24,
                             theme::Icon::Puzzle);
  // The two mode buttons start hidden because they share the middle row with PLAY: they span -260
  // to -10 and 10 to 260, while PLAY covers -120 to 120. The home manager receives all of them
  // below to switch between the two sets.
  single->gameObject()->SetActive(false);
  multi->gameObject()->SetActive(false);
  Button* exit = MakeButton("ExitGame", root, UiRect::At({0, 1}, {10, -10}, {110, 52}), "BACK", kButton, 20,
                            theme::Icon::Back);

  // The level selector: ten buttons a page.
  // Over the whole screen: the home's own buttons stay out of reach while it is open.
  Image* panel = ui::MakePanel("levelPanel", root, UiRect::Fill(), theme::kBackdrop);
  auto* levels = panel->gameObject()->AddComponent<LevelManager>();
  // An opaque card narrow enough for a 4:3 screen (640 units wide).
  Transform* pt = theme::MakePanel("Card", panel->transform(), UiRect::Centered({0, 0}, {600, 440}))->transform();
  theme::MakeTitle("LevelTitle", pt, UiRect::At({0.5f, 1}, {0, -14}, {440, 50}), "CHOOSE A LEVEL", 32, theme::kBlue);
  for (int k = 0; k < 10; ++k) {
    // Two rows of five, filled left to right. Tiles are 92 wide on a 112 step, leaving gaps of 20.
    // For k = 7 the column is 2, so x = -224 + 224 = 0, and y is the lower row's -46.
    const float x = -224.0f + (k % 5) * 112.0f;
    const float y = k < 5 ? 62.0f : -46.0f;
    Button* b = MakeButton("Level" + std::to_string(k + 1), pt, UiRect::Centered({x, y}, {92, 92}),
                           std::to_string(k + 1), Color::white(), 34);
    // The list order is the tile order: entry k is the tile first labelled k + 1.
    levels->levelList.emplace_back(b);
    // Shown while the level is shut: a padlock in the tile's corner.
    theme::MakeIcon("Lock", b->transform(), UiRect::At({1, 1}, {-6, -4}, {28, 28}), theme::Icon::Lock, 22, kInk);
    // Captured by value, so each tile keeps its own number after the loop moves on. It is the
    // tile's place on the page, 1 to 10, and does not change when the page turns.
    const int index = k + 1;
    Ref<LevelManager> lm(levels);
    b->onClick.Add([lm, index] {
      if (lm) lm->LoadLevel(index);
    });
  }
  Button* prev = MakeButton("PrePage", pt, UiRect::At({0.5f, 0}, {-150, 46}, {90, 52}), "", theme::kBlue, 26,
                            theme::Icon::Back);
  Button* next = MakeButton("NextPage", pt, UiRect::At({0.5f, 0}, {150, 46}, {90, 52}), "", theme::kBlue, 26,
                            theme::Icon::Next);
  levels->pageText = ui::MakeText("pageText", pt, UiRect::At({0.5f, 0}, {0, 46}, {120, 50}), "1/1", 28, kInk);
  levels->pageText->fontStyle = FontStyle::Bold;
  Button* close = MakeButton("CloseLevelSelector", pt, UiRect::At({1, 1}, {-12, -12}, {52, 52}), "", theme::kRed, 24,
                             theme::Icon::Close);
  // The mode is not chosen yet when this scene is built, so the longer of the two level lists
  // decides the page count.
  const int most = static_cast<int>(std::max(physicsball::ModeLevels(0).size(), physicsball::ModeLevels(1).size()));
  // Adding 9 before dividing rounds up: 10 levels give 1 page, 11 give 2 and 23 give 3. With no
  // levels at all the count is still 1.
  levels->maxPage = std::max(1, (most + 9) / 10);
  // Hidden only after its contents are complete; the home manager gets the panel object to open
  // and close it.
  panel->gameObject()->SetActive(false);

  home->levelPanel = panel->gameObject();
  home->playBtn = play->gameObject();
  home->moreGameBtn = more->gameObject();
  home->singleBallBtn = single->gameObject();
  home->multiBallBtn = multi->gameObject();
  // The click handlers hold a Ref and test it before calling, so a click does nothing once the
  // manager is gone. Opening and closing go through the home manager, page turns through the level
  // manager.
  Ref<HomeManager> h(home);
  Ref<LevelManager> lm(levels);
  play->onClick.Add([h] { if (h) h->OpenLevelSelector(); });
  more->onClick.Add([h] { if (h) h->ShowMoreGame(); });
  single->onClick.Add([h] { if (h) h->OpenSingleMode(); });
  multi->onClick.Add([h] { if (h) h->OpenMultiMode(); });
  exit->onClick.Add([h] { if (h) h->ExitGame(); });
  close->onClick.Add([h] { if (h) h->CloseLevelSelector(); });
  prev->onClick.Add([lm] { if (lm) lm->PrePage(); });
  next->onClick.Add([lm] { if (lm) lm->NextPage(); });
}

void BuildPhysicsBallLevel() {
  EnsureManagers();
  EnsureAudio();
  Camera* cam = MakeFlatCamera(Color{0.85f, 0.92f, 0.98f, 1});
  // Levels are laid out within x -6.9 .. 6.9; narrow screens (4:3) see a little more
  // height instead of losing the sides.
  cam->orthographicSize = std::max(5.0f, 6.9f / std::max(0.5f, cam->aspect()));
  // Half the visible height, reused for the walls below. At 16:9, 6.9 / 1.78 is about 3.9, so 5
  // wins; at 4:3, 6.9 / 1.333 gives about 5.18. The aspect is floored at 0.5, which limits the
  // result to 13.8.
  const float h = cam->orthographicSize;

  // The managers first: the level pieces look them up when they wake.
  auto* ink = GameObject::Create("InkManager")->AddComponent<InkManager>();
  // The ink starts full, matching the bar's starting fill of 1.
  ink->volumeMax = 1;
  ink->percent = 1;
  GameObject::Create("LineDrawer")->AddComponent<LineDrawer>();

  Canvas* canvas = ui::MakeCanvas("Canvas");
  Transform* root = canvas->transform();
  auto* uim = GameObject::Create("UIManager")->AddComponent<UIManager>();
  uim->pauseSpr = Badge(theme::kOrange, theme::Icon::Pause);
  uim->musicOn = Badge(theme::kBlue, theme::Icon::Music);
  uim->musicOff = Badge(theme::kGrey, theme::Icon::Music, true);
  uim->SoundOn = Badge(theme::kGreen, theme::Icon::Sound);
  uim->SoundOff = Badge(theme::kGrey, theme::Icon::Sound, true);
  SpritePtr playSpr = Badge(theme::kOrange, theme::Icon::Play);

  // Left: home and the ink left; right: replay and the two sound switches; the level's
  // name between them, narrow enough to stay clear of both on a 4:3 screen.
  uim->levelText = theme::MakeTitle("levelText", root, UiRect::At({0.5f, 1}, {0, -12}, {180, 48}), "LEVEL", 30, kInk);
  Image* inkBack = nullptr;
  uim->inkImage = ui::MakeProgressBar("InkBar", root, UiRect::At({0, 1}, {120, -24}, {104, 26}), theme::kCardDeep, kInk, 1);
  // The progress bar call returns the image kept as the ink fill, so the bar's backing is found by
  // its object name. The two "InkBar" strings must stay the same.
  if (Transform* barT = root->Find("InkBar")) inkBack = barT->gameObject()->GetComponent<Image>();
  theme::Style(inkBack, {104, 26}, 13, true);
  // The fill is 8 smaller than the 104 by 26 backing each way, a rim of 4 all round, and a radius
  // of 9 on a height of 18 makes its ends half circles.
  uim->inkImage->sprite = Engine::Get().System<theme::ThemeArt>().Rounded(96, 18, 9);
  // On a 640-unit-wide screen HOME ends at 110 and the ink bar at 224, the title runs from 230 to
  // 410, and the replay button starts at 450. Widening any of these makes them collide at 4:3.
  Button* home = MakeButton("Back", root, UiRect::At({0, 1}, {10, -10}, {100, 52}), "HOME", kButton, 18, theme::Icon::Home);
  Button* replayTop = MakeButton("Replay", root, UiRect::At({1, 1}, {-134, -10}, {56, 56}), "", kButton, 26,
                                 theme::Icon::Retry);
  Button* music = MakeButton("musicSpr", root, UiRect::At({1, 1}, {-72, -10}, {56, 56}), "");
  Button* sound = MakeButton("SoundSpr", root, UiRect::At({1, 1}, {-10, -10}, {56, 56}), "");
  Button* play = MakeButton("playButton", root, UiRect::At({1, 0}, {-60, 60}, {84, 84}), "");
  // A corner radius of half the side turns each square into a circle: 28 for the 56-unit buttons,
  // 42 for play. White leaves the badge sprites in their own colours.
  for (Button* round : {music, sound, play}) {
    Image* img = round->GetComponent<Image>();
    img->color = Color::white();
    float size = round == play ? 84.0f : 56.0f;
    theme::Style(img, {size, size}, static_cast<int>(size / 2), true);
  }
  uim->musicSpr = music->GetComponent<Image>();
  uim->SoundSpr = sound->GetComponent<Image>();
  uim->musicSpr->sprite = uim->musicOn;
  uim->SoundSpr->sprite = uim->SoundOn;
  play->GetComponent<Image>()->sprite = playSpr;
  uim->playButton = play->gameObject();

  // The result panel, hidden until the level is decided.
  auto* anim = GameObject::Create("_animator")->AddComponent<ResultAnimator>();
  Image* panel = theme::MakePanel("ResultPanel", root, UiRect::Centered({0, -10}, {460, 330}));
  Transform* rp = panel->transform();
  uim->resultText = theme::MakeTitle("resultText", rp, UiRect::At({0.5f, 1}, {0, -22}, {420, 60}), "", 38, theme::kBlue);
  Image* ball = ui::MakeImage("BallIcon", rp, UiRect::Centered({-120, 30}, {40, 40}), theme::kOrange,
                              Engine::Get().System<theme::ThemeArt>().Circle(40));
  ball->raycastTarget = false;
  uim->_ballText = ui::MakeText("_ballText", rp, UiRect::Centered({-50, 30}, {100, 50}), "X0", 32, kInk);
  theme::MakeIcon("StarIcon", rp, UiRect::Centered({60, 30}, {44, 44}), theme::Icon::Star, 38, theme::kGold);
  uim->_starText = ui::MakeText("_starText", rp, UiRect::Centered({130, 30}, {100, 50}), "X0", 32, kInk);
  for (Text* t : {uim->_ballText, uim->_starText}) t->fontStyle = FontStyle::Bold;
  // Three buttons of 130 at a step of 142 leave gaps of 12 and take 414 of the panel's 460.
  Button* back = MakeButton("ResultBack", rp, UiRect::At({0.5f, 0}, {-142, 30}, {130, 58}), "HOME", theme::kGrey, 20,
                            theme::Icon::Home);
  Button* replay = MakeButton("ResultReplay", rp, UiRect::At({0.5f, 0}, {0, 30}, {130, 58}), "AGAIN", theme::kOrange, 20,
                              theme::Icon::Retry);
  Button* next = MakeButton("nextButton", rp, UiRect::At({0.5f, 0}, {142, 30}, {130, 58}), "NEXT", theme::kGreen, 20,
                            theme::Icon::Next);
  uim->nextButton = next->gameObject();
  // The animator sits on its own object rather than on the panel, so it stays active while the
  // panel is hidden.
  anim->panel = panel->gameObject();
  panel->gameObject()->SetActive(false);
  uim->_animator = anim;

  Ref<UIManager> u(uim);
  // Leaving and replaying are each offered twice, in the top bar and on the result panel, and both
  // copies call the same method.
  for (Button* b : {home, back}) b->onClick.Add([u] { if (u) u->Back(); });
  for (Button* b : {replayTop, replay}) b->onClick.Add([u] { if (u) u->Replay(); });
  next->onClick.Add([u] { if (u) u->Next(); });
  music->onClick.Add([u] { if (u) u->ToggleMusic(); });
  sound->onClick.Add([u] { if (u) u->ToggleSound(); });
  play->onClick.Add([u] { if (u) u->ActiveBall(); });

  // Walls for multi mode: the sides (placed by the game manager at the screen edges),
  // the floor and the ceiling.
  GameObject* wall1 = MakeWall("wall1", {-9, 0, 0}, {1, 2 * h + 2});
  GameObject* wall2 = MakeWall("wall2", {9, 0, 0}, {1, 2 * h + 2});
  // Floor and ceiling sit just out of view: with h = 5 the floor's centre is at -5.45 and, being
  // 0.5 thick, its top is at -5.2. The side walls are 2h + 2 tall, so they overlap both and leave
  // no gap at the corners.
  GameObject* wall3 = MakeWall("wall3", {0, -h - 0.45f, 0}, {20, 0.5f});
  GameObject* wall4 = MakeWall("wall4", {0, h + 0.45f, 0}, {20, 0.5f});

  // The game manager comes last: it places the level as it wakes.
  auto* gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
  const auto single = physicsball::ModeLevels(0);
  const auto multi = physicsball::ModeLevels(1);
  // Level numbers start at 1 and follow the parsed list. An entry dropped while parsing leaves no
  // hole; the levels after it move up by one.
  for (size_t i = 0; i < single.size(); ++i)
    gm->levelList.push_back(physicsball::MakeLevelPrefab(single[i], static_cast<int>(i + 1)));
  for (size_t i = 0; i < multi.size(); ++i)
    gm->levelNewModeList.push_back(physicsball::MakeLevelPrefab(multi[i], static_cast<int>(i + 1)));
  // Background tints; the first equals the colour the camera starts with.
  gm->_color = {Color{0.85f, 0.92f, 0.98f, 1}, Color{0.96f, 0.92f, 0.82f, 1}, Color{0.86f, 0.95f, 0.86f, 1},
                Color{0.95f, 0.87f, 0.92f, 1}, Color{0.90f, 0.88f, 0.98f, 1}};
  // Levels, tints and walls must all be set before the manager wakes and uses them, so these
  // assignments belong inside the builder.
  gm->wall1 = wall1;
  gm->wall2 = wall2;
  gm->wall3 = wall3;
  gm->wall4 = wall4;
}

// Ties each scene name to its builder. The lambdas ignore the engine they are given, because the
// builders reach it through Engine::Get().
void RegisterPhysicsBallScenes(Engine& engine) {
  engine.scenes().Register(physicsball::kHomeScene, [](Engine&) { BuildPhysicsBallHome(); });
  engine.scenes().Register(physicsball::kLevelScene, [](Engine&) { BuildPhysicsBallLevel(); });
}
