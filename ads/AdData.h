#pragma once
// One house advertisement as the house-ad server describes it, plus the pictures the
// device downloaded for it. Read from JSON by field name: missing fields stay empty
// (or 0), unknown ones are ignored.
#include <cstdint>
#include <string>

#include "engine/platform/JsonRecord.h"
#include "engine/render/Texture.h"

enum class AdType { Fullscreen = 0, Banner = 1 };
const char* AdTypeName(AdType type);  // "Fullscreen", "Banner"

struct AdData {
  int32_t id = 0;
  std::string title;
  std::string app_name;
  std::string ad_type;
  std::string icon_url;
  std::string image_url;
  std::string image_half_url;
  std::string link_url;
  std::string description;
  // Filled on the device, never from JSON.
  engine::TexturePtr texture;  // not used
  engine::TexturePtr iconTexture;
  engine::TexturePtr imageTexture;
};

bool ReadJson(const engine::Json& value, AdData& out);
// The nine data fields under their server names.
engine::Json ToJson(const AdData& ad);
