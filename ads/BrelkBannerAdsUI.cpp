#include "ads/BrelkBannerAdsUI.h"

#include "ads/AdLinkOpener.h"
#include "ads/BrelkAdManager.h"
#include "ads/HouseAdOverlay.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace engine;

void BrelkBannerAdsUI::OnEnable() { gameObject()->engine().System<HouseAdOverlay>().Register(this); }

void BrelkBannerAdsUI::OnDisable() {
  if (auto* overlay = gameObject()->engine().FindSystem<HouseAdOverlay>()) overlay->Unregister(this);
}

void BrelkBannerAdsUI::Fill(const AdData& ad, const Rect& canvasRect) {
  CanvasRect = canvasRect;
  if (ad.iconTexture && IconImage) IconImage->sprite = Sprite::Create(ad.iconTexture);
  if (AppNameText) AppNameText->text = ad.app_name;
  adLink_ = ad.link_url;
  adId_ = std::to_string(ad.id);

  float W = canvasRect.width, H = canvasRect.height;
  if (W <= 0 || H <= 0) return;
  float a = H / W;
  bool portrait = W < H;
  float h = 0, width = 0, reference = 0;
  if (portrait && a < 1.777f) {
    h = 0.088f * H;
    width = W;
    reference = 200;
  } else if (!portrait && a < 0.526f) {
    h = 0.126f * H;
    width = 480;
    reference = 90;
  } else {
    return;  // the template's size suits this screen
  }
  bannerRect.sizeDelta = {width, h};
  bannerContent.scale = h / reference;
  // The content keeps its reference height and spans the strip once scaled.
  bannerContent.sizeDelta = {width / bannerContent.scale, reference};
}

Rect BrelkBannerAdsUI::ScreenRect() const { return bannerRect.Resolve(CanvasRect); }

Rect BrelkBannerAdsUI::Place(const AdRect& child) const {
  Rect strip = ScreenRect();
  Rect content = bannerContent.Resolve(strip);
  return ScaleAbout(child.Resolve(content), content, bannerContent.pivot, bannerContent.scale);
}

Rect BrelkBannerAdsUI::CloseButtonScreenRect() const { return Place(CloseButton); }

void BrelkBannerAdsUI::Draw(OverlayDrawList& list, const std::function<void(const AdLabel&, Rect)>& drawLabel) const {
  Rect strip = ScreenRect();
  list.Add(OverlayQuad{strip, {0, 0, 1, 1}, Background.color, nullptr, {}, 0});
  if (IconImage && IconImage->enabled) {
    OverlayQuad q;
    q.rect = Place(IconImage->rect);
    q.color = IconImage->sprite ? IconImage->color : Color{0.7f, 0.7f, 0.7f, 1};
    if (IconImage->sprite) q.texture = IconImage->sprite->texture;
    list.Add(q);
  }
  if (AppNameText) drawLabel(*AppNameText, Place(AppNameText->rect));
  Rect c = CloseButtonScreenRect();
  list.Add(OverlayQuad{c, {0, 0, 1, 1}, {0.3f, 0.3f, 0.3f, 0.8f}, nullptr, {}, 0});
  Rect bar{c.x + c.width * 0.2f, c.center().y - c.height * 0.06f, c.width * 0.6f, c.height * 0.12f};
  list.Add(OverlayQuad{bar, {0, 0, 1, 1}, {1, 1, 1, 1}, nullptr, {}, 45});
  list.Add(OverlayQuad{bar, {0, 0, 1, 1}, {1, 1, 1, 1}, nullptr, {}, -45});
}

bool BrelkBannerAdsUI::HandleTap(Vector2 p) {
  if (!ScreenRect().Contains(p)) return false;
  if (CloseButtonScreenRect().Contains(p))
    CloseAd();
  else
    OpenAds();
  return true;
}

void BrelkBannerAdsUI::OpenAds() {
  if (auto* client = BrelkAdManager::Instance.get()) client->SendAdClick(adId_);
  gameObject()->engine().System<AdLinkOpener>().Open(adLink_);
}

void BrelkBannerAdsUI::CloseAd() { gameObject()->SetActive(false); }
