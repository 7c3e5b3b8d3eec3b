#pragma once
// The house banner: icon and app name on a strip; a tap opens the store link, the
// close button hides the strip. Built hidden by BrelkAdUIManager from a template and
// shown at the anchor the caller asks for.
#include <optional>
#include <string>

#include "ads/AdData.h"
#include "ads/AdViewLayout.h"
#include "engine/core/Behaviour.h"
#include "engine/render/OverlayDrawList.h"

class BrelkBannerAdsUI : public engine::Behaviour {
 public:
  AdRect bannerRect;     // in the canvas
  AdRect bannerContent;  // in bannerRect; its scale scales everything inside
  std::optional<AdImage> IconImage;
  std::optional<AdLabel> AppNameText;
  AdImage Background;
  AdRect CloseButton;  // in bannerContent

  void OnEnable() override;
  void OnDisable() override;

  // Fills icon, name, link and id from `ad` and sizes the strip for the canvas.
  void Fill(const AdData& ad, const engine::Rect& canvasRect);
  void OpenAds();
  void CloseAd();

  const std::string& adLink() const { return adLink_; }
  const std::string& adId() const { return adId_; }
  // Screen rectangles on the canvas it was filled for.
  engine::Rect ScreenRect() const;
  engine::Rect CloseButtonScreenRect() const;
  engine::Rect Place(const AdRect& child) const;
  void Draw(engine::OverlayDrawList& list, const std::function<void(const AdLabel&, engine::Rect)>& drawLabel) const;
  // A finished tap at `p`; true when it landed on the strip.
  bool HandleTap(engine::Vector2 p);

 private:
  engine::Rect CanvasRect;
  std::string adLink_;
  std::string adId_;
};
