#include "ads/BrelkAdUIManager.h"

#include <map>

#include "ads/BrelkAdManager.h"
#include "ads/MobileAdsManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using namespace engine;

Ref<BrelkAdUIManager> BrelkAdUIManager::Instance;
namespace {
const bool kResetRegistered = StaticResets::Add([] { BrelkAdUIManager::Instance = nullptr; });

// --- view templates -----------------------------------------------------------------
// Layouts in canvas pixels; a template is created hidden, as BrelkAdUIManager needs.

void BuildBanner(GameObject& go, bool portrait) {
  auto* view = go.AddComponent<BrelkBannerAdsUI>();
  float w = portrait ? 720.0f : 728.0f, h = portrait ? 112.0f : 90.0f;
  float reference = portrait ? 200.0f : 90.0f;
  view->bannerRect.anchorMin = view->bannerRect.anchorMax = view->bannerRect.pivot = {0.5f, 0};
  view->bannerRect.sizeDelta = {w, h};
  view->bannerContent.sizeDelta = {w * reference / h, reference};
  view->bannerContent.scale = h / reference;
  view->Background.color = {0.98f, 0.93f, 0.72f, 1};
  AdImage icon;
  icon.rect.anchorMin = icon.rect.anchorMax = icon.rect.pivot = {0, 0.5f};
  icon.rect.anchoredPosition = {reference * 0.1f, 0};
  icon.rect.sizeDelta = {reference * 0.8f, reference * 0.8f};
  view->IconImage = icon;
  AdLabel name;
  name.rect.anchorMin = name.rect.anchorMax = name.rect.pivot = {0, 0.5f};
  name.rect.anchoredPosition = {reference * 1.05f, 0};
  name.rect.sizeDelta = {reference * 4, reference * 0.4f};
  view->AppNameText = name;
  view->CloseButton.anchorMin = view->CloseButton.anchorMax = view->CloseButton.pivot = {1, 1};
  view->CloseButton.anchoredPosition = {-reference * 0.05f, -reference * 0.05f};
  view->CloseButton.sizeDelta = {reference * 0.3f, reference * 0.3f};
  go.SetActive(false);
}

void BuildFullscreen(GameObject& go, bool portrait, bool halfPicture) {
  auto* view = go.AddComponent<BrelkFullscreenAdsUI>();
  view->Root.Stretch();
  view->Background.color = {0.05f, 0.05f, 0.07f, 0.92f};
  AdImage image;
  if (halfPicture) {
    // The picture fills the top half; icon and name sit in the lower half.
    image.rect.anchorMin = {0, 0.5f};
    image.rect.anchorMax = {1, 1};
    image.rect.sizeDelta = {0, 0};
  } else {
    image.rect.sizeDelta = {portrait ? 720.0f : 1280.0f, portrait ? 1280.0f : 720.0f};
  }
  view->FullscreenAdImage = image;
  AdImage icon;
  icon.rect.anchorMin = icon.rect.anchorMax = icon.rect.pivot = {0, 0};
  icon.rect.anchoredPosition = halfPicture ? Vector2{40, 240} : Vector2{30, 30};
  icon.rect.sizeDelta = {140, 140};
  view->IconImage = icon;
  AdLabel name;
  name.rect.anchorMin = name.rect.anchorMax = name.rect.pivot = {0, 0};
  name.rect.anchoredPosition = halfPicture ? Vector2{200, 280} : Vector2{190, 70};
  name.rect.sizeDelta = {500, 60};
  name.color = {1, 1, 1, 1};
  view->AppNameText = name;
  view->CloseButton.anchorMin = view->CloseButton.anchorMax = view->CloseButton.pivot = {1, 1};
  view->CloseButton.anchoredPosition = {-24, -24};
  view->CloseButton.sizeDelta = {72, 72};
  go.SetActive(false);
}

const std::map<std::string, Prefab>& Templates() {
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

bool BrelkAdUIManager::IsPortrait() { return Screen::width() < Screen::height(); }

Rect BrelkAdUIManager::CanvasRect() const {
  return Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

Transform* BrelkAdUIManager::CanvasTransform() {
  return parentCanvas ? parentCanvas->transform() : gameObject()->transform();
}

void BrelkAdUIManager::Awake() {
  (void)kResetRegistered;
  if (Instance && Instance.get() != this) {
    isDuplicate_ = true;
    Destroy(gameObject());
    return;
  }
  Instance = this;
  DontDestroyOnLoad(gameObject());
  if (parentCanvas && !parentCanvas->transform()->parent()) DontDestroyOnLoad(parentCanvas.get());
}

void BrelkAdUIManager::Start() {
  if (isDuplicate_) return;
  auto* client = BrelkAdManager::Instance.get();
  if (!client) return;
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
    if (currentFullscreenAd->gameObject()->activeSelf()) {
      // Never pull an ad from under the player's finger: it goes at the next hide.
      if (PreviousFullscreenAd) Destroy(PreviousFullscreenAd->gameObject());
      PreviousFullscreenAd = currentFullscreenAd;
    } else {
      Destroy(currentFullscreenAd->gameObject());
    }
  }
  GameObject* go = Instantiate(*prefab, {}, Quaternion::identity(), CanvasTransform());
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
  const Prefab* prefab = Template(IsPortrait() ? "BannerAdPrefab-V" : "BannerAdPrefab-H");
  if (currentBannerAdPrefab) {
    if (currentBannerAdPrefab->gameObject()->activeSelf()) {
      if (PreviousBannerAd) Destroy(PreviousBannerAd->gameObject());
      PreviousBannerAd = currentBannerAdPrefab;
    } else {
      Destroy(currentBannerAdPrefab->gameObject());
    }
  }
  GameObject* go = Instantiate(*prefab, {}, Quaternion::identity(), CanvasTransform());
  go->transform()->SetAsFirstSibling();
  currentBannerAdPrefab = go->GetComponent<BrelkBannerAdsUI>();
  currentBannerAdPrefab->Fill(ad, CanvasRect());
  Log::Info("Banner Ads Load Success");
}

void BrelkAdUIManager::ShowFullscreenAd() {
  if (!currentFullscreenAd) {
    Log::Info("Fullscreen Ads No Load!");
    return;
  }
  auto* ads = MobileAdsManager::Instance.get();
  beforeBannerState = ads ? ads->BannerState() : 0;
  if (ads) ads->HideBannerAds();
  currentFullscreenAd->gameObject()->SetActive(true);
}

void BrelkAdUIManager::HideFullscreenAd() {
  if (PreviousFullscreenAd) {
    Destroy(PreviousFullscreenAd->gameObject());
    PreviousFullscreenAd = nullptr;
  }
  if (currentFullscreenAd) currentFullscreenAd->gameObject()->SetActive(false);
  int state = beforeBannerState;
  beforeBannerState = 0;
  if (auto* ads = MobileAdsManager::Instance.get()) {
    if (state == 1) ads->ShowBannerAds(TextAnchor::UpperCenter);
    if (state == 2) ads->ShowBannerAds(TextAnchor::LowerCenter);
  }
  FullscreenAdClosed.Invoke();
}

void BrelkAdUIManager::ShowBannerAd(TextAnchor anchor) {
  if (!currentBannerAdPrefab) {
    Log::Info("Banner Ads No Load!");
    return;
  }
  auto& rect = currentBannerAdPrefab->bannerRect;
  if (anchor == TextAnchor::UpperCenter) {
    rect.SetAnchorsAndPivot({0.5f, 1});
    rect.anchoredPosition = {0, 0};
  } else if (anchor == TextAnchor::LowerCenter) {
    rect.SetAnchorsAndPivot({0.5f, 0});
    rect.anchoredPosition = {0, 0};
  }
  currentBannerAdPrefab->gameObject()->SetActive(true);
}

void BrelkAdUIManager::HideBannerAd() {
  if (PreviousBannerAd) {
    Destroy(PreviousBannerAd->gameObject());
    PreviousBannerAd = nullptr;
  }
  if (currentBannerAdPrefab) currentBannerAdPrefab->gameObject()->SetActive(false);
}
