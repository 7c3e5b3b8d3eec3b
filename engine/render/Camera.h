#pragma once
// Cameras. View space is left-handed and looks down the camera's +Z; screen points are
// pixels with the origin at the bottom left (as touches are reported), and their z is
// the distance in front of the camera in world units.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

// The six planes of a view volume (OpenGL clip depth), normals inward: what a camera
// sees, for culling and visibility tests.
struct Frustum {
  Vector4 planes[6];
  static Frustum FromViewProjection(const Matrix4x4& viewProjection);
  // False only when the box lies wholly outside one plane (conservative).
  bool Overlaps(const Bounds& box) const;
  // True when the box lies wholly inside every plane.
  bool Contains(const Bounds& box) const;
};

enum class CameraClearFlags {
  Skybox,      // the sky gradient of RenderSettings
  SolidColor,  // backgroundColor
  Depth,       // keep colour, clear depth (a camera drawn over another)
  Nothing,
};

// An off-screen target. After a camera renders into it, its pixels are read back into
// `texture` (bottom row first), which UI images and materials can show.
class RenderTexture {
 public:
  RenderTexture(int width, int height) : width_(width), height_(height) {}
  static std::shared_ptr<RenderTexture> Create(int width, int height) {
    return std::make_shared<RenderTexture>(width, height);
  }
  int width() const { return width_; }
  int height() const { return height_; }
  // Filled by the renderer; null until the first render.
  TexturePtr texture;

 private:
  int width_, height_;
};
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

class RenderSystem;

class Camera final : public Component {
 public:
  Camera() = default;
  ~Camera() override;

  bool orthographic = false;
  float fieldOfView = 60;       // vertical, degrees
  float orthographicSize = 5;   // half the view height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  // Normalized viewport on the target (0..1, origin bottom left).
  Rect rect{0, 0, 1, 1};
  // Lower draws first.
  float depth = 0;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  // Bit per layer; objects on a layer whose bit is clear are not drawn by this camera.
  int cullingMask = ~0;
  // Null renders to the screen.
  RenderTexturePtr targetTexture;

  // Width over height of the pixel viewport, unless set explicitly.
  float aspect() const;
  void SetAspect(float a) { aspect_ = a; }
  void ResetAspect() { aspect_ = -1; }

  // The viewport in pixels of the target (the screen or targetTexture).
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;

  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
  Matrix4x4 projectionMatrix() const;

  // Screen pixels (origin bottom left) and depth in front of the camera.
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ScreenPointToRay(Vector2 screen) const { return ScreenPointToRay(Vector3{screen.x, screen.y, 0}); }
  // Viewport coordinates: 0..1 over the camera's rect.
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;

  Frustum frustum() const { return Frustum::FromViewProjection(projectionMatrix() * worldToCameraMatrix()); }
  // Whether a world box is inside this camera's view volume (conservative).
  bool IsVisible(const Bounds& worldBounds) const { return frustum().Overlaps(worldBounds); }

  // The first enabled camera on an active object tagged "MainCamera"; null when none.
  static Camera* main();
  // Enabled cameras of the current engine, by depth.
  static std::vector<Camera*> allCameras();

  void OnEnable() override;
  void OnDisable() override;

 private:
  float aspect_ = -1;
  RenderSystem* system_ = nullptr;
};

}  // namespace engine
