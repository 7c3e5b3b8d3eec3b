// The animator state machine: conditions, triggers, exit times, any-state
// transitions, state info, behaviours, events, root motion, pose and frame order.
#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "tests/animation/AnimFixture.h"

namespace animtest {
namespace {

// Builds a one-layer controller with a single parameter P and an instant transition from the
// default state T|A to T|B. The conditions text is spliced inside that transition's conditions
// array, so several conditions need commas between them. The extra text lands after the closed
// transition but still inside the transitions array, so a non-empty value must begin with a comma.
std::string TwoStates(const std::string& paramType, const std::string& conditions, const std::string& extra = "") {
  return R"({"name":"t","parameters":[{"name":"P","type":")" + paramType + R"("}],
    "layers":[{"defaultState":"T|A","states":[
      {"name":"T|A","clip":"T|A","transitions":[{"to":"T|B","duration":0,"conditions":[)" + conditions + R"(]})" +
         extra + R"(]},
      {"name":"T|B","clip":"T|B"}]}]})";
}

// One row of the table: P is declared with the given type, set to value and compared with
// threshold. The row {"int", "greater", 1, 1, false}, for example, pins the comparison as strict,
// since a value equal to the threshold must not fire.
struct ConditionCase {
  const char* type;
  const char* mode;
  float threshold;
  float value;  // set as the parameter's type; for bools and triggers non-zero is true
  bool fires;
};

class ConditionTable : public AnimTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(ConditionTable, TransitionFiresExactlyWhenTheConditionHolds) {
  const ConditionCase& c = GetParam();
  // std::to_string writes six decimals, so an int threshold of -10 reaches the loader as
  // -10.000000 and must still compare equal to the integer -10.
  std::string cond = std::string(R"({"mode":")") + c.mode + R"(","parameter":"P","threshold":)" +
                     std::to_string(c.threshold) + "}";
  Animator* a = MakeAnimator(TwoStates(c.type, cond), {MakeClip("T|A", 1, true), MakeClip("T|B", 1, true)});
  std::string type = c.type;
  // The setter must match the declared type, because a setter of another kind logs a warning and
  // leaves the parameter as it was. A trigger row with value 0 makes no call at all, which is how
  // an unset trigger is expressed.
  if (type == "int") a->SetInteger("P", static_cast<int>(c.value));
  if (type == "float") a->SetFloat("P", c.value);
  if (type == "bool") a->SetBool("P", c.value != 0);
  if (type == "trigger" && c.value != 0) a->SetTrigger("P");
  // One update is enough to decide the row: the transition has duration 0, so a condition that
  // holds makes T|B the current state within this same update, with no blend to wait for.
  a->Update(0.01f);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).IsName("T|B"), c.fires) << c.type << " " << c.mode;
}

// The rows sit on or next to the boundaries. Both int comparisons and the float "greater" are
// tried with the value equal to the threshold, where they must fail, and negative thresholds check
// that the sign survives. Bool and trigger rows carry threshold 0 and are decided by the value
// alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, ConditionTable,
    ::testing::Values(ConditionCase{"int", "greater", 1, 2, true}, ConditionCase{"int", "greater", 1, 1, false},
                      ConditionCase{"int", "less", 1, 0, true}, ConditionCase{"int", "less", 1, 1, false},
                      ConditionCase{"int", "equals", 3, 3, true}, ConditionCase{"int", "equals", 3, 2, false},
                      ConditionCase{"int", "equals", -10, -10, true}, ConditionCase{"int", "notEqual", 3, 2, true},
                      ConditionCase{"int", "notEqual", 3, 3, false}, ConditionCase{"float", "greater", 0.5f, 0.6f, true},
                      ConditionCase{"float", "greater", 0.5f, 0.5f, false},
                      ConditionCase{"float", "less", -0.5f, -0.6f, true},
                      ConditionCase{"float", "less", -0.5f, -0.4f, false}, ConditionCase{"bool", "if", 0, 1, true},
                      ConditionCase{"bool", "if", 0, 0, false}, ConditionCase{"bool", "ifNot", 0, 0, true},
                      ConditionCase{"bool", "ifNot", 0, 1, false}, ConditionCase{"trigger", "if", 0, 1, true},
                      ConditionCase{"trigger", "if", 0, 0, false}));

TEST_F(AnimTest, AllConditionsOfATransitionMustHold) {
  std::string json = R"({"parameters":[{"name":"Move","type":"int"},{"name":"Attack","type":"bool"}],
    "layers":[{"states":[
      {"name":"T|A","clip":"T|A","transitions":[{"to":"T|B","duration":0,"conditions":[
        {"mode":"equals","parameter":"Move","threshold":2},{"mode":"if","parameter":"Attack"}]}]},
      {"name":"T|B","clip":"T|B"}]}]})";
  Animator* a = MakeAnimator(json, {MakeClip("T|A", 1, true), MakeClip("T|B", 1, true)});
  // Move already matches here while Attack is still false, so the first update must stay in T|A.
  // If one matching condition were enough, the state would change before Attack is set.
  a->SetInteger("Move", 2);
  a->Update(0.01f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|A"));
  a->SetBool("Attack", true);
  a->Update(0.01f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|B"));
}

// Both directions test the same trigger, so the state reached tells how often the trigger was
// used. No default state is named, and the tests rely on the first listed state, T|A, being the
// entry state.
const char* kPingPong = R"({"parameters":[{"name":"Go","type":"trigger"}],
  "layers":[{"states":[
    {"name":"T|A","clip":"T|A","transitions":[{"to":"T|B","duration":0,"conditions":[{"mode":"if","parameter":"Go"}]}]},
    {"name":"T|B","clip":"T|B","transitions":[{"to":"T|A","duration":0,"conditions":[{"mode":"if","parameter":"Go"}]}]}]}]})";

