/*
 * Turns the loaded house ads into views on one canvas and switches them on and off. Start hooks
 * the two builders to BrelkAdManager's init events; each builder picks a template, creates it
 * hidden under the canvas, fills it from the ad and keeps it as the current view. A current view
 * still on screen when its successor is built is parked as the previous one until the next hide.
 * Showing the full-screen ad puts the banner away through MobileAdsManager, and hiding it brings
 * the banner back before FullscreenAdClosed is raised.
 */
#include "ads/BrelkAdUIManager.h"

#include <cstdlib>
#include <map>

#include "ads/BrelkAdManager.h"
#include "ads/MobileAdsManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;

Ref<BrelkAdUIManager> BrelkAdUIManager::Instance;
namespace {
// --- view templates -----------------------------------------------------------------
// Layouts in canvas units; a template builds its view hidden, as BrelkAdUIManager needs.

// A white cross on a clear square: the close glyph, drawn rather than set in type so it
// shows at any size.
SpritePtr CrossSprite() {
  // A pixel belongs to the cross if it lies within two pixels of either diagonal, such as (10, 12)
  // on the first or (10, 21) on the second, where x + y is 31. The inner test then cuts the
  // strokes off six pixels from each edge, so x and y run from 6 to 25.
  constexpr int kSize = 32;
  auto tex = std::make_shared<Texture2D>(kSize, kSize, Color32{0, 0, 0, 0});
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      bool onStroke = std::abs(x - y) <= 2 || std::abs(x + y - (kSize - 1)) <= 2;
      bool inside = x >= 6 && x < kSize - 6 && y >= 6 && y < kSize - 6;
      if (onStroke && inside) tex->SetPixel(x, y, Color32{255, 255, 255, 255});
    }
  return Sprite::Create(tex);
}

void BuildBanner(GameObject& go, bool portrait) {
  // The slot of a standard network banner (320 x 50 points) at the bottom or top centre:
  // the game keeps its controls clear of it, so the house banner that stands in for the
  // network's must not be larger.
  (void)portrait;
  // The size is worked out in pixels, which equal canvas units on the canvas EnsureCanvas makes.
  // At 320 dpi a point is two pixels and the strip is 640 x 100; a screen that reports no dpi gets
  // 320 x 50.
  const float pixelsPerPoint = Screen::dpi() > 0 ? Screen::dpi() / 160.0f : 1.0f;
  float w = 320.0f * pixelsPerPoint, h = 50.0f * pixelsPerPoint;
  float reference = 90.0f;
  auto* rect = RectTransform::Of(&go);
  UiRect::At({0.5f, 0}, {0, 0}, {w, h}).ApplyTo(*rect);
  // The strip takes every pointer on it: a tap anywhere but the close button is a click.
  auto* background = go.AddComponent<Image>();
  background->color = {0.98f, 0.93f, 0.72f, 1};
  auto* tap = go.AddComponent<Button>();
  tap->targetGraphic = background;
  auto* view = go.AddComponent<BrelkBannerAdsUI>();
  view->bannerRect = rect;
  // The content is laid out at a fixed height of 90 and scaled as a whole, so the offsets below
  // hold for any strip height. For a 640 x 100 strip it is 576 x 90, and the scale of 1.11 brings
  // it back to 640 x 100. BrelkBannerAdsUI::Fill may later replace both size and scale.
  auto* content = ui::MakeRect("bannerContent", go.transform(), UiRect::Centered({0, 0}, {w * reference / h, reference}));
  content->transform()->SetLocalScale({h / reference, h / reference, 1});
  view->bannerContent = content;
  view->IconImage = ui::MakeImage("IconImage", content->transform(),
                                  UiRect::At({0, 0.5f}, {reference * 0.1f, 0}, {reference * 0.8f, reference * 0.8f}),
                                  Color{0.8f, 0.8f, 0.8f, 1});
  // The icon lets pointers through, so a tap on it reaches the strip's button behind.
  view->IconImage->raycastTarget = false;
  view->AppNameText = ui::MakeText("AppNameText", content->transform(),
                                   UiRect::At({0, 0.5f}, {reference * 1.05f, 0}, {reference * 4, reference * 0.5f}), "",
                                   static_cast<int>(reference * 0.3f), Color{0.1f, 0.1f, 0.12f, 1}, TextAnchor::MiddleLeft);
  auto* close = ui::MakeButton("CloseButton", content->transform(),
                               UiRect::At({1, 1}, {-reference * 0.05f, -reference * 0.05f}, {reference * 0.3f, reference * 0.3f}),
                               Color{0.3f, 0.3f, 0.3f, 0.85f});
  ui::MakeImage("Cross", close->transform(), UiRect::Fill(), Color::white(), CrossSprite())->raycastTarget = false;
  tap->onClick.Add(view, &BrelkBannerAdsUI::OpenAds);
  close->onClick.Add(view, &BrelkBannerAdsUI::CloseAd);
  // Left inactive so that a freshly built banner stays out of sight until ShowBannerAd.
  go.SetActive(false);
}

