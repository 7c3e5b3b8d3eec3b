#pragma once
// Runs every tween of the engine. Tweens advance once per frame after the behaviours'
// Update (and before coroutines and LateUpdate), on scaled time unless they ignore the
// time scale. A tween whose target object is destroyed ends silently.
//
// Start values are taken when the delay is over, so a tween started on an object that
// is still moving begins from wherever the object is then.
//
//   auto& tweens = engine.System<TweenSystem>();
//   TweenSettings s; s.duration = 12; s.ease = EaseType::Linear; s.delay = 1.5f;
//   s.orientToPath = true; s.lockRotation = kLockX | kLockZ;
//   s.onWaypointChange = [](int i) { ... }; s.onComplete = [] { ... };
//   tweens.MovePath(dino, path->nodes, s);
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/Tween.h"

namespace engine {

class TweenSystem final : public EngineSystem {
 public:
  explicit TweenSystem(Engine& engine);
  ~TweenSystem() override;
  // The current engine's tweens.
  static TweenSystem& Current() { return Engine::Get().System<TweenSystem>(); }

  // Transform tweens. Local (settings.isLocal) tweens work in the parent's space.
  TweenHandle MoveTo(GameObject* target, const Vector3& position, const TweenSettings& settings = {});
  TweenHandle MoveBy(GameObject* target, const Vector3& offset, const TweenSettings& settings = {});
  // Turns to a rotation along the shortest way.
  TweenHandle RotateTo(GameObject* target, const Quaternion& rotation, const TweenSettings& settings = {});
  TweenHandle RotateTo(GameObject* target, const Vector3& eulerAngles, const TweenSettings& settings = {}) {
    return RotateTo(target, Quaternion::Euler(eulerAngles), settings);
  }
  // Adds Euler angles in degrees to the local rotation; more than 360 turns more than
  // once.
  TweenHandle RotateBy(GameObject* target, const Vector3& angles, const TweenSettings& settings = {});
  TweenHandle ScaleTo(GameObject* target, const Vector3& scale, const TweenSettings& settings = {});
  // Along a Catmull-Rom path through `waypoints` (world space), at constant speed. The
  // object is put on the first waypoint when the tween starts. Fewer than two
  // waypoints: logged, and no tween.
  TweenHandle MovePath(GameObject* target, std::vector<Vector3> waypoints, const TweenSettings& settings = {});

  // Colour fades over every colour the registered accessors find on the target (and
  // below it with settings.includeChildren), or over one explicit colour. Renderers'
  // material colours ("_Color") are known from the start; an alpha fade shows on
  // materials whose render mode blends.
  TweenHandle ColorTo(GameObject* target, const Color& color, const TweenSettings& settings = {});
  TweenHandle FadeTo(GameObject* target, float alpha, const TweenSettings& settings = {});
  TweenHandle ColorTo(GameObject* owner, ColorAccess access, const Color& color, const TweenSettings& settings = {});
  TweenHandle FadeTo(GameObject* owner, ColorAccess access, float alpha, const TweenSettings& settings = {});
  // A number from `from` to `to`, handed to `apply` each tick; `owner` (may be null)
  // ties it to an object's lifetime and to Kill/Pause by target.
  TweenHandle ValueTo(GameObject* owner, float from, float to, std::function<void(float)> apply,
                      const TweenSettings& settings = {});

  // Modules that own colours (renderers, UI graphics) tell fades how to find them.
  using ColorAccessor = std::function<void(GameObject& object, std::vector<ColorAccess>& out)>;
  void AddColorAccessor(ColorAccessor accessor) { colorAccessors_.push_back(std::move(accessor)); }

  // By target: every tween of the object. Kill stops them where they are, at once,
  // with no completion callback.
  void Kill(GameObject* target);
  void Pause(GameObject* target);
  void Resume(GameObject* target);
  int Count(GameObject* target) const;
  // By handle.
  void Kill(TweenHandle h);
  void Pause(TweenHandle h);
  void Resume(TweenHandle h);
  // Plays a kept (not auto-released) tween again from its start values.
  void Restart(TweenHandle h);
  bool IsActive(TweenHandle h) const;  // exists and has not been killed or released
  bool IsPlaying(TweenHandle h) const;  // active, not paused, not finished
  void KillAll();
  int activeCount() const;

  void OnUpdate() override;
  // Tweens are scene content: a scene change ends them all.
  void OnSceneUnloading() override { KillAll(); }

 private:
  enum class Kind { Move, MoveBy, Rotate, RotateBy, Scale, Path, Color, Fade, Value };
  struct Tween;
  TweenHandle Add(std::unique_ptr<Tween> t);
  Tween* Find(TweenHandle h) const;
  void Begin(Tween& t);
  void Apply(Tween& t, float eased, float linear);
  void OrientOnPath(Tween& t, Transform* tr, const Vector3& here, float percent);
  void FirePathWaypoints(Tween& t, float param);

  Engine& engine_;
  std::vector<std::unique_ptr<Tween>> tweens_;
  std::unordered_map<uint64_t, Tween*> byId_;
  std::vector<ColorAccessor> colorAccessors_;
  uint64_t nextId_ = 1;
};

}  // namespace engine
