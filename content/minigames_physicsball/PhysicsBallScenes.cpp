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
#include "engine/ui/UiBuilder.h"
#include "minigames/physicsball/PhysicsBall.h"

using namespace engine;
using ZederOzozedezoz::AudioManager;
using ZederOzozedezoz::GameManager;

namespace {

const Color kButton{1, 1, 1, 0.92f};
const Color kInk{0.15f, 0.15f, 0.2f, 1};

// A small round icon, crossed out for "off", so the toggles read without pictures.
enum class Glyph { Dot, Pause, Play };

SpritePtr MakeIcon(const std::string& name, Color color, bool crossed, Glyph glyph = Glyph::Dot) {
  const int n = 48;
  auto tex = std::make_shared<Texture2D>(n, n, Color32{0, 0, 0, 0});
  tex->name = name;
  auto c32 = [](Color c) {
    return Color32{static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255), static_cast<uint8_t>(c.b * 255),
                   255};
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = x - n / 2.0f + 0.5f, dy = y - n / 2.0f + 0.5f;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d > n / 2.0f - 1) continue;
      Color px = color;
      if (glyph == Glyph::Pause && std::fabs(dy) < 12 && (std::fabs(dx - 6) < 3 || std::fabs(dx + 6) < 3))
        px = Color::white();
      if (glyph == Glyph::Play && dx > -8 && dx < 12 && std::fabs(dy) < (12 - dx) * 0.6f) px = Color::white();
      if (glyph == Glyph::Dot && d < 8) px = Color::white();
      if (crossed && std::fabs(dx + dy) < 3.5f) px = Color{0.85f, 0.1f, 0.1f, 1};
      tex->SetPixel(x, y, c32(px));
    }
  tex->Apply();
  auto s = Sprite::Create(tex);
  s->name = name;
  return s;
}

// A small padlock: the sign on a level not yet opened.
SpritePtr MakeLock() {
  const int n = 48;
  auto tex = std::make_shared<Texture2D>(n, n, Color32{0, 0, 0, 0});
  tex->name = "Lock";
  const Color32 body{70, 62, 90, 255}, shine{120, 110, 150, 255}, hole{20, 18, 30, 255};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = x + 0.5f - n / 2.0f, dy = y + 0.5f;
      // The shackle: a thick arch over the body.
      const float r = std::sqrt(dx * dx + (dy - 26) * (dy - 26));
      if (dy > 26 && r > 8 && r < 13) tex->SetPixel(x, y, body);
      if (dy <= 26 && dy > 20 && std::fabs(dx) > 8 && std::fabs(dx) < 13) tex->SetPixel(x, y, body);
      // The body, with a keyhole.
      if (std::fabs(dx) < 17 && dy > 4 && dy < 26) {
        tex->SetPixel(x, y, dy > 21 ? shine : body);
        const float kr = std::sqrt(dx * dx + (dy - 16) * (dy - 16));
        if (kr < 3.5f || (std::fabs(dx) < 1.6f && dy > 8 && dy < 16)) tex->SetPixel(x, y, hole);
      }
    }
  tex->Apply();
  auto s = Sprite::Create(tex);
  s->name = "Lock";
  return s;
}

// A short looping tune of plain sine notes: the puzzle's background music.
std::shared_ptr<AudioClip> MakeTune() {
  const int rate = Synth::kRate;
  const float notes[] = {523.25f, 659.25f, 783.99f, 659.25f, 587.33f, 698.46f, 880.0f, 698.46f};
  const int perNote = rate / 4;
  auto clip = AudioClip::Create("PhysicsBallTune", perNote * 8, 1, rate);
  if (!clip) return clip;
  std::vector<float> data(static_cast<size_t>(perNote) * 8);
  for (int i = 0; i < 8; ++i)
    for (int s = 0; s < perNote; ++s) {
      const float t = static_cast<float>(s) / rate;
      const float env = std::exp(-t * 6.0f);
      data[static_cast<size_t>(i) * perNote + s] = 0.25f * env * std::sin(2 * Mathf::PI * notes[i] * t);
    }
  clip->SetData(data, 0);
  return clip;
}

