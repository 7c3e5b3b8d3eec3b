/*
 * Keeps the list of creatures and finds those within a radius by means of a grid over x and z.
 * Neighbours has Rebuild refresh the grid when the frame or the list size has changed, then looks
 * up the cells around the centre. The grid holds list indexes, so candidates are fetched from
 * creaturesList again and tested at their present positions.
 */
#include "creature/manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

using namespace engine;

void manager::Awake() { camera_ = GetComponent<Camera>(); }

// Falls back to a lookup while the cached reference is empty, as it is before Awake.
Camera* manager::camera() const {
  if (Camera* c = camera_.get()) return c;
  return GetComponent<Camera>();
}

bool manager::Contains(const GameObject* creature) const {
  if (!creature) return false;
  for (const auto& r : creaturesList)
    if (r.get() == creature) return true;
  return false;
}

// Duplicates are refused because one would be returned twice by Neighbours.
void manager::Add(GameObject* creature) {
  if (creature && !Contains(creature)) creaturesList.emplace_back(creature);
}

void manager::Remove(const GameObject* creature) {
  auto it = std::find_if(creaturesList.begin(), creaturesList.end(),
                         [&](const Ref<GameObject>& r) { return r.get() == creature; });
  if (it != creaturesList.end()) creaturesList.erase(it);
}

void manager::Rebuild() {
  builtFrame_ = Time::frameCount();
  builtSize_ = creaturesList.size();
  order_.clear();
  positions_.resize(creaturesList.size());
  for (size_t i = 0; i < creaturesList.size(); ++i) {
    GameObject* go = creaturesList[i].get();
    if (!go) continue;
    Vector3 p = go->transform()->position();
    positions_[i] = p;
    // `floor` instead of a plain cast keeps negative positions apart: with a cell size of 50, x =
    // -10 falls in cell -1, where a cast would put it in 0 together with x = 10.
    int cx = static_cast<int>(std::floor(p.x / cellSize_));
    int cz = static_cast<int>(std::floor(p.z / cellSize_));
    order_.push_back({Key(cx, cz), static_cast<int>(i)});
  }
  // Sorting by key then list index keeps each cell's members in list order.
  std::sort(order_.begin(), order_.end(), [](const Entry& a, const Entry& b) {
    return a.key != b.key ? a.key < b.key : a.listIndex < b.listIndex;
  });
  cells_.clear();
  // Each run of equal keys becomes one cell with its start and length: keys 3, 3, 7 give (3, 0, 2)
  // and (7, 2, 1). The cells come out sorted by key, which the binary search in Neighbours needs.
  for (int i = 0; i < static_cast<int>(order_.size());) {
    int j = i;
    while (j < static_cast<int>(order_.size()) && order_[j].key == order_[i].key) ++j;
    cells_.push_back({order_[i].key, i, j - i});
    i = j;
  }
}

void manager::Neighbours(const Vector3& centre, float radius, std::vector<GameObject*>& out) {
  out.clear();
  if (creaturesList.empty()) return;
  if (builtFrame_ != Time::frameCount() || builtSize_ != creaturesList.size()) Rebuild();
  // Creatures move a little between the rebuild and this search (root motion, other
  // creatures' turns); a margin keeps them among the candidates, and the exact test
  // below uses where they are now.
  const float margin = 10;
  float reach = radius + margin;
  int x0 = static_cast<int>(std::floor((centre.x - reach) / cellSize_));
  int x1 = static_cast<int>(std::floor((centre.x + reach) / cellSize_));
  int z0 = static_cast<int>(std::floor((centre.z - reach) / cellSize_));
  int z1 = static_cast<int>(std::floor((centre.z + reach) / cellSize_));
  scratch_.clear();
  // A huge radius over a small list: walking the list is cheaper than the cells.
  if (static_cast<int64_t>(x1 - x0 + 1) * (z1 - z0 + 1) > static_cast<int64_t>(cells_.size()) * 2) {
    // For example, 100 cells in reach against 20 occupied ones is more than 40, so every list
    // index becomes a candidate.
    for (size_t i = 0; i < creaturesList.size(); ++i) scratch_.push_back(static_cast<int>(i));
  } else {
    for (int cx = x0; cx <= x1; ++cx) {
      for (int cz = z0; cz <= z1; ++cz) {
        int64_t key = Key(cx, cz);
        auto it = std::lower_bound(cells_.begin(), cells_.end(), key,
                                   [](const Cell& c, int64_t k) { return c.key < k; });
        if (it == cells_.end() || it->key != key) continue;
        for (int k = 0; k < it->count; ++k) scratch_.push_back(order_[it->first + k].listIndex);
      }
    }
    // Cells are visited by x and z, so indexes arrive out of order; sorting gives results in list
    // order, the same as walking the list.
    std::sort(scratch_.begin(), scratch_.end());
  }
  // The cells ignore height, so this full 3D distance also drops creatures too far above or below.
  // One exactly at the radius is kept.
  float r2 = radius * radius;
  for (int i : scratch_) {
    if (i >= static_cast<int>(creaturesList.size())) continue;
    GameObject* go = creaturesList[i].get();
    if (!go) continue;
    if ((go->transform()->position() - centre).sqrMagnitude() <= r2) out.push_back(go);
  }
}
