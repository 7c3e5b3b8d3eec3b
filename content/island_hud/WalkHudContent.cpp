/*
 * Assembles the walk scene's interface and the reactive parts of the island, then wires both to
 * one UIWalkScene. BuildWalkHud is the entry: it makes the HUD object, and each Build function
 * adds widgets and stores them in the HUD's fields, where the scene logic finds them. Buttons hold
 * a Ref to their target and test it on every click. The second half gives the home and the map
 * points their triggers, sounds and markers, and the player a sensor and footprints. Order
 * matters: the weather part reads the minimap stored earlier, and later siblings draw over earlier
 * ones.
 */
#include "content/island_hud/WalkHudContent.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "app/ButtonColorText.h"
#include "content/island/LandscapeKit.h"
#include "content/talking_panels/OutDoorPanels.h"
#include "content/talking_panels/PanelSounds.h"
#include "content/talking_panels/PanelStyle.h"
#include "content/weather/WeatherSky.h"
#include "creature/manager.h"
#include "creature/shared.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "island/hud/BloodProgressControl.h"
#include "island/hud/CameraFollow.h"
#include "island/hud/EnergyBarFollow.h"
#include "island/hud/FootStepTrigger.h"
#include "island/hud/GetFollowBlood.h"
#include "island/hud/HomeControl.h"
#include "island/hud/MiniMapView.h"
#include "island/hud/PointControl.h"
#include "island/hud/PointShowControl.h"
#include "island/hud/ShowGuide.h"
#include "island/hud/TouchPoint.h"
#include "island/hud/UIReward.h"
#include "island/hud/UIWalkScene.h"
#include "talking/UIWeather.h"

using namespace engine;
using panels::Box;

