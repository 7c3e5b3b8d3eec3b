#include "ads/BrelkAdManager.h"

#include "engine/render/TextureImage.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ads/AdLinkOpener.h"
#include "ads/AdWebRequests.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/platform/FileRead.h"
#include "engine/platform/PngCodec.h"

using namespace engine;

// The waits below capture a raw pointer to the request, which the routine's own local
// keeps alive: g++ 12 mis-destroys a shared_ptr copied into a lambda that is a
// temporary of a co_await expression.

Ref<BrelkAdManager> BrelkAdManager::Instance;
namespace {
// House-ad pictures are small; anything bigger is refused before pixels are allocated.
PngCodec AdCodec() {
  PngCodecSettings s;
  s.maxWidth = 2048;
  s.maxHeight = 2048;
  s.maxPixels = int64_t{2048} * 2048;
  s.maxFileBytes = size_t{16} << 20;
  return PngCodec(s);
}

// A picture address must stay on our server: a server-relative path with its leading
// slash. Anything else ("@host/x", "http://elsewhere", control characters) would let
// an answer send the game to another host.
bool IsServerRelativePath(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  for (unsigned char c : path)
    if (c < 0x21 || c == 0x7f || c == '\\') return false;
  return true;
}

// What a view of that kind cannot do without, or empty when the ad is showable: a link
// a tap can open, and for the full-screen view a picture (without one it has no
// template), for the banner a name or an icon to show.
std::string MissingForView(AdType type, const AdData& ad) {
  if (!IsAllowedAdLink(ad.link_url)) return "usable link_url";
  if (type == AdType::Fullscreen && ad.image_url.empty() && ad.image_half_url.empty())
    return "image_url or image_half_url";
  if (type == AdType::Banner && ad.app_name.empty() && ad.icon_url.empty()) return "app_name or icon_url";
  return {};
}

// Writes through a temporary file that replaces the old one, so a killed game never
// leaves half a record behind.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      *error = "cannot write " + tmp;
      return false;
    }
    out << text;
    out.flush();
    if (!out) {
      *error = "cannot write " + tmp;
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    *error = "cannot replace " + path + ": " + ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}
}  // namespace

TexturePtr DecodeAdPicture(const std::uint8_t* bytes, std::size_t size, std::string* error) {
  auto image = AdCodec().Decode(std::span<const uint8_t>(bytes, size), error);
  if (!image) return nullptr;
  return ToTexture(*image);
}

TexturePtr LoadAdPictureFile(const std::string& path, std::string* error) {
  auto image = AdCodec().DecodeFile(path, error);
  if (!image) return nullptr;
  return ToTexture(*image);
}

bool SaveAdPictureFile(const Texture2D& texture, const std::string& path, std::string* error) {
  if (texture.width() <= 0 || texture.height() <= 0) {
    if (error) *error = "empty picture";
    return false;
  }
  return AdCodec().EncodeFile(ToPixelImage(texture), path, error);
}

void BrelkAdManager::Awake() {
  if (!ClaimInstance<&Instance>(this, SecondInstance::DestroysItself, /*keepAcrossScenes=*/true)) {
    isDuplicate_ = true;
    return;
  }
}

std::string BrelkAdManager::CacheFolder() const {
  if (!cacheFolder.empty()) return cacheFolder;
  return Engine::Get().application().dataPath;
}

void BrelkAdManager::Initialize() {
  if (isDuplicate_) return;
  if (initialized_) {
    Log::Warning("BrelkAdManager.Initialize called twice; ignored");
    return;
  }
  initialized_ = true;
  cachedFullscreenAd = LoadAdFromLocal(AdType::Fullscreen);
  cachedBannerAd = LoadAdFromLocal(AdType::Banner);
  fullscreenAd = cachedFullscreenAd ? cachedFullscreenAd : defaultFullscreenAd;
  bannerAd = cachedBannerAd ? cachedBannerAd : defaultBannerAd;
  OnFullscreenAdInit.Invoke();
  OnBannerAdInit.Invoke();
  StartCoroutine(LoadAd(AdType::Fullscreen));
  StartCoroutine(LoadAd(AdType::Banner));
}

