// The runtime-permission bridge: what each policy holds before and after a request,
// and answers that arrive only on a later frame, once.
#include "engine/platform/Permission.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"

namespace engine {
namespace {

TEST(PermissionTest, EachPolicyHoldsAndAnswersAsSet) {
  // One policy setup, with what the query says before the request and what both the answer and the
  // query say afterwards.
  struct Case {
    const char* name;
    void (*configure)(PermissionSettings&);
    bool heldBefore;
    bool granted;
  };
  const std::vector<Case> cases = {
      {"not listed: asked, then granted", [](PermissionSettings&) {}, false, true},
      {"ask", [](PermissionSettings& s) { s.policies[Permission::Microphone] = PermissionPolicy::Ask; }, false, true},
      {"grant", [](PermissionSettings& s) { s.policies[Permission::Microphone] = PermissionPolicy::Grant; }, true,
       true},
      {"deny", [](PermissionSettings& s) { s.policies[Permission::Microphone] = PermissionPolicy::Deny; }, false,
       false},
      {"in the denied list", [](PermissionSettings& s) { s.denied.push_back(Permission::Microphone); }, false, false},
      {"denied list over a grant policy",
       [](PermissionSettings& s) {
         // Both settings name the same permission, and the denied list wins, even for the query
         // made before any request.
         s.policies[Permission::Microphone] = PermissionPolicy::Grant;
         s.denied.push_back(Permission::Microphone);
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto engine = MakeHeadlessEngine();
    // A reference, so the changes below reach the running system. They must be made before the
    // request for the row to test them.
    PermissionSystem& permissions = engine->System<PermissionSystem>();
    c.configure(permissions.settings);
    // With 3, the first two frames stay silent and the third delivers the answer.
    permissions.settings.answerFrames = 3;
    EXPECT_EQ(Permission::HasUserAuthorizedPermission(Permission::Microphone), c.heldBefore);

    std::vector<bool> answers;
    Permission::RequestUserPermission(Permission::Microphone, [&](const std::string& name, bool granted) {
      EXPECT_EQ(name, Permission::Microphone);
      answers.push_back(granted);
    });
    engine->RunFrames(2);
    EXPECT_TRUE(answers.empty()) << "the answer comes on the third frame, as from a system dialog";
    engine->RunFrames(1);
    // Comparing the whole list checks the value and that exactly one answer came.
    EXPECT_EQ(answers, std::vector<bool>{c.granted});
    EXPECT_EQ(Permission::HasUserAuthorizedPermission(Permission::Microphone), c.granted);
    engine->RunFrames(5);
    EXPECT_EQ(answers.size(), 1u) << "each request is answered once";
    // Other permissions are not touched by the microphone's settings.
    EXPECT_FALSE(Permission::HasUserAuthorizedPermission("android.permission.CAMERA"));
  }
}

TEST(PermissionTest, ASettingThatDeniesTakesAGrantedPermissionAway) {
  auto engine = MakeHeadlessEngine();
  std::optional<bool> answer;
  Permission::RequestUserPermission(Permission::Microphone, [&](const std::string&, bool granted) { answer = granted; });
  engine->RunFrames(3);
  ASSERT_EQ(answer, true);
  engine->System<PermissionSystem>().settings.denied.push_back(Permission::Microphone);
  // No frame runs between the new setting and this query, so the denial has to be looked up at
  // once rather than taken from the earlier grant.
  EXPECT_FALSE(Permission::HasUserAuthorizedPermission(Permission::Microphone));
}

TEST(PermissionTest, AnAnswerHandlerMayAskAgain) {
  auto engine = MakeHeadlessEngine();
  int answers = 0;
  // The handler captures itself by reference to pass itself on, so it needs a named std::function
  // that lives until the last answer. The second call sees a count of 2 and stops.
  std::function<void(const std::string&, bool)> handler = [&](const std::string& name, bool) {
    // This request is made while an answer is being delivered, so the system must cope with its
    // requests growing at that moment.
    if (++answers == 1) Permission::RequestUserPermission(name, handler);
  };
  Permission::RequestUserPermission(Permission::Microphone, handler);
  // Ten frames leave room for both rounds, and for a wrong third answer to show up.
  engine->RunFrames(10);
  EXPECT_EQ(answers, 2);
}

}  // namespace
}  // namespace engine
