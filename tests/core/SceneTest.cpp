// Scenes: single-mode loads, background loads held at 0.9 until activation is allowed,
// and objects that survive loads.
#include "engine/core/GameObject.h"
#include "tests/core/Fixture.h"

using namespace engine;
using enginetest::EngineTest;

// Drives scene loads by hand through the fixture's engine and works out which scene is in from the
// objects present. SetUp registers two scenes whose loaders create one root each, named after the
// scene, so finding "StartRoot" or "OutDoorRoot" tells them apart. Each test loads Start at once,
// requests another load, then steps frames to see when, or whether, the switch happens.
class SceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The loader copies the pointer, not the text; it points at a string literal, so it is still
    // valid when a test loads the scene later.
    for (const char* name : {"Start", "OutDoor"})
      engine->scenes().Register(name, [name](Engine&) { GameObject::Create(std::string(name) + "Root"); });
  }
};

TEST_F(SceneTest, LoadReplacesTheSceneAtTheEndOfTheFrame) {
  engine->scenes().LoadSceneImmediate("Start");
  auto* keeper = GameObject::Create("Manager");
  engine->DontDestroyOnLoad(keeper);
  std::vector<std::string> loaded;
  // The handler is added after Start is in, so the list holds only the load under test.
  engine->scenes().sceneLoaded.Add([&](const Scene& s) { loaded.push_back(s.name); });
  engine->scenes().LoadScene("OutDoor");
  // LoadScene only queues the switch: the old root must still be found until the next Step.
  EXPECT_NE(GameObject::Find("StartRoot"), nullptr);
  engine->Step();
  EXPECT_EQ(GameObject::Find("StartRoot"), nullptr);
  EXPECT_NE(GameObject::Find("OutDoorRoot"), nullptr);
  EXPECT_EQ(GameObject::Find("Manager"), keeper);
  EXPECT_EQ(engine->scenes().GetActiveScene().name, "OutDoor");
  EXPECT_EQ(loaded, (std::vector<std::string>{"OutDoor"}));
}

TEST_F(SceneTest, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
  engine->scenes().LoadSceneImmediate("Start");
  auto op = engine->scenes().LoadSceneAsync("OutDoor");
  op->allowSceneActivation = false;
  float last = 0;
  for (int i = 0; i < 120; ++i) {
    engine->Step();
    EXPECT_GE(op->progress(), last);  // never goes back
    last = op->progress();
  }
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(engine->scenes().GetActiveScene().name, "Start");
  op->allowSceneActivation = true;
  engine->RunFrames(2);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(engine->scenes().GetActiveScene().name, "OutDoor");
}

TEST_F(SceneTest, BackgroundLoadProgressesWhileTheGameIsPaused) {
  engine->scenes().LoadSceneImmediate("Start");
  Time::SetTimeScale(0);
  auto op = engine->scenes().LoadSceneAsync("OutDoor");
  engine->RunSeconds(1.0);
  EXPECT_TRUE(op->isDone());
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndNothingChanges) {
  engine->scenes().LoadSceneImmediate("Start");
  engine->scenes().LoadScene("NoSuchScene");
  engine->RunFrames(2);
  EXPECT_EQ(engine->scenes().GetActiveScene().name, "Start");
  EXPECT_TRUE(engine->log().Contains("NoSuchScene"));
}
