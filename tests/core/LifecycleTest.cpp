// Lifecycle and frame order: what every behaviour of the game relies on.
#include <algorithm>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/core/Fixture.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Recorder;

namespace {

std::vector<std::string> Without(std::vector<std::string> log, const std::string& what) {
  std::erase(log, what);
  return log;
}

// Marks where each phase ran within a frame, including coroutines and invokes.
class PhaseProbe : public Behaviour {
 public:
  explicit PhaseProbe(std::vector<std::string>* log) : log_(log) {}
  void Start() override {
    Expose("Invoked", std::function<void(const MethodArg&)>([this](const MethodArg&) { log_->push_back("Invoke"); }));
    StartCoroutine(Routine());
  }
  void Update() override { log_->push_back("Update"); if (Time::frameCount() == 2) Invoke("Invoked", 0); }
  void FixedUpdate() override { log_->push_back("FixedUpdate"); }
  void LateUpdate() override { log_->push_back("LateUpdate"); }
  Coroutine Routine() {
    co_await NextFrame();
    log_->push_back("NextFrame");
    co_await WaitForEndOfFrame();
    log_->push_back("EndOfFrame");
  }

 private:
  std::vector<std::string>* log_;
};

}  // namespace

TEST_F(EngineTest, NewObjectRunsAwakeEnableStartBeforeItsFirstUpdate) {
  auto* go = GameObject::Create("dino");
  go->AddComponent<Recorder>(&log);
  EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));
  engine->Step();
  auto firstFrame = Without(log, "FixedUpdate");
  EXPECT_EQ(firstFrame, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
}

TEST_F(EngineTest, ConstructionScopeDelaysAwakeUntilFieldsAreSet) {
  engine->BeginConstruction();
  auto* go = GameObject::Create("dino");
  go->AddComponent<Recorder>(&log);
  EXPECT_TRUE(log.empty());
  engine->EndConstruction();
  EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));
}

TEST_F(EngineTest, FrameRunsFixedUpdateThenUpdateCoroutinesInvokesLateUpdateEndOfFrame) {
  GameObject::Create("probe")->AddComponent<PhaseProbe>(&log);
  engine->Step();  // Start, first Update
  log.clear();
  // 1/60 s frames against 0.02 s fixed steps: some frames have no fixed step. Run until one has.
  for (int i = 0; i < 4 && std::find(log.begin(), log.end(), "FixedUpdate") == log.end(); ++i) {
    log.clear();
    engine->Step();
  }
  std::vector<std::string> expected{"FixedUpdate", "Update", "NextFrame", "LateUpdate", "EndOfFrame"};
  auto trimmed = log;
  std::erase(trimmed, "Invoke");
  // Fixed steps come first, then exactly the documented order.
  ASSERT_GE(trimmed.size(), expected.size());
  EXPECT_EQ(trimmed.front(), "FixedUpdate");
  std::erase(trimmed, "FixedUpdate");
  EXPECT_EQ(trimmed, (std::vector<std::string>{"Update", "NextFrame", "LateUpdate", "EndOfFrame"}));
}

TEST_F(EngineTest, InvokedMethodsRunAfterUpdateAndBeforeLateUpdate) {
  GameObject::Create("probe")->AddComponent<PhaseProbe>(&log);
  engine->Step();
  log.clear();
  engine->Step();  // frame 2 schedules Invoke(0) from Update
  auto it = std::find(log.begin(), log.end(), "Invoke");
  ASSERT_NE(it, log.end());
  EXPECT_LT(std::find(log.begin(), log.end(), "Update"), it);
  EXPECT_GT(std::find(log.begin(), log.end(), "LateUpdate"), it);
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrameAndReferencesReadEmpty) {
  auto* go = GameObject::Create("rock");
  auto* rec = go->AddComponent<Recorder>(&log);
  Ref<GameObject> ref(go);
  Ref<Recorder> compRef(rec);
  engine->Step();
  log.clear();
  Engine::Get().Destroy(go);
  EXPECT_TRUE(ref);  // still alive within this frame
  engine->Step();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(compRef);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(GameObject::Find("rock"), nullptr);
  EXPECT_EQ(log.back(), "OnDestroy");
  EXPECT_NE(std::find(log.begin(), log.end(), "OnDisable"), log.end());
}

TEST_F(EngineTest, DestroyAfterDelayWaitsScaledSeconds) {
  auto* go = GameObject::Create("shell");
  Ref<GameObject> ref(go);
  Engine::Get().Destroy(go, 0.5f);
  engine->RunSeconds(0.4);
  EXPECT_TRUE(ref);
  engine->RunSeconds(0.2);
  EXPECT_FALSE(ref);
}

TEST_F(EngineTest, DestroyingParentDestroysChildren) {
  auto* parent = GameObject::Create("Anky");
  auto* child = GameObject::Create("root", parent->transform());
  Ref<GameObject> childRef(child);
  Engine::Get().Destroy(parent);
  engine->Step();
  EXPECT_FALSE(childRef);
}

