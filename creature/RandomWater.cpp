#include "creature/RandomWater.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

using namespace engine;

Ref<RandomWater> RandomWater::Instance;

namespace {
const bool kResetRegistered = StaticResets::Add([] { RandomWater::Instance = nullptr; });
}

void RandomWater::Awake() {
  (void)kResetRegistered;
  Instance = this;
}

void RandomWater::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void RandomWater::Start() { PlaceTwo(nullptr); }

void RandomWater::PlaceTwo(const Vector3* dried) {
  if (RandomPoint.empty() || !WaterTemplate.build) return;
  auto marked = [&](size_t i) { return i < HaveWater.size() && HaveWater[i]; };
  // A place where one of ours stands holds water too: a second one there would lie in
  // the first, one pool to see and two to count. The place that has just dried up is
  // not filled again at once, or the used-up water would seem never to go.
  auto occupied = [&](size_t i) {
    if (dried && (*dried - RandomPoint[i]).sqrMagnitude() < 1e-4f) return true;
    return std::any_of(Waters.begin(), Waters.end(), [&](const Ref<GameObject>& w) {
      return w && !w->IsDestroyRequested() && (w->transform()->position() - RandomPoint[i]).sqrMagnitude() < 1e-4f;
    });
  };
  auto firstWhere = [&](auto free, size_t& out) {
    for (size_t i = 0; i < RandomPoint.size(); ++i)
      if (free(i)) {
        out = i;
        return true;
      }
    return false;
  };
  for (int n = 0; n < 2; ++n) {
    GameObject* water = Instantiate(WaterTemplate, {}, Quaternion::identity(), transform());
    size_t index = static_cast<size_t>(Random::Range(0, static_cast<int>(RandomPoint.size())));
    if (marked(index) || occupied(index)) {
      // The first free place instead; with none free the first unmarked one, and when
      // every place is marked the random one stays.
      if (!firstWhere([&](size_t i) { return !marked(i) && !occupied(i); }, index))
        firstWhere([&](size_t i) { return !marked(i); }, index);
    }
    water->transform()->SetPosition(RandomPoint[index]);
    Waters.emplace_back(water);
  }
}

void RandomWater::DestroyCall(GameObject* water) {
  auto it = std::find_if(Waters.begin(), Waters.end(), [&](const Ref<GameObject>& w) { return w.get() == water; });
  bool ours = water && it != Waters.end();
  Vector3 dried = ours ? water->transform()->position() : Vector3::zero();
  if (ours) {
    Waters.erase(it);
    Destroy(water);
  }
  // Waters destroyed by someone else no longer count.
  std::erase_if(Waters, [](const Ref<GameObject>& w) { return !w || w->IsDestroyRequested(); });
  if (Waters.size() <= 1) PlaceTwo(ours ? &dried : nullptr);
}
