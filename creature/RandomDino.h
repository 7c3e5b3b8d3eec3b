#pragma once
// The island's population: spawns computer-driven dinosaurs from the "EffectPool" pool
// around the player, 20 s after the scene starts and then every 30 s, and whenever one
// dies, while the living count is at or below `LowerNumber`; takes dead ones back.
// One per scene, published in `Instance` while it lives.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class ObjectPool;
class Transform;
}  // namespace engine
class manager;
class shared;

class RandomDino : public engine::Behaviour {
 public:
  enum class SpawnType : int { RandomPint = 0, RandomRange = 1 };

  SpawnType CurrentSpawnType = SpawnType::RandomPint;  // not read by the spawner
  int CurrentNumber = 10;  // living spawned creatures counted by this spawner
  int LowerNumber = 6;     // spawn only while CurrentNumber <= LowerNumber
  std::vector<engine::Prefab> Dinos;  // species that may be spawned, equal chance
  std::vector<engine::Vector3> RandomPoint;  // designer points; not used by the spawning
  engine::ObjectPool* EffectPool = nullptr;
  static engine::Ref<RandomDino> Instance;
  engine::Ref<engine::Transform> PlayerTrans;
  engine::Ref<::manager> CreatureManager;
  bool rndSkin = true;
  bool rndSize = true;
  bool rndSetting = true;
  int rndSizeSpan = 1;  // size spread in tenths
  engine::Vector3 SetVec;

  RandomDino();
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Up to two spawn attempts while the count is low enough.
  void RespawnRange();
  // A spawned creature's removal: back to the pool, one fewer counted.
  void DespawnCall2(engine::GameObject* obj);

  // Where the player is (the walk scene's player creature, else `PlayerTrans`).
  engine::Transform* Player();
};
