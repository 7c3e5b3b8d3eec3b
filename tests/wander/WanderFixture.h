#pragma once
// The talking scene with the wandering dinosaur, built the way the scene builder adds
// it: inside the scene load, so the AI wakes with its fields set.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "content/landscape/TalkingLandscape.h"
#include "content/talking/OutDoorScene.h"
#include "content/talking_wander/WanderAI.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Permission.h"
#include "engine/render/Camera.h"
#include "talking/DinoAI.h"
#include "talking/PlayerAniController.h"
#include "talking/RepeatStateMachine.h"

namespace wandertest {

using namespace engine;

inline constexpr int kScreenW = 1280, kScreenH = 720;

struct WanderFixture {
  explicit WanderFixture(content::DinoSpecies species = content::DinoSpecies::Tyrannosaurus, uint32_t seed = 7) {
    eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, kScreenW, kScreenH});
    eng->System<PermissionSystem>().Grant(Permission::Microphone);
    Random::InitState(seed);
    eng->scenes().Register(outdoor::kSceneName, [this, species](Engine&) {
      scene = outdoor::BuildOutDoor(species);
      wander::WanderInputs in;
      in.species = species;
      in.camera = scene.camera;
      ai = wander::AddWanderAI(scene.dinosaur, in);
    });
    eng->scenes().LoadSceneImmediate(outdoor::kSceneName);
    eng->Step();
    animator = scene.dinosaur->GetComponent<Animator>();
    agent = scene.dinosaur->GetComponent<NavMeshAgent>();
  }

  template <class F>
  bool RunUntil(F done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      eng->Step();
    }
    return done();
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) eng->Step();
  }

  // The entry performance is over and the dinosaur stands idle.
  bool WaitForIdle(float seconds = 15) {
    return RunUntil(
        [this] {
          return animator->GetCurrentAnimatorStateInfo(0).IsTag("Idle") && !scene.player->AudioSet->isPlaying() &&
                 !animator->IsInTransition(0);
        },
        seconds);
  }
  // The next idle decision comes on the next frame.
  void DecideNow() { ai->IdleTime = ai->stayTime; }

  Vector3 Position() const { return scene.dinosaur->transform()->position(); }
  static float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

  // The ground under (x, z) of the meadow.
  Vector3 Ground(float x, float z) const {
    RaycastHit hit;
    int land = 1 << eng->NameToLayer("Land");
    if (Physics::Raycast(Vector3{x, 50, z}, Vector3::down(), hit, 100, land, QueryTriggerInteraction::Ignore))
      return hit.point;
    ADD_FAILURE() << "no ground under " << x << ", " << z;
    return {x, 0, z};
  }
  Vector2 Screen(const Vector3& world) const {
    Vector3 s = scene.camera->WorldToScreenPoint(world);
    return {s.x, s.y};
  }

  // A press and a release at screen points, a frame apart.
  void Tap(Vector2 down, Vector2 up) {
    auto& input = eng->System<InputState>();
    input.PointerDown(0, down);
    eng->Step();
    if (up.x != down.x || up.y != down.y) {
      input.PointerMove(0, up);
      eng->Step();
    }
    input.PointerUp(0, up);
    eng->Step();
  }
  void Tap(Vector2 at) { Tap(at, at); }

  // Sends it walking to a ground point, as a tap would, without a tap.
  void WalkTo(const Vector3& ground) {
    ai->TargetPos = ground;
    ai->EnterTarget();
  }

  std::unique_ptr<Engine> eng;
  outdoor::OutDoorContent scene;
  DinoAI* ai = nullptr;
  Animator* animator = nullptr;
  NavMeshAgent* agent = nullptr;
};

}  // namespace wandertest
