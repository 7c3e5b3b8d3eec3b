#pragma once
// The renderer of an engine. Every frame (in OnRender) it culls each camera's renderers
// by layer and view volume, records which renderers were seen, sorts opaque front to
// back and transparent back to front, and, when a GraphicsContext is attached, draws:
// per camera the sky gradient (or clear colour), the lit and fogged scene, particles;
// then the overlay (UI, ad overlays) from the registered OverlayProducers, in order.
// Without a context (plain headless tests) the CPU side still runs, so visibility and
// the game logic that reads it behave the same.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Geometry.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Light.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/Texture.h"

namespace engine {

class Renderer;
class MeshRenderer;
class ParticleSystem;
class GlRenderer;

// One draw the renderer will make (exposed for tests and benchmarks of the CPU side).
struct DrawItem {
  const Renderer* renderer = nullptr;
  int subMesh = 0;
  int materialIndex = 0;
  int queue = 2000;
  float distance = 0;  // from the camera, for sorting
  // Opaque draws group by these (so shared meshes and materials batch), then go front
  // to back.
  const void* material = nullptr;
  const void* mesh = nullptr;
};

struct FrameStats {
  int cameras = 0;
  int visibleRenderers = 0;
  int culledRenderers = 0;
  int drawCalls = 0;
  int triangles = 0;
  int overlayQuads = 0;
  bool drewToGpu = false;
};

class RenderSystem final : public EngineSystem {
 public:
  explicit RenderSystem(Engine& engine);
  ~RenderSystem() override;
  // Late in each phase: after the game moved things.
  int Order() const override { return 1000; }

  void OnUpdate() override;  // steps particles
  void OnRender() override;
  void OnEndOfFrame() override;

  RenderSettings& settings() { return settings_; }
  const RenderSettings& settings() const { return settings_; }

  // Attaching a context switches GPU drawing on; null switches it off. The renderer
  // makes it current before drawing.
  void AttachContext(std::shared_ptr<GraphicsContext> context);
  GraphicsContext* context() const { return context_.get(); }
  bool hasContext() const { return context_ != nullptr; }
  // An offscreen context of the screen's size for headless screenshots; false (with a
  // logged reason) when none can be made.
  bool EnableOffscreen(int width, int height);

  // Headless runs that only want a picture now and then: when on, the GPU draws only
  // the frames a capture was asked for (and those of cameras with a target texture);
  // the other frames run the visibility pass alone. Off by default.
  void SetDrawOnDemand(bool onDemand) { drawOnDemand_ = onDemand; }
  bool drawOnDemand() const { return drawOnDemand_; }

  // Overlay producers (the UI system, the ad stand-ins). Not owned; remove before the
  // producer dies.
  void AddOverlayProducer(OverlayProducer* producer);
  void RemoveOverlayProducer(OverlayProducer* producer);
  // Fills the overlay list from every producer (done by OnRender while drawing).
  const OverlayDrawList& BuildOverlay(int screenWidth, int screenHeight);
  const OverlayDrawList& overlay() const { return overlay_; }

  // The frame as last drawn, read back (bottom row first). Valid after OnRender until
  // the backend presents; null without a context.
  TexturePtr ReadPixels();
  // Renders one camera now into a `width` x `height` picture (a photograph of the scene
  // without the overlay). Null without a context.
  TexturePtr RenderCameraToTexture(Camera& camera, int width, int height);
  // Asks for the next drawn frame (with the overlay) to be written to `path` as PNG.
  void CaptureScreenshot(const std::string& path);
  // Asks for the next drawn frame to be handed to `done`.
  void CaptureFrame(std::function<void(TexturePtr)> done);

  // CPU side, per camera: which renderers it draws, in draw order.
  std::vector<DrawItem> BuildDrawList(const Camera& camera);
  // Runs the visibility pass of every camera without drawing (the headless path).
  void UpdateVisibility();
  const FrameStats& stats() const { return stats_; }

  // Registration, called by the components.
  void Register(Renderer* r);
  void Unregister(Renderer* r);
  void RegisterCamera(Camera* c);
  void UnregisterCamera(Camera* c);
  void RegisterLight(Light* l);
  void UnregisterLight(Light* l);
  // Registered renderers in the order they came.
  const std::vector<Renderer*>& renderers() const {
    Compact();
    return renderers_;
  }
  const std::vector<Camera*>& cameras() const { return cameras_; }
  // Enabled cameras sorted by depth.
  std::vector<Camera*> SortedCameras() const;
  // The light that lights the scene this frame.
  Light* sun() const;
  const std::vector<Light*>& lights() const { return lights_; }

  // Screen size the cameras use: the context's drawable when attached, else the
  // engine's screen.
  int screenWidth() const;
  int screenHeight() const;

 private:
  void DrawFrame();
  void ApplyVisibility();
  // Closes the gaps left by renderers that went (keeping the others' order, and each
  // one's visibility mark with it).
  void Compact() const;
  // The renderers the camera sees, each handed to `onSeen` and marked in seen_.
  template <class OnSeen>
  void Cull(const Camera& camera, OnSeen&& onSeen);

  Engine& engine_;
  RenderSettings settings_;
  std::shared_ptr<GraphicsContext> context_;
  std::unique_ptr<GlRenderer> gl_;
  // A renderer that goes leaves a null in its place until the next Compact(), so
  // switching renderers on and off costs the same however many there are (a crowd
  // arriving or leaving); `slot_` says where each one is.
  mutable std::vector<Renderer*> renderers_;
  enum class Kind : uint8_t { Mesh, Skinned, Particles, Other };
  mutable std::vector<Kind> kinds_;  // per slot, beside renderers_
  mutable std::unordered_map<const Renderer*, size_t> slot_;
  mutable size_t gaps_ = 0;
  std::vector<ParticleSystem*> particles_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<OverlayProducer*> producers_;
  OverlayDrawList overlay_;
  std::vector<std::string> screenshotPaths_;
  std::vector<std::function<void(TexturePtr)>> frameCallbacks_;
  mutable std::vector<char> seen_;  // per renderer slot: drawn by some camera this frame
  FrameStats stats_;
  bool frameDrawn_ = false;
  uint64_t registryVersion_ = 0;
  bool drawOnDemand_ = false;
  std::vector<const RenderTexture*> badTargets_;
};

// Writes a texture (bottom row first) as a PNG file; false with the reason in `error`.
bool SaveTexturePng(const Texture2D& texture, const std::string& path, std::string* error = nullptr);
// Reads a PNG into a texture; null with the reason in `error`.
TexturePtr LoadTexturePng(const std::string& path, std::string* error = nullptr);

}  // namespace engine
