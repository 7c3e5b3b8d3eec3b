/*
 * Extends the button's colour transition to its children. DoStateTransition turns the state into a
 * tint, and ColorTween fills the target lists if they are empty and fades each target to that
 * tint.
 */
#include "app/ButtonColorText.h"

#include "engine/core/GameObject.h"

using namespace engine;

void ButtonColorText::DoStateTransition(SelectionState state, bool instant) {
  Color tint = colors.normalColor;  // normal and selected look the same
  switch (state) {
    case SelectionState::Highlighted: tint = colors.highlightedColor; break;
    case SelectionState::Pressed: tint = colors.pressedColor; break;
    case SelectionState::Disabled: tint = colors.disabledColor; break;
    default: break;
  }
  if (!gameObject()->activeInHierarchy() || transition != Transition::ColorTint) return;
  // The multiplier scales alpha as well as the colour channels, so 0.5 also halves the opacity.
  const float m = colors.colorMultiplier;
  ColorTween(Color{tint.r * m, tint.g * m, tint.b * m, tint.a * m}, instant);
}

void ButtonColorText::ColorTween(const Color& targetColor, bool instant) {
  if (!targetGraphic) targetGraphic = GetComponent<Image>();
  // A list that already has entries is not searched again, so labels added later stay untinted
  // until it is emptied.
  if (text.empty())
    for (Text* t : GetComponentsInChildren<Text>(true)) text.emplace_back(t);
  if (images.empty())
    for (Image* i : GetComponentsInChildren<Image>(true)) images.emplace_back(i);
  const float duration = instant ? 0.0f : colors.fadeDuration;
  if (targetGraphic) targetGraphic->CrossFadeColor(targetColor, duration, true, true);
  for (auto& t : text)
    if (t) t->CrossFadeColor(targetColor, duration, true, true);
  for (auto& i : images)
    if (i) i->CrossFadeColor(targetColor, duration, true, true);
}
