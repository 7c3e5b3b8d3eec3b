/*
 * Answers permission questions from two sources: the settings, read afresh at each call, and the
 * answers remembered in answered_. A request waits in pending_ until OnUpdate has counted its
 * frames down; its answer is then stored, logged and passed to the callback. The free functions at
 * the end forward to the current engine's system.
 */
#include "engine/platform/Permission.h"

#include <algorithm>

namespace engine {

PermissionPolicy PermissionSystem::PolicyOf(const std::string& permission) const {
  // The denied list is looked at first, so a name that is also listed as Grant in policies is
  // still refused.
  if (std::find(settings.denied.begin(), settings.denied.end(), permission) != settings.denied.end())
    return PermissionPolicy::Deny;
  const auto it = settings.policies.find(permission);
  return it == settings.policies.end() ? PermissionPolicy::Ask : it->second;
}

bool PermissionSystem::HasUserAuthorizedPermission(const std::string& permission) const {
  const PermissionPolicy policy = PolicyOf(permission);
  if (policy == PermissionPolicy::Deny) return false;
  if (policy == PermissionPolicy::Grant) return true;
  auto it = answered_.find(permission);
  return it != answered_.end() && it->second;
}

void PermissionSystem::Grant(const std::string& permission) {
  answered_[permission] = PolicyOf(permission) != PermissionPolicy::Deny;
}

void PermissionSystem::RequestUserPermission(const std::string& permission,
                                             std::function<void(const std::string&, bool)> onAnswer) {
  // A setting of 0 or less still waits for one update; with 2, the second OnUpdate answers.
  pending_.push_back({permission, std::max(1, settings.answerFrames), std::move(onAnswer)});
}

void PermissionSystem::OnUpdate() {
  if (pending_.empty()) return;
  // Due requests leave pending_ before a callback runs: a callback may request again, and that
  // push_back would invalidate the iterator of this loop.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (--it->framesLeft <= 0) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& p : due) {
    // The policy is read now, not at the request, so a denial set during the wait counts.
    bool granted = PolicyOf(p.permission) != PermissionPolicy::Deny;
    answered_[p.permission] = granted;
    engine_.log().Write(LogLevel::Info, "permission " + p.permission + (granted ? " granted" : " denied"));
    if (p.onAnswer) p.onAnswer(p.permission, granted);
  }
}

namespace Permission {
bool HasUserAuthorizedPermission(const std::string& permission) {
  return Engine::Get().System<PermissionSystem>().HasUserAuthorizedPermission(permission);
}
void RequestUserPermission(const std::string& permission, std::function<void(const std::string&, bool)> onAnswer) {
  Engine::Get().System<PermissionSystem>().RequestUserPermission(permission, std::move(onAnswer));
}
}  // namespace Permission

}  // namespace engine
