#include "content/talking/FramingCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiReach.h"
#include "talking/BigActionPropScene.h"

using namespace engine;

namespace outdoor {

namespace {

// The body piece by piece, each as the eight corners of its own box where it is now:
// the volumes the skin is grown from (carried by their bones) and what is drawn on its
// own (jaw, eyes, teeth). Box by box the outline stays tight to the body whichever way
// it turns, as one box round the whole would not.
template <class Fn>
void ForEachBodyCorner(GameObject* dinosaur, Fn fn) {
  for (MeshFilter* piece : dinosaur->GetComponentsInChildren<MeshFilter>()) {
    GameObject* go = piece->gameObject();
    if (!go->activeInHierarchy() || !piece->sharedMesh()) continue;
    auto* drawn = go->GetComponent<MeshRenderer>();
    if (auto* skin = dynamic_cast<SkinnedMeshRenderer*>(drawn); skin && skin->isSkinned()) continue;
    const Bounds& b = piece->sharedMesh()->bounds();
    Transform* t = go->transform();
    for (int c = 0; c < 8; ++c)
      fn(t->TransformPoint(
          Vector3{c & 1 ? b.max().x : b.min().x, c & 2 ? b.max().y : b.min().y, c & 4 ? b.max().z : b.min().z}));
  }
}

bool CoversScreen(const Rect& r, float w, float h) { return r.x <= 1 && r.y <= 1 && r.xMax() >= w - 1 && r.yMax() >= h - 1; }

// Whether `go` sits in a layer that takes the whole screen (an open modal panel).
bool BehindWholeScreenLayer(GameObject* go, float w, float h) {
  for (Transform* t = go->transform(); t; t = t->parent()) {
    auto* graphic = t->gameObject()->GetComponent<Graphic>();
    auto* rect = t->gameObject()->GetComponent<RectTransform>();
    if (graphic && graphic->raycastTarget && rect && CoversScreen(rect->ScreenRect(), w, h)) return true;
  }
  return false;
}

// Pinhole projection of a camera at `eye` with the turn `view`; pixels, origin bottom left.
struct Projection {
  Vector3 eye, right, up, forward;
  float focal = 1, cx = 0, cy = 0;
  Vector2 Of(const Vector3& p, float* depth = nullptr) const {
    Vector3 v = p - eye;
    float z = std::max(0.05f, Vector3::Dot(v, forward));
    if (depth) *depth = z;
    return {cx + Vector3::Dot(v, right) / z * focal, cy + Vector3::Dot(v, up) / z * focal};
  }
};

}  // namespace

namespace {
// The body's corners now, with one more above the highest by `headroom` of its height.
bool BodyPoints(GameObject* dinosaur, float headroom, std::vector<Vector3>& out) {
  out.clear();
  ForEachBodyCorner(dinosaur, [&](const Vector3& p) { out.push_back(p); });
  if (out.empty()) return false;
  auto [low, high] = std::minmax_element(out.begin(), out.end(), [](const Vector3& a, const Vector3& b) { return a.y < b.y; });
  Vector3 top = *high;
  top.y += (high->y - low->y) * headroom;
  out.push_back(top);
  return true;
}
// The body as it stood when the camera was set up, carried by the dinosaur as it walks
// and turns now, with the headroom point: what the camera frames. Its reactions and
// small actions do not move the camera; the headroom and the margins take them.
bool FramedPoints(const FramingCamera& f, const std::vector<Vector3>& local, float headroom, std::vector<Vector3>& out) {
  out.clear();
  if (local.empty() || !f.dinosaur) return false;
  Transform* body = f.dinosaur->transform();
  for (const Vector3& p : local) out.push_back(body->TransformPoint(p));
  auto [low, high] = std::minmax_element(out.begin(), out.end(), [](const Vector3& a, const Vector3& b) { return a.y < b.y; });
  Vector3 top = *high;
  top.y += (high->y - low->y) * headroom;
  out.push_back(top);
  return true;
}

}  // namespace

bool DinosaurScreenBox(const Camera& camera, GameObject* dinosaur, Rect& box) {
  if (!dinosaur) return false;
  bool any = false;
  Vector2 lo{0, 0}, hi{0, 0};
  ForEachBodyCorner(dinosaur, [&](const Vector3& p) {
    Vector3 s = camera.WorldToScreenPoint(p);
    if (s.z <= 0) return;
    if (!any) lo = hi = {s.x, s.y};
    lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
    hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    any = true;
  });
  if (any) box = Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  return any;
}

std::vector<InterfaceRect> InterfaceRects(Engine& engine) {
  const float W = static_cast<float>(engine.screen().width), H = static_cast<float>(engine.screen().height);
  std::vector<InterfaceRect> out;
  for (RectTransform* rect : ScreenControls(engine)) {
    GameObject* go = rect->gameObject();
    if (BehindWholeScreenLayer(go, W, H)) continue;
    Rect r = rect->ScreenRect();
    if (r.width <= 0 || r.height <= 0 || CoversScreen(r, W, H)) continue;
    out.push_back({go->name(), r});
  }
  // The network's banner is drawn by its own layer, not the interface: its slot.
  const float pixelsPerPoint = engine.screen().dpi > 0 ? engine.screen().dpi / 160.0f : 1.0f;
  const float bw = 320 * pixelsPerPoint, bh = 50 * pixelsPerPoint;
  out.push_back({"the banner's slot", Rect{(W - bw) / 2, 0, bw, bh}});
  return out;
}

Rect LargestFreeRect(float W, float H, const std::vector<InterfaceRect>& obstacles, float margin, float aspect) {
  std::vector<Rect> grown;
  for (const InterfaceRect& i : obstacles) {
    const Rect& o = i.rect;
    grown.push_back(Rect{o.x - margin, o.y - margin, o.width + 2 * margin, o.height + 2 * margin});
  }
  std::vector<float> lefts{0}, rights{W};
  for (const Rect& o : grown) {
    if (o.xMax() > 0 && o.xMax() < W) lefts.push_back(o.xMax());
    if (o.x > 0 && o.x < W) rights.push_back(o.x);
  }
  Rect best{0, 0, W, H};
  float bestSize = -1, bestArea = 0, bestOff = 0;
  aspect = std::max(0.1f, aspect);
  for (float l : lefts)
    for (float r : rights) {
      if (r - l < W * 0.1f) continue;
      // The free runs of height over [l, r].
      std::vector<std::pair<float, float>> blocked;
      for (const Rect& o : grown)
        if (o.xMax() > l && o.x < r) blocked.push_back({std::max(0.0f, o.y), std::min(H, o.yMax())});
      std::sort(blocked.begin(), blocked.end());
      float y = 0;
      auto consider = [&](float b, float t) {
        if (t - b < H * 0.1f) return;
        const float size = std::min(t - b, (r - l) / aspect);
        // Of equal sizes the roomier one (the dinosaur turns, and side on it is long),
        // then the one nearer the middle of the screen.
        const float area = (r - l) * (t - b);
        const float off = std::hypot((l + r) / 2 - W / 2, (b + t) / 2 - H / 2);
        const bool same = std::fabs(size - bestSize) <= 0.5f;
        if (size > bestSize + 0.5f || (same && area > bestArea + 1) || (same && std::fabs(area - bestArea) <= 1 && off < bestOff)) {
          bestSize = size;
          bestArea = area;
          bestOff = off;
          best = Rect{l, b, r - l, t - b};
        }
      };
      for (auto& [b, t] : blocked) {
        if (b > y) consider(y, b);
        y = std::max(y, t);
      }
      if (y < H) consider(y, H);
    }
  return best;
}

void FramingCamera::Start() {
  camera_ = gameObject()->GetComponent<Camera>();
  for (GameObject* go : Engine::Get().objects())
    if (go)
      for (BigActionPropScene* prop : go->GetComponents<BigActionPropScene>()) props_.push_back(prop);
  // In place before anything takes the camera's pose as its own (the props put the
  // camera back where it stood at the start).
  RefreshFreeRect();
  if (camera_ && dinosaur) {
    transform()->SetRotation(view_);
    transform()->SetPosition(FramedPosition());
    lastDinosaurPos_ = restedAt_ = dinosaur->transform()->position();
    placed_ = true;
  }
}

void FramingCamera::TakeStandingPose() {
  standing_.clear();
  if (!dinosaur) return;
  Transform* body = dinosaur->transform();
  ForEachBodyCorner(dinosaur.get(), [&](const Vector3& p) { standing_.push_back(body->InverseTransformPoint(p)); });
  if (standing_.empty()) return;
  // A little longer than it stands: walking and running stretch the neck and tail out.
  Vector3 mid;
  for (const Vector3& p : standing_) mid += p / static_cast<float>(standing_.size());
  for (Vector3& p : standing_) {
    p.x = mid.x + (p.x - mid.x) * 1.12f;
    p.z = mid.z + (p.z - mid.z) * 1.12f;
  }
}

void FramingCamera::RefreshFreeRect() {
  Engine& engine = Engine::Get();
  const int w = engine.screen().width, h = engine.screen().height;
  freeWidth_ = w;
  freeHeight_ = h;
  const float W = static_cast<float>(w), H = static_cast<float>(h);
  // The box's own shape as it stands (turned toward the player): wider than tall
  // for a long dinosaur side on.
  float aspect = 1;
  if (camera_ && dinosaur) {
    std::vector<Vector3> c;
    FramedPoints(*this, standing_, headroom, c);
    Projection p{transform()->position(), view * Vector3::right(), view * Vector3::up(), view * Vector3::forward(), 1, 0, 0};
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (Vector3& v : c) {
      Vector2 s = p.Of(v);
      lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
      hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
    if (hi.y - lo.y > 1e-4f) aspect = std::clamp((hi.x - lo.x) / (hi.y - lo.y), 0.5f, 2.5f);
  }
  free_ = LargestFreeRect(W, H, InterfaceRects(engine), H * 0.02f, aspect);
  // Off the middle of the screen the camera turns a little, so the dinosaur is still
  // seen from the angle it was posed for (the feet apart, the face toward the player).
  if (camera_ && H > 0) {
    const float focal = H * 0.5f / std::tan(camera_->fieldOfView * 0.5f * Mathf::Deg2Rad);
    const Vector2 c = free_.center();
    const float yaw = std::atan((c.x - W / 2) / focal) * Mathf::Rad2Deg;
    const float pitch = std::atan((c.y - H / 2) / focal) * Mathf::Rad2Deg;
    view_ = view * Quaternion::Euler(pitch, -yaw, 0);
  }
}

Vector3 FramingCamera::FramedPosition() {
  Transform* me = transform();
  if (!camera_ || !dinosaur) return me->position();
  const float W = static_cast<float>(freeWidth_), H = static_cast<float>(freeHeight_);
  Projection p;
  p.right = view_ * Vector3::right();
  p.up = view_ * Vector3::up();
  p.forward = view_ * Vector3::forward();
  p.focal = H * 0.5f / std::tan(camera_->fieldOfView * 0.5f * Mathf::Deg2Rad);
  p.cx = W / 2;
  p.cy = H / 2;
  p.eye = me->position();
  std::vector<Vector3> corners;
  if (!FramedPoints(*this, standing_, headroom, corners)) return me->position();
  Vector3 centre;
  for (const Vector3& c : corners) centre += c / static_cast<float>(corners.size());
  const float dw = std::max(1.0f, free_.width * fill), dh = std::max(1.0f, free_.height * fill);
  const Vector2 want = free_.center();
  // A few rounds of: move in or out until the box has the size it should, then across
  // until it sits in the middle of the free stretch.
  for (int round = 0; round < 8; ++round) {
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const Vector3& c : corners) {
      Vector2 s = p.Of(c);
      lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
      hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
    const float depth = std::max(0.5f, Vector3::Dot(centre - p.eye, p.forward));
    const float k = std::clamp(std::max((hi.x - lo.x) / dw, (hi.y - lo.y) / dh), 0.25f, 4.0f);
    const float newDepth = depth * k;
    p.eye += p.forward * (depth - newDepth);
    const Vector2 mid{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
    const float ox = ((mid.x - p.cx) / k) - (want.x - p.cx);
    const float oy = ((mid.y - p.cy) / k) - (want.y - p.cy);
    p.eye += p.right * (ox * newDepth / p.focal) + p.up * (oy * newDepth / p.focal);
  }
  if (ground) {
    const float floor = ground->SampleHeight(p.eye) + ground->GetPosition().y + 0.6f;
    if (p.eye.y < floor) p.eye.y = floor;
  }
  return p.eye;
}

void FramingCamera::LateUpdate() {
  if (!camera_ || !dinosaur) return;
  // A performance flies the camera itself; framing picks up where it leaves it.
  if (TweenSystem::Current().Count(gameObject()) > 0) return;
  for (const auto& prop : props_)
    if (prop && prop->HoldsCamera()) return;
  Engine& engine = Engine::Get();
  sinceStart_ += Time::unscaledDeltaTime();
  // The interface settles in its first moments (rows placed against the safe area).
  if (engine.screen().width != freeWidth_ || engine.screen().height != freeHeight_ || sinceStart_ < 1) {
    RefreshFreeRect();
  }
  const Vector3 target = FramedPosition();
  Transform* me = transform();
  me->SetRotation(view_);
  // A dinosaur put back on its spot in one step (a reaction, an action) is cut to, not
  // chased: chasing would show it half out of the frame for a second.
  const Vector3 at = dinosaur->transform()->position();
  const bool jumped = Vector3::Distance(at, lastDinosaurPos_) > 1.0f;
  lastDinosaurPos_ = at;
  if (!placed_ || jumped) {
    me->SetPosition(target);
    placed_ = true;
    chasing_ = false;
    restedAt_ = at;
    return;
  }
  // Still while the dinosaur stands where the camera last came to rest and its body
  // stays in the free stretch (it breathes, fidgets, reacts); on the move once it walks
  // off or its picture would touch the interface or the screen's edge, until the camera
  // has caught up.
  bool outside = false;
  std::vector<Vector3> points;
  if (BodyPoints(dinosaur.get(), 0, points))
    for (const Vector3& p : points) {
      Vector3 s = camera_->WorldToScreenPoint(p);
      if (s.z <= 0 || !free_.Contains({s.x, s.y})) {
        outside = true;
        break;
      }
    }
  const float depth = std::max(1.0f, Vector3::Distance(me->position(), at));
  // Or once it is well away from where it should stand (the dinosaur small in the
  // picture after a reaction put it elsewhere).
  const bool astray = Vector3::Distance(me->position(), target) > depth * 0.25f;
  if (!chasing_ && (outside || astray || Vector3::Distance(at, restedAt_) > 0.5f)) chasing_ = true;
  if (!chasing_) return;
  // Quicker while the dinosaur is already slipping out of its stretch (a charge).
  const float rate = outside ? follow * 4 : follow;
  const float t = 1 - std::exp(-rate * Time::deltaTime());
  me->SetPosition(Vector3::Lerp(me->position(), target, t));
  if (Vector3::Distance(me->position(), target) < depth * 0.004f) {
    chasing_ = false;
    restedAt_ = at;
  }
}

FramingCamera* AddFramingCamera(Camera* camera, GameObject* dinosaur) {
  if (!camera || !dinosaur) return nullptr;
  auto* framing = camera->gameObject()->AddComponent<FramingCamera>();
  framing->dinosaur = dinosaur;
  framing->view = camera->transform()->rotation();
  if (GameObject* g = GameObject::Find("Ground")) framing->ground = g->GetComponent<Terrain>();
  framing->TakeStandingPose();
  return framing;
}

}  // namespace outdoor