void BuildFullscreen(GameObject& go, bool portrait, bool halfPicture) {
  auto* rect = RectTransform::Of(&go);
  UiRect::Fill().ApplyTo(*rect);
  // A dark panel over the whole canvas that keeps every pointer from the game beneath.
  auto* panel = go.AddComponent<Image>();
  panel->color = {0.05f, 0.05f, 0.07f, 1};
  auto* view = go.AddComponent<BrelkFullscreenAdsUI>();
  // A half picture is stretched over the upper half of the canvas and follows its size, and Fill
  // leaves it so in portrait. The fixed sizes of a full picture are placeholders that hold until
  // Fill has a texture to measure.
  UiRect imageRect = halfPicture ? UiRect::Stretch({0, 0.5f}, {1, 1})
                                 : UiRect::Centered({0, 0}, {portrait ? 720.0f : 1280.0f, portrait ? 1280.0f : 720.0f});
  view->FullscreenAdImage = ui::MakeImage("FullscreenAdImage", go.transform(), imageRect, Color{0.5f, 0.5f, 0.5f, 1});
  auto* tap = view->FullscreenAdImage->gameObject()->AddComponent<Button>();
  tap->targetGraphic = view->FullscreenAdImage.get();
  tap->onClick.Add(view, &BrelkFullscreenAdsUI::OnPictureTapped);
  // Icon and name are placed from the bottom left corner. With a half picture they sit higher, in
  // the free lower half; with a full picture they lie over its bottom edge, which is why they are
  // created after it.
  view->IconImage = ui::MakeImage("IconImage", go.transform(),
                                  UiRect::At({0, 0}, halfPicture ? Vector2{40, 240} : Vector2{30, 30}, {140, 140}),
                                  Color{0.8f, 0.8f, 0.8f, 1});
  view->IconImage->raycastTarget = false;
  view->AppNameText = ui::MakeText("AppNameText", go.transform(),
                                   UiRect::At({0, 0}, halfPicture ? Vector2{200, 280} : Vector2{190, 70}, {600, 60}), "",
                                   36, Color::white(), TextAnchor::MiddleLeft);
  // Created last, so the button is drawn over the picture and its corner closes the ad instead of
  // opening the link.
  auto* close = ui::MakeButton("CloseButton", go.transform(), UiRect::At({1, 1}, {-24, -24}, {72, 72}),
                               Color{0.15f, 0.15f, 0.15f, 0.9f}, "X", 36);
  if (auto* label = close->GetComponentInChildren<Text>()) label->color = Color::white();
  close->onClick.Add(view, &BrelkFullscreenAdsUI::CloseAd);
  go.SetActive(false);
}