namespace islandhud {
namespace {

constexpr Color kHealth{0.89f, 0.27f, 0.30f, 1};
constexpr Color kFood{0.95f, 0.62f, 0.20f, 1};
constexpr Color kWater{0.25f, 0.62f, 0.95f, 1};
constexpr Color kRest{0.60f, 0.45f, 0.85f, 1};
constexpr Color kTrack{0.12f, 0.14f, 0.18f, 0.55f};

SpritePtr Rounded(int w, int h, int r) { return Engine::Get().System<panels::PanelArt>().Rounded(w, h, r); }

// A rounded sprite with the colour in its pixels: the floating bars fade by setting
// their image colour to white with an alpha, so their own colour must live in the
// picture.
SpritePtr ColouredRounded(int w, int h, int r, Color color) {
  SpritePtr white = Rounded(w, h, r);
  if (!white || !white->texture) return white;
  // The tint goes into a new texture, so the white picture from PanelArt stays white for its other
  // users. If there is no picture to tint, the untinted sprite is returned.
  auto tex = std::make_shared<Texture2D>(white->texture->width(), white->texture->height());
  std::vector<Color32> px = white->texture->pixels();
  // Scales one channel byte by a factor of 0 to 1 and drops the fraction: white under a red of
  // 0.89 becomes 226.
  auto mul = [](uint8_t a, float b) { return static_cast<uint8_t>(std::clamp(a * b, 0.0f, 255.0f)); };
  for (Color32& c : px) c = {mul(c.r, color.r), mul(c.g, color.g), mul(c.b, color.b), mul(c.a, color.a)};
  tex->SetPixels(std::move(px));
  tex->Apply();
  SpritePtr sprite = Sprite::Create(tex);
  // The copy has the same pixel layout as the source, so it must show the same part of the
  // texture.
  sprite->rect = white->rect;
  return sprite;
}

Text* Label(Transform* parent, const std::string& name, const UiRect& rect, const std::string& text, int size,
            Color color = panels::kInk) {
  Text* t = ui::MakeText(name, parent, rect, text, size, color);
  // The text lets taps through, so a label lying on a button doesn't swallow the click meant for
  // it.
  t->raycastTarget = false;
  return t;
}

// A rounded button whose pressed and disabled colours reach its label too.
Button* TintedButton(const std::string& name, Transform* parent, const UiRect& rect, Color color,
                     const std::string& label, int fontSize) {
  // The rounded sprite is made to the size in sizeDelta, so the rect passed in needs a fixed size.
  // In a stretched rect that field doesn't hold the width and height.
  Image* bg = ui::MakeImage(name, parent, rect, color,
                            Rounded(static_cast<int>(rect.sizeDelta.x), static_cast<int>(rect.sizeDelta.y), 14));
  Label(bg->transform(), "Text", UiRect::Fill(4), label, fontSize, Color::white());
  auto* b = bg->gameObject()->AddComponent<ButtonColorText>();
  b->targetGraphic = bg;
  return b;
}

// A button that calls `action` on the HUD while it lives.
Button* HudButton(const std::string& name, Transform* parent, const UiRect& rect, Color color, const std::string& label,
                  UIWalkScene* hud, void (UIWalkScene::*action)(), int fontSize = 22) {
  Button* b = TintedButton(name, parent, rect, color, label, fontSize);
  Ref<UIWalkScene> ref = hud;
  b->onClick.Add([ref, action] {
    // The inner parentheses are needed: a call binds tighter than ->*, so without them the line
    // would not compile.
    if (ref) (ref.get()->*action)();
  });
  return b;
}

// One vital bar: a coloured badge with its letter, a dark track and the fill.
Image* VitalBar(Transform* parent, const std::string& name, const std::string& letter, Color color, float y) {
  Transform* row = ui::MakeRect(name + "Row", parent, Box({0, 1}, {75, y}, {136, 24}))->transform();
  Image* badge = ui::MakeImage(name + "Badge", row, Box({0, 0.5f}, {12, 0}, {24, 24}), color, Rounded(24, 24, 12));
  badge->raycastTarget = false;
  Label(badge->transform(), "Letter", UiRect::Fill(), letter, 14, Color::white());
  Image* track = ui::MakeImage(name + "Track", row, Box({0, 0.5f}, {82, 0}, {104, 14}), kTrack, Rounded(104, 14, 7));
  track->raycastTarget = false;
  // An inset of 2 on each side turns the 104 by 14 track into 100 by 10, which is the size the
  // sprite is made for. Change one and the other has to follow, or the rounded ends stretch.
  Image* fill = ui::MakeImage(name, track->transform(), UiRect::Fill(2), color, Rounded(100, 10, 5));
  // As a filled image the bar is cut off horizontally by its fill amount rather than squeezed, so
  // its left end keeps its shape at low values.
  fill->type = Image::Type::Filled;
  fill->fillMethod = Image::FillMethod::Horizontal;
  fill->raycastTarget = false;
  return fill;
}

// The panel is hidden before the callers fill it, so none of its content shows until something
// activates it.
GameObject* Modal(const std::string& name, Transform* parent) {
  GameObject* panel = panels::MakeModal(name, parent);
  panel->SetActive(false);
  return panel;
}

// A little rising three-note chime; `variant` shifts it a hair so neighbours differ.
std::shared_ptr<AudioClip> Chime(float base, uint32_t variant) {
  // Each step of the variant raises the pitch by 1 percent and the fifth wraps round: variant 11
  // counts as 1, so a base of 392 becomes about 395.9, while variants 20 and 25 sound alike.
  base *= 1.0f + 0.01f * static_cast<float>(variant % 5);
  std::vector<float> samples;
  const int rate = 22050;
  // The three factors are roughly a major third and a fifth above the base, so the notes form a
  // major chord played upward.
  const float notes[] = {base, base * 1.26f, base * 1.5f};
  for (int n = 0; n < 3; ++n) {
    // The division is in whole numbers: 22050 / 8 gives 2756 samples, an eighth of a second per
    // note and about 0.375 seconds for the whole chime.
    for (int i = 0; i < rate / 8; ++i) {
      const float t = static_cast<float>(i) / rate;
      // Time restarts with each note, so each one begins at full strength and falls to about a
      // tenth by its end. The overtone adds at most 0.3 of the envelope, so a sample stays below
      // 0.35 * 1.3 = 0.455 and can't clip.
      const float env = std::exp(-t * 18) * 0.35f;
      samples.push_back(env * std::sin(2 * 3.14159265f * notes[n] * t) +
                        env * 0.3f * std::sin(4 * 3.14159265f * notes[n] * t));
    }
  }
  auto clip = AudioClip::Create("Chime", static_cast<int>(samples.size()), 1, rate);
  if (clip) clip->SetData(samples, 0);
  return clip;
}

// A soft column of sparkles, off until played.
ParticleSystem* Sparkles(Transform* parent, Color color, float radius) {
  GameObject* go = GameObject::Create("Sparkles", parent);
  go->transform()->SetLocalPosition({0, 0.3f, 0});
  // Turning by -90 degrees about x points the object's forward axis up, which makes the cone send
  // its sparkles upward.
  go->transform()->SetLocalRotation(Quaternion::Euler(-90, 0, 0));
  auto* p = go->AddComponent<ParticleSystem>();
  p->playOnAwake = false;
  p->loop = true;
  p->shape = ParticleShape::Cone;
  p->shapeRadius = radius;
  p->shapeAngle = 5;
  p->startSpeed = 1.6f;
  // At a speed of 1.6 for 1.6 seconds a sparkle travels about 2.5 units, and at 18 per second some
  // 29 are in the air at once.
  p->startLifetime = 1.6f;
  p->startSize = 0.25f;
  p->startColor = color;
  // The end colour keeps the hue and drops only the alpha, so sparkles fade out without darkening.
  p->endColor = Color{color.r, color.g, color.b, 0};
  p->rateOverTime = 18;
  return p;
}

// Adds a mesh and a material but no collider, so what it makes can be walked through. Callers that
// need contact or a trigger add the collider themselves.
GameObject* Solid(const std::string& name, Transform* parent, MeshPtr mesh, Vector3 position, Color color,
                  Vector3 scale = {1, 1, 1}) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(position);
  go->transform()->SetLocalScale(scale);
  go->AddComponent<MeshFilter>(std::move(mesh));
  go->AddComponent<MeshRenderer>(Material::Create(name, color));
  return go;
}

// The sampled height counts from the terrain's base, so the terrain's own height is added to get a
// world value. With no terrain the point keeps the height it came with.
float GroundAt(Terrain* terrain, const Vector3& p) {
  return terrain ? terrain->SampleHeight(p) + terrain->GetPosition().y : p.y;
}

// ---- the HUD ---------------------------------------------------------------------------

// The small buttons along the top middle (map, weather, time, home): centred, so they
// stay clear of the bars at the left and the coins at the right on a 4:3 tablet too.
UiRect TopRow(int slot) {
  constexpr float kWidth = 74, kGap = 6;
  // The 1.5 is the middle of slots 0 to 3. With a step of 80 they land at -120, -40, 40 and 120; a
  // fifth button would need a new middle to keep the row centred.
  const float x = (static_cast<float>(slot) - 1.5f) * (kWidth + kGap);
  return Box({0.5f, 1}, {x, -30}, {kWidth, 44});
}

void BuildVitals(Transform* common, UIWalkScene* hud) {
  Image* card = ui::MakeImage("Vitals", common, Box({0, 1}, {83, -66}, {150, 116}), Color{1, 1, 1, 0.82f},
                              Rounded(150, 116, 16));
  card->raycastTarget = false;
  Transform* c = card->transform();
  // The rows are 24 tall and 26 apart, which leaves 7 units free above the first and below the
  // last in a card 116 tall. Another bar needs a taller card.
  hud->PlayerHealth = VitalBar(c, "PlayerHealth", "+", kHealth, -19);
  hud->PlayerFood = VitalBar(c, "PlayerFood", "F", kFood, -45);
  hud->PlayerWater = VitalBar(c, "PlayerWater", "W", kWater, -71);
  hud->PlayerSleep = VitalBar(c, "PlayerSleep", "Z", kRest, -97);
}

void BuildCoins(Transform* common, UIWalkScene* hud) {
  Image* card = ui::MakeImage("Coins", common, Box({1, 1}, {-76, -30}, {132, 44}), Color{1, 1, 1, 0.85f},
                              Rounded(132, 44, 22));
  card->raycastTarget = false;
  Image* coin = ui::MakeImage("Coin", card->transform(), Box({0, 0.5f}, {24, 0}, {32, 32}), panels::kGold,
                              Rounded(32, 32, 16));
  coin->raycastTarget = false;
  Label(coin->transform(), "Mark", UiRect::Fill(), "C", 18, Color{0.55f, 0.38f, 0.05f, 1});
  hud->CoinText = Label(card->transform(), "CoinText", Box({0, 0.5f}, {82, 0}, {80, 36}), "0", 24);
}

MiniMapView* BuildMiniMap(Transform* hudRoot, Transform* common, UIWalkScene* hud, shared* player, int mapLayer) {
  // The frame is the map's window on the screen; the camera draws into exactly it.
  // The interface draws over every camera, so the frame is only a rim around the window.
  RectTransform* frameRect = ui::MakeRect("MiniMap", hudRoot, Box({1, 1}, {-86, -138}, {150, 150}));
  GameObject* frameGo = frameRect->gameObject();
  const Color rim{1, 1, 1, 0.92f};
  // The rim's thickness is also the inset of the map window below, so the four strips meet the
  // window's edge without covering it.
  const float k = 5;
  ui::MakeImage("RimTop", frameGo->transform(), UiRect::Stretch({0, 1}, {1, 1}, {0, -k}, {0, 0}), rim)->raycastTarget = false;
  ui::MakeImage("RimBottom", frameGo->transform(), UiRect::Stretch({0, 0}, {1, 0}, {0, 0}, {0, k}), rim)->raycastTarget = false;
  ui::MakeImage("RimLeft", frameGo->transform(), UiRect::Stretch({0, 0}, {0, 1}, {0, 0}, {k, 0}), rim)->raycastTarget = false;
  ui::MakeImage("RimRight", frameGo->transform(), UiRect::Stretch({1, 0}, {1, 1}, {-k, 0}, {0, 0}), rim)->raycastTarget = false;
  RectTransform* window = ui::MakeRect("MapWindow", frameGo->transform(), UiRect::Fill(k));
  GameObject* camGo = GameObject::Create("MiniMapCamera");
  // The camera is pitched to look straight down.
  camGo->transform()->SetRotation(Quaternion::Euler(90, 0, 0));
  auto* cam = camGo->AddComponent<Camera>();
  cam->orthographic = true;
  cam->depth = 5;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color{0.22f, 0.48f, 0.72f, 1};
  cam->farClipPlane = 400;
  auto* follow = camGo->AddComponent<CameraFollow>();
  // Without a player the camera has nothing to follow, but the map and its button are still built.
  if (player) follow->Player = player->transform();
  follow->CameraHigh = 120;
  auto* view = camGo->AddComponent<MiniMapView>();
  view->mapCamera = cam;
  view->frame = frameGo;
  view->window = window;
  // The player's own arrow on the map: a marker only the map camera draws.
  if (player && mapLayer >= 0) {
    // A child of the player, so it moves along with no code of its own. It is made only when the
    // map layer exists, because that layer is what keeps it out of the main camera's picture.
    GameObject* me = Solid("PlayerMark", player->transform(), Mesh::CreateSphere(2.5f), {0, 6, 0},
                           Color{1, 0.95f, 0.3f, 1});
    me->SetLayer(mapLayer);
  }
  // Has to be stored before BuildWeather runs, which hands the frame of this view to the weather
  // panels.
  hud->MiniMap = view;
  Button* toggle = TintedButton("ShowMiniMap", common, TopRow(0), panels::kBlue, "Map", 17);
  Ref<UIWalkScene> ref = hud;
  toggle->onClick.Add([ref] {
    // Both the HUD and its map are tested at the click, since either can be gone by then while the
    // button is still there.
    if (!ref || !ref->MiniMap) return;
    if (ref->MiniMap->shown())
      ref->HideMiniMap();
    else
      ref->ShowMiniMap();
  });
  return view;
}

void BuildMessages(Transform* hudRoot, UIWalkScene* hud, GameObject* home) {
  Image* noFood = ui::MakeImage("NoFoodPanel", hudRoot, Box({0.5f, 1}, {0, -92}, {300, 48}), panels::kCard,
                                Rounded(300, 48, 16));
  noFood->raycastTarget = false;
  hud->NoFoodText = Label(noFood->transform(), "NoFoodText", UiRect::Fill(6), "", 18);
  hud->NoFoodPanel = noFood->gameObject();
  noFood->gameObject()->SetActive(false);

  const RectTransform* canvasRect = RectTransform::Of(hudRoot->gameObject());
  Image* guide = ui::MakeImage("GuidePanel", hudRoot, Box({0, 0}, {0, 0}, {64, 64}), panels::kGold, Rounded(64, 64, 32));
  guide->raycastTarget = false;
  // With the pivot at the bottom middle, the marker stands on the projected point instead of
  // covering it. HomeNavi below does the same.
  guide->rectTransform()->pivot = {0.5f, 0};
  Label(guide->transform(), "Hint", UiRect::Fill(), "Tap!", 18, panels::kInk);
  auto* g = guide->gameObject()->AddComponent<ShowGuide>();
  g->canvas = const_cast<RectTransform*>(canvasRect);
  g->offset = {0, 1.5f, 0};
  hud->GuidePanel = guide->gameObject();
  guide->gameObject()->SetActive(false);

  // The way home, over the home itself, while health is low.
  Image* homeNavi = ui::MakeImage("HomeNavi", hudRoot, Box({0, 0}, {0, 0}, {120, 44}), kHealth, Rounded(120, 44, 22));
  homeNavi->raycastTarget = false;
  homeNavi->rectTransform()->pivot = {0.5f, 0};
  Label(homeNavi->transform(), "Text", UiRect::Fill(), "Home", 20, Color::white());
  auto* h = homeNavi->gameObject()->AddComponent<ShowGuide>();
  h->canvas = const_cast<RectTransform*>(canvasRect);
  // The position is read once, here, so the marker doesn't follow a home that is moved later.
  if (home) h->Target = home->transform()->position();
  h->offset = {0, 4, 0};
  hud->HomeNavi = homeNavi->gameObject();
  homeNavi->gameObject()->SetActive(false);
}

void BuildGameOver(Transform* hudRoot, UIWalkScene* hud) {
  GameObject* panel = Modal("GameOverPanel", hudRoot);
  Transform* card = panels::MakeCard(panel->transform(), {560, 330});
  Label(card, "Title", Box({0.5f, 1}, {0, -44}, {480, 44}), "Oh no! Your dinosaur fainted", 28);
  Label(card, "Offer", Box({0.5f, 1}, {0, -92}, {480, 36}), "Play on where you are?", 22, panels::kMuted);
  // The price in the label is plain text: changing it doesn't change what BuyContinue does.
  HudButton("BuyContinue", card, Box({0.5f, 0.5f}, {-122, -6}, {220, 58}), panels::kGreen, "Continue  20 coins", hud,
            &UIWalkScene::BuyContinue, 20);
  HudButton("WatchAdsToContinue", card, Box({0.5f, 0.5f}, {122, -6}, {220, 58}), panels::kOrange, "Watch a video", hud,
            &UIWalkScene::WatchAdsToContinue, 20);
  HudButton("GoTalkingScene", card, Box({0.5f, 0}, {-170, 46}, {150, 50}), panels::kBlue, "Home", hud,
            &UIWalkScene::GoTalkingScene);
  HudButton("GoGames", card, Box({0.5f, 0}, {0, 46}, {150, 50}), panels::kPurple, "Games", hud, &UIWalkScene::GoGames);
  HudButton("Exit", card, Box({0.5f, 0}, {170, 46}, {150, 50}), panels::kGrey, "Exit", hud, &UIWalkScene::Exit);
  hud->GameOverPanel = panel;
}

void BuildNoCoins(Transform* hudRoot, UIWalkScene* hud) {
  GameObject* panel = Modal("NoCoinPanel", hudRoot);
  Transform* card = panels::MakeCard(panel->transform(), {520, 290});
  Label(card, "Title", Box({0.5f, 1}, {0, -44}, {440, 44}), "Not enough coins", 30);
  Label(card, "Offer", Box({0.5f, 1}, {0, -96}, {440, 40}), "Watch a video to play on.", 22, panels::kMuted);
  // The same action as in the game over panel, so both ways of watching a video run through one
  // method of the HUD.
  HudButton("WatchAdsToContinue", card, Box({0.5f, 0.5f}, {0, -14}, {260, 56}), panels::kOrange, "Watch a video", hud,
            &UIWalkScene::WatchAdsToContinue);
  HudButton("GoTalkingScene", card, Box({0.5f, 0}, {-110, 44}, {180, 50}), panels::kBlue, "Home", hud,
            &UIWalkScene::GoTalkingScene);
  HudButton("GoGames", card, Box({0.5f, 0}, {110, 44}, {180, 50}), panels::kPurple, "Games", hud,
            &UIWalkScene::GoGames);
  hud->NoCoinPanel = panel;
}

void BuildRate(Transform* hudRoot, UIWalkScene* hud) {
  GameObject* panel = Modal("RatePanel", hudRoot);
  Transform* card = panels::MakeCard(panel->transform(), {520, 270});
  Label(card, "Title", Box({0.5f, 1}, {0, -46}, {440, 44}), "Do you like the island?", 30);
  Label(card, "Offer", Box({0.5f, 1}, {0, -96}, {440, 40}), "Tell your friends!", 22, panels::kMuted);
  HudButton("Rate", card, Box({0.5f, 0}, {-160, 50}, {140, 52}), panels::kGold, "Rate", hud, &UIWalkScene::Rate);
  HudButton("Share", card, Box({0.5f, 0}, {0, 50}, {140, 52}), panels::kGreen, "Share", hud, &UIWalkScene::Share);
  HudButton("CloseRatePanel", card, Box({0.5f, 0}, {160, 50}, {140, 52}), panels::kGrey, "Later", hud,
            &UIWalkScene::CloseRatePanel);
  hud->RatePanel = panel;
}

void BuildPopUps(Transform* hudRoot) {
  // The component sits on an object of its own, outside the hidden cards, so it stays active while
  // they are not.
  auto* reward = GameObject::Create("UIReward")->AddComponent<UIReward>();
  // The cards share one place on the screen and start hidden; showing two at once would lay the
  // later one over the earlier.
  auto pop = [&](const std::string& name, const std::string& text, Color color) {
    Image* card = ui::MakeImage(name, hudRoot, Box({0.5f, 0.5f}, {0, 80}, {360, 70}), color, Rounded(360, 70, 24));
    card->raycastTarget = false;
    Label(card->transform(), "Text", UiRect::Fill(6), text, 26, Color::white());
    card->gameObject()->SetActive(false);
    return Ref<GameObject>(card->gameObject());
  };
  reward->Reward = pop("Reward", "Well done! +10 coins", panels::kGreen);
  reward->LevelUP = pop("LevelUP", "Level up!", panels::kGold);
  reward->WaterLow = pop("WaterLow", "So thirsty! Find water", kWater);
  // The variants 3, 4 and 5 shift the pitch by 3, 4 and 0 percent, so the three sounds start near
  // 680, 541 and 440 hertz.
  reward->CompleteTask = Chime(660, 3);
  reward->LevelUpAudio = Chime(520, 4);
  reward->DialogShow = Chime(440, 5);
}

void BuildWeather(Canvas* canvas, Transform* common, UIWalkScene* hud, Camera* camera) {
  Transform* c = panels::CanvasTransform(canvas);
  auto* weather = GameObject::Create("UIWeather", c)->AddComponent<UIWeather>();
  weather->IsWalkScene = true;
  weather->Panel_Common = common->gameObject();
  // Empty unless BuildMiniMap has already run for this HUD.
  if (hud->MiniMap) weather->MiniMap = hud->MiniMap->frame;
  // The whole scene is searched and the last directional light found wins. With none, the weather
  // system gets a null sun, just as it gets a null transform when there is no camera.
  Light* sun = nullptr;
  for (GameObject* go : Engine::Get().objects())
    if (Light* l = go->GetComponent<Light>(); l && l->type == LightType::Directional) sun = l;
  weather->Sky = content::BuildWeatherSystem(sun, camera ? camera->transform() : nullptr);
  panels::BuildWeatherPanelsOn(c, weather);
  Ref<UIWeather> ref = weather;
  // The function and the Ref are copied into the click handler, because bind's own parameters are
  // gone long before the first click.
  auto bind = [&](const char* name, const char* label, int slot, std::function<void(UIWeather&)> fn) {
    Button* b = TintedButton(name, common, TopRow(slot), panels::kBlue, label, 17);
    b->onClick.Add([ref, fn] {
      if (ref) fn(*ref);
    });
  };
  bind("ShowWeather", "Sky", 1, [](UIWeather& w) { w.ShowWeather(); });
  bind("ShowTime", "Time", 2, [](UIWeather& w) { w.ShowTime(); });
  hud->WeatherSet = weather;
}

// ---- the island's places ---------------------------------------------------------------

void BuildHome(GameObject* home, Terrain* terrain) {
  Transform* t = home->transform();
  Vector3 p = t->position();
  // The home is put on the ground before its parts are added; they are placed relative to it, with
  // y = 0 as the ground.
  p.y = GroundAt(terrain, p);
  t->SetPosition(p);
  Solid("HomeRing", t, Mesh::CreateCylinder(4.5f, 0.12f, 40), {0, 0.06f, 0}, Color{0.98f, 0.85f, 0.45f, 1});
  // Centred at 2.6 and 0.5 thick, the roof starts at 2.35, just under the post's top at 2.4, so
  // the two overlap. Both stand 3 units off the middle, which leaves the ring's centre open.
  Solid("HomeRoof", t, Mesh::CreateCylinder(1.6f, 0.5f, 6), {0, 2.6f, 3}, panels::kRed);
  Solid("HomePost", t, Mesh::CreateBox({0.3f, 2.4f, 0.3f}), {0, 1.2f, 3}, Color{0.55f, 0.38f, 0.22f, 1});
  auto* zone = home->AddComponent<BoxCollider>();
  // As wide as the ring, whose radius is 4.5. With its centre at 2 the box spans the ground to a
  // height of 4. It is a square, so its corners reach a little outside the ring.
  zone->SetSize({9, 4, 9});
  zone->SetCenter({0, 2, 0});
  zone->SetIsTrigger(true);
  auto* control = home->AddComponent<HomeControl>();
  control->ParticleSet = Sparkles(t, Color{0.5f, 1, 0.55f, 1}, 3);
  control->IsParticleLoop = true;
  auto* audio = home->AddComponent<AudioSource>();
  audio->clip = Chime(392, 11);
  audio->playOnAwake = false;
  control->AudioSet = audio;
}

void BuildMapPoints(const std::vector<GameObject*>& points, Terrain* terrain, int mapLayer) {
  auto* chain = GameObject::Create("PointShowControl")->AddComponent<PointShowControl>();
  const Color flags[] = {panels::kRed, panels::kOrange, panels::kGreen, panels::kBlue, panels::kPurple};
  int i = 0;
  for (GameObject* point : points) {
    Transform* t = point->transform();
    Vector3 p = t->position();
    p.y = GroundAt(terrain, p);
    t->SetPosition(p);
    // The colours repeat after five, so a sixth point is red again.
    const Color color = flags[i % 5];
    Solid("Pole", t, Mesh::CreateCylinder(0.12f, 4, 12), {0, 2, 0}, Color{0.9f, 0.9f, 0.9f, 1});
    Solid("Flag", t, Mesh::CreateBox({1.4f, 0.9f, 0.08f}), {0.75f, 3.4f, 0}, color);
    auto* zone = point->AddComponent<SphereCollider>();
    // Centred at 1.5, the sphere reaches from 2 below the ground to 5 above it, so a slope under
    // the point doesn't leave a gap. The egg, about 1.8 from the pole, lies well inside.
    zone->SetRadius(3.5f);
    zone->SetCenter({0, 1.5f, 0});
    zone->SetIsTrigger(true);
    auto* control = point->AddComponent<PointControl>();
    GameObject* glow = GameObject::Create("ParticleParent", t);
    // Overrides the silent start that Sparkles sets. The parent is inactive, so the particles wait
    // until it is switched on and then need no separate call to play.
    Sparkles(glow->transform(), color, 1.2f)->playOnAwake = true;
    glow->SetActive(false);
    control->ParticleParent = glow;
    control->IsParticleHide = true;
    auto* shot = point->AddComponent<AudioSource>();
    shot->clip = Chime(587, 20 + static_cast<uint32_t>(i));
    shot->playOnAwake = false;
    control->AudioShotSet = shot;
    // The point's marker on the minimap: a big coloured disc only the map camera sees.
    GameObject* nav = Solid("NavigationEle", t, Mesh::CreateCylinder(4, 0.5f, 24), {0, 8, 0}, color);
    if (mapLayer >= 0) nav->SetLayer(mapLayer);
    control->NavigationEle = nav;
    // The touch point: a glowing egg beside the flag that changes colour when tapped.
    GameObject* egg = Solid("TouchPoint", t, Mesh::CreateSphere(0.6f), {-1.6f, 0.7f, 0.8f},
                            Color{0.95f, 0.95f, 0.85f, 1}, {1, 1.3f, 1});
    // Slightly larger than the drawn egg's 0.6, which makes it easier to hit with a finger. It
    // isn't a trigger, unlike the zone around the point.
    egg->AddComponent<SphereCollider>()->SetRadius(0.7f);
    auto* touch = egg->AddComponent<TouchPoint>();
    touch->rendererSet = egg->GetComponent<MeshRenderer>();
    auto* tap = egg->AddComponent<AudioSource>();
    tap->playOnAwake = false;
    touch->AudioSet = tap;
    // The sound is given to the TouchPoint, not to the AudioSource, which stays without a clip
    // here.
    touch->Audio = Chime(784, 40 + static_cast<uint32_t>(i));
    control->PointClickSet = touch;
    point->SetActive(false);  // the chain reveals them one at a time
    // The chain takes the points in the order of the input list. They are switched off only after
    // all their parts are attached.
    chain->Points.emplace_back(point);
    ++i;
  }
}

// What the map points and the home react to: a sensor around the player's body tagged
// "Player" (the creature's own root carries the creature tag the AI looks for).
void AddPlayerSensor(shared* player) {
  if (!player) return;
  GameObject* sensor = GameObject::Create("PlayerSensor", player->transform());
  sensor->SetTag("Player");
  // The sphere spans 0.2 to 1.8 above the player's origin, in the player's own space, so it grows
  // and shrinks with the creature's scale.
  sensor->transform()->SetLocalPosition({0, 1, 0});
  auto* s = sensor->AddComponent<SphereCollider>();
  s->SetRadius(0.8f);
  s->SetIsTrigger(true);
}

// Carries a foot's footprint trigger along with the foot, pointing straight down so the
// footprint lies on the ground it finds (see FootStepTrigger). A free object rather than
// a child of the bone: the bones turn as the leg swings, the probe must not.
class FollowFoot : public Behaviour {
 public:
  Ref<Transform> foot;
  Ref<Transform> body;
  // Runs in the late update so the bones already have this frame's pose; in Update the probe would
  // trail the foot.
  void LateUpdate() override {
    if (!foot) {
      // Nothing else ties this object to the player, so it has to remove itself when the foot is
      // gone, or it would stay in the scene.
      engine::Destroy(gameObject());
      return;
    }
    Vector3 ahead = body ? body->forward() : Vector3::forward();
    ahead.y = 0;
    // A body facing almost straight up or down leaves no level heading. LookRotation needs an up
    // direction that isn't zero or parallel to the view, so world forward stands in.
    if (ahead.sqrMagnitude() < 1e-6f) ahead = Vector3::forward();
    // The forward axis points down and the up axis takes the level heading, so a picture's upper
    // edge, where the toes are, points the way the body faces.
    transform()->SetPositionAndRotation(foot->position(), Quaternion::LookRotation(Vector3::down(), ahead));
  }
};

// A three-toed print: a round pad and three toes ahead of it, soft-edged, drawn once.
TexturePtr FootprintPicture() {
  constexpr int kSize = 64;
  auto tex = std::make_shared<Texture2D>(kSize, kSize, Color32{0, 0, 0, 0});
  // Each pixel gets the brown colour, with an alpha of zero. Only the alpha is changed later, so
  // the blended edges don't pick up another colour.
  std::vector<Color32> px(kSize * kSize, Color32{70, 52, 32, 0});
  struct Blob {
    float x, y, rx, ry, angle;
  };
  // Centre, radii and lean of each ellipse, in pixels and radians: the pad low in the picture,
  // then the toes above it. The outer toes lean away from the middle by 0.45, about 26 degrees.
  const Blob blobs[] = {{32, 22, 11, 13, 0}, {19, 44, 4.5f, 10, -0.45f}, {32, 50, 4.5f, 11, 0}, {45, 44, 4.5f, 10, 0.45f}};
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float inside = 0;
      for (const Blob& b : blobs) {
        const float dx = static_cast<float>(x) + 0.5f - b.x, dy = static_cast<float>(y) + 0.5f - b.y;
        const float c = std::cos(b.angle), sn = std::sin(b.angle);
        // Turns the offset into the ellipse's own axes and divides by its radii, so the length of
        // (u, v) is 1 exactly on the outline.
        const float u = (dx * c - dy * sn) / b.rx, v = (dx * sn + dy * c) / b.ry;
        // Solid out to three quarters of the radius, then fading: at 0.9 the result is 0.4, an
        // alpha of 60. Taking the maximum keeps places where blobs overlap from getting darker.
        inside = std::max(inside, std::clamp((1.0f - std::sqrt(u * u + v * v)) * 4, 0.0f, 1.0f));
      }
      px[static_cast<size_t>(y * kSize + x)].a = static_cast<uint8_t>(inside * 150);
    }
  tex->SetPixels(std::move(px));
  tex->Apply();
  return tex;
}