TEST_F(AnimTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
  Animator* a = MakeAnimator(kPingPong, {MakeClip("T|A", 1, true), MakeClip("T|B", 1, true)});
  a->SetTrigger("Go");
  // GetBool reads triggers too: true while one is pending, false once a transition has used it or
  // it was reset.
  EXPECT_TRUE(a->GetBool("Go"));
  a->Update(0.01f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|B"));
  EXPECT_FALSE(a->GetBool("Go"));
  // Had it stayed set, B's own transition would send the creature straight back.
  Run(a, 0.5f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|B"));
}

TEST_F(AnimTest, ResetTriggerCancelsAPendingTrigger) {
  Animator* a = MakeAnimator(kPingPong, {MakeClip("T|A", 1, true), MakeClip("T|B", 1, true)});
  a->SetTrigger("Go");
  a->ResetTrigger("Go");
  Run(a, 0.2f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|A"));
}

TEST_F(AnimTest, TriggerWaitsUntilATransitionCanUseIt) {
  // The trigger is tested only by B's transition; set while in A, it is kept until B.
  std::string json = R"({"parameters":[{"name":"Go","type":"trigger"}],
    "layers":[{"states":[
      {"name":"T|A","clip":"T|A","transitions":[{"to":"T|B","duration":0,"hasExitTime":true,"exitTime":1}]},
      {"name":"T|B","clip":"T|B","transitions":[{"to":"T|C","duration":0,"conditions":[{"mode":"if","parameter":"Go"}]}]},
      {"name":"T|C","clip":"T|C"}]}]})";
  Animator* a = MakeAnimator(json, {MakeClip("T|A", 1, false), MakeClip("T|B", 1, true), MakeClip("T|C", 1, true)});
  a->SetTrigger("Go");
  // Halfway through the one-second T|A its exit time has not come, and no transition out of T|A
  // tests Go, so the trigger must still be pending.
  Run(a, 0.5f);
  EXPECT_TRUE(a->GetBool("Go"));
  // The total is now 1.1 seconds. T|A reaches its exit time at 1 and passes to T|B, whose
  // transition finds the trigger waiting, uses it up and moves on to T|C, all within the last
  // tenth of a second.
  Run(a, 0.6f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|C"));
  EXPECT_FALSE(a->GetBool("Go"));
}

TEST_F(AnimTest, ExitTimeTransitionWaitsForItsExitTime) {
  std::string json = R"({"layers":[{"states":[
      {"name":"T|A","clip":"T|A","transitions":[{"to":"T|B","hasExitTime":true,"exitTime":0.75,"duration":0.1}]},
      {"name":"T|B","clip":"T|B"}]}]})";
  // Exit times are fractions of the state's length, so 0.75 of this two-second clip falls at 1.5
  // seconds. The two runs below stop on either side of it, at 1.45 and 1.55 seconds.
  Animator* a = MakeAnimator(json, {MakeClip("T|A", 2, true), MakeClip("T|B", 1, true)});
  Run(a, 1.45f);  // normalized 0.725
  EXPECT_FALSE(a->IsInTransition(0));
  Run(a, 0.1f);  // 0.775
  // The blend lasts 0.1 seconds and began about 0.05 seconds ago, so it is still under way. A
  // second run much longer than this one would find the transition already finished.
  ASSERT_TRUE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("T|B"));
}

// On a loop the exit time is a point that has to be crossed while the condition holds, not a
// threshold that stays passed. The first crossing at 0.75 is lost because Done is false, so the
// next chance comes at 1.75, between the checks at 1.7 and 1.8.
TEST_F(AnimTest, LoopingExitTimeWithConditionLeavesOnlyAtTheNextCycleExitPoint) {
  std::string json = R"({"parameters":[{"name":"Done","type":"bool"}],"layers":[{"states":[
      {"name":"T|A","clip":"T|A","transitions":[{"to":"T|B","hasExitTime":true,"exitTime":0.75,"duration":0,
        "conditions":[{"mode":"if","parameter":"Done"}]}]},
      {"name":"T|B","clip":"T|B"}]}]})";
  Animator* a = MakeAnimator(json, {MakeClip("T|A", 1, true), MakeClip("T|B", 1, true)});
  Run(a, 0.8f);  // passed 0.75 with the condition false
  a->SetBool("Done", true);
  Run(a, 0.9f);  // 1.7: before the second cycle's exit point
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|A"));
  Run(a, 0.1f);  // 1.8
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|B"));
}

// A non-looping state that has played to its end counts as past its exit time from then on, unlike
// a loop, which has to come round again. After the end the condition alone decides, and a single
// update is enough to leave.
TEST_F(AnimTest, HeldNonLoopingStateLeavesAsSoonAsTheConditionHolds) {
  std::string json = R"({"parameters":[{"name":"Done","type":"bool"}],"layers":[{"states":[
      {"name":"T|A","clip":"T|A","transitions":[{"to":"T|B","hasExitTime":true,"exitTime":1,"duration":0,
        "conditions":[{"mode":"if","parameter":"Done"}]}]},
      {"name":"T|B","clip":"T|B"}]}]})";
  Animator* a = MakeAnimator(json, {MakeClip("T|A", 1, false), MakeClip("T|B", 1, true)});
  Run(a, 0.5f);
  a->SetBool("Done", true);
  // At 0.9 seconds the condition holds but the exit time of 1 has not come, so both are needed.
  Run(a, 0.4f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|A"));
  // Cleared before the clip ends, so that the end passes without a transition and the state is
  // held. Left true, the state would change at 1 second and the held case would never be reached.
  a->SetBool("Done", false);
  Run(a, 1.0f);  // held on the last frame
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|A"));
  a->SetBool("Done", true);
  a->Update(0.01f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|B"));
}

TEST_F(AnimTest, TransitionBlendsOverItsDurationThenCompletes) {
  std::string json = R"({"parameters":[{"name":"Go","type":"trigger"}],"layers":[{"states":[
      {"name":"T|A","clip":"T|A","transitions":[{"to":"T|B","duration":0.5,"conditions":[{"mode":"if","parameter":"Go"}]},
                                                 {"to":"T|C","duration":0.5,"fixedDuration":false,"conditions":[{"mode":"if","parameter":"Go"}]}]},
      {"name":"T|B","clip":"T|B"},{"name":"T|C","clip":"T|C"}]}]})";
  // Both transitions out of T|A test Go, so both could fire in the same update. The first one
  // listed must win, which is why T|C is never expected below.
  Animator* a = MakeAnimator(json, {MakeClip("T|A", 2, true), MakeClip("T|B", 1, true), MakeClip("T|C", 1, true)});
  a->SetTrigger("Go");
  Run(a, 0.25f);
  ASSERT_TRUE(a->IsInTransition(0));
  // A quarter of a second into a half-second blend is 0.5. One update of 0.01 seconds is worth
  // 0.02 here, so the tolerance allows for whether the update that starts the blend also advances
  // it.
  EXPECT_NEAR(a->GetAnimatorTransitionInfo(0).normalizedTime, 0.5f, 0.03f);
  EXPECT_FALSE(a->GetAnimatorTransitionInfo(0).anyState);
  // During a blend the source remains the current state and the destination is reported as the
  // next one. They change over when the blend completes.
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|A"));
  Run(a, 0.3f);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|B"));
  // Once the blend is over there is no next state, and the transition info is marked invalid
  // instead of keeping its last values.
  EXPECT_FALSE(a->GetNextAnimatorStateInfo(0).IsName("T|B"));
  EXPECT_FALSE(a->GetAnimatorTransitionInfo(0).valid);
}

