#pragma once
// One-call construction of interface objects for scene builders. Every helper creates
// a GameObject named `name` (name it after the field that will hold it) on the "UI"
// layer under `parent`, gives it a RectTransform placed by `rect`, and returns the main
// component. Works inside a construction scope like any GameObject::Create.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"

namespace engine {

class Canvas;
class Image;
class RawImage;
class Button;
class Toggle;
class ToggleGroup;
class Slider;
class ScrollRect;
class InputField;
class OnScreenStick;
class OnScreenButton;
class RectTransform;

// Where an object sits in its parent.
struct UiRect {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};

  // A fixed-size box whose anchor and pivot are the same point of the parent
  // ({0,0} lower-left ... {1,1} upper-right), offset by `position`.
  static UiRect At(Vector2 anchor, Vector2 position, Vector2 size);
  static UiRect Centered(Vector2 position, Vector2 size) { return At({0.5f, 0.5f}, position, size); }
  // Stretched over the parent, `inset` units in from every edge.
  static UiRect Fill(float inset = 0);
  // Stretched between two anchor points with offsets of the lower-left / upper-right edges.
  static UiRect Stretch(Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin = {}, Vector2 offsetMax = {});
  void ApplyTo(RectTransform& rt) const;
};

namespace ui {

// A screen-space canvas scaling with the screen from `referenceResolution`
// (`match` 0 = by width, 1 = by height).
Canvas* MakeCanvas(const std::string& name, Vector2 referenceResolution = {800, 480}, float match = 1,
                   int sortingOrder = 0);
// A bare rect (a container).
RectTransform* MakeRect(const std::string& name, Transform* parent, const UiRect& rect);
// A coloured rectangle that blocks pointers to what lies behind it.
Image* MakePanel(const std::string& name, Transform* parent, const UiRect& rect, Color color);
Image* MakeImage(const std::string& name, Transform* parent, const UiRect& rect, Color color = Color::white(),
                 SpritePtr sprite = nullptr);
RawImage* MakeRawImage(const std::string& name, Transform* parent, const UiRect& rect, TexturePtr texture);
// Labels do not take pointers (raycastTarget off), so they never hide a button.
Text* MakeText(const std::string& name, Transform* parent, const UiRect& rect, const std::string& text,
               int fontSize = 24, Color color = Color::black(), TextAnchor alignment = TextAnchor::MiddleCenter);
// A button with an Image background and, when `label` is not empty, a child Text "Text".
Button* MakeButton(const std::string& name, Transform* parent, const UiRect& rect, Color color,
                   const std::string& label = {}, int fontSize = 24);
// A toggle: background "Background", check mark "Checkmark", optional label "Label".
Toggle* MakeToggle(const std::string& name, Transform* parent, const UiRect& rect, const std::string& label = {},
                   bool isOn = false, ToggleGroup* group = nullptr);
ToggleGroup* MakeToggleGroup(const std::string& name, Transform* parent, const UiRect& rect,
                             bool allowSwitchOff = false);
// A horizontal slider: "Background", "Fill Area/Fill", "Handle Slide Area/Handle".
Slider* MakeSlider(const std::string& name, Transform* parent, const UiRect& rect, float minValue = 0,
                   float maxValue = 1, float value = 0, bool wholeNumbers = false);
// A scroll view: the returned ScrollRect's object holds "Viewport" (masked) holding
// "Content", sized `contentSize`, anchored to the viewport's top (vertical) or left.
ScrollRect* MakeScrollView(const std::string& name, Transform* parent, const UiRect& rect, Vector2 contentSize,
                           bool vertical = true, bool horizontal = false, Color background = Color{1, 1, 1, 0.4f});
// A single-line text entry with "Placeholder", "Text" and "Caret" children.
InputField* MakeInputField(const std::string& name, Transform* parent, const UiRect& rect,
                           const std::string& placeholder = {}, int characterLimit = 0, int fontSize = 24);
// A progress bar: a background and the returned horizontally filled image "Fill".
Image* MakeProgressBar(const std::string& name, Transform* parent, const UiRect& rect, Color back, Color fill,
                       float amount = 0);
// The virtual stick: a round-ish base with a child knob "Knob".
OnScreenStick* MakeJoystick(const std::string& name, Transform* parent, const UiRect& rect, float range = 50);
// An action button holding input button `buttonName` while pressed.
OnScreenButton* MakeActionButton(const std::string& name, Transform* parent, const UiRect& rect,
                                 const std::string& buttonName, const std::string& label = {},
                                 Color color = Color{1, 1, 1, 0.6f});

}  // namespace ui
}  // namespace engine
