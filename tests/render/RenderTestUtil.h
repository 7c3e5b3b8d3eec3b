#pragma once
// Helpers for the render tests: a headless engine with an offscreen renderer, and
// simple pixel statistics over a read-back frame.
#include <memory>
#include <string>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"

namespace rtest {

struct MeanColor {
  float r = 0, g = 0, b = 0;
};

inline MeanColor Mean(const engine::Texture2D& t, int x0, int y0, int x1, int y1) {
  double r = 0, g = 0, b = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      auto c = t.GetPixel(x, y);
      r += c.r, g += c.g, b += c.b;
      ++n;
    }
  if (n == 0) return {};
  return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n)};
}

// A folder for pictures the tests write (kept for a person to look at).
inline std::string OutPath(const std::string& file) { return std::string(DINO_BINARY_DIR) + "/" + file; }

}  // namespace rtest
