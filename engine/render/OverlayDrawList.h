#pragma once
// What is drawn over the 3D scene in screen space: UI canvases, the test-ad overlays,
// debug text. Producers (the UI system, the ad stand-ins) register with the renderer and
// fill the list each frame; the renderer draws it after the scene, in list order.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

struct OverlayQuad {
  Rect rect;                       // screen pixels, origin bottom-left
  Rect uv{0, 0, 1, 1};             // normalized texture coordinates
  Color color{1, 1, 1, 1};         // multiplies the texture
  TexturePtr texture;              // null draws plain colour
  Rect clip{0, 0, 0, 0};           // scissor in screen pixels; zero size = no clip
  float rotationDegrees = 0;       // about the rect's centre, clockwise
};

struct OverlayDrawList {
  std::vector<OverlayQuad> quads;
  void Clear() { quads.clear(); }
  void Add(const OverlayQuad& q) { quads.push_back(q); }
};

// Something that draws into the overlay; `order` sorts producers (lower first).
class OverlayProducer {
 public:
  virtual ~OverlayProducer() = default;
  virtual int OverlayOrder() const { return 0; }
  virtual void FillOverlay(OverlayDrawList& list, int screenWidth, int screenHeight) = 0;
};

}  // namespace engine