Prefab FootprintMark(TexturePtr picture) {
  // The picture is held by value, so it lives as long as the prefab does. Every mark gets its own
  // material, but they all share this one texture.
  return {"Footprint", [picture](GameObject& go) {
            GameObject* quad = GameObject::Create("Print", go.transform());
            // The mark's forward axis points into the ground, so a negative z lifts the print. At
            // zero it would flicker against the terrain surface.
            quad->transform()->SetLocalPosition({0, 0, -0.02f});  // a hair above the ground
            quad->AddComponent<MeshFilter>(Mesh::CreateQuad(0.36f, 0.36f));
            auto material = Material::Create("Footprint", Color::white());
            material->SetTexture("_MainTex", picture);
            material->renderMode = RenderMode::Transparent;
            quad->AddComponent<MeshRenderer>(material)->receiveShadows = false;
          }};
}

bool IsFootBone(const std::string& name) {
  auto endsWith = [&](const char* tail) {
    const std::string t(tail);
    // The length test has to come first: for a shorter name the unsigned subtraction would wrap
    // round and compare would throw.
    return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
  };
  // The leading space demands a whole last word: a name ending in "R foot" matches, "Bigfoot"
  // doesn't. The case has to match too. Hands count because four-legged bodies walk on them.
  return endsWith(" foot") || endsWith(" foot1") || endsWith("ToeMid01") || endsWith(" hand");
}

