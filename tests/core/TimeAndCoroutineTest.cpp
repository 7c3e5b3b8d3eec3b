// Time, time scale, coroutines and invokes: modal panels pause the game with a time
// scale of 0, and everything scaled must stop while real-time work goes on.
#include "engine/core/GameObject.h"
#include "tests/core/Fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Measures which callbacks and waits advance as simulated time passes. Counter counts its fixed
// steps, frames and invokes, while Waiter sets a flag at the end of each wait, so a false flag
// means the routine is still held or was ended. The tests start this work, move the engine on by
// frames or seconds, and compare the counts; a frame is 1/60 s of real time, which the time scale
// turns into scaled time.
struct Counter : Behaviour {
  int fixed = 0, updates = 0, invoked = 0;
  // Invoke, InvokeRepeating and CancelInvoke find the method by this string, so the name must
  // match the one the tests pass.
  void Awake() override { Expose("Tick", &Counter::Tick); }
  void FixedUpdate() override { ++fixed; }
  void Update() override { ++updates; }
  void Tick() { ++invoked; }
};

struct Waiter : Behaviour {
  bool scaledDone = false, realDone = false, untilDone = false, nestedDone = false;
  bool flag = false;
  int steps = 0;
  Coroutine Scaled() { co_await WaitForSeconds(1.0f); scaledDone = true; }
  Coroutine Real() { co_await WaitForSecondsRealtime(1.0f); realDone = true; }
  // The predicate reads flag through this, so it sees changes made after the routine began to
  // wait.
  Coroutine Until() { co_await WaitUntil([this] { return flag; }); untilDone = true; }
  // Each step is counted after its wait, so two steps mean that both frames have passed. Forever
  // counts before it waits and so gains a step sooner.
  Coroutine Inner() { co_await NextFrame(); ++steps; co_await NextFrame(); ++steps; }
  // Outer goes on only when Inner has run to its end, so nestedDone implies both of Inner's steps.
  Coroutine Outer() { co_await Inner(); nestedDone = true; }
  Coroutine Forever() { for (;;) { ++steps; co_await NextFrame(); } }
};

}  // namespace

