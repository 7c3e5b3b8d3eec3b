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

struct PermissionSettings {
  // Permissions the player (or a test) refuses, by name.
  std::vector<std::string> denied;
  // Frames until the answer of a request arrives.
  int answerFrames = 2;
};

class PermissionSystem final : public EngineSystem {
 public:
  explicit PermissionSystem(Engine& engine) : engine_(engine) {}
  PermissionSettings settings;

  bool HasUserAuthorizedPermission(const std::string& permission) const;
  // `onAnswer(permission, granted)` is called once, from the frame loop.
  void RequestUserPermission(const std::string& permission,
                             std::function<void(const std::string&, bool)> onAnswer);
  void OnUpdate() override;

 private:
  struct Pending {
    std::string permission;
    int framesLeft = 0;
    std::function<void(const std::string&, bool)> onAnswer;
  };
  bool IsDenied(const std::string& permission) const;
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
