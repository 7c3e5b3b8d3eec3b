#pragma once
// The OpenGL side of the renderer (internal to engine/render). GL names are plain
// integers here so no GL header leaks out; GlRenderer.cpp alone talks to libepoxy.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"

namespace engine {

class GlRenderer {
 public:
  // Needs a current GL 3.3 core (or GLES 3.0) context. Null with the reason on failure.
  static std::unique_ptr<GlRenderer> Create(std::string* error);
  virtual ~GlRenderer() = default;

  virtual void BeginFrame(unsigned framebuffer, int width, int height) = 0;
  // Frees GPU copies of meshes and textures nobody holds any more.
  virtual void EndFrame() = 0;
  virtual void ClearScreen(unsigned framebuffer, int width, int height, Color color) = 0;
  virtual void RenderCamera(const Camera& camera, const std::vector<DrawItem>& items, const RenderSystem& rs,
                            unsigned framebuffer, int width, int height, FrameStats& stats) = 0;
  // Renders into an offscreen target of the given size and reads it back into `reuse`
  // (when it has that size) or a new texture.
  virtual TexturePtr RenderCameraOffscreen(const Camera& camera, const std::vector<DrawItem>& items,
                                           const RenderSystem& rs, int width, int height, TexturePtr reuse) = 0;
  virtual void DrawOverlay(const OverlayDrawList& list, unsigned framebuffer, int width, int height,
                           FrameStats& stats) = 0;
  virtual TexturePtr ReadPixels(unsigned framebuffer, int width, int height) = 0;
};

}  // namespace engine
