/*
 * Fills a banner view from an ad, fits it to the canvas and answers its two buttons. Fill stores
 * the link and the id that OpenAds uses later, so it has to run before a tap can lead anywhere.
 */
#include "ads/BrelkBannerAdsUI.h"

#include "ads/AdLinkOpener.h"
#include "ads/BrelkAdManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace engine;

void BrelkBannerAdsUI::Fill(const AdData& ad, const Rect& canvasRect) {
  CanvasRect = canvasRect;
  if (ad.iconTexture && IconImage) IconImage->sprite = Sprite::Create(ad.iconTexture);
  if (AppNameText) AppNameText->text = ad.app_name;
  adLink_ = ad.link_url;
  adId_ = std::to_string(ad.id);

  float W = canvasRect.width, H = canvasRect.height;
  if (W <= 0 || H <= 0 || !bannerRect || !bannerContent) return;
  float a = H / W;
  bool portrait = W < H;
  float h = 0, width = 0, reference = 0;
  // Squat portrait screens and long landscape ones get a strip measured from the canvas height. A
  // 1080 x 1800 canvas has a ratio of 1.67, giving a strip 1080 wide and 158.4 high.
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
  bannerRect->sizeDelta = {width, h};
  float scale = h / reference;
  bannerContent->transform()->SetLocalScale({scale, scale, 1});
  // The content keeps its reference height and spans the strip once scaled.
  bannerContent->sizeDelta = {width / scale, reference};
}

void BrelkBannerAdsUI::OpenAds() {
  if (auto* client = BrelkAdManager::Instance.get()) client->SendAdClick(adId_);
  gameObject()->engine().System<AdLinkOpener>().Open(adLink_);
}

void BrelkBannerAdsUI::CloseAd() { gameObject()->SetActive(false); }