// With fixedDuration false the duration is a multiple of the source state's length: 0.5 of the
// two-second T|A gives 1 second. Measured by the one-second T|B it would be 0.5, which is why the
// two clips differ in length.
TEST_F(AnimTest, DurationInStateLengthsScalesWithTheSourceState) {
  std::string json = R"({"parameters":[{"name":"Go","type":"trigger"}],"layers":[{"states":[
      {"name":"T|A","clip":"T|A","transitions":[{"to":"T|B","duration":0.5,"fixedDuration":false,"conditions":[{"mode":"if","parameter":"Go"}]}]},
      {"name":"T|B","clip":"T|B"}]}]})";
  Animator* a = MakeAnimator(json, {MakeClip("T|A", 2, true), MakeClip("T|B", 1, true)});
  a->SetTrigger("Go");
  a->Update(0.01f);
  EXPECT_NEAR(a->GetAnimatorTransitionInfo(0).duration, 1.0f, 1e-5f);
}

// The any-state conditions on Move test an int, which no transition consumes, so they keep holding
// on update after update. That exposes the difference between T|Jump, which may not interrupt
// itself, and T|Spin, which may. Hit and Go are separate triggers, so entering T|Walk does not
// also set off T|Hit.
const char* kAnyState = R"({"parameters":[{"name":"Hit","type":"trigger"},{"name":"Move","type":"int"},{"name":"Go","type":"trigger"}],
  "layers":[{"states":[
    {"name":"T|Idle","clip":"T|Idle","transitions":[{"to":"T|Walk","duration":0,"conditions":[{"mode":"if","parameter":"Go"}]}]},
    {"name":"T|Walk","clip":"T|Walk"},
    {"name":"T|Hit","clip":"T|Hit","transitions":[{"to":"T|Idle","hasExitTime":true,"exitTime":1,"duration":0}]},
    {"name":"T|Jump","clip":"T|Jump"},
    {"name":"T|Spin","clip":"T|Spin"}],
  "anyStateTransitions":[
    {"to":"T|Hit","duration":0,"conditions":[{"mode":"if","parameter":"Hit"}]},
    {"to":"T|Jump","duration":0,"conditions":[{"mode":"equals","parameter":"Move","threshold":3}]},
    {"to":"T|Spin","duration":0,"canTransitionToSelf":true,"conditions":[{"mode":"equals","parameter":"Move","threshold":10}]}]}]})";

// T|Hit is the short one, half a second and not looping, so its exit transition at normalized time
// 1 brings the creature back to T|Idle within the 0.6 seconds the test runs after a hit.
std::vector<std::shared_ptr<AnimationClip>> AnyStateClips() {
  return {MakeClip("T|Idle", 1, true), MakeClip("T|Walk", 1, true), MakeClip("T|Hit", 0.5f, false),
          MakeClip("T|Jump", 1, false), MakeClip("T|Spin", 1, true)};
}

TEST_F(AnimTest, AnyStateTransitionLeavesWhateverStatePlays) {
  Animator* a = MakeAnimator(kAnyState, AnyStateClips());
  // Both rounds use the same animator. The first starts from T|Idle and ends there again, which is
  // what lets Go lead to T|Walk in the second, so the hit is taken from two different states.
  for (bool walkFirst : {false, true}) {
    if (walkFirst) {
      a->SetTrigger("Go");
      a->Update(0.01f);
      ASSERT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|Walk"));
    }
    a->SetTrigger("Hit");
    a->Update(0.01f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|Hit")) << walkFirst;
    Run(a, 0.6f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|Idle")) << walkFirst;
  }
}

TEST_F(AnimTest, AnyStateDoesNotRestartItsOwnDestinationUnlessAllowed) {
  Animator* a = MakeAnimator(kAnyState, AnyStateClips());
  a->SetInteger("Move", 3);
  Run(a, 0.5f);
  ASSERT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|Jump"));
  // Move is still 3, so the condition has held on each update. Half a second of a one-second clip
  // gives about 0.5, while a restart per update would leave the time near 0.
  EXPECT_GT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f);  // kept playing
  a->SetInteger("Move", 10);
  Run(a, 0.5f);
  ASSERT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|Spin"));
  EXPECT_LT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.02f);  // re-entered every frame
}

TEST_F(AnimTest, NormalizedTimeWrapsOnLoopsAndStopsOnOthers) {
  std::string json = R"({"layers":[{"states":[{"name":"T|Loop","clip":"T|Loop"},{"name":"T|Once","clip":"T|Once"},
     {"name":"T|Fast","clip":"T|Loop","speed":2},{"name":"T|Forced","clip":"T|Once","loop":true}]}]})";
  Animator* a = MakeAnimator(json, {MakeClip("T|Loop", 1, true), MakeClip("T|Once", 1, false)});
  // The rows share one animator, and Play starts each from the beginning. T|Loop wraps 2.25 to
  // 0.25 and T|Once stops at 1. T|Fast covers 0.5 of its clip in 0.25 seconds at speed 2. T|Forced
  // sets loop on the state, which overrides its non-looping clip, so 1.5 wraps to 0.5.
  struct Row {
    const char* state;
    float seconds, expected;
    bool loop;
  } rows[] = {{"T|Loop", 2.25f, 0.25f, true}, {"T|Once", 2.25f, 1.0f, false}, {"T|Fast", 0.25f, 0.5f, true},
              {"T|Forced", 1.5f, 0.5f, true}};
  for (const Row& r : rows) {
    a->Play(r.state);
    Run(a, r.seconds);
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_NEAR(info.normalizedTime, r.expected, 0.011f) << r.state;
    EXPECT_EQ(info.loop, r.loop) << r.state;
    // The reported length is 1 second for T|Fast too, so the state's speed changes how fast time
    // advances but not the length.
    EXPECT_FLOAT_EQ(info.length, 1.0f) << r.state;
  }
}