const std::map<std::string, Prefab>& Templates() {
  // Built at the first call and kept until the program ends, so the pointers that Template hands
  // out stay valid. The keys must match the names BuildFullscreenAd and BuildBannerAd ask for.
  static const std::map<std::string, Prefab> templates = {
      {"BannerAdPrefab-V", Prefab{"BannerAdPrefab-V", [](GameObject& g) { BuildBanner(g, true); }}},
      {"BannerAdPrefab-H", Prefab{"BannerAdPrefab-H", [](GameObject& g) { BuildBanner(g, false); }}},
      {"FullscreenAdPrefab-V", Prefab{"FullscreenAdPrefab-V", [](GameObject& g) { BuildFullscreen(g, true, false); }}},
      {"FullscreenAdPrefab-H", Prefab{"FullscreenAdPrefab-H", [](GameObject& g) { BuildFullscreen(g, false, false); }}},
      {"FullhalfscreenAdPrefab", Prefab{"FullhalfscreenAdPrefab", [](GameObject& g) { BuildFullscreen(g, true, true); }}},
  };
  return templates;
}
}  // namespace

const Prefab* BrelkAdUIManager::Template(const std::string& name) {
  auto& t = Templates();
  auto it = t.find(name);
  return it == t.end() ? nullptr : &it->second;
}

// A square screen counts as landscape.
bool BrelkAdUIManager::IsPortrait() { return Screen::width() < Screen::height(); }

GameObject* BrelkAdUIManager::Create(const Prefab& prefab, Transform* parent) {
  Engine& eng = Engine::Get();
  // The template adds and wires its components inside the construction scope. Ad data comes later:
  // the builders call Fill on the object returned here, after the scope has ended.
  eng.BeginConstruction();
  GameObject* go = GameObject::Create(prefab.name, parent);
  prefab.build(*go);
  eng.EndConstruction();
  return go;
}

Rect BrelkAdUIManager::CanvasRect() const {
  float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
  float scale = 1;
  // The scaler's answer for this screen: the canvas's own factor is only set by the
  // first layout pass, which may not have run when the views are built.
  if (parentCanvas) {
    if (auto* scaler = parentCanvas->GetComponent<CanvasScaler>())
      scale = scaler->ComputeScaleFactor(W, H, Screen::dpi());
    else if (auto* canvas = parentCanvas->GetComponent<Canvas>())
      scale = canvas->baseScaleFactor;
  }
  // Written as a negated test so that a NaN factor falls back to 1 as well as zero or a negative
  // one. With a factor of 1.5 a 1920 x 1080 screen gives a canvas of 1280 x 720.
  if (!(scale > 0)) scale = 1;
  return Rect(0, 0, W / scale, H / scale);
}

void BrelkAdUIManager::EnsureCanvas() {
  if (parentCanvas) return;
  // Above the game's own interface, one canvas unit per pixel.
  Canvas* canvas = ui::MakeCanvas("BrelkAdCanvas", {1280, 720}, 1, 100);
  // Constant pixel size takes the place of scaling by the 1280 x 720 reference passed above; the
  // banner template counts on it when it sizes its strip in pixels.
  if (auto* scaler = canvas->GetComponent<CanvasScaler>()) scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  parentCanvas = canvas->gameObject();
  DontDestroyOnLoad(parentCanvas.get());
}

Transform* BrelkAdUIManager::CanvasTransform() {
  EnsureCanvas();
  return parentCanvas->transform();
}

void BrelkAdUIManager::Awake() {
  if (!ClaimInstance<&Instance>(this, SecondInstance::DestroysItself, /*keepAcrossScenes=*/true)) {
    // Start tests this flag, so a duplicate neither subscribes to the client nor adds a back
    // handler, even if Start still runs before the object is gone.
    isDuplicate_ = true;
    return;
  }
}

bool BrelkAdUIManager::IsFullscreenAdShowing() const {
  // The replaced view counts too: after a rebuild during display the ad on screen is the previous
  // one, while the current one is still hidden.
  auto shown = [](const Ref<BrelkFullscreenAdsUI>& v) { return v && v->gameObject()->activeSelf(); };
  return shown(currentFullscreenAd) || shown(PreviousFullscreenAd);
}