void AddFootprints(shared* player) {
  if (!player) return;
  std::vector<Transform*> feet;
  // A std::function, since a lambda can't call itself by name. It visits the player and all its
  // descendants and collects any matching bone, however deep.
  std::function<void(Transform*)> walk = [&](Transform* t) {
    if (IsFootBone(t->gameObject()->name())) feet.push_back(t);
    for (int i = 0; i < t->childCount(); ++i) walk(t->GetChild(i));
  };
  walk(player->transform());
  const float scale = player->transform()->localScale().y;
  // Drawn once and shared by all the feet.
  const TexturePtr print = FootprintPicture();
  for (Transform* foot : feet) {
    GameObject* go = GameObject::Create("FootStep");
    go->SetLayer(2);  // "Ignore Raycast": the creatures' own probes never hit it
    auto* follow = go->AddComponent<FollowFoot>();
    follow->foot = foot;
    follow->body = player->transform();
    auto* body = go->AddComponent<Rigidbody>();
    // Kinematic and without gravity, because FollowFoot sets its place each frame and the
    // simulation must not pull it away.
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    auto* sphere = go->AddComponent<SphereCollider>();
    // The probe shrinks with the player but not below a scale of 0.3: at 1 the radius is 0.08, at
    // 0.1 it is 0.024 rather than 0.008.
    sphere->SetRadius(0.08f * std::max(scale, 0.3f));
    sphere->SetIsTrigger(true);
    auto* trigger = go->AddComponent<FootStepTrigger>();
    trigger->stepMark = FootprintMark(print);
    trigger->timeToDestroy = 8;
  }
}