TEST_F(EngineTest, DeactivationCallsOnDisableAndStopsUpdates) {
  auto* parent = GameObject::Create("panel");
  auto* child = GameObject::Create("button", parent->transform());
  child->AddComponent<Recorder>(&log);
  engine->Step();
  log.clear();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  engine->RunFrames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"OnDisable"}));
  parent->SetActive(true);
  engine->Step();
  EXPECT_EQ(log[1], "OnEnable");
  EXPECT_NE(std::find(log.begin(), log.end(), "Update"), log.end());
}

TEST_F(EngineTest, ObjectCreatedInactiveAwakesWhenFirstActivated) {
  auto* go = GameObject::Create("hidden");
  go->SetActive(false);
  go->AddComponent<Recorder>(&log);
  engine->RunFrames(2);
  EXPECT_TRUE(log.empty());
  go->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));
}

TEST_F(EngineTest, FindByPathAndComponentLookupsUpAndDown) {
  auto* anky = GameObject::Create("Anky");
  auto* root = GameObject::Create("root", anky->transform());
  auto* pelvis = GameObject::Create("pelvis", root->transform());
  auto* rec = pelvis->AddComponent<Recorder>(&log);
  EXPECT_EQ(GameObject::Find("Anky/root/pelvis"), pelvis);
  EXPECT_EQ(anky->transform()->Find("root/pelvis"), pelvis->transform());
  EXPECT_EQ(anky->transform()->GetChild(0), root->transform());
  EXPECT_EQ(anky->GetComponentInChildren<Recorder>(), rec);
  EXPECT_EQ(pelvis->GetComponentInParent<Recorder>(), rec);
  EXPECT_EQ(root->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(root->GetComponentInParent<Recorder>(), nullptr);
  pelvis->SetActive(false);
  EXPECT_EQ(anky->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(anky->GetComponentInChildren<Recorder>(true), rec);
}

TEST_F(EngineTest, WorldTransformFollowsParent) {
  auto* parent = GameObject::Create("parent");
  auto* child = GameObject::Create("child", parent->transform());
  child->transform()->SetLocalPosition({0, 0, 2});
  parent->transform()->SetPosition({1, 0, 0});
  parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  parent->transform()->SetLocalScale({2, 2, 2});
  Vector3 p = child->transform()->position();
  // Yaw +90 turns +Z into +X (clockwise seen from above); scale 2 doubles the offset.
  EXPECT_NEAR(p.x, 5, 1e-4);
  EXPECT_NEAR(p.y, 0, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  child->transform()->SetPosition({1, 0, 0});
  EXPECT_NEAR(child->transform()->localPosition().magnitude(), 0, 1e-4);
}

// A move marks the subtree once and later moves of a subtree already marked stop at
// once; a change flag cleared below a marked transform must still come back on the next
// move above it, and world positions must follow every move whatever was read between.
TEST_F(EngineTest, ChangeFlagsAndWorldCachesFollowEveryMoveOfAChain) {
  Transform* a = GameObject::Create("a")->transform();
  Transform* b = GameObject::Create("b", a)->transform();
  Transform* c = GameObject::Create("c", b)->transform();
  Transform* d = GameObject::Create("d", c)->transform();
  for (Transform* t : {a, b, c, d}) t->SetLocalPosition({0, 1, 0});
  struct Step {
    const char* what;
    std::vector<Transform*> clear;  // change flags the physics sync clears
    bool readWorld;                 // world values read after the move (a read cleans the caches)
    Transform* moved;
    std::vector<bool> changed;      // a, b, c, d afterwards
  };
  const std::vector<Step> steps{
      {"a move of the top marks all", {a, b, c, d}, false, a, {true, true, true, true}},
      {"a leaf cleared under a marked chain comes back", {d}, false, b, {true, true, true, true}},
      {"two cleared below, moved in the middle", {c, d}, true, a, {true, true, true, true}},
      {"the top cleared, a leaf cleared, the middle moves", {a, d}, false, c, {false, true, true, true}},
      {"everything read and cleared, the leaf moves", {a, b, c, d}, true, d, {false, false, false, true}},
      {"the top cleared first, the leaf next, the top moves", {a, d}, false, a, {true, true, true, true}},
  };
  float y = 1;
  for (const Step& s : steps) {
    for (Transform* t : s.clear) t->ClearHasChanged();
    y += 1;
    s.moved->SetLocalPosition({0, y, 0});
    const Transform* all[] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(all[i]->hasChanged(), s.changed[static_cast<size_t>(i)]) << s.what << " #" << i;
    if (!s.readWorld) continue;
    float want = 0;
    for (Transform* t : {a, b, c, d}) want += t->localPosition().y;
    EXPECT_NEAR(d->position().y, want, 1e-4) << s.what;
  }
}

// The same rules on a creature-sized tree, where a move of a transform with a big
// subtree marks it through a flat list kept while the tree's shape holds: random moves,
// cleared flags and reads, with transforms joining and leaving on the way, checked
// against what the rules say of every transform.
TEST_F(EngineTest, ChangeFlagsAndWorldCachesHoldOnABigTreeWhoseShapeChanges) {
  struct Node {
    Transform* t;
    int parent;  // index, -1 at the top
    bool changed = true;
  };
  std::vector<Node> nodes;
  auto add = [&](int parent) {
    Transform* p = parent < 0 ? nullptr : nodes[static_cast<size_t>(parent)].t;
    Transform* t = GameObject::Create("n" + std::to_string(nodes.size()), p)->transform();
    t->SetLocalPosition({0, 1, 0});
    nodes.push_back({t, parent});
  };
  add(-1);
  // A spine with two leaves on every bone, as a rig's body, legs and tail.
  for (int i = 1; i < 10; ++i) {
    add(static_cast<int>(nodes.size()) - 1 - (i > 1 ? 2 : 0));
    int bone = static_cast<int>(nodes.size()) - 1;
    add(bone);
    add(bone);
  }
  auto below = [&](size_t n, size_t top) {
    for (int i = static_cast<int>(n); i >= 0; i = nodes[static_cast<size_t>(i)].parent)
      if (static_cast<size_t>(i) == top) return true;
    return false;
  };
  auto worldY = [&](size_t n) {
    float y = 0;
    for (int i = static_cast<int>(n); i >= 0; i = nodes[static_cast<size_t>(i)].parent)
      y += nodes[static_cast<size_t>(i)].t->localPosition().y;
    return y;
  };
  uint32_t seed = 7;
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 400; ++step) {
    const size_t count = nodes.size();
    if (step == 150) {
      // A transform joins deep in the tree after the flat lists were made.
      add(static_cast<int>(count) - 3);
      continue;
    }
    if (step == 250) {
      // A whole branch leaves (destroyed at the end of the frame).
      size_t gone = 4;
      engine->Destroy(nodes[gone].t->gameObject());
      engine->RunFrames(1);
      std::vector<Node> kept;
      std::vector<int> index(nodes.size(), -1);
      for (size_t i = 0; i < nodes.size(); ++i) {
        if (below(i, gone)) continue;
        index[i] = static_cast<int>(kept.size());
        kept.push_back(nodes[i]);
      }
      for (Node& n : kept) n.parent = n.parent < 0 ? -1 : index[static_cast<size_t>(n.parent)];
      nodes = kept;
      // The frame's physics-free step leaves the flags alone; the model starts over.
      for (Node& n : nodes) n.changed = n.t->hasChanged();
      continue;
    }
    for (size_t i = 0; i < count; ++i)
      if (next(3) == 0) {
        nodes[i].t->ClearHasChanged();
        nodes[i].changed = false;
      }
    size_t moved = next(static_cast<uint32_t>(count)) % 4 == 0 ? 0 : next(static_cast<uint32_t>(count));
    nodes[moved].t->SetLocalPosition({0, 1.0f + static_cast<float>(step % 5), 0});
    for (size_t i = 0; i < count; ++i)
      if (below(i, moved)) nodes[i].changed = true;
    for (size_t i = 0; i < count; ++i)
      ASSERT_EQ(nodes[i].t->hasChanged(), nodes[i].changed) << "step " << step << " transform " << i;
    if (next(2) == 0) {
      size_t read = next(static_cast<uint32_t>(count));
      ASSERT_NEAR(nodes[read].t->position().y, worldY(read), 1e-4) << "step " << step;
    }
  }
  for (size_t i = 0; i < nodes.size(); ++i) EXPECT_NEAR(nodes[i].t->position().y, worldY(i), 1e-4) << i;
}

TEST_F(EngineTest, DestroyDuringUpdateOfAnotherObjectIsSafe) {
  struct Killer : Behaviour {
    Ref<GameObject> victim;
    void Update() override {
      if (victim) Engine::Get().Destroy(victim.get());
    }
  };
  auto* a = GameObject::Create("a");
  auto* b = GameObject::Create("b");
  b->AddComponent<Recorder>(&log);
  a->AddComponent<Killer>()->victim = b;
  engine->RunFrames(3);
  EXPECT_EQ(GameObject::Find("b"), nullptr);
  EXPECT_EQ(log.back(), "OnDestroy");
}

TEST_F(EngineTest, SendMessageCallsExposedMethodsOnTheObject) {
  struct Sleeper : Behaviour {
    int calls = 0;
    void Awake() override { Expose("EnterSleep", &Sleeper::EnterSleep); }
    void EnterSleep() { ++calls; }
  };
  auto* go = GameObject::Create("dino");
  auto* s = go->AddComponent<Sleeper>();
  EXPECT_TRUE(go->SendMessage("EnterSleep"));
  EXPECT_FALSE(go->SendMessage("NoSuchMethod"));
  EXPECT_EQ(s->calls, 1);
}
