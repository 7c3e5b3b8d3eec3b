#pragma once
// The feedback form: a text field and a submit button that is only pressable while
// there is text to send.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class InputField;
}  // namespace engine

class UIFeedback : public engine::Behaviour {
 public:
  engine::Ref<engine::Button> ButtonSubmit;
  engine::Ref<engine::InputField> _InputField;

  UIFeedback();
  void OnEnable() override;
  void OnDisable() override;
  void OnInputChanged(const std::string& text);
  void Close();
  void Submit();

 private:
  void Refresh();
  int inputHandler_ = 0;
};