TEST_F(EngineTest, FixedStepsRunAtFiftyPerSecondOfScaledTime) {
  auto* c = GameObject::Create("c")->AddComponent<Counter>();
  engine->RunSeconds(2.0);
  // 2 s at 0.02 s a step gives 100; the margin allows for steps falling just on either side of the
  // ends.
  EXPECT_NEAR(c->fixed, 100, 2);
  EXPECT_NEAR(Time::time(), 2.0, 0.02);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST_F(EngineTest, TimeScaleZeroPausesFixedStepsScaledWaitsAndInvokesButNotRealTime) {
  auto* go = GameObject::Create("w");
  auto* c = go->AddComponent<Counter>();
  auto* w = go->AddComponent<Waiter>();
  engine->Step();
  w->StartCoroutine(w->Scaled());
  w->StartCoroutine(w->Real());
  c->Invoke("Tick", 0.5f);
  // The scale drops to 0 after the waits are started and before any further frame, so none of
  // their scaled time has run yet.
  Time::SetTimeScale(0);
  // Taken as a baseline, since the Step above may already have run fixed steps.
  int fixedBefore = c->fixed;
  double scaledBefore = Time::time();
  engine->RunSeconds(3.0);
  EXPECT_EQ(c->fixed, fixedBefore);
  EXPECT_DOUBLE_EQ(Time::time(), scaledBefore);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_GT(Time::unscaledDeltaTime(), 0.0f);
  EXPECT_FALSE(w->scaledDone);
  EXPECT_EQ(c->invoked, 0);
  EXPECT_TRUE(w->realDone);
  // 3 s at 60 frames a second is about 180 updates, well above the bound.
  EXPECT_GT(c->updates, 100);  // frames keep running while paused
  Time::SetTimeScale(1);
  // 1.1 s covers both the 1 s wait and the 0.5 s invoke, which resume with their full time still
  // to go.
  engine->RunSeconds(1.1);
  EXPECT_TRUE(w->scaledDone);
  EXPECT_EQ(c->invoked, 1);
}

TEST_F(EngineTest, HalfTimeScaleHalvesScaledTime) {
  Time::SetTimeScale(0.5f);
  engine->RunSeconds(2.0);
  EXPECT_NEAR(Time::time(), 1.0, 0.02);
  EXPECT_NEAR(Time::unscaledTime(), 2.0, 0.02);
}

TEST_F(EngineTest, InvokeRepeatingAndCancelByName) {
  auto* c = GameObject::Create("c")->AddComponent<Counter>();
  c->InvokeRepeating("Tick", 0.1f, 0.25f);
  // The fifth call would fall at 1.1 s, after this run but inside the next one, so the second
  // check shows that the cancel worked.
  engine->RunSeconds(1.0);  // at 0.1, 0.35, 0.6, 0.85
  EXPECT_EQ(c->invoked, 4);
  EXPECT_TRUE(c->IsInvoking("Tick"));
  c->CancelInvoke("Tick");
  engine->RunSeconds(1.0);
  EXPECT_EQ(c->invoked, 4);
  EXPECT_FALSE(c->IsInvoking("Tick"));
}

TEST_F(EngineTest, CoroutinesNestWaitForPredicatesAndStopWithTheirObject) {
  auto* go = GameObject::Create("w");
  auto* w = go->AddComponent<Waiter>();
  engine->Step();
  w->StartCoroutine(w->Outer());
  w->StartCoroutine(w->Until());
  engine->RunFrames(3);
  EXPECT_TRUE(w->nestedDone);
  EXPECT_EQ(w->steps, 2);
  EXPECT_FALSE(w->untilDone);
  w->flag = true;
  engine->Step();
  EXPECT_TRUE(w->untilDone);

  w->steps = 0;
  w->StartCoroutine(w->Forever());
  engine->RunFrames(3);
  // Remembered before the object is switched off: switching it on again must not revive the
  // routine, so the count has to stay here.
  int seen = w->steps;
  EXPECT_GE(seen, 3);
  go->SetActive(false);  // deactivating the object ends its routines
  go->SetActive(true);
  engine->RunFrames(3);
  EXPECT_EQ(w->steps, seen);
}

TEST_F(EngineTest, StopAllCoroutinesEndsEveryRoutineOfTheBehaviour) {
  auto* w = GameObject::Create("w")->AddComponent<Waiter>();
  engine->Step();
  w->StartCoroutine(w->Forever());
  w->StartCoroutine(w->Scaled());
  engine->Step();
  w->StopAllCoroutines();
  int seen = w->steps;
  // Longer than the 1 s that Scaled waits, so its flag would be set by now had it survived.
  engine->RunSeconds(1.5);
  EXPECT_EQ(w->steps, seen);
  EXPECT_FALSE(w->scaledDone);
}

TEST_F(EngineTest, CoroutineOfDestroyedObjectNeverResumes) {
  auto* go = GameObject::Create("w");
  auto* w = go->AddComponent<Waiter>();
  engine->Step();
  w->StartCoroutine(w->Forever());
  engine->Step();
  // From here on w and go must not be used; the check below goes by name instead.
  Engine::Get().Destroy(go);
  engine->RunFrames(5);  // would touch freed memory under ASan if it resumed
  EXPECT_EQ(GameObject::Find("w"), nullptr);
}

TEST_F(EngineTest, FrameCountAndSmoothedDeltaAdvance) {
  engine->RunFrames(30);
  EXPECT_EQ(Time::frameCount(), 30);
  EXPECT_NEAR(Time::smoothDeltaTime(), 1.0f / 60.0f, 1e-3);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 0.5, 1e-3);
}

// A predicate written in place, capturing shared state, must neither free nor leak that
// state (g++ 12 destroys such a temporary twice; the build uses a compiler that does not).
TEST_F(EngineTest, PredicateTemporariesInAwaitsAreDestroyedExactlyOnce) {
  struct Holder : Behaviour {
    std::shared_ptr<int> shared = std::make_shared<int>(1);
    bool done = false;
    Coroutine Run() {
      auto local = shared;
      int polls = 0;
      // The predicate holds its own copy of the pointer, while polls is taken by reference and
      // lives in the suspended routine. It turns true on the third poll, within the five frames
      // run below.
      co_await WaitUntil([local, &polls] { return ++polls > 2; });
      done = true;
    }
  };
  auto* h = GameObject::Create("h")->AddComponent<Holder>();
  engine->Step();
  h->StartCoroutine(h->Run());
  engine->RunFrames(5);
  EXPECT_TRUE(h->done);
  // One owner is left, the member itself: the routine's local and the predicate's copy must both
  // be gone. A higher count would be a leak.
  EXPECT_EQ(h->shared.use_count(), 1);
}
