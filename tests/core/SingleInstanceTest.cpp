// The one-of-its-kind behaviours: the name is set on creation and reads empty once the
// object is gone, a second object follows its class's rule, and tests start clean.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/SingleInstance.h"
#include "tests/core/Fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Claims a static name from Awake under a rule fixed at compile time, then checks who holds it.
// Each pair of template arguments is a class of its own with its own Instance, so the three rules
// do not disturb one another within a test. The same pairs return in later tests, though, so those
// tests rely on starting with an empty name. Creation claims the name; the following Step carries
// out deferred destroys, and only then are the results read.
template <SecondInstance kRule, bool kKeep>
struct Manager : Behaviour {
  static Ref<Manager> Instance;
  bool named = false;
  // The result of the claim is kept from Awake and never updated, so it says whether this object
  // got the name then, not whether it still holds it.
  void Awake() override { named = ClaimInstance<&Instance>(this, kRule, kKeep); }
};
template <SecondInstance kRule, bool kKeep>
Ref<Manager<kRule, kKeep>> Manager<kRule, kKeep>::Instance;

class SingleInstanceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (const char* name : {"Start", "OutDoor"}) engine->scenes().Register(name, [](Engine&) {});
    engine->scenes().LoadSceneImmediate("Start");
  }
  // Two objects of the class one after the other, then a frame for deferred destroys.
  template <class M>
  std::pair<M*, M*> Two() {
    // After the step the second pointer may no longer lead to a live object: under DestroysItself
    // use only the first.
    auto* first = GameObject::Create("First")->AddComponent<M>();
    auto* second = GameObject::Create("Second")->AddComponent<M>();
    engine->Step();
    return {first, second};
  }
};

TEST_F(SingleInstanceTest, ASecondObjectFollowsItsClassRule) {
  {
    using M = Manager<SecondInstance::DestroysItself, true>;
    // This case has to come first. The later ones leave an object called Second alive, and Find
    // would then return it here.
    auto [first, second] = Two<M>();
    EXPECT_EQ(M::Instance.get(), first);
    EXPECT_TRUE(first->named);
    EXPECT_EQ(GameObject::Find("Second"), nullptr) << "the copy destroys its own object";
  }
  {
    using M = Manager<SecondInstance::IsIgnored, false>;
    auto [first, second] = Two<M>();
    EXPECT_EQ(M::Instance.get(), first);
    EXPECT_FALSE(second->named);
    EXPECT_NE(GameObject::Find("Second"), nullptr) << "the copy lives on without the name";
  }
  {
    using M = Manager<SecondInstance::Replaces, false>;
    auto [first, second] = Two<M>();
    EXPECT_EQ(M::Instance.get(), second);
    // The replaced object also reads true, because its own claim succeeded before the second one
    // came.
    EXPECT_TRUE(first->named && second->named);
  }
}

TEST_F(SingleInstanceTest, TheNameSurvivesSceneLoadsOnlyWhenAskedAndEmptiesWithItsObject) {
  using Kept = Manager<SecondInstance::DestroysItself, true>;
  using Local = Manager<SecondInstance::Replaces, false>;
  GameObject::Create("Kept")->AddComponent<Kept>();
  GameObject::Create("Local")->AddComponent<Local>();
  engine->Step();
  ASSERT_TRUE(Kept::Instance && Local::Instance);
  engine->scenes().LoadScene("OutDoor");
  engine->Step();
  EXPECT_TRUE(Kept::Instance);
  EXPECT_FALSE(Local::Instance) << "a scene's own instance goes with the scene";
  engine->Destroy(Kept::Instance->gameObject());
  engine->Step();
  // Nothing clears Instance by hand; the reference reads empty once the deferred destroy has run.
  EXPECT_FALSE(Kept::Instance);
}

TEST_F(SingleInstanceTest, ResettingTheStaticsClearsTheName) {
  using M = Manager<SecondInstance::Replaces, true>;
  auto* m = GameObject::Create("M")->AddComponent<M>();
  engine->Step();
  ASSERT_EQ(M::Instance.get(), m);
  // The object is still alive here, so an empty name can only come from the reset.
  StaticResets::RunAll();
  EXPECT_FALSE(M::Instance);
}

}  // namespace
