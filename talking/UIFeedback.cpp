/*
 * Keeps the submit button in step with the text field and passes the finished text to UIOutDoor,
 * which closes the form and sends it. The change handler lives only while the form is enabled.
 */
#include "talking/UIFeedback.h"

#include "app/AnalyticsManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "talking/UIOutDoor.h"

using namespace engine;

UIFeedback::UIFeedback() {
  Expose("Close", &UIFeedback::Close);
  Expose("Submit", &UIFeedback::Submit);
}

void UIFeedback::OnEnable() {
  // A zero id means not subscribed, so the handler is added once per opening.
  if (_InputField && inputHandler_ == 0)
    inputHandler_ = _InputField->onValueChanged.Add([this](const std::string& t) { OnInputChanged(t); }, this);
  Refresh();
}

void UIFeedback::OnDisable() {
  if (_InputField && inputHandler_ != 0) _InputField->onValueChanged.Remove(inputHandler_);
  inputHandler_ = 0;
}

void UIFeedback::OnInputChanged(const std::string& text) {
  if (ButtonSubmit) ButtonSubmit->SetInteractable(!text.empty());
}

// Applies the rule to text already in the field; a missing field counts as empty.
void UIFeedback::Refresh() { OnInputChanged(_InputField ? _InputField->text() : std::string()); }

void UIFeedback::Close() {
  if (UIOutDoor::instance) UIOutDoor::instance->HideFeedBackPanel();
}

void UIFeedback::Submit() {
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->TrackEventDesign("Click:SubmitFeedback");
  std::string text = _InputField ? _InputField->text() : std::string();
  if (UIOutDoor::instance) {
    UIOutDoor::instance->HideFeedBackPanel();
    UIOutDoor::instance->FeedBack(text);
  }
}
