#pragma once
// The base of the interactive widgets: interactable flag, colour-tint transitions over
// a target graphic, pointer-inside / pressed / selected state. A widget that is not
// interactable (itself or through a CanvasGroup above it) takes no press or click but
// still blocks pointers from what lies behind it.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class Graphic;

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
  Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;  // seconds of unscaled time
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  enum class Transition { None, ColorTint };

  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool value);
  // Own flag and every CanvasGroup above (up to one that ignores its parents).
  bool IsInteractable() const;
  SelectionState currentSelectionState() const { return state_; }
  bool IsPressed() const { return isPointerDown_ && pointersInside_ > 0; }

  // Without a target graphic set, the graphic on the same object is tinted.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;

  // Called by the layout pass with the canvas groups' interactable state, so a group
  // switched off shows the disabled colour.
  void SetGroupsAllowInteraction(bool allow);

 protected:
  // The visual step for a state; the default tints `targetGraphic` with the colour
  // block. Override for other looks (sprite swaps, scale pops).
  virtual void DoStateTransition(SelectionState state, bool instant);
  void EvaluateAndTransition(bool instant);

 private:
  SelectionState ComputeState() const;
  bool interactable_ = true;
  bool groupsAllow_ = true;
  int pointersInside_ = 0;  // the mouse hovering and fingers can be inside at once
  bool isPointerDown_ = false;
  bool hasSelection_ = false;
  SelectionState state_ = SelectionState::Normal;
};

}  // namespace engine