void BrelkAdUIManager::OnDestroy() {
  // Zero means that no handler was added, as in a duplicate or when Start never ran. The input
  // system may be absent by now, so it is looked up and tested.
  if (backHandler_ != 0)
    if (auto* input = Engine::Get().FindSystem<InputState>()) input->RemoveBackHandler(backHandler_);
}

void BrelkAdUIManager::Start() {
  if (isDuplicate_) return;
  // The back key closes the full-screen house ad before the scene beneath sees it, as
  // it closes a network's.
  Ref<BrelkAdUIManager> self(this);
  // The handler holds a Ref and tests it before use, since it is stored in the input system rather
  // than here. Returning false leaves the key to others, true uses it up.
  backHandler_ = Engine::Get().System<InputState>().AddBackHandler(900, [self] {
    if (!self || !self->IsFullscreenAdShowing()) return false;
    self->HideFullscreenAd();
    return true;
  });
  EnsureCanvas();
  // The views outlive the scene, so their canvas must too.
  if (!parentCanvas->transform()->parent()) DontDestroyOnLoad(parentCanvas.get());
  auto* client = BrelkAdManager::Instance.get();
  if (!client) return;
  // Both builders are added before Initialize, because an event raised during that call would
  // otherwise find no listener and its ad would get no view.
  client->OnFullscreenAdInit.Add(this, &BrelkAdUIManager::BuildFullscreenAd);
  client->OnBannerAdInit.Add(this, &BrelkAdUIManager::BuildBannerAd);
  client->Initialize();
}

void BrelkAdUIManager::BuildFullscreenAd() {
  auto* client = BrelkAdManager::Instance.get();
  if (!client || !client->fullscreenAd) return;
  const AdData& ad = *client->fullscreenAd;
  bool portrait = IsPortrait();
  std::string name;
  // A full picture wins over a half one. With just a half picture, portrait uses the split layout
  // and landscape the ordinary full-screen one. An ad with neither leaves the name empty and ends
  // in the warning below, with the existing views untouched.
  if (!ad.image_url.empty())
    name = portrait ? "FullscreenAdPrefab-V" : "FullscreenAdPrefab-H";
  else if (!ad.image_half_url.empty())
    name = portrait ? "FullhalfscreenAdPrefab" : "FullscreenAdPrefab-H";
  const Prefab* prefab = name.empty() ? nullptr : Template(name);
  if (!prefab) {
    Log::Warning("No fullscreen ads prefab!");
    return;
  }
  if (currentFullscreenAd) {
    // Say A is on screen when B is built: A becomes the previous view and B waits hidden. If C
    // arrives next, the unseen B is destroyed and A stays. If B had been shown first, A is
    // destroyed and B takes its place, so no more than one replaced view is kept.
    if (currentFullscreenAd->gameObject()->activeSelf()) {
      // Never pull an ad from under the player's finger: it goes at the next hide.
      if (PreviousFullscreenAd) Destroy(PreviousFullscreenAd->gameObject());
      PreviousFullscreenAd = currentFullscreenAd;
    } else {
      Destroy(currentFullscreenAd->gameObject());
    }
  }
  // CanvasTransform creates the canvas if needed, so this must come before CanvasRect below, which
  // reads the scale from it.
  GameObject* go = Create(*prefab, CanvasTransform());
  // Last among its siblings, the new view covers the banner and a replaced view when it is shown.
  go->transform()->SetAsLastSibling();
  currentFullscreenAd = go->GetComponent<BrelkFullscreenAdsUI>();
  currentFullscreenAd->Fill(ad, CanvasRect(), portrait);
  Log::Info("Fullscreen Ads Load Succcess");
}