// Computer-driven dinosaurs that arrive later (the spawner's) get their bars too.
class BarsForNewcomers : public Behaviour {
 public:
  Ref<manager> creatures;
  void Update() override {
    // Time is added up inside the test, so a scan runs about twice a second. While there is no
    // manager the sum doesn't grow.
    if (!creatures || (next_ += Time::deltaTime()) < 0.5f) return;
    next_ = 0;
    // Goes through the whole list every time. Creatures that already have a bar are skipped by
    // AddFollowBlood, as are objects without a shared component.
    for (const Ref<GameObject>& go : creatures->creaturesList)
      if (go) AddFollowBlood(go->GetComponent<shared>());
  }

 private:
  float next_ = 0;
};

Prefab BarTemplate() {
  return {"BloodProgress", [](GameObject& go) {
            // Must come before the next two lines, which look the RectTransform up on the object.
            go.AddComponent<RectTransform>();
            UiRect::At({0, 0}, {0, 0}, {64, 10}).ApplyTo(*RectTransform::Of(&go));
            RectTransform::Of(&go)->pivot = {0.5f, 0};
            auto* f = go.AddComponent<EnergyBarFollow>();
            // The dark backing. The health fill below is inset by 1.5, which leaves 61 by 7 of the
            // 64 by 10 and matches the sprite made for it.
            f->Blood = ui::MakeImage("Blood", go.transform(), UiRect::Fill(), Color::white(),
                                     ColouredRounded(64, 10, 5, Color{0.12f, 0.14f, 0.18f, 0.7f}));
            f->Blood->raycastTarget = false;
            f->BloodImage = ui::MakeImage("BloodImage", go.transform(), UiRect::Fill(1.5f), Color::white(),
                                          ColouredRounded(61, 7, 3, kHealth));
            f->BloodImage->type = Image::Type::Filled;
            f->BloodImage->raycastTarget = false;
            f->enableBasedScaling = true;
          }};
}

}  // namespace