TEST_F(AnimTest, StateNameAndTagTests) {
  std::string json = R"({"layers":[{"name":"Base Layer","states":[{"name":"Anky|Walk","tag":"Move","clip":"Anky|Walk"}]}]})";
  Animator* a = MakeAnimator(json, {MakeClip("Anky|Walk", 1, true)});
  a->Update(0.01f);
  AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Anky|Walk"));
  // The full path is the layer name, a dot and the whole state name. The bar inside the state name
  // separates nothing, so "Walk" alone does not match, and neither does a path with another
  // layer's name.
  EXPECT_TRUE(info.IsName("Base Layer.Anky|Walk"));
  EXPECT_FALSE(info.IsName("Walk"));
  EXPECT_FALSE(info.IsName("Other.Anky|Walk"));
  EXPECT_TRUE(info.IsTag("Move"));
  EXPECT_FALSE(info.IsTag("Idle"));
  EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Anky|Walk"));
  EXPECT_EQ(info.fullPathHash, Animator::StringToHash("Base Layer.Anky|Walk"));
  EXPECT_EQ(info.tagHash, Animator::StringToHash("Move"));
  EXPECT_NE(info.shortNameHash, Animator::StringToHash("Anky|Run"));
  // No transition: the next state matches no name and no tag, even the empty ones.
  AnimatorStateInfo next = a->GetNextAnimatorStateInfo(0);
  EXPECT_FALSE(next.IsName("Anky|Walk"));
  EXPECT_FALSE(next.IsName(""));
  EXPECT_FALSE(next.IsTag(""));
  // A bad layer logs and answers "nothing".
  EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(3).IsName("Anky|Walk"));
  EXPECT_TRUE(engine->log().Contains("no layer 3", LogLevel::Warning));
}

// Records each callback of the states it is attached to.
class RecordingBehaviour : public StateMachineBehaviour {
 public:
  RecordingBehaviour(std::vector<std::string>* log, std::string label) : log_(log), label_(std::move(label)) {}
  void OnStateEnter(Animator&, const AnimatorStateInfo& info, int) override { log_->push_back("enter " + info.name()); }
  // Folds a run of updates of one state into a single entry by looking at the last entry. Fifty
  // updates in a row leave one "update T|A", so the log stays short, and its last entry tells
  // which state was updated last.
  void OnStateUpdate(Animator&, const AnimatorStateInfo& info, int) override {
    if (log_->empty() || log_->back() != "update " + info.name()) log_->push_back("update " + info.name());
  }
  void OnStateExit(Animator&, const AnimatorStateInfo& info, int) override { log_->push_back("exit " + info.name()); }

 private:
  std::vector<std::string>* log_;
  std::string label_;
};

TEST_F(AnimTest, StateBehavioursEnterOnceUpdateAndExitInOrder) {
  std::vector<std::string> log;
  std::string seenLabel;
  // Registered before the animator is made, so the factory is known by the time the controller's
  // states ask for "Recorder".
  engine->System<AnimationSystem>().behaviours().Register(
      "Recorder", [&](const StateBehaviourParams& p) {
        // Overwritten by each creation, so the value left is that of the last behaviour made. The
        // test expects "b", which means the behaviours are made in the order the states are
        // listed.
        seenLabel = p.GetString("Label");
        return std::make_unique<RecordingBehaviour>(&log, p.GetString("Label"));
      });
  std::string json = R"({"parameters":[{"name":"Go","type":"trigger"}],"layers":[{"states":[
      {"name":"T|A","clip":"T|A","behaviours":[{"type":"Recorder","Label":"a"}],
       "transitions":[{"to":"T|B","duration":0.1,"conditions":[{"mode":"if","parameter":"Go"}]}]},
      {"name":"T|B","clip":"T|B","behaviours":[{"type":"Recorder","Label":"b"}],
       "transitions":[{"to":"T|A","duration":0,"conditions":[{"mode":"if","parameter":"Go"}]}]}]}]})";
  Animator* a = MakeAnimator(json, {MakeClip("T|A", 1, true), MakeClip("T|B", 1, true)});
  Run(a, 0.1f);
  a->SetTrigger("Go");
  // Long enough for the 0.1 second blend to finish, so T|A has been exited and T|B is the current
  // state before the trigger is set again.
  Run(a, 0.3f);
  a->SetTrigger("Go");
  Run(a, 0.1f);
  // T|A is entered twice, at the start and on the way back, but exited once, because the test ends
  // while it is playing.
  EXPECT_EQ(std::count(log.begin(), log.end(), "enter T|A"), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "enter T|B"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "exit T|A"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "exit T|B"), 1);
  // Finds the position of the nth match, counting from 0. The counter goes up only on a match,
  // since the comparison before it short-circuits. A missing entry gives -1, which sorts before
  // each real position, so a "less than" check could pass on it; the counts above are what prove
  // that the entries exist.
  auto pos = [&](const std::string& s, int nth = 0) {
    int seen = 0;
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i] == s && seen++ == nth) return static_cast<int>(i);
    return -1;
  };
  EXPECT_EQ(pos("enter T|A"), 0);
  EXPECT_LT(pos("enter T|B"), pos("exit T|A"));      // destination enters as the blend starts
  EXPECT_LT(pos("exit T|A"), pos("enter T|A", 1));   // the source leaves when it ends
  // The way back has duration 0, and even then the destination is entered before the source is
  // exited, the same order as with a blend.
  EXPECT_LT(pos("enter T|A", 1), pos("exit T|B"));
  EXPECT_EQ(log.back(), "update T|A");
  EXPECT_EQ(seenLabel, "b");  // authored settings reach the factory
}

TEST_F(AnimTest, UnregisteredBehaviourTypeIsLoggedAndTheStateStillPlays) {
  std::string json = R"({"layers":[{"states":[{"name":"T|A","clip":"T|A","behaviours":[{"type":"Nope"}]}]}]})";
  Animator* a = MakeAnimator(json, {MakeClip("T|A", 1, true, "Dino/root/neck")});
  Run(a, 0.5f);
  EXPECT_TRUE(engine->log().Contains("\"Nope\" is not registered", LogLevel::Warning));
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 0.011f);
}

// Receives events by the names given to Expose, in both forms: OnStep takes no argument, while
// OnHit is handed the event's argument and keeps its string so the test can see that it arrived.
class StepCounter : public Behaviour {
 public:
  StepCounter() {
    Expose("OnStep", &StepCounter::OnStep);
    Expose("OnHit", [this](const MethodArg& a) { hits.push_back(a.stringParameter); });
  }
  void OnStep() { ++steps; }
  int steps = 0;
  std::vector<std::string> hits;
};