Coroutine BrelkAdManager::LoadAd(AdType type) {
  for (;;) {
    std::string url = type == AdType::Fullscreen ? FullscreenAdUrl() : BannerAdUrl();
    if (isChild) url += "?for_kids=true";
    auto request = Engine::Get().System<AdWebRequests>().manager().Get(url);
    co_await WaitUntil([raw = request.get()] { return raw->IsDone(); });
    if (!request->Succeeded()) {
      OnAdFailed.Invoke(std::string("Failed to load ") + AdTypeName(type) + " ad: " + request->Error());
      co_return;
    }
    std::string body(request->Text());
    request.reset();
    if (body.empty()) {
      OnAdFailed.Invoke("downloadHandler text is empty");
      co_return;
    }
    std::string error;
    auto parsed = ParseRecord<AdData>(body, &error);
    if (!parsed) {
      OnAdFailed.Invoke("JSON parse exception: " + error);
      co_return;
    }
    // Any JSON object parses as a record; one the views cannot show must not replace
    // (and be cached over) the ad the player would otherwise see.
    if (std::string missing = MissingForView(type, *parsed); !missing.empty()) {
      OnAdFailed.Invoke(std::string("The ") + AdTypeName(type) + " ad has no " + missing);
      co_return;
    }
    int& counter = type == AdType::Fullscreen ? LoadFullscreenNum : LoadBannerNum;
    ++counter;
    const std::string& self = Engine::Get().application().identifier;
    // The server offered this very app: ask again, but only four times in a run.
    if (counter <= 4 && !self.empty() && parsed->link_url.find(self) != std::string::npos) continue;

    auto ad = std::make_shared<AdData>(std::move(*parsed));
    co_await DownloadTextures(ad);
    if (type == AdType::Fullscreen) {
      fullscreenAd = ad;
      OnFullscreenAdInit.Invoke();
    } else {
      bannerAd = ad;
      OnBannerAdInit.Invoke();
    }
    SaveAdToLocal(type, *ad);
    co_return;
  }
}

Coroutine BrelkAdManager::DownloadTextures(std::shared_ptr<AdData> ad) {
  if (!ad->icon_url.empty()) co_await DownloadTexture(ad->icon_url, ad, true);
  if (!ad->image_url.empty())
    co_await DownloadTexture(ad->image_url, ad, false);
  else if (!ad->image_half_url.empty())
    co_await DownloadTexture(ad->image_half_url, ad, false);
}

Coroutine BrelkAdManager::DownloadTexture(std::string path, std::shared_ptr<AdData> ad, bool icon) {
  std::string address = serverBaseUrl + path;
  if (!IsServerRelativePath(path)) {
    Log::Info("Failed to download texture from: " + address + " error: not a server-relative picture path");
    co_return;
  }
  auto request = Engine::Get().System<AdWebRequests>().manager().Get(address);
  co_await WaitUntil([raw = request.get()] { return raw->IsDone(); });
  if (!request->Succeeded()) {
    Log::Info("Failed to download texture from: " + address + " error: " + request->Error());
    co_return;
  }
  auto bytes = request->Bytes();
  std::string error;
  TexturePtr tex = DecodeAdPicture(bytes.data(), bytes.size(), &error);
  request.reset();
  if (!tex) {
    Log::Info("Failed to download texture from: " + address + " error: " + error);
    co_return;
  }
  (icon ? ad->iconTexture : ad->imageTexture) = tex;
}

namespace {
std::string PathIn(const std::string& folder, const char* name) { return (std::filesystem::path(folder) / name).string(); }
}  // namespace

