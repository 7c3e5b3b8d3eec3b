/*
 * Turns camera settings into matrices, converts points between world, viewport and screen space,
 * and tests boxes against the view volume. Points go from world to view, to clip space, to a 0..1
 * viewport and through pixelRect to pixels; the way back works from field of view and aspect
 * instead of inverting the projection. Results are computed on each call from the current
 * transform, rect and target. OnEnable and OnDisable keep the camera registered with the
 * RenderSystem, where main and allCameras look.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"

namespace engine {

// A point is inside when x, y and z lie between -w and w in clip space, so each plane is the last
// row plus or minus another. The planes are not normalized: their values serve for sign tests, not
// as distances.
Frustum Frustum::FromViewProjection(const Matrix4x4& m) {
  auto row = [&](int r) { return Vector4{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
  Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  auto add = [](Vector4 a, Vector4 b, float s) {
    return Vector4{a.x + b.x * s, a.y + b.y * s, a.z + b.z * s, a.w + b.w * s};
  };
  return Frustum{{add(r3, r0, 1), add(r3, r0, -1), add(r3, r1, 1), add(r3, r1, -1), add(r3, r2, 1), add(r3, r2, -1)}};
}

// d is the centre's value and r the farthest the box reaches along the normal, so d + r belongs to
// the innermost corner. With d = -3, r = 2 gives -1 and the box is out; r = 4 gives 1 and it
// stays.
bool Frustum::Overlaps(const Bounds& b) const {
  for (const Vector4& p : planes) {
    float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
    float r = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
    if (d + r < 0) return false;
  }
  return true;
}

// Tests the outermost corner, d - r, instead; a box that just touches a plane from inside still
// counts.
bool Frustum::Contains(const Bounds& b) const {
  for (const Vector4& p : planes) {
    float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
    float r = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
    if (d - r < 0) return false;
  }
  return true;
}

Camera::~Camera() {
  // OnDisable clears system_, so this acts just for a camera destroyed while still registered.
  if (system_) system_->UnregisterCamera(this);
}

void Camera::OnEnable() {
  system_ = &gameObject()->engine().System<RenderSystem>();
  system_->RegisterCamera(this);
}

void Camera::OnDisable() {
  if (system_) system_->UnregisterCamera(this);
  system_ = nullptr;
}

// Without a target texture or a game object the size stays 0 and the result is empty. Clamping
// both edges, not the width, keeps the visible part: x = 0.75 with width 0.5 on 800 pixels gives
// 600 to 800.
Rect Camera::pixelRect() const {
  float w = 0, h = 0;
  if (targetTexture) {
    w = static_cast<float>(targetTexture->width());
    h = static_cast<float>(targetTexture->height());
  } else if (gameObject()) {
    Engine& e = gameObject()->engine();
    if (auto* rs = e.FindSystem<RenderSystem>()) {
      w = static_cast<float>(rs->screenWidth());
      h = static_cast<float>(rs->screenHeight());
    } else {
      w = static_cast<float>(e.screen().width);
      h = static_cast<float>(e.screen().height);
    }
  }
  Rect r = rect;
  float x0 = std::clamp(r.x, 0.0f, 1.0f), y0 = std::clamp(r.y, 0.0f, 1.0f);
  float x1 = std::clamp(r.x + r.width, 0.0f, 1.0f), y1 = std::clamp(r.y + r.height, 0.0f, 1.0f);
  return Rect{x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

int Camera::pixelWidth() const { return static_cast<int>(pixelRect().width); }
int Camera::pixelHeight() const { return static_cast<int>(pixelRect().height); }

float Camera::aspect() const {
  if (aspect_ > 0) return aspect_;
  Rect p = pixelRect();
  return p.height > 0 ? p.width / p.height : 1.0f;
}

// Uses a scale of one, so a scaled object does not stretch the view and depths stay in world
// units.
Matrix4x4 Camera::worldToCameraMatrix() const {
  Transform* t = transform();
  return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  float a = aspect();
  if (orthographic)
    return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                            nearClipPlane, farClipPlane);
  return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
  Matrix4x4 p = projectionMatrix();
  Vector4 clip = p * Vector4{v.x, v.y, v.z, 1};
  // Keeps points level with the camera from dividing by zero; they land far away instead. Behind a
  // perspective camera x and y come out mirrored, so check that z is positive.
  float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, v.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& vp) const {
  Rect r = pixelRect();
  return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  Rect r = pixelRect();
  return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& vp) const {
  // Maps 0..1 to -1..1 and scales by half the view's height at that depth: a 60 degree view at z =
  // 10 reaches about 5.77 up.
  float nx = vp.x * 2 - 1, ny = vp.y * 2 - 1, z = vp.z;
  Vector3 view;
  if (orthographic) {
    view = {nx * orthographicSize * aspect(), ny * orthographicSize, z};
  } else {
    float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    view = {nx * z * t * aspect(), ny * z * t, z};
  }
  Transform* tr = transform();
  return tr->position() + tr->rotation() * view;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& vp) const {
  // The ray starts on the near plane whatever vp.z holds. With perspective, a second point one
  // unit deeper on the same line gives its direction.
  Vector3 nearPoint = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane});
  if (orthographic) return Ray(nearPoint, transform()->forward());
  Vector3 farPoint = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane + 1});
  return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

Camera* Camera::main() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  auto* rs = e->FindSystem<RenderSystem>();
  if (!rs) return nullptr;
  for (Camera* c : rs->cameras())
    if (c->gameObject() && c->CompareTag("MainCamera") && c->isActiveAndEnabled()) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  Engine* e = Engine::Current();
  if (!e) return {};
  auto* rs = e->FindSystem<RenderSystem>();
  return rs ? rs->SortedCameras() : std::vector<Camera*>{};
}

}  // namespace engine
