/*
 * Places an ad's picture, icon and name in the full-screen view and handles its taps. Fill picks
 * the layout rule from the kind of picture and the orientation, and keeps the link and id for
 * OpenAds. Closing goes through BrelkAdUIManager, which owns the view.
 */
#include "ads/BrelkFullscreenAdsUI.h"

#include "ads/AdLinkOpener.h"
#include "ads/BrelkAdManager.h"
#include "ads/BrelkAdUIManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace engine;

void BrelkFullscreenAdsUI::Cover(RectTransform& image, const Rect& canvas, float tw, float th) {
  image.anchorMin = image.anchorMax = image.pivot = {0.5f, 0.5f};
  image.anchoredPosition = {0, 0};
  // The picture fills the canvas and overflows on one axis. A 640 x 360 texture has r = 0.5625: on
  // a 2400 x 1080 canvas it becomes 2400 x 1350. Texture sizes must be above zero, which Fill
  // checks.
  float r = th / tw;
  if (canvas.height / canvas.width <= r)
    image.sizeDelta = {canvas.width, r * canvas.width};
  else
    image.sizeDelta = {canvas.height / r, canvas.height};
}

void BrelkFullscreenAdsUI::FitByHeight(RectTransform& image, const Rect& canvas, float tw, float th) {
  image.anchorMin = image.anchorMax = image.pivot = {0.5f, 0.5f};
  image.anchoredPosition = {0, 0};
  // The full height is shown. The same texture on 2400 x 1080 becomes 1920 x 1080 and leaves 240
  // units of panel on either side.
  image.sizeDelta = {canvas.height / th * tw, canvas.height};
}

void BrelkFullscreenAdsUI::Fill(const AdData& ad, const Rect& canvasRect, bool portrait) {
  CanvasRect = canvasRect;
  const auto& tex = ad.imageTexture;
  if (tex && FullscreenAdImage && tex->width() > 0 && tex->height() > 0) {
    FullscreenAdImage->sprite = Sprite::Create(tex);
    // White removes the template's grey tint, which stays as a placeholder when there is no
    // texture.
    FullscreenAdImage->color = Color::white();
    float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    RectTransform& rt = *FullscreenAdImage->rectTransform();
    if (!ad.image_url.empty()) {
      if (portrait)
        Cover(rt, canvasRect, tw, th);
      else
        FitByHeight(rt, canvasRect, tw, th);
    } else if (!portrait) {
      Cover(rt, canvasRect, tw, th);
    }
  }
  if (ad.iconTexture && IconImage) {
    IconImage->sprite = Sprite::Create(ad.iconTexture);
    IconImage->color = Color::white();
  }
  if (AppNameText) AppNameText->text = ad.app_name;
  adLink_ = ad.link_url;
  adId_ = std::to_string(ad.id);
}

// Taken anew at each activation, so an ad shown a second time ignores early taps again.
void BrelkFullscreenAdsUI::OnEnable() { shownAt_ = gameObject()->engine().time().realtimeSinceStartup; }

void BrelkFullscreenAdsUI::OnPictureTapped() {
  if (gameObject()->engine().time().realtimeSinceStartup - shownAt_ < 0.5) return;
  OpenAds();
}

void BrelkFullscreenAdsUI::OpenAds() {
  // The click is reported before the link is opened, as that may take the player out of the game.
  // Without a client the link still opens.
  if (auto* client = BrelkAdManager::Instance.get()) client->SendAdClick(adId_);
  gameObject()->engine().System<AdLinkOpener>().Open(adLink_);
}

void BrelkFullscreenAdsUI::CloseAd() {
  // The manager also restores the banner and raises FullscreenAdClosed, which callers wait for.
  // The fallback merely hides the view.
  if (auto* views = BrelkAdUIManager::Instance.get())
    views->HideFullscreenAd();
  else
    gameObject()->SetActive(false);
}
