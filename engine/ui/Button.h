#pragma once
// A push button: `onClick` is raised once when a press that began on the button is
// released on it, while the button is interactable.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  // Raises onClick as a click would (scripted taps, keyboard submit).
  void Press();
};

}  // namespace engine
