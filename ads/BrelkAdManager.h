#pragma once
// The house-ad client: fetches the current full-screen and banner house ads from our
// ad server, downloads their pictures, keeps the last good ad of each kind in the data
// folder so the next start can show it at once, and reports clicks. Lives across scene
// loads as BrelkAdManager::Instance; a later copy destroys itself.
//
// Events are raised on the main thread from the manager's routines. Every failure
// leaves the previous ad of its kind current.
#include <memory>
#include <string>

#include "ads/AdData.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/platform/web/ServerSettings.h"

class BrelkAdManager : public engine::Behaviour {
 public:
  static engine::Ref<BrelkAdManager> Instance;

  // Scene settings.
  bool isChild = false;
  std::shared_ptr<AdData> defaultFullscreenAd;
  std::shared_ptr<AdData> defaultBannerAd;
  // Base address of the house-ad server: scheme, host and port, no trailing slash.
  std::string serverBaseUrl = engine::ServerSettings{}.adServer;
  // Folder of the cache files; empty takes the application's data folder.
  std::string cacheFolder;

  // What the views show now.
  std::shared_ptr<AdData> fullscreenAd;
  std::shared_ptr<AdData> bannerAd;
  int LoadBannerNum = 0;
  int LoadFullscreenNum = 0;

  engine::Event<> OnFullscreenAdInit;
  engine::Event<> OnBannerAdInit;
  engine::Event<const std::string&> OnAdFailed;

  std::string FullscreenAdUrl() const { return serverBaseUrl + "/api/ad/fullscreen"; }
  std::string BannerAdUrl() const { return serverBaseUrl + "/api/ad/banner"; }

  void Awake() override;
  // Once per run, after the views subscribed to the init events.
  void Initialize();
  void SendAdClick(const std::string& adId);

  // Cache file names, inside the cache folder.
  static constexpr const char* FullJson = "ad_full.json";
  static constexpr const char* FullIcon = "ad_full_icon.png";
  static constexpr const char* FullImage = "ad_full_image.png";
  static constexpr const char* BannerJson = "ad_banner.json";
  static constexpr const char* BannerIcon = "ad_banner_icon.png";
  static constexpr const char* BannerImage = "ad_banner_image.png";

  std::string CacheFolder() const;
  std::shared_ptr<AdData> LoadAdFromLocal(AdType type) const;
  void SaveAdToLocal(AdType type, const AdData& ad) const;

 private:
  engine::Coroutine LoadAd(AdType type);
  engine::Coroutine DownloadTextures(std::shared_ptr<AdData> ad);
  engine::Coroutine DownloadTexture(std::string url, std::shared_ptr<AdData> ad, bool icon);
  engine::Coroutine TrackClick(std::string url);

  std::shared_ptr<AdData> cachedFullscreenAd;
  std::shared_ptr<AdData> cachedBannerAd;
  bool initialized_ = false;
  bool isDuplicate_ = false;
};

// Picture helpers shared with the views and the defaults: PNG bytes to a texture and
// back, with the size limits house-ad pictures are held to.
engine::TexturePtr DecodeAdPicture(const std::uint8_t* bytes, std::size_t size, std::string* error);
engine::TexturePtr LoadAdPictureFile(const std::string& path, std::string* error);
bool SaveAdPictureFile(const engine::Texture2D& texture, const std::string& path, std::string* error);
