#pragma once
// The talking scene's panel helpers: the game's interface theme (engine/ui/Theme.h)
// with the card, modal and button shapes these panels are built from.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiBuilder.h"

namespace engine {
class Button;
class Canvas;
class GameObject;
class Transform;
}  // namespace engine

namespace panels {

// The game's interface theme (engine/ui/Theme.h) under the names the panels use.
inline constexpr engine::Color kInk = engine::theme::kInk;
inline constexpr engine::Color kMuted = engine::theme::kMuted;
inline constexpr engine::Color kCard = engine::theme::kCard;
inline constexpr engine::Color kBlue = engine::theme::kBlue;
inline constexpr engine::Color kGreen = engine::theme::kGreen;
inline constexpr engine::Color kOrange = engine::theme::kOrange;
inline constexpr engine::Color kRed = engine::theme::kRed;
inline constexpr engine::Color kGrey = engine::theme::kGrey;
inline constexpr engine::Color kPurple = engine::theme::kPurple;
inline constexpr engine::Color kGold = engine::theme::kGold;

// The theme's rounded pictures, for the panels that draw their own shapes.
class PanelArt final : public engine::EngineSystem {
 public:
  explicit PanelArt(engine::Engine& engine) : engine_(engine) {}
  engine::SpritePtr Rounded(int width, int height, int radius);
  engine::SpritePtr Circle(int size) { return Rounded(size, size, size / 2); }

 private:
  engine::Engine& engine_;
};

// A box of `size` whose centre sits `centre` away from the `anchor` point of its
// parent (UiRect::At places the box's corner at that point instead).
engine::UiRect Box(engine::Vector2 anchor, engine::Vector2 centre, engine::Vector2 size);

// The canvas's transform, for builders that must not see the canvas header (its
// RenderMode clashes with the material's).
engine::Transform* CanvasTransform(engine::Canvas* canvas);

// A full-screen dimming backdrop named `name` that takes every touch (the theme's).
engine::GameObject* MakeModal(const std::string& name, engine::Transform* parent);
// An opaque rounded card with a soft shadow, of `size`, in the middle of `parent`;
// returns its transform.
engine::Transform* MakeCard(engine::Transform* parent, engine::Vector2 size, engine::Vector2 position = {});
// The theme's rounded button with its label (and an icon before it).
engine::Button* MakeLabelButton(const std::string& name, engine::Transform* parent, const engine::UiRect& rect,
                                engine::Color color, const std::string& label, int fontSize = 22,
                                engine::theme::Icon icon = engine::theme::Icon::None);

}  // namespace panels
