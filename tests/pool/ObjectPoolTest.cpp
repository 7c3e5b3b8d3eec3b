// Object pools: reuse of the same instance, fields kept as left, delayed returns on
// scaled time, and stale delayed returns that must not fire.
#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Time.h"

namespace {

using namespace engine;

// The class itself leaves hits alone, so a value set by a test shows whether reuse resets fields.
// OnEnable raises enables, which tells a second activation from the first.
class Splash : public Behaviour {
 public:
  int hits = 0;
  int enables = 0;
  void OnEnable() override { ++enables; }
};

// The counter rises when an instance is built and not when one is reused. The builder keeps only
// the pointer, so the int must outlive the prefab; the fixture's member does.
Prefab SplashPrefab(int* builds) {
  return Prefab{"Splash", [builds](GameObject& go) {
                  ++*builds;
                  go.AddComponent<Splash>();
                }};
}

class PoolTest : public ::testing::Test {
 protected:
  std::unique_ptr<Engine> eng = MakeHeadlessEngine();
  // Members are initialised in declaration order, so eng has to stay above this reference into its
  // pool manager.
  ObjectPool& pool = eng->System<PoolManager>().Pool("EffectPool");
  int builds = 0;
};

TEST_F(PoolTest, ReturnedInstanceIsReusedWithItsFieldsAsLeft) {
  Prefab prefab = SplashPrefab(&builds);
  GameObject* a = pool.Spawn(prefab, {1, 2, 3});
  eng->Step();
  a->GetComponent<Splash>()->hits = 7;
  pool.Despawn(a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(pool.CountDespawned(), 1);

  GameObject* b = pool.Spawn(prefab, {4, 5, 6}, Quaternion::Euler(-90, 0, 0));
  EXPECT_EQ(b, a);
  EXPECT_EQ(builds, 1);
  EXPECT_TRUE(b->activeInHierarchy());
  EXPECT_EQ(b->GetComponent<Splash>()->hits, 7);
  // One activation for each Spawn, although the object was built only once.
  EXPECT_EQ(b->GetComponent<Splash>()->enables, 2);
  EXPECT_NEAR(b->transform()->position().y, 5, 1e-5);
  // The rotation was given as -90 degrees and reads back as the equal angle 270.
  EXPECT_NEAR(b->transform()->eulerAngles().x, 270, 1e-3);
}

TEST_F(PoolTest, OutstandingInstancesAreNotHandedOutTwice) {
  Prefab prefab = SplashPrefab(&builds);
  Prefab other{"Rock", {}};
  GameObject* a = pool.Spawn(prefab);
  GameObject* b = pool.Spawn(prefab);
  EXPECT_NE(a, b);
  pool.Despawn(a);
  // A different prefab never takes another prefab's instance.
  GameObject* r = pool.Spawn(other);
  // The idle instance a was available at this point, so only the difference in prefab keeps it
  // from being handed out.
  EXPECT_NE(r, a);
  EXPECT_EQ(r->name(), "Rock");
  EXPECT_EQ(pool.CountSpawned(), 2);
  // Rock has an empty builder and leaves the counter alone; the two builds are a and b.
  EXPECT_EQ(builds, 2);
}

TEST_F(PoolTest, DelayedReturnWaitsScaledTime) {
  Prefab prefab = SplashPrefab(&builds);
  GameObject* a = pool.Spawn(prefab);
  pool.Despawn(a, 1.0f);
  eng->RunFrames(30);  // half a second
  EXPECT_TRUE(a->activeSelf());
  Time::SetTimeScale(0);
  eng->RunFrames(120);
  EXPECT_TRUE(a->activeSelf()) << "a paused game holds the return";
  Time::SetTimeScale(1);
  // 30 frames are half a second, so the remaining half needs 30 more; two spare frames absorb
  // rounding. The 120 paused frames add nothing to the wait.
  eng->RunFrames(32);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(pool.IsSpawned(a));
}

// The immediate return overtakes the delayed one, and the same instance goes out again. The 60
// frames last one second, well past the 0.5 second timer, which must by then count as belonging to
// the earlier use.
TEST_F(PoolTest, StaleDelayedReturnDoesNotTakeBackAReusedInstance) {
  Prefab prefab = SplashPrefab(&builds);
  GameObject* a = pool.Spawn(prefab);
  pool.Despawn(a, 0.5f);
  pool.Despawn(a);
  GameObject* again = pool.Spawn(prefab);
  ASSERT_EQ(again, a);
  eng->RunFrames(60);
  EXPECT_TRUE(a->activeSelf()) << "the first user's timer must not end the second use";
}

// Returning an object the pool did not hand out only logs a warning and leaves it active. An
// instance destroyed while its return is pending must be dropped, so the next Spawn builds a
// second one and only that one counts as spawned.
TEST_F(PoolTest, ForeignOrDestroyedObjectsAreHandledSafely) {
  Prefab prefab = SplashPrefab(&builds);
  GameObject* stranger = GameObject::Create("Stranger");
  pool.Despawn(stranger);
  EXPECT_TRUE(stranger->activeSelf());
  EXPECT_TRUE(eng->log().Contains("not an instance out of this pool", LogLevel::Warning));

  GameObject* a = pool.Spawn(prefab);
  pool.Despawn(a, 0.1f);
  Destroy(a);
  eng->RunFrames(20);  // the timer finds nothing and the pool forgets it
  GameObject* b = pool.Spawn(prefab);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(pool.CountSpawned(), 1);
}

TEST_F(PoolTest, PoolsAreFoundByName) {
  auto& pools = eng->System<PoolManager>();
  EXPECT_EQ(&pools.Pool("EffectPool"), &pool);
  EXPECT_EQ(&PoolManager::Current().Pool("EffectPool"), &pool);
  // Find reports an unknown name with null, whereas Pool returned the same object for the same
  // name above.
  EXPECT_EQ(pools.Find("Nothing"), nullptr);
}

}  // namespace
