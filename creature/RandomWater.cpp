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

void RandomWater::Start() { PlaceTwo(); }

void RandomWater::PlaceTwo() {
  if (RandomPoint.empty() || !WaterTemplate.build) return;
  auto marked = [&](size_t i) { return i < HaveWater.size() && HaveWater[i]; };
  for (int n = 0; n < 2; ++n) {
    GameObject* water = Instantiate(WaterTemplate, {}, Quaternion::identity(), transform());
    size_t index = static_cast<size_t>(Random::Range(0, static_cast<int>(RandomPoint.size())));
    if (marked(index)) {
      // The first free place instead; when every place is marked the random one stays.
      for (size_t i = 0; i < RandomPoint.size(); ++i) {
        if (!marked(i)) {
          index = i;
          break;
        }
      }
    }
    water->transform()->SetPosition(RandomPoint[index]);
    Waters.emplace_back(water);
  }
}

void RandomWater::DestroyCall(GameObject* water) {
  auto it = std::find_if(Waters.begin(), Waters.end(), [&](const Ref<GameObject>& w) { return w.get() == water; });
  if (water && it != Waters.end()) {
    Waters.erase(it);
    Destroy(water);
  }
  // Waters destroyed by someone else no longer count.
  std::erase_if(Waters, [](const Ref<GameObject>& w) { return !w || w->IsDestroyRequested(); });
  if (Waters.size() <= 1) PlaceTwo();
}
