/*
 * Keeps the interaction state of a widget and shows it as a tint. The pointer and selection
 * handlers change the flags and the pointer count, then call EvaluateAndTransition, which derives
 * one state from them through ComputeState and passes it to the virtual DoStateTransition. The
 * CanvasGroup result arrives separately through SetGroupsAllowInteraction, while IsInteractable
 * walks the parents afresh when asked.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::SetInteractable(bool value) {
  if (interactable_ == value) return;
  interactable_ = value;
  // Drops the press, so switching the widget on again does not show it as pressed.
  if (!value) isPointerDown_ = false;
  if (isActiveAndEnabled()) EvaluateAndTransition(false);
}

bool Selectable::IsInteractable() const {
  if (!interactable_) return false;
  for (const Transform* t = transform(); t; t = t->parent()) {
    for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      // A disabled group counts as absent: it neither blocks nor ends the walk.
      if (!g->isActiveAndEnabled()) continue;
      if (!g->interactable) return false;
      // Tested after the group's own flag, so a group that ignores its parents can still block
      // what is below it.
      if (g->ignoreParentGroups) return true;
    }
  }
  return true;
}

void Selectable::SetGroupsAllowInteraction(bool allow) {
  if (groupsAllow_ == allow) return;
  groupsAllow_ = allow;
  EvaluateAndTransition(false);
}

// The order is the priority: a selected widget under a pointer shows Selected, not Highlighted.
// Pressed also needs a pointer inside, so sliding off drops the pressed look and sliding back
// restores it.
SelectionState Selectable::ComputeState() const {
  if (!interactable_ || !groupsAllow_) return SelectionState::Disabled;
  if (IsPressed()) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (pointersInside_ > 0) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::EvaluateAndTransition(bool instant) {
  state_ = ComputeState();
  DoStateTransition(state_, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  if (transition != Transition::ColorTint) return;
  Graphic* g = targetGraphic.get();
  if (!g) return;
  Color c = colors.normalColor;
  switch (state) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  g->CrossFadeColor(c * colors.colorMultiplier, instant ? 0 : colors.fadeDuration, true, true);
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

// Enters and exits may have been missed while disabled, so the count restarts at zero.
void Selectable::OnEnable() {
  isPointerDown_ = false;
  pointersInside_ = 0;
  EvaluateAndTransition(true);
}

void Selectable::OnDisable() {
  isPointerDown_ = hasSelection_ = false;
  pointersInside_ = 0;
  // Back to normal at once, so a panel that was closed with a pressed button opens clean.
  if (transition == Transition::ColorTint && targetGraphic) targetGraphic->CrossFadeColor(colors.normalColor, 0, true, true);
  state_ = SelectionState::Normal;
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  isPointerDown_ = true;
  EvaluateAndTransition(false);
}

void Selectable::OnPointerUp(PointerEventData&) {
  isPointerDown_ = false;
  EvaluateAndTransition(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
  ++pointersInside_;
  EvaluateAndTransition(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
  // An exit can follow the reset in OnEnable without a matching enter; a negative count would
  // swallow the next hover.
  if (pointersInside_ > 0) --pointersInside_;
  EvaluateAndTransition(false);
}

void Selectable::OnSelect() {
  hasSelection_ = true;
  EvaluateAndTransition(false);
}

void Selectable::OnDeselect() {
  hasSelection_ = false;
  EvaluateAndTransition(false);
}

}  // namespace engine
