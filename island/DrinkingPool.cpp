#include "island/DrinkingPool.h"

#include <algorithm>

#include "creature/RandomWater.h"
#include "creature/shared.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/terrain/WaterVolume.h"

namespace island {

using namespace engine;

namespace {

shared* CreatureOf(Collider* other) {
  if (!other) return nullptr;
  Transform* root = other->transform()->root();
  return root ? RecordOf(root->gameObject()) : nullptr;
}

bool Holds(const std::vector<Ref<shared>>& list, const shared* s) {
  return std::any_of(list.begin(), list.end(), [&](const Ref<shared>& r) { return r.get() == s; });
}

void Drop(std::vector<Ref<shared>>& list, const shared* s) {
  std::erase_if(list, [&](const Ref<shared>& r) { return !r || r.get() == s; });
}

}  // namespace

GameObject* DrinkingPool::Pool() {
  Transform* parent = transform()->parent();
  return parent ? parent->gameObject() : gameObject();
}

void DrinkingPool::Start() {
  if (Transform* s = surface.get()) full_ = s->localScale();
}

void DrinkingPool::OnTriggerStay(Collider* other) {
  shared* s = CreatureOf(other);
  if (!s || gone_) return;
  if (!Holds(inside_, s)) inside_.emplace_back(s);
  if (s->behavior == "Drink" && !Holds(drinking_, s) && drinks > 0) {
    drinking_.emplace_back(s);
    drinks -= 1;
    ShowLevel();
  }
}

void DrinkingPool::OnTriggerExit(Collider* other) {
  if (shared* s = CreatureOf(other)) {
    Drop(inside_, s);
    Drop(drinking_, s);
  }
}

void DrinkingPool::Update() {
  // A drinker is done when it stops drinking (it had its fill, was scared off or the
  // player let go of the button).
  std::erase_if(drinking_, [](const Ref<shared>& r) { return !r || r->behavior != "Drink"; });
  if (gone_ || !UsedUp()) return;
  gone_ = true;
  GameObject* pool = Pool();
  if (RandomWater::Instance) RandomWater::Instance->DestroyCall(pool);
  if (!pool->IsDestroyRequested()) Destroy(pool);
}

void DrinkingPool::OnDestroy() {
  // The water goes from under whoever stands in it: without this they would keep its
  // surface height as theirs and float or wade on dry land.
  auto* volume = GetComponent<WaterVolume>();
  const float surfaceY = volume ? volume->SurfaceHeight() : transform()->position().y;
  for (const Ref<shared>& r : inside_)
    if (r && r->waterY == surfaceY) r->waterY = -65536;
  inside_.clear();
  drinking_.clear();
}

void DrinkingPool::ShowLevel() {
  Transform* s = surface.get();
  if (!s) return;
  // Full at four drinks, a small puddle at the last one.
  float share = 0.45f + 0.55f * static_cast<float>(std::max(drinks, 0)) / kDrinks;
  Vector3 k = s->localScale();
  s->SetLocalScale({full_.x * share, k.y, full_.z * share});
}

}  // namespace island
