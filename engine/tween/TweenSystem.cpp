/*
 * Builds tweens from requests and moves them forward once per OnUpdate. The starting methods check
 * their input, fill a Tween and pass it to Add, which puts it in the owning list and the id map.
 * Once the delay is over Begin reads the start values, and from then on Apply writes the eased
 * state to the target. The Kill methods only set a flag; the sweep at the end of OnUpdate erases
 * flagged tweens from both containers, so a Tween reference stays valid while callbacks run.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

// The fields every tick reads come first, so a frame over many tweens touches as few
// cache lines per tween as possible; the settings (with their callbacks) sit behind.
struct TweenSystem::Tween {
  Kind kind = Kind::Move;
  // Tells a tween made without a target, which runs on its own, from one whose target has been
  // destroyed, which OnUpdate kills.
  bool hasTarget = false;
  // Set by Begin and not cleared by Restart, so a replay uses the start values taken the first
  // time.
  bool started = false;
  bool paused = false;
  bool killed = false;
  bool finished = false;
  // This, ease and duration are copied from the settings in Add. The tick reads the copies, so a
  // later change to s would not reach them.
  bool ignoreTimeScale = false;
  EaseType ease = EaseType::EaseOutQuad;
  int createdFrame = 0;
  float duration = 1;
  float delayLeft = 0;
  float elapsed = 0;
  Ref<GameObject> target;
  // The target's liveness record, which `target` keeps allocated; only used to warm
  // the cache ahead of the tick.
  const void* targetLife = nullptr;
  Vector3 v0, v1;
  uint64_t id = 0;

  Vector3 arg;  // what the caller asked for: end position, offset, angles, scale
  Quaternion q0, q1;
  std::unique_ptr<CatmullRomPath> path;
  // Starts below 0 so that waypoint 0 is reported too.
  int lastWaypoint = -1;
  Vector3 lockedEuler;  // the angles locked axes keep, taken when the tween starts

  TweenSettings s;

  // Runs parallel to c0 and c1: entry i is read and written through colors[i] and goes from c0[i]
  // to c1[i].
  std::vector<ColorAccess> colors;
  std::vector<Color> c0, c1;
  Color colorTo;
  // The caller supplied the accessor, so Begin must keep colors as it is and not search the target
  // for more.
  bool explicitColor = false;
  bool alphaOnly = false;

  std::function<void(float)> value;
  float f0 = 0, f1 = 0;
};

TweenSystem::TweenSystem(Engine& engine) : engine_(engine) {
  // Renderers fade through their own material copies, so fading one object leaves the
  // others that share its material alone.
  AddColorAccessor([](GameObject& go, std::vector<ColorAccess>& out) {
    for (Renderer* r : go.GetComponents<Renderer>()) {
      for (const MaterialPtr& m : r->materials()) {
        if (!m) continue;
        // The lambdas hold m by value because they outlive this loop: the fade calls them on later
        // ticks.
        out.push_back({[m] { return m->color(); }, [m](const Color& c) { m->SetColor(c); }});
      }
    }
  });
}
TweenSystem::~TweenSystem() = default;

TweenHandle TweenSystem::Add(std::unique_ptr<Tween> t) {
  // Ids count up from 1, which leaves 0 for the empty handle.
  t->id = nextId_++;
  t->createdFrame = engine_.time().frameCount;
  // Negative delays and durations are treated as 0.
  t->delayLeft = std::max(0.0f, t->s.delay);
  t->s.duration = std::max(0.0f, t->s.duration);
  t->duration = t->s.duration;
  t->ease = t->s.ease;
  t->ignoreTimeScale = t->s.ignoreTimeScale;
  if (GameObject* go = t->target.get()) t->targetLife = go->life().get();
  TweenHandle h{t->id};
  // Taken before the move below empties t. The Tween keeps its heap address when the vector grows,
  // so this raw pointer holds until the sweep erases both.
  byId_[t->id] = t.get();
  tweens_.push_back(std::move(t));
  return h;
}

namespace {
// Quaternion::Euler without its three axis-angle rotations and two products (Z, then X,
// then Y, as everywhere in the engine); paths call it for every tween every frame.
Quaternion FastEuler(const Vector3& e) {
  // Quaternions are built from half angles, hence the 0.5.
  const float h = 0.5f * Mathf::Deg2Rad;
  // With x and z at 0 their sines are 0 and cosines 1, and the general formula shrinks to this. A
  // heading of 90 gives about (0, 0.707, 0, 0.707).
  if (e.x == 0 && e.z == 0) return Quaternion{0, std::sin(e.y * h), 0, std::cos(e.y * h)};  // heading only
  float sx = std::sin(e.x * h), cx = std::cos(e.x * h);
  float sy = std::sin(e.y * h), cy = std::cos(e.y * h);
  float sz = std::sin(e.z * h), cz = std::cos(e.z * h);
  return Quaternion{cz * cy * sx + cx * sy * sz, cz * cx * sy - cy * sx * sz, cy * cx * sz - cz * sy * sx,
                    cy * cx * cz + sy * sx * sz};
}

bool CheckTarget(Engine& engine, GameObject* target, const char* what) {
  if (target) return true;
  engine.log().Write(LogLevel::Error, std::string("Tween ") + what + ": no target object");
  return false;
}
}  // namespace

TweenHandle TweenSystem::MoveTo(GameObject* target, const Vector3& position, const TweenSettings& settings) {
  if (!CheckTarget(engine_, target, "MoveTo")) return {};
  auto t = std::make_unique<Tween>();
  t->kind = Kind::Move;
  t->target = target;
  t->hasTarget = true;
  t->s = settings;
  t->arg = position;
  return Add(std::move(t));
}

TweenHandle TweenSystem::MoveBy(GameObject* target, const Vector3& offset, const TweenSettings& settings) {
  if (!CheckTarget(engine_, target, "MoveBy")) return {};
  auto t = std::make_unique<Tween>();
  t->kind = Kind::MoveBy;
  t->target = target;
  t->hasTarget = true;
  t->s = settings;
  t->arg = offset;
  return Add(std::move(t));
}

TweenHandle TweenSystem::RotateTo(GameObject* target, const Quaternion& rotation, const TweenSettings& settings) {
  if (!CheckTarget(engine_, target, "RotateTo")) return {};
  auto t = std::make_unique<Tween>();
  t->kind = Kind::Rotate;
  t->target = target;
  t->hasTarget = true;
  t->s = settings;
  // The end is known now; the start, q0, is read in Begin.
  t->q1 = rotation;
  return Add(std::move(t));
}

TweenHandle TweenSystem::RotateBy(GameObject* target, const Vector3& angles, const TweenSettings& settings) {
  if (!CheckTarget(engine_, target, "RotateBy")) return {};
  auto t = std::make_unique<Tween>();
  t->kind = Kind::RotateBy;
  t->target = target;
  t->hasTarget = true;
  t->s = settings;
  // Kept as angles because a quaternion cannot tell 720 degrees from no turn at all.
  t->arg = angles;
  return Add(std::move(t));
}

TweenHandle TweenSystem::ScaleTo(GameObject* target, const Vector3& scale, const TweenSettings& settings) {
  if (!CheckTarget(engine_, target, "ScaleTo")) return {};
  auto t = std::make_unique<Tween>();
  t->kind = Kind::Scale;
  t->target = target;
  t->hasTarget = true;
  t->s = settings;
  t->arg = scale;
  return Add(std::move(t));
}

TweenHandle TweenSystem::MovePath(GameObject* target, std::vector<Vector3> waypoints, const TweenSettings& settings) {
  if (!CheckTarget(engine_, target, "MovePath")) return {};
  if (waypoints.size() < 2) {
    engine_.log().Write(LogLevel::Error, "Tween MovePath on '" + target->name() + "': a path needs two waypoints or more");
    return {};
  }
  auto t = std::make_unique<Tween>();
  t->kind = Kind::Path;
  t->target = target;
  t->hasTarget = true;
  t->s = settings;
  // The path takes over this copy of the waypoints and measures its length table here, once, so
  // later edits to the caller's list do not bend a running tween.
  t->path = std::make_unique<CatmullRomPath>(std::move(waypoints));
  return Add(std::move(t));
}

TweenHandle TweenSystem::ColorTo(GameObject* target, const Color& color, const TweenSettings& settings) {
  if (!CheckTarget(engine_, target, "ColorTo")) return {};
  auto t = std::make_unique<Tween>();
  t->kind = Kind::Color;
  t->target = target;
  t->hasTarget = true;
  t->s = settings;
  t->colorTo = color;
  return Add(std::move(t));
}

TweenHandle TweenSystem::FadeTo(GameObject* target, float alpha, const TweenSettings& settings) {
  if (!CheckTarget(engine_, target, "FadeTo")) return {};
  auto t = std::make_unique<Tween>();
  t->kind = Kind::Fade;
  t->target = target;
  t->hasTarget = true;
  t->s = settings;
  // Only the alpha counts: with alphaOnly set, Begin takes red, green and blue from each colour's
  // current value.
  t->colorTo = Color{0, 0, 0, alpha};
  t->alphaOnly = true;
  return Add(std::move(t));
}

TweenHandle TweenSystem::ColorTo(GameObject* owner, ColorAccess access, const Color& color,
                                 const TweenSettings& settings) {
  if (!access.get || !access.set) {
    engine_.log().Write(LogLevel::Error, "Tween ColorTo: the colour has no reader or writer");
    return {};
  }
  auto t = std::make_unique<Tween>();
  t->kind = Kind::Color;
  t->target = owner;
  // A null owner is allowed. The tween then has no lifetime to follow, and the calls that work by
  // target pass it over.
  t->hasTarget = owner != nullptr;
  t->s = settings;
  t->colorTo = color;
  t->explicitColor = true;
  t->colors.push_back(std::move(access));
  return Add(std::move(t));
}

TweenHandle TweenSystem::FadeTo(GameObject* owner, ColorAccess access, float alpha, const TweenSettings& settings) {
  TweenHandle h = ColorTo(owner, std::move(access), Color{0, 0, 0, alpha}, settings);
  // Find gives null when ColorTo refused the accessor, and the empty handle is passed on. Changing
  // the kind after Add works because Begin does not look at it before the tween is ticked.
  if (Tween* t = Find(h)) {
    t->kind = Kind::Fade;
    t->alphaOnly = true;
  }
  return h;
}

TweenHandle TweenSystem::ValueTo(GameObject* owner, float from, float to, std::function<void(float)> apply,
                                 const TweenSettings& settings) {
  if (!apply) {
    engine_.log().Write(LogLevel::Error, "Tween ValueTo: nothing to apply the value to");
    return {};
  }
  auto t = std::make_unique<Tween>();
  t->kind = Kind::Value;
  t->target = owner;
  t->hasTarget = owner != nullptr;
  t->s = settings;
  t->f0 = from;
  t->f1 = to;
  t->value = std::move(apply);
  return Add(std::move(t));
}

// A killed tween stays in the map until the sweep, so it has to be treated as gone here. The
// operations by handle rely on this to ignore it.
TweenSystem::Tween* TweenSystem::Find(TweenHandle h) const {
  auto it = byId_.find(h.id);
  if (it == byId_.end() || it->second->killed) return nullptr;
  return it->second;
}

// Flags only: erasing here would shift the list under OnUpdate's loop when a callback makes this
// call.
void TweenSystem::Kill(GameObject* target) {
  if (!target) return;
  for (auto& t : tweens_)
    if (t->hasTarget && t->target.get() == target) t->killed = true;
}

void TweenSystem::Pause(GameObject* target) {
  if (!target) return;
  for (auto& t : tweens_)
    if (t->hasTarget && !t->killed && t->target.get() == target) t->paused = true;
}

void TweenSystem::Resume(GameObject* target) {
  if (!target) return;
  for (auto& t : tweens_)
    if (t->hasTarget && !t->killed && t->target.get() == target) t->paused = false;
}

// Paused tweens and finished ones that were kept are counted as well.
int TweenSystem::Count(GameObject* target) const {
  int n = 0;
  for (auto& t : tweens_)
    if (t->hasTarget && !t->killed && t->target.get() == target) ++n;
  return n;
}

void TweenSystem::Kill(TweenHandle h) {
  if (Tween* t = Find(h)) t->killed = true;
}
void TweenSystem::Pause(TweenHandle h) {
  if (Tween* t = Find(h)) t->paused = true;
}
void TweenSystem::Resume(TweenHandle h) {
  if (Tween* t = Find(h)) t->paused = false;
}

// The delay runs again and a path reports its waypoints from 0 again. An auto-released tween is
// already flagged as killed when it completes, so Find rejects it and nothing happens.
void TweenSystem::Restart(TweenHandle h) {
  Tween* t = Find(h);
  if (!t) return;
  t->finished = false;
  t->paused = false;
  t->elapsed = 0;
  t->delayLeft = std::max(0.0f, t->s.delay);
  t->lastWaypoint = -1;
  // Treated like a new tween, so no time is counted for the rest of this frame.
  t->createdFrame = engine_.time().frameCount;
  // Puts the target back at its start now, not after the delay; on a path this also reports
  // waypoint 0 from inside this call. A tween that has not begun has no start values to return to.
  if (t->started) Apply(*t, 0, 0);
}

bool TweenSystem::IsActive(TweenHandle h) const { return Find(h) != nullptr; }

// A tween waiting out its delay counts as playing, since delayLeft is not looked at.
bool TweenSystem::IsPlaying(TweenHandle h) const {
  const Tween* t = Find(h);
  return t && !t->paused && !t->finished;
}

void TweenSystem::KillAll() {
  for (auto& t : tweens_) t->killed = true;
}

int TweenSystem::activeCount() const {
  int n = 0;
  for (auto& t : tweens_)
    if (!t->killed) ++n;
  return n;
}

// Runs once per tween, on its first tick after the delay. The transform kinds use tr unchecked
// because their starting methods demand a target and OnUpdate kills the tween before this call if
// the target is gone.
void TweenSystem::Begin(Tween& t) {
  t.started = true;
  GameObject* go = t.target.get();
  Transform* tr = go ? go->transform() : nullptr;
  const bool local = t.s.isLocal;
  switch (t.kind) {
    case Kind::Move:
      t.v0 = local ? tr->localPosition() : tr->position();
      t.v1 = t.arg;
      break;
    case Kind::MoveBy:
      t.v0 = local ? tr->localPosition() : tr->position();
      // The offset is resolved once: from x = 2 an offset of 3 ends at 5, even if something else
      // moves the object meanwhile.
      t.v1 = t.v0 + t.arg;
      break;
    case Kind::Rotate:
      t.q0 = local ? tr->localRotation() : tr->rotation();
      break;
    case Kind::RotateBy:
      // Works on local angles whatever isLocal says. From a heading of 90, adding 720 gives an end
      // of 810, and Apply passes through both full turns.
      t.v0 = tr->localEulerAngles();
      t.v1 = t.v0 + t.arg;
      break;
    case Kind::Scale:
      t.v0 = tr->localScale();
      t.v1 = t.arg;
      break;
    case Kind::Path:
      // World angles, to match the world rotation that OrientOnPath sets.
      t.lockedEuler = tr->eulerAngles();
      break;
    case Kind::Color:
    case Kind::Fade: {
      if (!t.explicitColor && go) {
        t.colors.clear();
        std::vector<GameObject*> objects{go};
        if (t.s.includeChildren) {
          // The list grows while it is walked, which reaches every level below the target. It
          // needs an index, because push_back may invalidate iterators.
          for (size_t i = 0; i < objects.size(); ++i)
            for (Transform* c : objects[i]->transform()->children()) objects.push_back(c->gameObject());
        }
        for (GameObject* o : objects)
          for (auto& acc : colorAccessors_) acc(*o, t.colors);
        if (t.colors.empty())
          engine_.log().Write(LogLevel::Warning, "Tween fade on '" + go->name() + "': the object has no colour to fade");
      }
      t.c0.clear();
      t.c1.clear();
      for (auto& c : t.colors) {
        Color from = c.get();
        Color to = t.colorTo;
        // Each colour keeps its own tint: (1, 0.5, 0, 1) faded to alpha 0 ends at (1, 0.5, 0, 0).
        if (t.alphaOnly) to = Color{from.r, from.g, from.b, t.colorTo.a};
        t.c0.push_back(from);
        t.c1.push_back(to);
      }
      break;
    }
    case Kind::Value:
      break;
  }
}

void TweenSystem::OrientOnPath(Tween& t, Transform* tr, const Vector3& here, float percent) {
  const CatmullRomPath& path = *t.path;
  // Both figures are fractions of the length, so at 0.5 with a look-ahead of 0.1 it aims at 0.6.
  // The min stops it at the path's end.
  Vector3 ahead = path.PointAtPercent(std::min(1.0f, percent + std::max(0.0f, t.s.lookAhead)));
  Vector3 dir = ahead - here;
  if (dir.sqrMagnitude() < 1e-8f) {
    // At the very end there is nothing ahead: keep facing along the last stretch.
    dir = here - path.PointAtPercent(std::max(0.0f, percent - 0.01f));
    // No direction either way, as when all waypoints share one spot: the rotation is left alone.
    if (dir.sqrMagnitude() < 1e-8f) return;
  }
  const unsigned lock = t.s.lockRotation;
  if (lock == kLockNone) {
    tr->SetRotation(Quaternion::LookRotation(dir));
    return;
  }
  Vector3 e;
  // Both bits must be set for this shortcut. The heading is measured from +Z towards +X, so a
  // direction of (1, 0, 0) gives 90.
  if ((lock & (kLockX | kLockZ)) == (kLockX | kLockZ)) {
    // The usual case (an animal that stays upright): only the heading is needed.
    e = {t.lockedEuler.x, std::atan2(dir.x, dir.z) * Mathf::Rad2Deg, t.lockedEuler.z};
    if (lock & kLockY) e.y = t.lockedEuler.y;
  } else {
    // With other locks the full look rotation is split into angles, and the locked ones are put
    // back to their values from the start.
    e = Quaternion::LookRotation(dir).eulerAngles();
    if (lock & kLockX) e.x = t.lockedEuler.x;
    if (lock & kLockY) e.y = t.lockedEuler.y;
    if (lock & kLockZ) e.z = t.lockedEuler.z;
  }
  tr->SetRotation(FastEuler(e));
}

// Catches up one waypoint at a time, so a long tick that goes from waypoint 1 to 4 reports 2, 3
// and 4. A callback that kills the tween ends the loop, and the rest go unreported.
void TweenSystem::FirePathWaypoints(Tween& t, float param) {
  int reached = t.path->WaypointAt(param);
  while (t.lastWaypoint < reached && !t.killed) {
    ++t.lastWaypoint;
    if (t.s.onWaypointChange) {
      auto cb = t.s.onWaypointChange;  // the callback may start tweens and grow our list
      cb(t.lastWaypoint);
    }
  }
}

void TweenSystem::Apply(Tween& t, float eased, float linear) {
  (void)linear;
  GameObject* go = t.target.get();
  Transform* tr = go ? go->transform() : nullptr;
  const bool local = t.s.isLocal;
  switch (t.kind) {
    case Kind::Move:
    case Kind::MoveBy: {
      Vector3 p = Vector3::LerpUnclamped(t.v0, t.v1, eased);
      if (local) tr->SetLocalPosition(p); else tr->SetPosition(p);
      break;
    }
    case Kind::Rotate: {
      Quaternion q = Quaternion::Slerp(t.q0, t.q1, eased);
      if (local) tr->SetLocalRotation(q); else tr->SetRotation(q);
      break;
    }
    case Kind::RotateBy:
      // Interpolates the angles and then builds the rotation, where a Slerp would take the short
      // way and lose whole turns.
      tr->SetLocalRotation(Quaternion::Euler(Vector3::LerpUnclamped(t.v0, t.v1, eased)));
      break;
    case Kind::Scale:
      tr->SetLocalScale(Vector3::LerpUnclamped(t.v0, t.v1, eased));
      break;
    case Kind::Path: {
      // The eased value is a share of the length, not a curve parameter. Converting it keeps the
      // speed even where waypoints are unevenly spaced.
      float param = t.path->ParameterAtPercent(eased);
      Vector3 here = t.path->Evaluate(param);
      tr->SetPosition(here);
      if (t.s.orientToPath) OrientOnPath(t, tr, here, eased);
      // Comes last so that the callback finds the object already moved and turned for this tick.
      FirePathWaypoints(t, param);
      break;
    }
    case Kind::Color:
    case Kind::Fade:
      for (size_t i = 0; i < t.colors.size(); ++i) t.colors[i].set(Color::Lerp(t.c0[i], t.c1[i], eased));
      break;
    case Kind::Value:
      t.value(t.f0 + (t.f1 - t.f0) * eased);
      break;
  }
}

// Each tween passes the skip checks, the delay, Begin, Apply and completion in that order. Removal
// waits until the loop is over, so indices stay put while callbacks run.
void TweenSystem::OnUpdate() {
  const TimeState& time = engine_.time();
  const int frame = time.frameCount;
  // By index: callbacks may start new tweens, which join next frame.
  const size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    // Thousands of tweens live all over the heap: fetch a few ahead, the tween and then
    // its target's record, so the tick does not wait on memory for each one.
    if (i + 8 < count) __builtin_prefetch(tweens_[i + 8].get());
    if (i + 4 < count && tweens_[i + 4]->targetLife) __builtin_prefetch(tweens_[i + 4]->targetLife);
    // Refers to the Tween on the heap, not to the list's slot, so it survives a callback that
    // makes tweens_ reallocate.
    Tween& t = *tweens_[i];
    if (t.killed || t.finished || t.paused) continue;
    if (t.hasTarget && !t.target.get()) {
      t.killed = true;
      continue;
    }
    // A tween starts counting on the frame after it was made, so one started from a
    // script's Update does not skip ahead by that frame's delta.
    float dt = frame == t.createdFrame ? 0.0f : (t.ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime);
    if (t.delayLeft > 0) {
      t.delayLeft -= dt;
      if (t.delayLeft > 0) continue;
      // Time beyond the delay goes to the movement: 0.01 left and a delta of 0.03 leave 0.02 for
      // elapsed.
      dt = -t.delayLeft;
      t.delayLeft = 0;
    }
    if (!t.started) Begin(t);
    t.elapsed += dt;
    // A zero duration goes straight to 1 and avoids dividing by zero.
    float linear = t.duration > 0 ? std::min(1.0f, t.elapsed / t.duration) : 1.0f;
    Apply(t, Ease(t.ease, linear), linear);
    // Checked before completion, so a tween killed at its last waypoint never calls onComplete.
    // One paused there completes on the first tick after it is resumed.
    if (t.killed || t.paused) continue;  // a waypoint callback stopped it
    if (linear >= 1.0f) {
      // Set before the callback so that a Restart made inside it, on a tween that is kept, is not
      // undone afterwards.
      t.finished = true;
      if (t.s.autoRelease) t.killed = true;
      if (t.s.onComplete) {
        auto cb = t.s.onComplete;
        cb();
      }
    }
  }
  // Drop what was killed or released.
  auto dead = std::remove_if(tweens_.begin(), tweens_.end(), [this](const std::unique_ptr<Tween>& t) {
    if (!t->killed) return false;
    // The id leaves the map while the Tween can still be read; remove_if tests each element once,
    // so one pass serves both containers and the survivors keep their order.
    byId_.erase(t->id);
    return true;
  });
  tweens_.erase(dead, tweens_.end());
}

}  // namespace engine
