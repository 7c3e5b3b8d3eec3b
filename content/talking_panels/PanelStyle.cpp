/*
 * Thin wrappers that give the panels' boxes, cards, backdrops and buttons the theme's look. Cards
 * also get a component that shrinks them on narrow screens.
 */
#include "content/talking_panels/PanelStyle.h"

#include <algorithm>
#include <cmath>

#include "content/talking_panels/ScreenFit.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace panels {

SpritePtr PanelArt::Rounded(int width, int height, int radius) {
  return engine_.System<theme::ThemeArt>().Rounded(width, height, radius);
}

UiRect Box(Vector2 anchor, Vector2 centre, Vector2 size) {
  UiRect r = UiRect::At(anchor, centre, size);
  // With the pivot in the middle, the offset from the anchor places the box's centre instead of a
  // corner.
  r.pivot = {0.5f, 0.5f};
  return r;
}

Transform* CanvasTransform(Canvas* canvas) { return canvas ? canvas->transform() : nullptr; }

GameObject* MakeModal(const std::string& name, Transform* parent) { return theme::MakeBackdrop(name, parent); }

Transform* MakeCard(Transform* parent, Vector2 size, Vector2 position) {
  Image* card = theme::MakePanel("Card", parent, UiRect::Centered(position, size), kCard);
  // Reserves 16 units on either side of a centred card, so a 300-unit card begins to shrink once
  // the screen is narrower than 332 units.
  FitToScreenWidth(card->gameObject(), size.x, 2 * 16);
  return card->transform();
}

Button* MakeLabelButton(const std::string& name, Transform* parent, const UiRect& rect, Color color,
                        const std::string& label, int fontSize, theme::Icon icon) {
  return theme::MakeButton(name, parent, rect, color, label, fontSize, icon);
}

}  // namespace panels
