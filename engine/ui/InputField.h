#pragma once
// A single-line text entry. A press focuses it; typed text comes from the input layer
// (Input::inputString, fed by the backend's text events and by scripted `type`);
// Backspace deletes the last character; Return, Escape or a press elsewhere ends the
// edit and raises onEndEdit. The text never exceeds `characterLimit` characters
// (0 = no limit); control characters are dropped.
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Text;
class Image;

class InputField : public Selectable {
 public:
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;  // shown while the text is empty
  Ref<Image> caret;          // optional; blinks at the end of the text while focused
  int characterLimit = 0;
  float caretBlinkRate = 0.85f;  // blinks per second
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  void SetText(const std::string& value);  // cut to the limit; raises onValueChanged on change
  void SetTextWithoutNotify(const std::string& value);
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  // Text typed this frame; Update feeds it from the input layer.
  void ProcessTyping(const std::string& utf8, bool backspace, bool submit, bool cancel);

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnSelect() override;
  void OnDeselect() override;

 private:
  std::string Limit(const std::string& value) const;
  void Apply(const std::string& value, bool notify);
  void UpdateLabel();
  std::string text_;
  bool focused_ = false;
  double focusTime_ = 0;
};

}  // namespace engine