void BrelkAdUIManager::BuildBannerAd() {
  auto* client = BrelkAdManager::Instance.get();
  if (!client || !client->bannerAd) {
    Log::Error("Banner is null");
    return;
  }
  const AdData& ad = *client->bannerAd;
  // The result is used without a null test because both names are keys in Templates; renaming one
  // means changing both places.
  const Prefab* prefab = Template(IsPortrait() ? "BannerAdPrefab-V" : "BannerAdPrefab-H");
  // The same replacement rule as for the full-screen view: a visible banner is parked until
  // HideBannerAd, a hidden one is dropped at once.
  if (currentBannerAdPrefab) {
    if (currentBannerAdPrefab->gameObject()->activeSelf()) {
      if (PreviousBannerAd) Destroy(PreviousBannerAd->gameObject());
      PreviousBannerAd = currentBannerAdPrefab;
    } else {
      Destroy(currentBannerAdPrefab->gameObject());
    }
  }
  GameObject* go = Create(*prefab, CanvasTransform());
  // First among its siblings, so the banner stays beneath the full-screen views.
  go->transform()->SetAsFirstSibling();
  currentBannerAdPrefab = go->GetComponent<BrelkBannerAdsUI>();
  currentBannerAdPrefab->Fill(ad, CanvasRect());
  Log::Info("Banner Ads Load Success");
}

void BrelkAdUIManager::ShowFullscreenAd() {
  // Nothing is shown on this path and FullscreenAdClosed is not raised, so a caller that skipped
  // IsFullscreenAdReady would wait for its continuation in vain.
  if (!currentFullscreenAd) {
    Log::Info("Fullscreen Ads No Load!");
    return;
  }
  auto* ads = MobileAdsManager::Instance.get();
  // Read before the banner is hidden, since hiding may change the answer. HideFullscreenAd takes 1
  // as a banner at the top and 2 as one at the bottom; with other values it restores nothing.
  beforeBannerState = ads ? ads->BannerState() : 0;
  if (ads) ads->HideBannerAds();
  currentFullscreenAd->gameObject()->SetActive(true);
}

void BrelkAdUIManager::HideFullscreenAd() {
  if (PreviousFullscreenAd) {
    Destroy(PreviousFullscreenAd->gameObject());
    PreviousFullscreenAd = nullptr;
  }
  // The current view is hidden, not destroyed, so IsFullscreenAdReady stays true and the same ad
  // can be shown again.
  if (currentFullscreenAd) currentFullscreenAd->gameObject()->SetActive(false);
  // The saved state is cleared as it is taken, so a second hide without a show in between does not
  // bring the banner back again.
  int state = beforeBannerState;
  beforeBannerState = 0;
  if (auto* ads = MobileAdsManager::Instance.get()) {
    if (state == 1) ads->ShowBannerAds(TextAnchor::UpperCenter);
    if (state == 2) ads->ShowBannerAds(TextAnchor::LowerCenter);
  }
  // Raised last, when the views are hidden and the banner is restored, so a listener may start
  // another ad straight away. It is raised even if no ad was showing.
  FullscreenAdClosed.Invoke();
}

void BrelkAdUIManager::ShowBannerAd(TextAnchor anchor) {
  if (!currentBannerAdPrefab) {
    Log::Info("Banner Ads No Load!");
    return;
  }
  if (auto* rect = currentBannerAdPrefab->bannerRect.get()) {
    // Anchor and pivot share one point, so the strip's own edge lies flush with the canvas edge
    // whatever its height. Another anchor leaves the strip where it was, which is the bottom for a
    // new view.
    if (anchor == TextAnchor::UpperCenter) {
      rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 1};
      rect->anchoredPosition = {0, 0};
    } else if (anchor == TextAnchor::LowerCenter) {
      rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0};
      rect->anchoredPosition = {0, 0};
    }
  }
  currentBannerAdPrefab->gameObject()->SetActive(true);
}

void BrelkAdUIManager::HideBannerAd() {
  // A replaced banner may already be hidden, since its close button switches off just the view
  // itself; it is destroyed here either way.
  if (PreviousBannerAd) {
    Destroy(PreviousBannerAd->gameObject());
    PreviousBannerAd = nullptr;
  }
  if (currentBannerAdPrefab) currentBannerAdPrefab->gameObject()->SetActive(false);
}
