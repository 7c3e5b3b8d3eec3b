/*
 * Keeps an edited string, its label, its placeholder and its caret in step. Text from scripts and
 * from typing both goes through Apply, which filters and cuts it, refreshes the label and raises
 * onValueChanged when asked. Selection, deselection and disabling switch the focus, and only a
 * focused field takes typing in Update.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

// Counts code points, not bytes, so a cut cannot split a multi-byte character. Skipped control
// characters do not use up the limit.
std::string InputField::Limit(const std::string& value) const {
  std::string out;
  int count = 0;
  for (uint32_t cp : DecodeUtf8(value)) {
    // Single line: breaks and other control characters have no place in the text.
    if (cp < 0x20 || cp == 0x7F) continue;
    if (characterLimit > 0 && count >= characterLimit) break;
    AppendUtf8(out, cp);
    ++count;
  }
  return out;
}

void InputField::Apply(const std::string& value, bool notify) {
  std::string v = Limit(value);
  // Compared after limiting, so typing into a full field raises no event. The label is still
  // refreshed, in case something else changed it.
  if (v == text_) {
    UpdateLabel();
    return;
  }
  text_ = std::move(v);
  UpdateLabel();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(const std::string& value) { Apply(value, true); }
void InputField::SetTextWithoutNotify(const std::string& value) { Apply(value, false); }

void InputField::UpdateLabel() {
  if (Text* t = textComponent.get()) t->text = text_;
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  if (focused_) return;
  focused_ = true;
  // The blink phase counts from here, so the caret starts out visible.
  focusTime_ = gameObject()->engine().time().unscaledTime;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a listener that disables or deactivates the field cannot raise
  // onEndEdit a second time.
  focused_ = false;
  if (Image* c = caret.get()) c->SetEnabled(false);
  onEndEdit.Invoke(text_);
}

void InputField::ProcessTyping(const std::string& utf8, bool backspace, bool submit, bool cancel) {
  if (!focused_) return;
  std::string next = text_;
  bool ended = submit || cancel;
  for (uint32_t cp : DecodeUtf8(utf8)) {
    if (cp == '\b') {
      backspace = true;
      continue;
    }
    if (cp == '\n' || cp == '\r') {
      ended = true;
      break;
    }
    if (cp < 0x20 || cp == 0x7F) continue;
    AppendUtf8(next, cp);
  }
  // Runs after the typed characters are appended and before the limit is applied: "ab" plus "c"
  // and a backspace gives "ab". A Backspace key and a '\b' in the same call remove one character
  // between them.
  if (backspace) {
    auto cps = DecodeUtf8(next);
    if (!cps.empty()) {
      cps.pop_back();
      next.clear();
      for (uint32_t cp : cps) AppendUtf8(next, cp);
    }
  }
  // Must precede the deactivation below, so onEndEdit receives the final text.
  Apply(next, true);
  if (ended) {
    DeactivateInputField();
    if (auto* es = gameObject()->engine().FindSystem<EventSystem>())
      if (es->currentSelectedGameObject() == gameObject()) es->SetSelectedGameObject(nullptr);
  }
}

void InputField::Start() { UpdateLabel(); }

void InputField::Update() {
  if (!focused_) {
    if (Image* c = caret.get()) c->SetEnabled(false);
    return;
  }
  InputState& in = gameObject()->engine().System<InputState>();
  ProcessTyping(in.inputString(), in.GetKeyDown(KeyCode::Backspace), in.GetKeyDown(KeyCode::Return),
                in.GetKeyDown(KeyCode::Escape));
  Image* c = caret.get();
  Text* t = textComponent.get();
  if (!c || !t) return;
  double since = gameObject()->engine().time().unscaledTime - focusTime_;
  // Focus is tested again because ProcessTyping may just have ended the edit. The caret shows in
  // the first half of each cycle, about 0.59 s of 1.18 s at rate 0.85; a rate of 0 or less keeps
  // it steady.
  bool on = !focused_ ? false : caretBlinkRate <= 0 || std::fmod(since * caretBlinkRate, 1.0) < 0.5;
  c->SetEnabled(on);
  if (!focused_) return;
  // The caret stands after the last character of the last line.
  TextLayout layout = t->GetLayout();
  RectTransform* crt = c->rectTransform();
  Rect tr = t->rectTransform()->rect();
  float x = 0, baseline = tr.height / 2;
  if (!layout.lines.empty()) {
    x = layout.lines.back().x + layout.lines.back().width;
    baseline = layout.lines.back().baseline;
  }
  // Zero anchors and pivot make anchoredPosition the offset between the lower-left corners of
  // parent and caret.
  crt->anchorMin = crt->anchorMax = {0, 0};
  crt->pivot = {0, 0};
  crt->sizeDelta = {2, static_cast<float>(t->fontSize)};
  // Starts a fifth of the font size below the baseline to cover descenders: 4 units at size 20.
  crt->anchoredPosition = {x + 1, baseline - t->fontSize * 0.2f};
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

void InputField::OnSelect() {
  Selectable::OnSelect();
  ActivateInputField();
}

void InputField::OnDeselect() {
  Selectable::OnDeselect();
  DeactivateInputField();
}

}  // namespace engine
