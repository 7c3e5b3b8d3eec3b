/*
 * Builds ready-wired interface objects in code: canvases, images, texts and the controls made of
 * several children. UiRect describes a placement, NewObject turns it into an object on the UI
 * layer, and the larger builders add components and child images and then connect the references
 * the component needs. The toggle, slider and input field take their rounded pictures from
 * theme::Style, while the theme's own builders call back into the plain ones here. Returned
 * pointers are to components on objects attached under the given parent.
 */
#include "engine/ui/UiBuilder.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Theme.h"
#include "engine/ui/Toggle.h"

namespace engine {

// One value serves as anchor and pivot, so the same corner of object and parent is lined up.
// At({1, 1}, {-10, -10}, size) puts the top right corner 10 units in from the parent's.
UiRect UiRect::At(Vector2 anchor, Vector2 position, Vector2 size) {
  UiRect r;
  r.anchorMin = r.anchorMax = r.pivot = anchor;
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return r;
}

UiRect UiRect::Fill(float inset) { return Stretch({0, 0}, {1, 1}, {inset, inset}, {-inset, -inset}); }

// The offsets are measured from the two anchors to the matching corners. With anchors {0, 0} and
// {1, 1}, offsets {46, 0} and {0, 0} give sizeDelta (-46, 0) and position (23, 0): in a parent 200
// wide, the object runs from 46 to 200.
UiRect UiRect::Stretch(Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin, Vector2 offsetMax) {
  UiRect r;
  r.anchorMin = anchorMin;
  r.anchorMax = anchorMax;
  r.pivot = {0.5f, 0.5f};
  r.sizeDelta = offsetMax - offsetMin;
  r.anchoredPosition = (offsetMin + offsetMax) * 0.5f;
  return r;
}

void UiRect::ApplyTo(RectTransform& rt) const {
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.pivot = pivot;
  rt.anchoredPosition = anchoredPosition;
  rt.sizeDelta = sizeDelta;
}

namespace ui {

namespace {
// Falls back to layer 5 when no engine is running or it knows no layer called "UI".
int UiLayer() {
  Engine* e = Engine::Current();
  int layer = e ? e->NameToLayer("UI") : -1;
  return layer >= 0 ? layer : 5;
}

GameObject* NewObject(const std::string& name, Transform* parent, const UiRect& rect) {
  GameObject* go = GameObject::Create(name, parent);
  go->SetLayer(UiLayer());
  rect.ApplyTo(*RectTransform::Of(go));
  return go;
}

Text* Label(Transform* parent, const std::string& name, const std::string& text, int fontSize, Color color,
            TextAnchor alignment, const UiRect& rect) {
  return MakeText(name, parent, rect, text, fontSize, color, alignment);
}
}  // namespace

// Created without a parent, so it is the root of its own tree. Sizes below it are in units of
// referenceResolution, which the scaler fits to the screen.
Canvas* MakeCanvas(const std::string& name, Vector2 referenceResolution, float match, int sortingOrder) {
  GameObject* go = GameObject::Create(name);
  go->SetLayer(UiLayer());
  RectTransform::Of(go);
  auto* canvas = go->AddComponent<Canvas>();
  canvas->sortingOrder = sortingOrder;
  auto* scaler = go->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = referenceResolution;
  scaler->matchWidthOrHeight = match;
  return canvas;
}

RectTransform* MakeRect(const std::string& name, Transform* parent, const UiRect& rect) {
  return RectTransform::Of(NewObject(name, parent, rect));
}

// Plain and without a shadow; theme::MakePanel starts from this and adds the rounding.
Image* MakePanel(const std::string& name, Transform* parent, const UiRect& rect, Color color) {
  return MakeImage(name, parent, rect, color);
}

Image* MakeImage(const std::string& name, Transform* parent, const UiRect& rect, Color color, SpritePtr sprite) {
  GameObject* go = NewObject(name, parent, rect);
  auto* img = go->AddComponent<Image>();
  img->color = color;
  img->sprite = std::move(sprite);
  return img;
}

RawImage* MakeRawImage(const std::string& name, Transform* parent, const UiRect& rect, TexturePtr texture) {
  GameObject* go = NewObject(name, parent, rect);
  auto* img = go->AddComponent<RawImage>();
  img->texture = std::move(texture);
  return img;
}

Text* MakeText(const std::string& name, Transform* parent, const UiRect& rect, const std::string& text, int fontSize,
               Color color, TextAnchor alignment) {
  GameObject* go = NewObject(name, parent, rect);
  auto* t = go->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = alignment;
  // Texts let presses through to the button or field beneath; MakeToggle turns this back on for
  // its label.
  t->raycastTarget = false;
  return t;
}

// Image and Button sit on the same object, which is how the theme's builders find the Image again
// with GetComponent. An empty label creates no child.
Button* MakeButton(const std::string& name, Transform* parent, const UiRect& rect, Color color,
                   const std::string& label, int fontSize) {
  Image* bg = MakeImage(name, parent, rect, color);
  auto* b = bg->gameObject()->AddComponent<Button>();
  b->targetGraphic = bg;
  if (!label.empty())
    Label(bg->transform(), "Text", label, fontSize, Color::black(), TextAnchor::MiddleCenter, UiRect::Fill(4));
  return b;
}

Toggle* MakeToggle(const std::string& name, Transform* parent, const UiRect& rect, const std::string& label, bool isOn,
                   ToggleGroup* group) {
  GameObject* go = NewObject(name, parent, rect);
  auto* t = go->AddComponent<Toggle>();
  // A stretched rect has a zero or negative height in sizeDelta, so a default of 40 sizes the box.
  float box = rect.sizeDelta.y > 0 ? rect.sizeDelta.y : 40;
  Image* bg = MakeImage("Background", go->transform(), UiRect::At({0, 0.5f}, {0, 0}, {box, box}), Color::white());
  Image* check = MakeImage("Checkmark", bg->transform(), UiRect::Fill(box * 0.16f), theme::kGreen);
  check->raycastTarget = false;
  // Rounded like every other control; the mark is a filled green dot that fades in.
  theme::Style(bg, {box, box}, static_cast<int>(box * 0.3f), false);
  // The mark is inset by 0.16 of the box on each side, which leaves 0.68 of it; change the two
  // factors together.
  theme::Style(check, {box * 0.68f, box * 0.68f}, static_cast<int>(box * 0.22f), false);
  t->targetGraphic = bg;
  t->graphic = check;
  if (!label.empty()) {
    // Tapping the label switches the toggle too.
    Text* text = Label(go->transform(), "Label", label, static_cast<int>(box * 0.55f), theme::kInk,
                       TextAnchor::MiddleLeft, UiRect::Stretch({0, 0}, {1, 1}, {box + 6, 0}, {0, 0}));
    text->raycastTarget = true;
  }
  // Set before joining, while there is no group to interfere. SetGroup then lets an active toggle
  // that is on switch the others off.
  t->SetIsOnWithoutNotify(isOn);
  if (group) t->SetGroup(group);
  return t;
}

// Toggles join through MakeToggle's group argument, not by being placed under this object. Unless
// allowSwitchOff is set, the group's Start quietly turns on its first toggle when none is on.
ToggleGroup* MakeToggleGroup(const std::string& name, Transform* parent, const UiRect& rect, bool allowSwitchOff) {
  GameObject* go = NewObject(name, parent, rect);
  auto* g = go->AddComponent<ToggleGroup>();
  g->allowSwitchOff = allowSwitchOff;
  return g;
}

Slider* MakeSlider(const std::string& name, Transform* parent, const UiRect& rect, float minValue, float maxValue,
                   float value, bool wholeNumbers) {
  GameObject* go = NewObject(name, parent, rect);
  auto* s = go->AddComponent<Slider>();
  float h = rect.sizeDelta.y > 0 ? rect.sizeDelta.y : 20;
  Image* bg = MakeImage("Background", go->transform(), UiRect::Stretch({0, 0.3f}, {1, 0.7f}), theme::kCardDeep);
  // The track covers the middle 40 percent of the height. The 200 only affects the picture drawn
  // for a stretched slider, not its layout.
  theme::Style(bg, {rect.sizeDelta.x > 0 ? rect.sizeDelta.x : 200, h * 0.4f}, static_cast<int>(h * 0.2f), false);
  // Inset by half a handle at both ends, like the handle's area below, so the fill's end and the
  // handle's centre follow the same span.
  RectTransform* fillArea =
      MakeRect("Fill Area", go->transform(), UiRect::Stretch({0, 0.3f}, {1, 0.7f}, {h / 2, 0}, {-h / 2, 0}));
  Image* fill = MakeImage("Fill", fillArea->transform(), UiRect::Stretch({0, 0}, {0, 1}, {-h / 2, 0}, {h / 2, 0}),
                          theme::kBlue);
  // The fill's width changes with the value, so its picture has a fixed shape instead: for `h` of
  // 20 it is 40 by 10 with radius 5.
  fill->sprite = Engine::Get().System<theme::ThemeArt>().Rounded(static_cast<int>(h * 2), static_cast<int>(h * 0.5f),
                                                                 static_cast<int>(h * 0.25f));
  fill->raycastTarget = false;
  RectTransform* handleArea =
      MakeRect("Handle Slide Area", go->transform(), UiRect::Stretch({0, 0}, {1, 1}, {h / 2, 0}, {-h / 2, 0}));
  // The handle is `h` wide and centred on its anchor. With `h` of 20 on a slider 200 wide, its
  // centre can run from 10 to 190 and the handle stays within the ends.
  Image* handle = MakeImage("Handle", handleArea->transform(), UiRect::Stretch({0, 0}, {0, 1}, {-h / 2, 0}, {h / 2, 0}),
                            Color::white());
  theme::Style(handle, {h, h}, static_cast<int>(h / 2), true);
  s->fillRect = fill->rectTransform();
  s->handleRect = handle->rectTransform();
  s->targetGraphic = handle;
  // Limits and rounding are set before the value, so it meets the final range and not the slider's
  // defaults. The quiet setter keeps building from raising a change event.
  s->SetMinValue(minValue);
  s->SetMaxValue(maxValue);
  s->SetWholeNumbers(wholeNumbers);
  s->SetValueWithoutNotify(value);
  return s;
}

ScrollRect* MakeScrollView(const std::string& name, Transform* parent, const UiRect& rect, Vector2 contentSize,
                           bool vertical, bool horizontal, Color background) {
  Image* bg = MakeImage(name, parent, rect, background);
  auto* sr = bg->gameObject()->AddComponent<ScrollRect>();
  // The viewport is a separate child that carries the mask, so scrolled entries are clipped while
  // the background stays outside the clipping. Entries belong under the content object created
  // below.
  RectTransform* view = MakeRect("Viewport", bg->transform(), UiRect::Fill());
  view->gameObject()->AddComponent<RectMask2D>();
  UiRect c;
  if (vertical) {
    // Top-anchored, stretched across: entries are listed downward from the top.
    c.anchorMin = {0, 1};
    c.anchorMax = {1, 1};
    // With the pivot on the top edge, making the content taller extends it downward and leaves the
    // first entry in place.
    c.pivot = {0.5f, 1};
    c.sizeDelta = {horizontal ? contentSize.x : 0, contentSize.y};
  } else {
    // Sideways only: held at the left edge and as tall as the viewport, so contentSize.y is not
    // used.
    c.anchorMin = {0, 0};
    c.anchorMax = {0, 1};
    c.pivot = {0, 0.5f};
    c.sizeDelta = {contentSize.x, 0};
  }
  RectTransform* content = MakeRect("Content", view->transform(), c);
  sr->viewport = view;
  sr->content = content;
  sr->vertical = vertical;
  sr->horizontal = horizontal;
  return sr;
}

InputField* MakeInputField(const std::string& name, Transform* parent, const UiRect& rect,
                           const std::string& placeholder, int characterLimit, int fontSize) {
  Image* bg = MakeImage(name, parent, rect, Color::white());
  // A rounded well, like the theme's other controls.
  theme::Style(bg, {rect.sizeDelta.x > 0 ? rect.sizeDelta.x : 200, rect.sizeDelta.y > 0 ? rect.sizeDelta.y : 40},
               theme::kChipRadius, false);
  auto* f = bg->gameObject()->AddComponent<InputField>();
  f->targetGraphic = bg;
  f->characterLimit = characterLimit;
  // Placeholder and typed text share this inset, so the first letter appears where the hint began.
  UiRect inner = UiRect::Stretch({0, 0}, {1, 1}, {14, 6}, {-14, -6});
  Text* ph = Label(bg->transform(), "Placeholder", placeholder, fontSize, theme::kMuted, TextAnchor::MiddleLeft, inner);
  Text* text = Label(bg->transform(), "Text", "", fontSize, theme::kInk, TextAnchor::MiddleLeft, inner);
  // Keeps the entry on one line instead of wrapping inside the field.
  text->horizontalOverflow = HorizontalWrapMode::Overflow;
  // A child of the text, so it is positioned in the text's own space. It is 2 units wide and as
  // tall as the font size, and starts disabled.
  Image* caret = MakeImage("Caret", text->transform(), UiRect::At({0, 0}, {0, 0}, {2, static_cast<float>(fontSize)}),
                           theme::kInk);
  caret->raycastTarget = false;
  caret->SetEnabled(false);
  f->textComponent = text;
  f->placeholder = ph;
  f->caret = caret;
  return f;
}

// Returns the fill and not the background, so the caller can change fillAmount directly; `name`
// belongs to the background, its parent. Neither image takes presses.
Image* MakeProgressBar(const std::string& name, Transform* parent, const UiRect& rect, Color back, Color fill,
                       float amount) {
  Image* bg = MakeImage(name, parent, rect, back);
  bg->raycastTarget = false;
  Image* f = MakeImage("Fill", bg->transform(), UiRect::Fill(), fill);
  f->raycastTarget = false;
  f->type = Image::Type::Filled;
  f->fillMethod = Image::FillMethod::Horizontal;
  f->fillOrigin = 0;
  f->fillAmount = amount;
  return f;
}

OnScreenStick* MakeJoystick(const std::string& name, Transform* parent, const UiRect& rect, float range) {
  Image* base = MakeImage(name, parent, rect, Color{1, 1, 1, 0.35f});
  auto* stick = base->gameObject()->AddComponent<OnScreenStick>();
  // Taken from sizeDelta, so the rect needs a fixed size; a stretched one would leave the knob
  // without any. A 160 by 200 base gives a knob of 72.
  float knob = std::min(rect.sizeDelta.x, rect.sizeDelta.y) * 0.45f;
  Image* k = MakeImage("Knob", base->transform(), UiRect::Centered({0, 0}, {knob, knob}), Color{1, 1, 1, 0.8f});
  // The touch has to land on the base, whose object carries the OnScreenStick.
  k->raycastTarget = false;
  stick->knob = k->rectTransform();
  stick->movementRange = range;
  return stick;
}

OnScreenButton* MakeActionButton(const std::string& name, Transform* parent, const UiRect& rect,
                                 const std::string& buttonName, const std::string& label, Color color) {
  Image* bg = MakeImage(name, parent, rect, color);
  auto* b = bg->gameObject()->AddComponent<OnScreenButton>();
  // `name` is only the object's name; this is the one handed to the on-screen control.
  b->buttonName = buttonName;
  if (!label.empty())
    Label(bg->transform(), "Text", label, static_cast<int>(rect.sizeDelta.y * 0.35f), Color::black(),
          TextAnchor::MiddleCenter, UiRect::Fill(2));
  return b;
}

}  // namespace ui
}  // namespace engine
