#pragma once
// The full-screen house ad: picture, icon, app name and a close button over the whole
// canvas. A tap on the picture opens the store link; the close button hides the view
// through BrelkAdUIManager.HideFullscreenAd.
#include <optional>
#include <string>

#include "ads/AdData.h"
#include "ads/AdViewLayout.h"
#include "engine/core/Behaviour.h"
#include "engine/render/OverlayDrawList.h"

class BrelkFullscreenAdsUI : public engine::Behaviour {
 public:
  AdRect Root;  // stretched over the canvas
  AdImage Background;
  std::optional<AdImage> FullscreenAdImage;
  std::optional<AdImage> IconImage;
  std::optional<AdLabel> AppNameText;
  AdRect CloseButton;

  void OnEnable() override;
  void OnDisable() override;

  void Fill(const AdData& ad, const engine::Rect& canvasRect, bool portrait);
  void OpenAds();
  void CloseAd();

  const std::string& adLink() const { return adLink_; }
  const std::string& adId() const { return adId_; }
  engine::Rect Place(const AdRect& child) const;
  engine::Rect CloseButtonScreenRect() const { return Place(CloseButton); }
  void Draw(engine::OverlayDrawList& list, const std::function<void(const AdLabel&, engine::Rect)>& drawLabel) const;
  void HandleTap(engine::Vector2 p);

  // Layout rules of the picture (centred, pivot in the middle).
  static void Cover(AdRect& image, const engine::Rect& canvas, float textureWidth, float textureHeight);
  static void FitByHeight(AdRect& image, const engine::Rect& canvas, float textureWidth, float textureHeight);

 private:
  engine::Rect CanvasRect;
  std::string adLink_;
  std::string adId_;
};