// The puzzle's sounds travel across its scenes; a later copy removes itself.
void EnsureAudio() {
  if (AudioManager::instance) return;
  GameObject* go = GameObject::Create("AudioManager");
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
                   Color color = kButton, int fontSize = 26) {
  Button* b = ui::MakeButton(name, parent, rect, color, label, fontSize);
  return b;
}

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
  ui::MakeText("Title", root, UiRect::At({0.5f, 1}, {0, -70}, {700, 80}), "DRAW & ROLL", 56,
               Color{0.12f, 0.2f, 0.4f, 1});
  auto* star = ui::MakeImage("TitleStar", root, UiRect::At({0.5f, 1}, {250, -70}, {44, 44}),
                             Color{1, 0.85f, 0.1f, 1});
  star->gameObject()->AddComponent<RotateUI>()->speed = 60;

  auto* home = GameObject::Create("HomeManager")->AddComponent<HomeManager>();
  Button* play = MakeButton("playBtn", root, UiRect::Centered({0, 20}, {240, 70}), "PLAY", Color{0.3f, 0.8f, 0.4f, 1}, 32);
  Button* more = MakeButton("moreGameBtn", root, UiRect::Centered({0, -70}, {240, 60}), "MORE GAMES");
  Button* single = MakeButton("singleBallBtn", root, UiRect::Centered({-140, 20}, {240, 70}), "SINGLE BALL",
                              Color{1, 0.75f, 0.4f, 1});
  Button* multi = MakeButton("multiBallBtn", root, UiRect::Centered({140, 20}, {240, 70}), "MULTI BALL",
                             Color{0.55f, 0.7f, 1, 1});
  single->gameObject()->SetActive(false);
  multi->gameObject()->SetActive(false);
  Button* exit = MakeButton("ExitGame", root, UiRect::At({0, 1}, {70, -45}, {110, 50}), "BACK");

  // The level selector: ten buttons a page.
  // Over the whole screen: the home's own buttons stay out of reach while it is open.
  Image* panel = ui::MakePanel("levelPanel", root, UiRect::Fill(), Color{0.1f, 0.15f, 0.3f, 0.92f});
  Transform* pt = panel->transform();
  auto* levels = panel->gameObject()->AddComponent<LevelManager>();
  ui::MakeText("LevelTitle", pt, UiRect::At({0.5f, 1}, {0, -40}, {500, 50}), "CHOOSE A LEVEL", 34, Color::white());
  SpritePtr lock = MakeLock();
  for (int k = 0; k < 10; ++k) {
    const float x = -240.0f + (k % 5) * 120.0f;
    const float y = k < 5 ? 50.0f : -60.0f;
    Button* b = MakeButton("Level" + std::to_string(k + 1), pt, UiRect::Centered({x, y}, {90, 90}),
                           std::to_string(k + 1), Color::white(), 34);
    levels->levelList.emplace_back(b);
    // Shown over the number while the level is shut.
    ui::MakeImage("Lock", b->transform(), UiRect::At({1, 1}, {-4, -4}, {26, 26}), Color::white(), lock)->raycastTarget = false;
    const int index = k + 1;
    Ref<LevelManager> lm(levels);
    b->onClick.Add([lm, index] {
      if (lm) lm->LoadLevel(index);
    });
  }
  Button* prev = MakeButton("PrePage", pt, UiRect::At({0.5f, 0}, {-160, 45}, {90, 50}), "<");
  Button* next = MakeButton("NextPage", pt, UiRect::At({0.5f, 0}, {160, 45}, {90, 50}), ">");
  levels->pageText = ui::MakeText("pageText", pt, UiRect::At({0.5f, 0}, {0, 45}, {120, 50}), "1/1", 30, Color::white());
  Button* close = MakeButton("CloseLevelSelector", pt, UiRect::At({1, 1}, {-45, -40}, {60, 50}), "X");
  const int most = static_cast<int>(std::max(physicsball::ModeLevels(0).size(), physicsball::ModeLevels(1).size()));
  levels->maxPage = std::max(1, (most + 9) / 10);
  panel->gameObject()->SetActive(false);

  home->levelPanel = panel->gameObject();
  home->playBtn = play->gameObject();
  home->moreGameBtn = more->gameObject();
  home->singleBallBtn = single->gameObject();
  home->multiBallBtn = multi->gameObject();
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
  const float h = cam->orthographicSize;

  // The managers first: the level pieces look them up when they wake.
  auto* ink = GameObject::Create("InkManager")->AddComponent<InkManager>();
  ink->volumeMax = 1;
  ink->percent = 1;
  GameObject::Create("LineDrawer")->AddComponent<LineDrawer>();

  Canvas* canvas = ui::MakeCanvas("Canvas");
  Transform* root = canvas->transform();
  auto* uim = GameObject::Create("UIManager")->AddComponent<UIManager>();
  uim->pauseSpr = MakeIcon("pauseSpr", Color{0.95f, 0.6f, 0.1f, 1}, false, Glyph::Pause);
  uim->musicOn = MakeIcon("musicOn", Color{0.3f, 0.6f, 0.95f, 1}, false);
  uim->musicOff = MakeIcon("musicOff", Color{0.3f, 0.6f, 0.95f, 1}, true);
  uim->SoundOn = MakeIcon("SoundOn", Color{0.3f, 0.8f, 0.45f, 1}, false);
  uim->SoundOff = MakeIcon("SoundOff", Color{0.3f, 0.8f, 0.45f, 1}, true);
  SpritePtr playSpr = MakeIcon("playSpr", Color{0.95f, 0.6f, 0.1f, 1}, false, Glyph::Play);

  uim->levelText = ui::MakeText("levelText", root, UiRect::At({0.5f, 1}, {0, -30}, {300, 50}), "LEVEL", 32, kInk);
  uim->inkImage = ui::MakeProgressBar("InkBar", root, UiRect::At({0, 1}, {150, -39}, {130, 26}),
                                      Color{0.2f, 0.2f, 0.25f, 0.4f}, kInk, 1);
  Button* home = MakeButton("Back", root, UiRect::At({0, 1}, {50, -30}, {80, 44}), "HOME", kButton, 20);
  Button* replayTop = MakeButton("Replay", root, UiRect::At({1, 1}, {-220, -32}, {56, 56}), "R", kButton, 28);
  Button* music = MakeButton("musicSpr", root, UiRect::At({1, 1}, {-155, -32}, {56, 56}), "");
  Button* sound = MakeButton("SoundSpr", root, UiRect::At({1, 1}, {-90, -32}, {56, 56}), "");
  Button* play = MakeButton("playButton", root, UiRect::At({1, 0}, {-60, 60}, {80, 80}), "");
  uim->musicSpr = music->GetComponent<Image>();
  uim->SoundSpr = sound->GetComponent<Image>();
  uim->musicSpr->sprite = uim->musicOn;
  uim->SoundSpr->sprite = uim->SoundOn;
  play->GetComponent<Image>()->sprite = playSpr;
  uim->playButton = play->gameObject();

  // The result panel, hidden until the level is decided.
  auto* anim = GameObject::Create("_animator")->AddComponent<ResultAnimator>();
  Image* panel = ui::MakePanel("ResultPanel", root, UiRect::Centered({0, 0}, {460, 330}), Color{0.1f, 0.15f, 0.3f, 0.94f});
  Transform* rp = panel->transform();
  uim->resultText = ui::MakeText("resultText", rp, UiRect::At({0.5f, 1}, {0, -50}, {440, 60}), "", 40, Color::white());
  ui::MakeImage("BallIcon", rp, UiRect::Centered({-120, 30}, {40, 40}), Color{0.95f, 0.45f, 0.15f, 1});
  uim->_ballText = ui::MakeText("_ballText", rp, UiRect::Centered({-50, 30}, {100, 50}), "X0", 32, Color::white());
  ui::MakeImage("StarIcon", rp, UiRect::Centered({60, 30}, {40, 40}), Color{1, 0.85f, 0.1f, 1});
  uim->_starText = ui::MakeText("_starText", rp, UiRect::Centered({130, 30}, {100, 50}), "X0", 32, Color::white());
  Button* back = MakeButton("ResultBack", rp, UiRect::At({0.5f, 0}, {-140, 55}, {120, 56}), "HOME");
  Button* replay = MakeButton("ResultReplay", rp, UiRect::At({0.5f, 0}, {0, 55}, {120, 56}), "AGAIN");
  Button* next = MakeButton("nextButton", rp, UiRect::At({0.5f, 0}, {140, 55}, {120, 56}), "NEXT",
                            Color{0.3f, 0.8f, 0.4f, 1});
  uim->nextButton = next->gameObject();
  anim->panel = panel->gameObject();
  panel->gameObject()->SetActive(false);
  uim->_animator = anim;

  Ref<UIManager> u(uim);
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
  GameObject* wall3 = MakeWall("wall3", {0, -h - 0.45f, 0}, {20, 0.5f});
  GameObject* wall4 = MakeWall("wall4", {0, h + 0.45f, 0}, {20, 0.5f});

  // The game manager comes last: it places the level as it wakes.
  auto* gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
  const auto single = physicsball::ModeLevels(0);
  const auto multi = physicsball::ModeLevels(1);
  for (size_t i = 0; i < single.size(); ++i)
    gm->levelList.push_back(physicsball::MakeLevelPrefab(single[i], static_cast<int>(i + 1)));
  for (size_t i = 0; i < multi.size(); ++i)
    gm->levelNewModeList.push_back(physicsball::MakeLevelPrefab(multi[i], static_cast<int>(i + 1)));
  gm->_color = {Color{0.85f, 0.92f, 0.98f, 1}, Color{0.96f, 0.92f, 0.82f, 1}, Color{0.86f, 0.95f, 0.86f, 1},
                Color{0.95f, 0.87f, 0.92f, 1}, Color{0.90f, 0.88f, 0.98f, 1}};
  gm->wall1 = wall1;
  gm->wall2 = wall2;
  gm->wall3 = wall3;
  gm->wall4 = wall4;
}

void RegisterPhysicsBallScenes(Engine& engine) {
  engine.scenes().Register(physicsball::kHomeScene, [](Engine&) { BuildPhysicsBallHome(); });
  engine.scenes().Register(physicsball::kLevelScene, [](Engine&) { BuildPhysicsBallLevel(); });
}
