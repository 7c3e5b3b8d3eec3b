#pragma once
// A headless engine, a two-bone test creature and helpers to make controllers and
// clips from a few lines, for the animation tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace animtest {

using namespace engine;

// A clip of `length` seconds; when `bone` is given, it turns that bone from 0 to
// `degrees` about X over the clip.
inline std::shared_ptr<AnimationClip> MakeClip(const std::string& name, float length, bool loop,
                                               const std::string& bone = "", float degrees = 90) {
  auto c = std::make_shared<AnimationClip>();
  c->name = name;
  c->length = length;
  c->loop = loop;
  if (!bone.empty()) {
    BoneCurve curve;
    curve.path = bone;
    curve.rotation = {{0, Quaternion::identity()}, {length, Quaternion::Euler(degrees, 0, 0)}};
    c->curves.push_back(curve);
  }
  return c;
}

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override { engine = MakeHeadlessEngine(); }
  void TearDown() override { engine.reset(); }

  // "Dino" with "Dino/root/neck" below it.
  GameObject* MakeDino() {
    GameObject* dino = GameObject::Create("Dino");
    GameObject* inner = GameObject::Create("Dino", dino->transform());
    GameObject* root = GameObject::Create("root", inner->transform());
    GameObject::Create("neck", root->transform());
    return dino;
  }

  AnimatorControllerPtr Controller(const std::string& json) {
    std::string error;
    auto c = AnimatorController::FromJson(json, &error);
    EXPECT_TRUE(c) << error;
    return c;
  }

  // An animator on a fresh creature, with every clip in `clips`.
  Animator* MakeAnimator(const std::string& json, std::vector<std::shared_ptr<AnimationClip>> clips) {
    GameObject* dino = MakeDino();
    auto lib = std::make_shared<AnimationClipLibrary>();
    for (auto& c : clips) {
      c->Finish();
      lib->Add(c);
    }
    Animator* a = dino->AddComponent<Animator>();
    a->SetClips(lib);
    a->SetController(Controller(json));
    return a;
  }

  // Steps the animator directly by `seconds` in steps of `dt`.
  static void Run(Animator* a, float seconds, float dt = 0.01f) {
    int n = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < n; ++i) a->Update(dt);
  }

  std::unique_ptr<Engine> engine;
};

}  // namespace animtest
