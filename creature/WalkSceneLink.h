#pragma once
// What the creature record asks of the scene around it, and of a creature's health bar.
// The island's HUD and bars implement these and publish themselves; the record never
// knows the island's classes.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

class shared;

// The walk scene's HUD, as the creatures see it.
class WalkSceneLink {
 public:
  virtual ~WalkSceneLink() = default;
  // The player's creature died (called once per life).
  virtual void GameOver() = 0;
  // The player held the eat button with nothing in reach.
  virtual void ShowNoFood(const std::string& value) = 0;
  // The player's creature record, null when there is none.
  virtual shared* PlayerShared() = 0;
};

// A computer-driven creature's floating health bar (`shared::FollowBlood`).
class FollowBloodLink : public engine::Behaviour {
 public:
  // Hides the bar: the creature died.
  virtual void Dead() = 0;
  // Fill of the bar, 0..1.
  virtual void SetBloodProgress(float Percent) = 0;
};

// Where the HUD publishes itself, per engine. Publish from Awake; the link reads as
// empty once its owner is destroyed.
class CreatureSceneHooks final : public engine::EngineSystem {
 public:
  explicit CreatureSceneHooks(engine::Engine&) {}
  static CreatureSceneHooks& Current() { return engine::Engine::Get().System<CreatureSceneHooks>(); }

  void Publish(engine::Object* owner, WalkSceneLink* link) {
    owner_ = owner;
    link_ = link;
  }
  void Withdraw(const engine::Object* owner) {
    if (owner_.get() == owner) {
      owner_.Reset();
      link_ = nullptr;
    }
  }
  WalkSceneLink* walkScene() const { return owner_ ? link_ : nullptr; }

 private:
  engine::Ref<engine::Object> owner_;
  WalkSceneLink* link_ = nullptr;
};
