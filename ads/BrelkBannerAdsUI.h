#pragma once
// The house banner: icon and app name on a strip of the interface; a tap opens the
// store link, the close button hides the strip. Built hidden by BrelkAdUIManager from a
// template and shown at the anchor the caller asks for.
#include <string>

#include "ads/AdData.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class BrelkBannerAdsUI : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> bannerRect;     // the strip, in the canvas
  engine::Ref<engine::RectTransform> bannerContent;  // scaled as a whole to the strip's height
  engine::Ref<engine::Image> IconImage;
  engine::Ref<engine::Text> AppNameText;

  // Fills icon, name, link and id from `ad` and sizes the strip for the canvas
  // rectangle (canvas units).
  void Fill(const AdData& ad, const engine::Rect& canvasRect);
  void OpenAds();
  void CloseAd();

  const std::string& adLink() const { return adLink_; }
  const std::string& adId() const { return adId_; }

 private:
  engine::Rect CanvasRect;
  std::string adLink_;
  std::string adId_;
};