TEST_F(AnimTest, AnimationEventCallsTheNamedMethodOncePerCycle) {
  auto walk = MakeClip("T|Walk", 1, true);
  walk->events.push_back({0.5f, "OnStep", {}});
  walk->events.push_back({0.0f, "OnHit", {"start", 0, 0, nullptr}});
  auto once = MakeClip("T|Once", 1, false);
  once->events.push_back({0.5f, "OnStep", {}});
  std::string json = R"({"layers":[{"states":[{"name":"T|Walk","clip":"T|Walk"},{"name":"T|Once","clip":"T|Once"}]}]})";
  Animator* a = MakeAnimator(json, {walk, once});
  auto* counter = a->gameObject()->AddComponent<StepCounter>();
  engine->RunFrames(1);
  // In 3.2 seconds the event at 0.5 is passed at 0.5, 1.5 and 2.5, which makes three steps. The
  // next would come at 3.5, so the extra frame run before this does not change the count.
  engine->RunSeconds(3.2);  // the animation system steps it at 60 frames a second
  EXPECT_EQ(counter->steps, 3);
  // The start event fires at entry and at each wrap: 0, 1, 2 and 3 seconds.
  EXPECT_EQ(counter->hits.size(), 4u);
  EXPECT_EQ(counter->hits.front(), "start");
  counter->steps = 0;
  a->Play("T|Once");
  // Three seconds is well past the end of the one-second clip. The event fires on the one pass
  // through 0.5 and must not fire again while the last frame is held.
  engine->RunSeconds(3.0);
  EXPECT_EQ(counter->steps, 1);
}

TEST_F(AnimTest, AnimationEventWithoutReceiverWarnsOnce) {
  auto walk = MakeClip("T|Walk", 0.5f, true);
  walk->events.push_back({0.5f, "EnterSleep", {}});
  Animator* a = MakeAnimator(R"({"layers":[{"states":[{"name":"T|Walk","clip":"T|Walk"}]}]})", {walk});
  // Two seconds take the half-second loop through about four cycles, so the event comes up
  // repeatedly while the log must hold a single line about it.
  Run(a, 2.0f);
  EXPECT_EQ(engine->log().Count("AnimationEvent \"EnterSleep\""), 1);
}

TEST_F(AnimTest, RootMotionMovesTheTransformAtTheClipSpeed) {
  auto walk = MakeClip("T|Walk", 1, true);
  walk->rootMotion.forwardSpeed = 2;
  walk->rootMotion.turnYawRate = 90;
  std::string json = R"({"parameters":[{"name":"Turn","type":"float"}],"layers":[{"states":[{"name":"T|Walk","clip":"T|Walk"}]}]})";
  Animator* a = MakeAnimator(json, {walk});
  Transform* t = a->transform();
  t->SetRotation(Quaternion::Euler(0, 90, 0));  // facing +X
  // "Turn" has no authored default and reads 0, so the yaw rate of 90 contributes nothing yet and
  // the path stays straight: 2 units a second for one second along +X.
  Run(a, 1.0f);
  EXPECT_NEAR(t->position().x, 2.0f, 1e-3f);
  EXPECT_NEAR(t->position().z, 0.0f, 1e-3f);
  // "Turn" scales the yaw rate: half a turn for one second is 45 degrees clockwise.
  a->SetFloat("Turn", 0.5f);
  Run(a, 1.0f);
  EXPECT_NEAR(Mathf::DeltaAngle(90, t->eulerAngles().y), 45.0f, 0.1f);
  // Bigger creatures take longer strides.
  a->SetFloat("Turn", 0);
  t->SetLocalScale({2, 2, 2});
  Vector3 before = t->position();
  Run(a, 0.5f);
  EXPECT_NEAR(Vector3::Distance(before, t->position()), 2.0f, 1e-3f);
}

// Steers the body itself from the animator's deltas, at half the clip's pace.
class HalfPaceMover : public Behaviour {
 public:
  // Called once per update, when deltaPosition holds the movement of that update alone. Adding
  // half of each delta sums to half the clip's speed.
  void OnAnimatorMove() override {
    auto* a = GetComponent<Animator>();
    transform()->SetPosition(transform()->position() + a->deltaPosition() * 0.5f);
    ++calls;
  }
  int calls = 0;
};

TEST_F(AnimTest, OnAnimatorMoveLetsABehaviourApplyTheMotion) {
  auto walk = MakeClip("T|Walk", 1, true);
  walk->rootMotion.forwardSpeed = 2;
  Animator* a = MakeAnimator(R"({"layers":[{"states":[{"name":"T|Walk","clip":"T|Walk"}]}]})", {walk});
  // With applyRootMotion off the callback still comes, and the behaviour alone moves the
  // transform: 2 units a second for one second, halved, is 1.
  a->applyRootMotion = false;
  auto* mover = a->gameObject()->AddComponent<HalfPaceMover>();
  Run(a, 1.0f);
  // Run steps the animator by 0.01 seconds, so one second is 100 updates with one callback for
  // each.
  EXPECT_EQ(mover->calls, 100);
  EXPECT_NEAR(a->transform()->position().z, 1.0f, 1e-3f);
}

TEST_F(AnimTest, RootMotionGoesToTheSinkOrNowhere) {
  auto walk = MakeClip("T|Walk", 1, true);
  walk->rootMotion.forwardSpeed = 3;
  Animator* a = MakeAnimator(R"({"layers":[{"states":[{"name":"T|Walk","clip":"T|Walk"}]}]})", {walk});
  float moved = 0;
  // A sink replaces the move of the transform: it is handed each update's movement and the
  // transform stays where it is. The lengths it receives add up to 3, the clip's speed over one
  // second.
  a->SetRootMotionSink([&](const Vector3& d, const Quaternion&, float) { moved += d.magnitude(); });
  Run(a, 1.0f);
  EXPECT_NEAR(moved, 3.0f, 1e-3f);
  EXPECT_NEAR(a->transform()->position().z, 0.0f, 1e-6f);
  // Turning applyRootMotion off silences the sink as well, so the sum stays at 3. The animator
  // goes on working out the movement, and deltaPosition shows the last update's share, 3 units a
  // second times 0.01 seconds.
  a->applyRootMotion = false;
  Run(a, 1.0f);
  EXPECT_NEAR(moved, 3.0f, 1e-3f);
  EXPECT_NEAR(a->deltaPosition().z, 0.03f, 1e-4f);  // still reported
}

