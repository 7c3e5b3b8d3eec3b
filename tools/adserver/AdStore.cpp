#include "tools/adserver/AdStore.h"

#include "tools/adserver/PictureMaker.h"
#include "tools/adserver/PostgresAdStore.h"
#include "tools/adserver/SqliteAdStore.h"

namespace adserver {

namespace {

// Pictures an honest ad needs, well inside what the game accepts for one answer.
constexpr std::size_t kMaxPictureBytes = 2 * 1024 * 1024;

void CheckPicture(const std::optional<std::string>& png, const char* what) {
  if (!png) return;
  if (png->size() > kMaxPictureBytes)
    throw std::invalid_argument(std::string(what) + " is larger than " + std::to_string(kMaxPictureBytes) + " bytes");
  if (!PictureMaker::IsAcceptablePng(*png))
    throw std::invalid_argument(std::string(what) + " is not a PNG picture of at most 4096 x 4096 pixels");
}

}  // namespace

bool AdStore::IsPostgres(const std::string& location) {
  return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<AdStore> AdStore::Open(const std::string& location, bool seedIfNew) {
  if (IsPostgres(location)) return std::make_unique<PostgresAdStore>(location, seedIfNew);
  return std::make_unique<SqliteAdStore>(location, seedIfNew);
}

std::int32_t AdStore::AddAd(AdRecord ad, const AdPictures& given) {
  if (ad.adType != "fullscreen" && ad.adType != "banner")
    throw std::invalid_argument("ad type must be \"fullscreen\" or \"banner\", not \"" + ad.adType + "\"");
  if (ad.appName.empty()) throw std::invalid_argument("an ad needs an app name");
  if (ad.linkUrl.empty()) throw std::invalid_argument("an ad needs a link");
  // The game opens no other kind of link, so an ad with one could never be followed.
  if (!ad.linkUrl.starts_with("market://") && !ad.linkUrl.starts_with("https://") && !ad.linkUrl.starts_with("http://"))
    throw std::invalid_argument("the link must start with market://, https:// or http://, not \"" + ad.linkUrl + "\"");
  CheckPicture(given.icon, "icon");
  CheckPicture(given.image, "image");
  CheckPicture(given.imageHalf, "half-height image");
  return InsertAd(ad, given);
}

std::int64_t AdStore::AddFeedback(const FeedbackRecord& feedback) {
  for (const std::string* text : {&feedback.appId, &feedback.userId, &feedback.content})
    if (text->find('\0') != std::string::npos)
      throw std::invalid_argument("feedback text must not hold NUL characters");
  return InsertFeedback(feedback);
}

AdPictures AdStore::DrawMissing(const AdRecord& ad, AdPictures pictures, std::uint32_t seed) {
  if (!pictures.icon) pictures.icon = PictureMaker::Icon(seed);
  if (ad.adType == "fullscreen" && !pictures.image && !pictures.imageHalf)
    pictures.image = PictureMaker::Poster(seed, 480, 800);
  return pictures;
}

std::string AdStore::PictureName(std::int32_t id, const char* suffix) {
  return "ad-" + std::to_string(id) + "-" + suffix + ".png";
}

std::vector<AdStore::SeedAd> AdStore::SeedAds() {
  struct Seed {
    const char* appName;
    const char* title;
    const char* adType;
    const char* package;
    const char* description;
    bool forKids;
    bool halfPicture;
  };
  const Seed seeds[] = {
      {"Canyon Racer", "Race through the red canyon", "fullscreen", "canyonracer",
       "Drift, jump and boost past the rocks.", false, false},
      {"Bubble Pond", "Pop bubbles with the pond friends", "fullscreen", "bubblepond",
       "A calm bubble game for the little ones.", true, true},
      {"Star Painter", "Paint the night sky", "fullscreen", "starpainter",
       "Join the stars and colour the pictures they make.", true, false},
      {"Sky Hopper", "Hop from cloud to cloud", "banner", "skyhopper", "One finger, endless clouds.", false, false},
      {"Shape Sorter", "Find the matching shape", "banner", "shapesorter", "Shapes and colours for small hands.", true,
       false},
  };
  std::vector<SeedAd> ads;
  for (const Seed& seed : seeds) {
    SeedAd entry;
    AdRecord& ad = entry.ad;
    ad.appName = seed.appName;
    ad.title = seed.title;
    ad.adType = seed.adType;
    ad.linkUrl = std::string("market://details?id=org.dinogame.") + seed.package;
    ad.description = seed.description;
    ad.forKids = seed.forKids;
    const auto number = static_cast<std::uint32_t>(&seed - seeds);
    entry.pictures.icon = PictureMaker::Icon(number);
    if (ad.adType == "fullscreen") {
      if (seed.halfPicture)
        entry.pictures.imageHalf = PictureMaker::Poster(number, 480, 400);
      else
        entry.pictures.image = PictureMaker::Poster(number, 480, 800);
    }
    ads.push_back(std::move(entry));
  }
  return ads;
}

}  // namespace adserver
