#pragma once
// The talking scene's interface: the canvas, the action buttons, the voice button and
// the voice panel with its UIMixer. Kept apart from the 3D set-up (and its headers).
namespace engine {
class Canvas;
}
class PlayerAniController;
class UIMixer;

namespace outdoor {

struct OutDoorInterface {
  engine::Canvas* canvas = nullptr;
  UIMixer* mixer = nullptr;  // its groups are left for the caller
};

// `hunts`: the fifth action is a hunt rather than a meal (the raptor).
OutDoorInterface BuildOutDoorInterface(PlayerAniController* player, bool hunts);

}  // namespace outdoor