TEST_F(AnimTest, RootMotionDrivesABodyAtTheClipSpeed) {
  auto walk = MakeClip("T|Walk", 1, true);
  walk->rootMotion.forwardSpeed = 2;
  Animator* a = MakeAnimator(R"({"layers":[{"states":[{"name":"T|Walk","clip":"T|Walk"}]}]})", {walk});
  auto* body = a->gameObject()->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  // The whole engine has to run here, not just the animator: the animator gives the body its
  // velocity and the physics steps turn that into movement. The position is therefore checked far
  // more loosely than the velocity.
  engine->RunSeconds(1.0);
  EXPECT_NEAR(body->velocity().z, 2.0f, 1e-3f);
  EXPECT_NEAR(a->transform()->position().z, 2.0f, 0.1f);  // the physics steps carried it
}

TEST_F(AnimTest, ClipPosesTheBonesWithInterpolationAndBlends) {
  auto bend = MakeClip("T|Bend", 1, false, "Dino/root/neck", 90);
  auto still = MakeClip("T|Still", 1, true, "Dino/root/neck", 0);
  std::string json = R"({"parameters":[{"name":"Go","type":"trigger"}],"layers":[{"states":[
      {"name":"T|Bend","clip":"T|Bend","transitions":[{"to":"T|Still","duration":1,"conditions":[{"mode":"if","parameter":"Go"}]}]},
      {"name":"T|Still","clip":"T|Still"}]}]})";
  Animator* a = MakeAnimator(json, {bend, still});
  Transform* neck = a->transform()->Find("Dino/root/neck");
  ASSERT_TRUE(neck);
  Run(a, 0.5f);
  // Both clips animate the neck, and it is counted once.
  EXPECT_EQ(a->boundBoneCount(), 1);
  // The clip turns the neck from 0 to 90 degrees over one second, so half a second gives 45 by
  // interpolation between its keys.
  EXPECT_NEAR(neck->localEulerAngles().x, 45.0f, 0.6f);
  Run(a, 1.0f);  // held at 90
  EXPECT_NEAR(neck->localEulerAngles().x, 90.0f, 0.6f);
  a->SetTrigger("Go");
  // The source clip is held at its last frame during the blend, so its side stays at 90 while the
  // weight moves to T|Still at 0. Half of the one-second blend gives 45.
  Run(a, 0.5f);  // half way from 90 to 0
  EXPECT_NEAR(neck->localEulerAngles().x, 45.0f, 1.0f);
}

// The animator keeps its bones as plain pointers between frames; a bone destroyed (or
// first moved out of the creature and then destroyed) must simply stop being animated.
TEST_F(AnimTest, ABoneDestroyedWhileAnimatingIsLeftAlone) {
  for (bool reparentFirst : {false, true}) {
    auto turn = MakeClip("T|Turn", 1, true, "Dino/root/neck", 90);
    Animator* a = MakeAnimator(R"({"layers":[{"states":[{"name":"T|Turn","clip":"T|Turn"}]}]})", {turn});
    Transform* neck = a->transform()->Find("Dino/root/neck");
    ASSERT_TRUE(neck);
    // A few frames first, so that the animator has bound its bones and holds a pointer to the neck
    // before it is taken away.
    engine->RunFrames(3);
    if (reparentFirst) {
      // Moves the neck out of the creature while it is still alive, so the later destroy happens
      // outside the animator's own hierarchy. The animator has to cope with a bone it can no
      // longer reach from its root.
      neck->SetParent(nullptr);
      engine->RunFrames(2);
    }
    Engine::Get().Destroy(neck->gameObject());
    engine->RunFrames(5);  // the frames after the destroy
    EXPECT_EQ(a->transform()->Find("Dino/root/neck"), nullptr);
    EXPECT_GT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0) << "it still plays";
    Engine::Get().Destroy(a->gameObject());
    engine->Step();
  }
}

TEST_F(AnimTest, MissingBoneIsReportedAndTheRestStillAnimates) {
  auto c = MakeClip("T|A", 1, true, "Dino/root/neck", 90);
  BoneCurve ghost;
  // The rig has no bone at this path. The curve must be listed and warned about, while the neck's
  // curve in the same clip still poses its bone: 45 degrees at half time.
  ghost.path = "Dino/root/tail9";
  ghost.rotation = {{0, Quaternion::identity()}};
  c->curves.push_back(ghost);
  Animator* a = MakeAnimator(R"({"layers":[{"states":[{"name":"T|A","clip":"T|A"}]}]})", {c});
  Run(a, 0.5f);
  EXPECT_EQ(a->missingBonePaths(), std::vector<std::string>{"Dino/root/tail9"});
  EXPECT_TRUE(engine->log().Contains("missing bone \"Dino/root/tail9\"", LogLevel::Warning));
  EXPECT_NEAR(a->transform()->Find("Dino/root/neck")->localEulerAngles().x, 45.0f, 0.6f);
}

// Sets a trigger in Update and reads the state and pose in LateUpdate of one frame.
class FrameProbe : public Behaviour {
 public:
  void Update() override {
    // The trigger is set in one chosen frame, and LateUpdate reads the state in that same frame.
    // Seeing T|B there means the animator ran in between; had it run before Update, the change
    // would show up a frame later.
    if (Time::frameCount() == fireFrame) GetComponent<Animator>()->SetTrigger("Go");
  }
  void LateUpdate() override {
    auto* a = GetComponent<Animator>();
    if (Time::frameCount() == fireFrame) sawNewState = a->GetCurrentAnimatorStateInfo(0).IsName("T|B");
    Transform* neck = transform()->Find("Dino/root/neck");
    lateAngle = neck->localEulerAngles().x;
    neck->SetLocalRotation(Quaternion::Euler(0, 0, 10));  // after-animation bend
  }
  int fireFrame = 3;
  bool sawNewState = false;
  float lateAngle = -1;
};

TEST_F(AnimTest, AnimationRunsAfterUpdateAndBeforeLateUpdate) {
  std::string json = R"({"parameters":[{"name":"Go","type":"trigger"}],"layers":[{"states":[
      {"name":"T|A","clip":"T|A","transitions":[{"to":"T|B","duration":0,"conditions":[{"mode":"if","parameter":"Go"}]}]},
      {"name":"T|B","clip":"T|B"}]}]})";
  Animator* a = MakeAnimator(json, {MakeClip("T|A", 1, true, "Dino/root/neck", 0),
                                    MakeClip("T|B", 1, true, "Dino/root/neck", 0)});
  auto* probe = a->gameObject()->AddComponent<FrameProbe>();
  // Counted from the current frame, since the frame counter need not start at 0 for this test. The
  // animator gets a few frames in T|A first, and the six frames run below include the one that
  // fires.
  probe->fireFrame = Time::frameCount() + 3;
  engine->RunFrames(6);
  EXPECT_TRUE(probe->sawNewState);
  // The animation wrote its pose (0) over last frame's bend before LateUpdate read it.
  EXPECT_NEAR(probe->lateAngle, 0.0f, 1e-3f);
}

