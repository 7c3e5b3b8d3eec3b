#pragma once
// The look shared by the talking scene's panels: colours, rounded cards and buttons
// with a darker outline, and the modal backdrop that keeps touches off the scene.
#include <map>
#include <string>
#include <tuple>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiBuilder.h"

namespace engine {
class Button;
class Canvas;
class GameObject;
class Transform;
}  // namespace engine

namespace panels {

inline constexpr engine::Color kInk{0.12f, 0.14f, 0.18f, 1};
inline constexpr engine::Color kMuted{0.35f, 0.37f, 0.42f, 1};
inline constexpr engine::Color kCard{0.97f, 0.95f, 0.88f, 1};
inline constexpr engine::Color kBlue{0.25f, 0.55f, 0.85f, 1};
inline constexpr engine::Color kGreen{0.30f, 0.68f, 0.35f, 1};
inline constexpr engine::Color kOrange{0.91f, 0.49f, 0.20f, 1};
inline constexpr engine::Color kRed{0.85f, 0.30f, 0.28f, 1};
inline constexpr engine::Color kGrey{0.52f, 0.55f, 0.60f, 1};
inline constexpr engine::Color kPurple{0.55f, 0.40f, 0.78f, 1};
inline constexpr engine::Color kGold{0.96f, 0.76f, 0.20f, 1};

// Rounded rectangles drawn once per size and kept for the engine's life.
class PanelArt final : public engine::EngineSystem {
 public:
  explicit PanelArt(engine::Engine&) {}
  // White inside, a darker rim; tinted by the Image colour.
  engine::SpritePtr Rounded(int width, int height, int radius);
  // A filled circle with a darker rim.
  engine::SpritePtr Circle(int size) { return Rounded(size, size, size / 2); }

 private:
  std::map<std::tuple<int, int, int>, engine::SpritePtr> cache_;
};

// A box of `size` whose centre sits `centre` away from the `anchor` point of its
// parent (UiRect::At places the box's corner at that point instead).
engine::UiRect Box(engine::Vector2 anchor, engine::Vector2 centre, engine::Vector2 size);

// The canvas's transform, for builders that must not see the canvas header (its
// RenderMode clashes with the material's).
engine::Transform* CanvasTransform(engine::Canvas* canvas);

// A full-screen, see-through dark backdrop named `name` that takes every touch.
engine::GameObject* MakeModal(const std::string& name, engine::Transform* parent);
// A rounded card of `size` in the middle of `parent`; returns its transform.
engine::Transform* MakeCard(engine::Transform* parent, engine::Vector2 size, engine::Vector2 position = {});
// A rounded button with a white label.
engine::Button* MakeLabelButton(const std::string& name, engine::Transform* parent, const engine::UiRect& rect,
                                engine::Color color, const std::string& label, int fontSize = 22);

}  // namespace panels
