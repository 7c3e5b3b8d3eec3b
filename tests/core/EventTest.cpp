// Events: handlers matched by target and method, one-shot handlers that remove
// themselves while the event is raised, and receivers that die.
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "tests/core/Fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Exercises how an Event keeps its handler list when it changes: during a raise, by target and
// method, by id, and when a receiver is destroyed. Listener writes down what it hears, OneShot the
// plain value and Always ten times it, so the logs show which handler ran. Its source must be set
// before OneShot is raised.
struct Listener : Behaviour {
  Event<int>* source = nullptr;
  std::vector<int> heard;
  void OneShot(int n) {
    source->Remove(this, &Listener::OneShot);
    heard.push_back(n);
  }
  void Always(int n) { heard.push_back(n * 10); }
};

}  // namespace

TEST_F(EngineTest, HandlerRemovingItselfWhileRaisedRunsOnceAndOthersStillRun) {
  Event<int> closed;
  auto* a = GameObject::Create("a")->AddComponent<Listener>();
  auto* b = GameObject::Create("b")->AddComponent<Listener>();
  a->source = b->source = &closed;
  // Added first, so its removal happens while b's handler is still waiting its turn in the same
  // raise.
  closed.Add(a, &Listener::OneShot);
  closed.Add(b, &Listener::Always);
  closed.Invoke(1);
  closed.Invoke(2);
  EXPECT_EQ(a->heard, (std::vector<int>{1}));
  EXPECT_EQ(b->heard, (std::vector<int>{10, 20}));
  EXPECT_FALSE(closed.Contains(a, &Listener::OneShot));
}

TEST_F(EngineTest, RemoveMatchesTargetAndMethodNotJustTheMethod) {
  Event<int> e;
  auto* a = GameObject::Create("a")->AddComponent<Listener>();
  auto* b = GameObject::Create("b")->AddComponent<Listener>();
  e.Add(a, &Listener::Always);
  e.Add(b, &Listener::Always);
  e.Remove(a, &Listener::Always);
  e.Invoke(3);
  EXPECT_TRUE(a->heard.empty());
  EXPECT_EQ(b->heard, (std::vector<int>{30}));
}

TEST_F(EngineTest, DestroyedReceiverIsSkippedAndForgotten) {
  Event<int> e;
  auto* go = GameObject::Create("a");
  auto* a = go->AddComponent<Listener>();
  e.Add(a, &Listener::Always);
  EXPECT_TRUE(e.HasListeners());
  Engine::Get().Destroy(go);
  // Destroy takes effect at the end of a frame, so the event is asked only after this step.
  engine->Step();
  EXPECT_FALSE(e.HasListeners());
  e.Invoke(1);  // must not call into the freed behaviour
  EXPECT_EQ(e.Count(), 0);
}

TEST_F(EngineTest, LambdaHandlersAreRemovedById) {
  Event<> e;
  int calls = 0;
  // A lambda has no target and method to match, so the returned id has to be kept for Remove.
  int id = e.Add([&] { ++calls; });
  e.Invoke();
  e.Remove(id);
  e.Invoke();
  EXPECT_EQ(calls, 1);
}