TEST_F(AnimTest, CullingModesWhenUnseen) {
  std::string json = R"({"layers":[{"states":[{"name":"T|A","clip":"T|A"}]}]})";
  Animator* a = MakeAnimator(json, {MakeClip("T|A", 4, true, "Dino/root/neck", 90)});
  Transform* neck = a->transform()->Find("Dino/root/neck");
  a->SetVisible(false);
  a->cullingMode = AnimatorCullingMode::CullCompletely;
  // Completely culled, the clock stands still too: after a full second the state is still at time
  // 0.
  Run(a, 1.0f);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f, 1e-6f);
  a->cullingMode = AnimatorCullingMode::CullUpdateTransforms;
  // Here the time advances without the bones being written: one second of the four-second clip
  // gives 0.25, where the neck would be at 22.5 degrees but stays at 0.
  Run(a, 1.0f);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 0.01f);
  EXPECT_NEAR(neck->localEulerAngles().x, 0.0f, 1e-3f);  // bones untouched
  a->cullingMode = AnimatorCullingMode::AlwaysAnimate;
  // Still unseen, but now posed. The time goes on from the second counted while the bones were
  // untouched, so the clip is at half and the neck at 45 degrees rather than at the 22.5 of a
  // single second.
  Run(a, 1.0f);
  EXPECT_NEAR(neck->localEulerAngles().x, 45.0f, 0.6f);
}

TEST_F(AnimTest, SpeedScalesPlaybackAndDisableRestartsAtTheDefaultState) {
  std::string json = R"({"parameters":[{"name":"Go","type":"trigger"},{"name":"Move","type":"int","default":4}],
    "layers":[{"states":[
      {"name":"T|A","clip":"T|A","transitions":[{"to":"T|B","duration":0,"conditions":[{"mode":"if","parameter":"Go"}]}]},
      {"name":"T|B","clip":"T|B"}]}]})";
  Animator* a = MakeAnimator(json, {MakeClip("T|A", 1, true), MakeClip("T|B", 1, true)});
  engine->RunFrames(1);
  a->speed = 0.5f;
  a->SetTrigger("Go");
  a->SetInteger("Move", 1);
  // The instant transition is taken at the start of the run, so nearly all of it is spent in T|B:
  // half a second at half speed is 0.25 of the one-second clip.
  Run(a, 0.5f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|B"));
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 0.01f);
  a->SetEnabled(false);
  engine->RunFrames(2);
  // A disabled animator leaves the system's list, so the frames in between do not step it.
  EXPECT_EQ(engine->System<AnimationSystem>().animatorCount(), 0);
  a->SetEnabled(true);
  // The reset shows straight after enabling, with no update in between. The parameters go back as
  // well: Move returns to its authored default of 4, not to the 1 set above.
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("T|A"));
  EXPECT_EQ(a->GetInteger("Move"), 4);
}

TEST_F(AnimTest, ParametersKeepTheirAuthoredOrderAndDefaults) {
  std::string json = R"({"parameters":[{"name":"Attack","type":"bool"},{"name":"Pitch","type":"float","default":0.25},
     {"name":"Move","type":"int","default":-1},{"name":"Idle","type":"int"},{"name":"Turn","type":"float"},
     {"name":"Revival","type":"trigger"}],"layers":[{"states":[{"name":"T|A"}]}]})";
  // No clips are supplied and the state names none, so parameters have to work without anything to
  // play.
  Animator* a = MakeAnimator(json, {});
  std::vector<std::string> names;
  for (const auto& p : a->parameters()) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Attack", "Pitch", "Move", "Idle", "Turn", "Revival"}));
  // Parameters can be read by position too, counted from 0 in authored order, which makes that
  // order part of what callers may depend on. Index 5 is the sixth entry, "Revival".
  EXPECT_EQ(a->GetParameter(5).type, AnimatorControllerParameterType::Trigger);
  EXPECT_FLOAT_EQ(a->GetFloat("Pitch"), 0.25f);
  EXPECT_EQ(a->GetInteger("Move"), -1);
}

TEST_F(AnimTest, WrongParameterNameOrKindWarnsOnceAndChangesNothing) {
  Animator* a = MakeAnimator(R"({"parameters":[{"name":"Move","type":"int"}],"layers":[{"states":[{"name":"T|A"}]}]})", {});
  // Repeated so that a warning logged per call would be counted three times. One setter uses an
  // unknown name and the other a known name of the wrong kind, and each problem must be reported
  // once.
  for (int i = 0; i < 3; ++i) {
    a->SetBool("OnGround", true);
    a->SetFloat("Move", 2.5f);
  }
  EXPECT_EQ(engine->log().Count("\"OnGround\" does not exist"), 1);
  EXPECT_EQ(engine->log().Count("\"Move\" is a int, not a float"), 1);
  // The refused SetFloat leaves no trace: Move is neither 2 nor 3, the values a conversion of 2.5
  // might have given. Reading an unknown bool answers false.
  EXPECT_EQ(a->GetInteger("Move"), 0);
  EXPECT_FALSE(a->GetBool("OnGround"));
}

// The reason is a fragment that must occur somewhere in the error text, so the wording around it
// can change without breaking the row.
struct BadController {
  const char* json;
  const char* why;
};

class BadControllers : public AnimTest, public ::testing::WithParamInterface<BadController> {};

TEST_P(BadControllers, AreRejectedWithAReason) {
  std::string error;
  EXPECT_FALSE(AnimatorController::FromJson(GetParam().json, &error));
  EXPECT_NE(error.find(GetParam().why), std::string::npos) << error;
}

