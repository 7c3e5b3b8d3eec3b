/*
 * Implements on/off switches and the groups that keep them exclusive. A click or a setter leads to
 * Toggle::Set, which changes the flag, lets an active group correct it or switch the others off,
 * fades the mark and only then raises the event. The group holds references to its toggles in
 * registration order and writes their flags directly, so both classes share the job of keeping a
 * single toggle on.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/ui/Graphic.h"

namespace engine {

Toggle::~Toggle() {
  if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
}

ToggleGroup* Toggle::group() const { return group_.get(); }

void Toggle::SetGroup(ToggleGroup* g) {
  if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
  group_ = g;
  if (g) {
    g->RegisterToggle(this);
    // Joining while on raises the change events of the toggles it switches off.
    if (isOn_ && isActiveAndEnabled()) g->NotifyToggleOn(this);
  }
}

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::Set(bool value, bool notify) {
  if (isOn_ == value) return;
  isOn_ = value;
  ToggleGroup* g = group_.get();
  if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
    // The group keeps one toggle on unless it may be switched off.
    if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
      isOn_ = true;
      g->NotifyToggleOn(this, notify);
    }
  }
  PlayEffect(toggleTransition == ToggleTransition::None);
  if (notify && isOn_ == value) onValueChanged.Invoke(isOn_);
}

void Toggle::PlayEffect(bool instant) {
  if (Graphic* gr = graphic.get()) gr->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.get()) {
    g->RegisterToggle(this);
    if (isOn_) g->NotifyToggleOn(this, false);
  }
  PlayEffect(true);
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
}

// Set returns early for a toggle built as off, so a mark assigned after creation gets its alpha
// here.
void Toggle::Start() { PlayEffect(true); }

void ToggleGroup::RegisterToggle(Toggle* t) {
  for (auto& r : toggles_)
    if (r.get() == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
  std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return r.get() == t || !r; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
  // Iterates a copy, because a handler may add or remove toggles.
  auto copy = toggles_;
  for (auto& r : copy) {
    Toggle* t = r.get();
    if (!t || t == on || !t->isOn_) continue;
    // Direct, so the group does not refuse the switch-off it asked for.
    t->isOn_ = false;
    t->PlayEffect(t->toggleTransition == Toggle::ToggleTransition::None);
    if (notify) t->onValueChanged.Invoke(false);
  }
}

// Disabled toggles stay registered and still count.
bool ToggleGroup::AnyTogglesOn() const {
  for (auto& r : toggles_)
    if (r && r->isOn()) return true;
  return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (r && r->isOn()) out.push_back(r.get());
  return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
  for (auto& r : toggles_)
    if (r && r->isOn()) return r.get();
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  bool old = allowSwitchOff;
  // Without this, Set would refuse to switch off the last toggle.
  allowSwitchOff = true;
  auto copy = toggles_;
  for (auto& r : copy)
    if (Toggle* t = r.get()) t->Set(false, notify);
  allowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
  // Quietly: a group that appears with a panel only shows a state; handlers are for the
  // player's own presses (a time panel must not pick the morning when it opens).
  std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
  // Dead references are gone by now, so front() can be dereferenced.
  if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty()) {
    toggles_.front()->SetIsOnWithoutNotify(true);
    return;
  }
  auto on = ActiveToggles();
  // The earliest registered toggle stays on, whatever allowSwitchOff says.
  for (size_t i = 1; i < on.size(); ++i) on[i]->SetIsOnWithoutNotify(false);
}

void ToggleGroup::Start() { EnsureValidState(); }

}  // namespace engine
