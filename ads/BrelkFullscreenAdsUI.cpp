#include "ads/BrelkFullscreenAdsUI.h"

#include "ads/AdLinkOpener.h"
#include "ads/BrelkAdManager.h"
#include "ads/BrelkAdUIManager.h"
#include "ads/HouseAdOverlay.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace engine;

void BrelkFullscreenAdsUI::OnEnable() { gameObject()->engine().System<HouseAdOverlay>().Register(this); }

void BrelkFullscreenAdsUI::OnDisable() {
  if (auto* overlay = gameObject()->engine().FindSystem<HouseAdOverlay>()) overlay->Unregister(this);
}

void BrelkFullscreenAdsUI::Cover(AdRect& image, const Rect& canvas, float tw, float th) {
  image.SetAnchorsAndPivot({0.5f, 0.5f});
  image.anchoredPosition = {0, 0};
  float r = th / tw;
  if (canvas.height / canvas.width <= r)
    image.sizeDelta = {canvas.width, r * canvas.width};
  else
    image.sizeDelta = {canvas.height / r, canvas.height};
}

void BrelkFullscreenAdsUI::FitByHeight(AdRect& image, const Rect& canvas, float tw, float th) {
  image.SetAnchorsAndPivot({0.5f, 0.5f});
  image.anchoredPosition = {0, 0};
  image.sizeDelta = {canvas.height / th * tw, canvas.height};
}

void BrelkFullscreenAdsUI::Fill(const AdData& ad, const Rect& canvasRect, bool portrait) {
  CanvasRect = canvasRect;
  if (ad.imageTexture && FullscreenAdImage && ad.imageTexture->width() > 0 && ad.imageTexture->height() > 0) {
    FullscreenAdImage->sprite = Sprite::Create(ad.imageTexture);
    FullscreenAdImage->enabled = true;
    float tw = static_cast<float>(ad.imageTexture->width()), th = static_cast<float>(ad.imageTexture->height());
    if (!ad.image_url.empty()) {
      if (portrait)
        Cover(FullscreenAdImage->rect, canvasRect, tw, th);
      else
        FitByHeight(FullscreenAdImage->rect, canvasRect, tw, th);
    } else if (!portrait) {
      Cover(FullscreenAdImage->rect, canvasRect, tw, th);
    }
  }
  if (ad.iconTexture && IconImage) IconImage->sprite = Sprite::Create(ad.iconTexture);
  if (AppNameText) AppNameText->text = ad.app_name;
  adLink_ = ad.link_url;
  adId_ = std::to_string(ad.id);
}

Rect BrelkFullscreenAdsUI::Place(const AdRect& child) const { return child.Resolve(Root.Resolve(CanvasRect)); }

void BrelkFullscreenAdsUI::Draw(OverlayDrawList& list, const std::function<void(const AdLabel&, Rect)>& drawLabel) const {
  Rect root = Root.Resolve(CanvasRect);
  list.Add(OverlayQuad{root, {0, 0, 1, 1}, Background.color, nullptr, {}, 0});
  auto image = [&](const AdImage& img) {
    OverlayQuad q;
    q.rect = Place(img.rect);
    q.clip = root;  // a covering picture is cut at the canvas edges
    q.color = img.sprite ? img.color : Color{0.6f, 0.6f, 0.6f, 1};
    if (img.sprite) q.texture = img.sprite->texture;
    list.Add(q);
  };
  if (FullscreenAdImage && FullscreenAdImage->enabled) image(*FullscreenAdImage);
  if (IconImage && IconImage->enabled) image(*IconImage);
  if (AppNameText) drawLabel(*AppNameText, Place(AppNameText->rect));
  Rect c = CloseButtonScreenRect();
  list.Add(OverlayQuad{c, {0, 0, 1, 1}, {0.15f, 0.15f, 0.15f, 0.85f}, nullptr, {}, 0});
  Rect bar{c.x + c.width * 0.2f, c.center().y - c.height * 0.06f, c.width * 0.6f, c.height * 0.12f};
  list.Add(OverlayQuad{bar, {0, 0, 1, 1}, {1, 1, 1, 1}, nullptr, {}, 45});
  list.Add(OverlayQuad{bar, {0, 0, 1, 1}, {1, 1, 1, 1}, nullptr, {}, -45});
}

void BrelkFullscreenAdsUI::HandleTap(Vector2 p) {
  if (CloseButtonScreenRect().Contains(p)) {
    CloseAd();
    return;
  }
  bool onAd = (FullscreenAdImage && FullscreenAdImage->enabled && Place(FullscreenAdImage->rect).Contains(p)) ||
              (IconImage && Place(IconImage->rect).Contains(p)) || (AppNameText && Place(AppNameText->rect).Contains(p));
  if (onAd) OpenAds();
}

void BrelkFullscreenAdsUI::OpenAds() {
  if (auto* client = BrelkAdManager::Instance.get()) client->SendAdClick(adId_);
  gameObject()->engine().System<AdLinkOpener>().Open(adLink_);
}

void BrelkFullscreenAdsUI::CloseAd() {
  if (auto* views = BrelkAdUIManager::Instance.get())
    views->HideFullscreenAd();
  else
    gameObject()->SetActive(false);
}