// Each row breaks one rule and is otherwise well formed, so the expected reason is the one that
// gets reported. The condition rows point their transition at the state itself for that reason:
// the destination exists, and the condition is the only thing left to refuse.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadControllers,
    ::testing::Values(
        BadController{"{ not json", "not valid JSON"},
        BadController{R"({"layers":[]})", "at least one layer"},
        BadController{R"({"layers":[{"states":[{"name":"A","transitions":[{"to":"B"}]}]}]})",
                      "unknown destination state \"B\""},
        BadController{R"({"layers":[{"states":[{"name":"A","transitions":[{"to":"A","conditions":[{"mode":"if","parameter":"X"}]}]}]}]})",
                      "unknown parameter \"X\""},
        BadController{R"({"parameters":[{"name":"B","type":"bool"}],"layers":[{"states":[{"name":"A","transitions":[{"to":"A","conditions":[{"mode":"greater","parameter":"B"}]}]}]}]})",
                      "does not fit bool parameter \"B\""},
        BadController{R"({"parameters":[{"name":"F","type":"float"}],"layers":[{"states":[{"name":"A","transitions":[{"to":"A","conditions":[{"mode":"equals","parameter":"F"}]}]}]}]})",
                      "greater or less"},
        BadController{R"({"parameters":[{"name":"M","type":"int"},{"name":"M","type":"int"}],"layers":[{"states":[{"name":"A"}]}]})",
                      "listed twice"},
        BadController{R"({"parameters":[{"name":"M","type":"integer"}],"layers":[{"states":[{"name":"A"}]}]})",
                      "unknown type \"integer\""},
        BadController{R"({"layers":[{"defaultState":"Z","states":[{"name":"A"}]}]})", "unknown default state"},
        BadController{R"({"layers":[{"states":[{"name":"A","speed":"fast"}]}]})", "controller"}));


// Creatures of one rig share what their bind works out; each must still animate its own
// bones, a creature missing a bone or having an extra one must bind on its own terms,
// and the creatures left after one is destroyed (or bound after) keep working.
TEST_F(AnimTest, CreaturesOfOneRigShareABindingButEachPosesItsOwnBones) {
  // Counts the behaviours made. One state carries the behaviour and four animators use the
  // controller, so a count below 4 would mean that animators share behaviour objects.
  int made = 0;
  engine->System<AnimationSystem>().behaviours().Register("Counter", [&](const StateBehaviourParams&) {
    ++made;
    return std::make_unique<StateMachineBehaviour>();
  });
  auto c = MakeClip("T|A", 1, true, "Dino/root/neck", 90);
  BoneCurve tail;
  tail.path = "Dino/root/tail";
  // The tail turns about Y and the neck about X, so a pose written to the wrong bone shows up as a
  // wrong angle instead of passing for the right one.
  tail.rotation = {{0, Quaternion::identity()}, {1, Quaternion::Euler(0, 90, 0)}};
  c->curves.push_back(tail);
  c->Finish();
  auto lib = std::make_shared<AnimationClipLibrary>();
  lib->Add(c);
  // One controller and one clip library serve all the creatures, so the only difference between
  // them is which bones they have.
  auto controller = Controller(R"({"layers":[{"states":[{"name":"T|A","clip":"T|A","behaviours":[{"type":"Counter"}]}]}]})");
  // Which of neck and tail each creature has.
  struct Case {
    bool neck, tail;
    std::vector<std::string> missing;
  };
  // The first two rigs are alike and can share a binding. The third has the same number of bones
  // but the other one of the two, so reusing the first binding would pose the wrong bone. The
  // fourth has both and must not inherit a missing path.
  const std::vector<Case> cases = {{true, false, {"Dino/root/tail"}},
                                   {true, false, {"Dino/root/tail"}},
                                   {false, true, {"Dino/root/neck"}},
                                   {true, true, {}}};
  auto build = [&](const Case& k) {
    GameObject* dino = GameObject::Create("Dino");
    // The curve paths start below the animator's own object, so "Dino/root/neck" needs a child
    // called "Dino" under the outer one.
    GameObject* inner = GameObject::Create("Dino", dino->transform());
    GameObject* root = GameObject::Create("root", inner->transform());
    if (k.neck) GameObject::Create("neck", root->transform());
    if (k.tail) GameObject::Create("tail", root->transform());
    Animator* a = dino->AddComponent<Animator>();
    a->SetClips(lib);
    a->SetController(controller);
    return a;
  };
  std::vector<Animator*> animators;
  // All four are built before the first update, so they are alive together when their bones are
  // posed and checked.
  for (const Case& k : cases) animators.push_back(build(k));
  for (size_t i = 0; i < animators.size(); ++i) animators[i]->Update(0.5f);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    Animator* a = animators[i];
    EXPECT_EQ(a->missingBonePaths(), cases[i].missing);
    EXPECT_EQ(a->boundBoneCount(), (cases[i].neck ? 1 : 0) + (cases[i].tail ? 1 : 0));
    if (cases[i].neck) EXPECT_NEAR(a->transform()->Find("Dino/root/neck")->localEulerAngles().x, 45.0f, 0.6f);
    if (cases[i].tail) EXPECT_NEAR(a->transform()->Find("Dino/root/tail")->localEulerAngles().y, 45.0f, 0.6f);
  }
  EXPECT_EQ(made, 4) << "every animator gets its own state behaviours";
  // Each animator warns about its own missing bones, as an animator alone would.
  EXPECT_EQ(engine->log().Count("missing bone \"Dino/root/tail\""), 2);
  EXPECT_EQ(engine->log().Count("missing bone \"Dino/root/neck\""), 1);

  // The first creature goes; the second, which shared its binding, keeps animating, and
  // one built afterwards binds and poses its own bones too.
  Engine::Get().Destroy(animators[0]->gameObject());
  // This frame also steps the creatures that remain, so from here on the second one's time is not
  // simply the sum of the Update calls in this test.
  engine->Step();
  // Built with the same bones as the creature just destroyed, so anything kept from that
  // creature's binding would be reused here and must not lead to its old bones.
  Animator* late = build(cases[0]);
  animators[1]->Update(0.25f);
  late->Update(0.25f);
  // The frame of the destroy moved the second creature on too: its angle follows its
  // time (within what a blend of two keys strays from an even turn).
  for (Animator* a : {animators[1], late}) {
    float expected = 90 * a->GetCurrentAnimatorStateInfo(0).normalizedTime;
    // Guards against a check that passes on an unmoved neck. The late creature has the smaller
    // angle: 0.25 of the clip's 90 degrees is 22.5, just above the bound.
    EXPECT_GT(expected, 20.0f);
    EXPECT_NEAR(a->transform()->Find("Dino/root/neck")->localEulerAngles().x, expected, 1.5f);
  }
  EXPECT_NE(late->transform()->Find("Dino/root/neck"), animators[1]->transform()->Find("Dino/root/neck"));
}

}  // namespace
}  // namespace animtest
