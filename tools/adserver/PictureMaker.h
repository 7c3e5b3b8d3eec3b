#pragma once

#include <cstdint>
#include <string>

namespace adserver {

/// Text-free pictures drawn in code for the house ads, encoded as PNG. The same
/// seed always gives the same picture; different seeds differ in colours and shape.
class PictureMaker {
 public:
  /// Square app icon: a rounded tile with a simple shape on it.
  static std::string Icon(std::uint32_t seed, int size = 128);
  /// Advertising picture: sky, hills, a sun and the app's shape; width × height.
  static std::string Poster(std::uint32_t seed, int width, int height);

  /// True when `bytes` is a PNG that decodes to at most maxSide × maxSide pixels.
  static bool IsAcceptablePng(const std::string& bytes, int maxSide = 4096);
};

}  // namespace adserver
