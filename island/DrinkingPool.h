#pragma once
// A drinking pool's water: it counts the dinosaurs that drink from it, wild ones and the
// player's alike. Every dinosaur that starts drinking here takes one of its `drinks`;
// the surface shrinks a little with each, and once the last drinker has had its fill the
// pool is used up: the island's water spawner takes it away and, when one or none are
// left, opens two new ones. Without a spawner the pool simply dries up.
//
// It sits on a trigger volume of the pool, a child of the pool the spawner placed.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class shared;

namespace engine {
class Collider;
class GameObject;
class Transform;
}  // namespace engine

namespace island {

class DrinkingPool : public engine::Behaviour {
 public:
  static constexpr int kDrinks = 4;
  int drinks = kDrinks;  // drinkers it still has water for
  // The shown surface, shrunk as the pool empties (may be empty).
  engine::Ref<engine::Transform> surface;

  bool UsedUp() const { return drinks <= 0 && drinking_.empty(); }

  void Start() override;
  void OnTriggerStay(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Forget(shared* s);
  void ShowLevel();
  // The pool object the spawner knows (this object's parent, else this object).
  engine::GameObject* Pool();

  std::vector<engine::Ref<shared>> inside_;  // records standing in the water
  std::vector<engine::Ref<shared>> drinking_;  // counted drinkers still drinking
  engine::Vector3 full_{1, 1, 1};  // the surface's scale when full
  bool gone_ = false;
};

}  // namespace island
