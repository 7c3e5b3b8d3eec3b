#pragma once
// The island's scene-wide creature settings, on the main camera. Every creature record
// finds it there when it is created and reads these members; the scene builder sets
// them and fills `creaturesList` with the creatures it places (the spawner adds the
// ones it makes).
//
// The manager also keeps a spatial index of `creaturesList`, so that a creature looking
// for food, prey, friends or enemies only visits its neighbourhood. The index is built
// on the first search of a frame; searches still filter by exact distance on current
// positions and report the candidates in list order, so the answer is the one a walk
// over the whole list would give.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class GameObject;
class Terrain;
}  // namespace engine

class manager : public engine::Behaviour {
 public:
  // Creatures off screen keep being simulated.
  bool RealtimeGame = false;
  // Leg IK and foot-based ground height are on.
  bool UseIK = true;
  // Ground height by a downward ray against `walkableLayer`; off: by sampling `terrain`.
  bool UseRaycast = false;
  int walkableLayer = 0;  // layer mask
  int treeLayer = 0;      // layer mask
  // Every living creature of the scene (the player's included).
  std::vector<engine::Ref<engine::GameObject>> creaturesList;
  engine::Ref<engine::Terrain> terrain;

  // The camera this manager sits on (null when it sits elsewhere).
  engine::Camera* camera() const;

  bool Contains(const engine::GameObject* creature) const;
  // Adds the creature unless the list holds it already.
  void Add(engine::GameObject* creature);
  void Remove(const engine::GameObject* creature);

  // The creatures of `creaturesList` within `radius` of `centre` (in three dimensions,
  // on their current positions), in list order. Empty entries are skipped. The result
  // is a snapshot: the list may change while the caller walks it.
  void Neighbours(const engine::Vector3& centre, float radius, std::vector<engine::GameObject*>& out);

  void Awake() override;

 private:
  struct Cell {
    int64_t key;
    int first;  // into order_
    int count;
  };
  void Rebuild();
  static int64_t Key(int cx, int cz) { return (static_cast<int64_t>(cx) << 32) ^ static_cast<uint32_t>(cz); }

  engine::Ref<engine::Camera> camera_;
  // The index: list positions sorted by cell, and the cells sorted by key.
  struct Entry {
    int64_t key;
    int listIndex;
  };
  std::vector<Entry> order_;
  std::vector<Cell> cells_;
  std::vector<engine::Vector3> positions_;  // by list index, at the rebuild
  int builtFrame_ = -1;
  size_t builtSize_ = 0;
  float cellSize_ = 50;
  std::vector<int> scratch_;
};