// Can be called again and again for the same creature: the FollowBlood field set at the end marks
// it as done. The player is left out, as its health is in the vitals card.
void AddFollowBlood(shared* creature) {
  if (!creature || creature->IsPlayer || creature->FollowBlood) return;
  auto* bar = creature->gameObject()->AddComponent<GetFollowBlood>();
  // The bar's height follows the creature's scale, read once here: a scale of 0.5 puts it 1.1
  // above the origin.
  bar->Offset = {0, 2.2f * creature->transform()->localScale().y, 0};
  creature->FollowBlood = bar;
}

// The canvas is needed even when a HUD root is given, because the weather panels are placed on it.
// Player, camera, home and terrain may each be null; the parts that depend on them are then
// skipped or left without a target.
UIWalkScene* BuildWalkHud(const WalkHudInputs& in) {
  Engine& eng = Engine::Get();
  const int mapLayer = island::EnsureLayer(eng, "MiniMap");
  // Clears one bit of the mask, which hides the map's markers from the main view. For layer 8 that
  // is the bit 256. The test for a negative index matters, as shifting by -1 is undefined.
  if (in.mainCamera && mapLayer >= 0) in.mainCamera->cullingMask &= ~(1 << mapLayer);

  auto* hudGo = GameObject::Create("UIWalkScene");
  auto* hud = hudGo->AddComponent<UIWalkScene>();
  hud->CurrentSceneType = SceneType::WalkSceneIsland;
  hud->PlayerShared = in.player;
  hud->AudioSound = hudGo->AddComponent<AudioSource>();
  hud->AudioSound->playOnAwake = false;
  hud->ButtonClick = panels::MakeClickClip();

  Transform* root = in.hudRoot ? in.hudRoot : panels::CanvasTransform(in.canvas);
  // The bars, coins and top buttons hang under this one panel, so they can be hidden together. The
  // minimap frame is under the root instead and has to be hidden separately.
  Transform* common = ui::MakeRect("CommmonPanel", root, UiRect::Fill())->transform();
  hud->CommmonPanel = common->gameObject();
  BuildVitals(common, hud);
  BuildCoins(common, hud);
  BuildMiniMap(root, common, hud, in.player, mapLayer);
  BuildMessages(root, hud, in.home);
  BuildPopUps(root);
  BuildWeather(in.canvas, common, hud, in.mainCamera);
  HudButton("GoHome", common, TopRow(3), panels::kGreen, "Home", hud, &UIWalkScene::GoTalkingScene, 17);
  // The modal panels are built after the bars and buttons, so they are later siblings and cover
  // them when shown.
  BuildGameOver(root, hud);
  BuildNoCoins(root, hud);
  BuildRate(root, hud);

  auto* bars = ui::MakeRect("BloodProgressControl", root, UiRect::Fill())->gameObject();
  bars->transform()->SetSiblingIndex(0);  // under every panel
  bars->AddComponent<BloodProgressControl>()->BloodProgress = BarTemplate();

  // From here on the world is fitted out rather than the screen. These steps read the terrain and
  // the map layer but none of the widgets.
  if (in.home) BuildHome(in.home, in.terrain);
  BuildMapPoints(in.mapPoints, in.terrain, mapLayer);
  AddPlayerSensor(in.player);
  AddFootprints(in.player);
  // The list of creatures is on the main camera's manager. Without one, creatures get a bar only
  // where AddFollowBlood is called for them directly.
  if (in.mainCamera)
    if (auto* m = in.mainCamera->GetComponent<manager>())
      hudGo->AddComponent<BarsForNewcomers>()->creatures = m;
  return hud;
}

}  // namespace islandhud
