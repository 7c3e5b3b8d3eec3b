/*
 * Converts a house-ad record to and from JSON under the same nine field names, so an ad saved to
 * the cache file can be read back. The textures take no part; BrelkAdManager fills them after
 * parsing.
 */
#include "ads/AdData.h"

const char* AdTypeName(AdType type) { return type == AdType::Banner ? "Banner" : "Fullscreen"; }

bool ReadJson(const engine::Json& value, AdData& out) {
  // Only a non-object is refused. An object with none of the fields still succeeds, so
  // BrelkAdManager checks for a usable link and content afterwards.
  if (!value.is_object()) return false;
  engine::ReadField(value, "id", out.id);
  engine::ReadField(value, "title", out.title);
  engine::ReadField(value, "app_name", out.app_name);
  engine::ReadField(value, "ad_type", out.ad_type);
  engine::ReadField(value, "icon_url", out.icon_url);
  engine::ReadField(value, "image_url", out.image_url);
  engine::ReadField(value, "image_half_url", out.image_half_url);
  engine::ReadField(value, "link_url", out.link_url);
  engine::ReadField(value, "description", out.description);
  return true;
}

engine::Json ToJson(const AdData& ad) {
  return engine::Json{{"id", ad.id},
                      {"title", ad.title},
                      {"app_name", ad.app_name},
                      {"ad_type", ad.ad_type},
                      {"icon_url", ad.icon_url},
                      {"image_url", ad.image_url},
                      {"image_half_url", ad.image_half_url},
                      {"link_url", ad.link_url},
                      {"description", ad.description}};
}
