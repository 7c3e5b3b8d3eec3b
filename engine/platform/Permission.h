#pragma once
// The runtime-permission bridge. On a phone the answer to a request comes back later,
// from the system dialog; here the desktop grants unless a setting denies, and the
// answer still arrives on a later frame so the game's waiting path is the one used.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

enum class PermissionPolicy {
  // Not held until the game asks; the request is answered with a grant.
  Ask,
  // Held from the start, as for an app the player allowed before.
  Grant,
  // Refused: not held, and every request is answered with a refusal.
  Deny,
};

struct PermissionSettings {
  // Permissions the player (or a test) refuses, by name; the same as a Deny policy.
  std::vector<std::string> denied;
  // How each named permission behaves; a permission not listed here is Ask.
  std::map<std::string, PermissionPolicy> policies;
  // Frames until the answer of a request arrives.
  int answerFrames = 2;
};

class PermissionSystem final : public EngineSystem {
 public:
  explicit PermissionSystem(Engine& engine) : engine_(engine) {}
  PermissionSettings settings;

  // True once a request was granted, or from the start for a Grant policy; a Deny
  // setting takes a permission away again at once.
  bool HasUserAuthorizedPermission(const std::string& permission) const;
  // Marks a permission as held without asking (a run that skips the start screen, tests).
  // A denied permission stays denied.
  void Grant(const std::string& permission);
  // `onAnswer(permission, granted)` is called once, from the frame loop (systems'
  // update, `answerFrames` frames later), never from inside this call.
  void RequestUserPermission(const std::string& permission,
                             std::function<void(const std::string&, bool)> onAnswer);
  void OnUpdate() override;

 private:
  struct Pending {
    std::string permission;
    int framesLeft = 0;
    std::function<void(const std::string&, bool)> onAnswer;
  };
  PermissionPolicy PolicyOf(const std::string& permission) const;
  Engine& engine_;
  std::map<std::string, bool> answered_;
  std::vector<Pending> pending_;
};

namespace Permission {
inline constexpr const char* Microphone = "android.permission.RECORD_AUDIO";
bool HasUserAuthorizedPermission(const std::string& permission);
void RequestUserPermission(const std::string& permission, std::function<void(const std::string&, bool)> onAnswer);
}  // namespace Permission

}  // namespace engine
