#pragma once
// The full-screen house ad: picture, icon, app name and a close button over the whole
// canvas, on a panel that takes every pointer. A tap on the picture opens the store
// link; the close button hides the view through BrelkAdUIManager.HideFullscreenAd.
#include <string>

#include "ads/AdData.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class BrelkFullscreenAdsUI : public engine::Behaviour {
 public:
  engine::Ref<engine::Image> FullscreenAdImage;
  engine::Ref<engine::Image> IconImage;
  engine::Ref<engine::Text> AppNameText;

  void Fill(const AdData& ad, const engine::Rect& canvasRect, bool portrait);
  void OpenAds();
  void CloseAd();
  // The picture's tap: the store link, but not for a tap in the view's first half second
  // (it was meant for the game the view just covered).
  void OnPictureTapped();
  void OnEnable() override;

  const std::string& adLink() const { return adLink_; }
  const std::string& adId() const { return adId_; }

  // Layout rules of the picture (centred, pivot in the middle), canvas units.
  static void Cover(engine::RectTransform& image, const engine::Rect& canvas, float textureWidth, float textureHeight);
  static void FitByHeight(engine::RectTransform& image, const engine::Rect& canvas, float textureWidth,
                          float textureHeight);

 private:
  engine::Rect CanvasRect;
  std::string adLink_;
  std::string adId_;
  double shownAt_ = 0;
};
