#pragma once
// Draws the house-ad views that are on screen and gives them the taps that land on
// them (the game beneath never sees those touches). Views register while they are
// shown; the full-screen view takes every touch while it is up.
#include <functional>
#include <map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/OverlayDrawList.h"

class BrelkBannerAdsUI;
class BrelkFullscreenAdsUI;
struct AdLabel;

class HouseAdOverlay final : public engine::EngineSystem, public engine::OverlayProducer {
 public:
  explicit HouseAdOverlay(engine::Engine& engine);
  ~HouseAdOverlay() override;
  int Order() const override { return -850; }
  void OnFrameBegin() override;
  int OverlayOrder() const override { return 900; }
  void FillOverlay(engine::OverlayDrawList& list, int screenWidth, int screenHeight) override;

  void Register(BrelkBannerAdsUI* view);
  void Register(BrelkFullscreenAdsUI* view);
  void Unregister(BrelkBannerAdsUI* view);
  void Unregister(BrelkFullscreenAdsUI* view);
  std::vector<BrelkBannerAdsUI*> VisibleBanners() const;
  std::vector<BrelkFullscreenAdsUI*> VisibleFullscreens() const;  // bottom first

  // A text picture for labels, made by whoever owns the font; plain bars without it.
  std::function<engine::TexturePtr(const std::string& text, int pixelHeight)> labelMaker;

 private:
  bool Covers(engine::Vector2 p) const;
  void DrawLabel(engine::OverlayDrawList& list, const AdLabel& label, engine::Rect area);
  engine::Engine& engine_;
  std::vector<engine::Ref<BrelkBannerAdsUI>> banners_;
  std::vector<engine::Ref<BrelkFullscreenAdsUI>> fullscreens_;
  std::map<std::string, engine::TexturePtr> labels_;
  int captureId_ = 0;
  bool drawnByRenderer_ = false;
};