void BrelkAdManager::SaveAdToLocal(AdType type, const AdData& ad) const {
  std::string folder = CacheFolder();
  if (folder.empty()) {
    Log::Info("SaveAdToLocal Error: no data folder");
    return;
  }
  if (cacheFolder.empty() && !Engine::Get().application().dataWritable) {
    Log::Info("SaveAdToLocal Error: the data folder cannot be written");
    return;
  }
  bool full = type == AdType::Fullscreen;
  std::string error;
  if (!WriteFileAtomically(PathIn(folder, full ? FullJson : BannerJson), DumpJson(ToJson(ad)), &error)) {
    Log::Info("SaveAdToLocal Error: " + error);
    return;
  }
  if (ad.iconTexture && !SaveAdPictureFile(*ad.iconTexture, PathIn(folder, full ? FullIcon : BannerIcon), &error)) {
    Log::Info("SaveAdToLocal Error: " + error);
    return;
  }
  if (ad.imageTexture && !SaveAdPictureFile(*ad.imageTexture, PathIn(folder, full ? FullImage : BannerImage), &error)) {
    Log::Info("SaveAdToLocal Error: " + error);
    return;
  }
  // A picture the new ad does not have must not come back with it on the next start.
  std::error_code ec;
  if (!ad.iconTexture) std::filesystem::remove(PathIn(folder, full ? FullIcon : BannerIcon), ec);
  if (!ad.imageTexture) std::filesystem::remove(PathIn(folder, full ? FullImage : BannerImage), ec);
}

std::shared_ptr<AdData> BrelkAdManager::LoadAdFromLocal(AdType type) const {
  std::string folder = CacheFolder();
  if (folder.empty()) return nullptr;
  bool full = type == AdType::Fullscreen;
  std::string jsonPath = PathIn(folder, full ? FullJson : BannerJson);
  // We write a few hundred bytes here; the cap only keeps out what we never wrote.
  FileReadResult file = ReadRegularFile(jsonPath, 256 * 1024);
  if (file.status == FileReadResult::Status::Missing) return nullptr;
  if (!file.ok()) {
    Log::Info("LoadAdFromLocal Error: " + file.error);
    return nullptr;
  }
  std::string error;
  auto parsed = ParseRecord<AdData>(file.bytes, &error);
  if (!parsed) {
    Log::Info("LoadAdFromLocal Error: " + error);
    return nullptr;
  }
  if (std::string missing = MissingForView(type, *parsed); !missing.empty()) {
    Log::Info("LoadAdFromLocal Error: the cached ad has no " + missing);
    return nullptr;
  }
  auto ad = std::make_shared<AdData>(std::move(*parsed));
  std::error_code ec;
  std::string iconPath = PathIn(folder, full ? FullIcon : BannerIcon);
  if (std::filesystem::exists(iconPath, ec)) {
    if (auto tex = LoadAdPictureFile(iconPath, &error))
      ad->iconTexture = tex;
    else
      Log::Warning("LoadAdFromLocal: icon " + iconPath + " does not decode: " + error);
  }
  std::string imagePath = PathIn(folder, full ? FullImage : BannerImage);
  if (std::filesystem::exists(imagePath, ec)) {
    if (auto tex = LoadAdPictureFile(imagePath, &error))
      ad->imageTexture = tex;
    else
      Log::Warning("LoadAdFromLocal: picture " + imagePath + " does not decode: " + error);
  }
  return ad;
}

void BrelkAdManager::SendAdClick(const std::string& adId) {
  int32_t id = 0;
  const char* begin = adId.data();
  const char* end = adId.data() + adId.size();
  auto [ptr, ec] = std::from_chars(begin, end, id);
  if (ec != std::errc() || ptr != end || adId.empty() || id <= 0) return;
  StartCoroutine(TrackClick(serverBaseUrl + "/api/ad/" + std::to_string(id) + "/click"));
}

Coroutine BrelkAdManager::TrackClick(std::string url) {
  WebRequestSettings settings;
  settings.method = WebMethod::Post;
  settings.url = url;
  settings.headers = {{"accept", "application/json"}};
  auto request = Engine::Get().System<AdWebRequests>().manager().Send(settings);
  co_await WaitUntil([raw = request.get()] { return raw->IsDone(); });
  if (request->Succeeded())
    Log::Info("Ad click tracked successfully.");
  else
    Log::Info("Failed to track ad click: " + request->Error());
}
