#pragma once
// The root of an interface: a canvas covers the screen, a canvas scaler decides how
// many canvas units a screen pixel is, canvas groups fade and lock whole subtrees, a
// rect mask clips its children to its rectangle.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Math.h"

namespace engine {

class Camera;

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// Put on the root object of an interface. Canvases draw in ascending `sortingOrder`
// (ties in creation order) and take pointers in the opposite order.
class Canvas final : public Behaviour {
 public:
  // A screen-space camera canvas is drawn like an overlay (the interface never mixes
  // with the 3D scene here). A world-space canvas is placed by its Transform in the
  // scene (its rect from sizeDelta and pivot, one unit per canvas unit before the
  // Transform's scale), projected through `worldCamera` (default: the main camera) at
  // its origin, and drawn over the scene without depth: right for small camera-facing
  // things such as bars over creatures.
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  int sortingOrder = 0;
  // Canvas units per screen pixel, as the scaler (or ConstantPixelSize) last set it.
  float scaleFactor() const { return scaleFactor_; }
  // Used when the canvas has no CanvasScaler.
  float baseScaleFactor = 1;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  float scaleFactor_ = 1;
  uint64_t serial_ = 0;
};

class CanvasScaler final : public Behaviour {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
  enum class Unit { Centimeters, Millimeters, Inches, Points, Picas };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;                     // ConstantPixelSize
  Vector2 referenceResolution{800, 600};     // ScaleWithScreenSize
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;              // 0 = width, 1 = height, in between on a log scale
  Unit physicalUnit = Unit::Points;          // ConstantPhysicalSize
  float fallbackScreenDPI = 96;
  float defaultSpriteDPI = 96;

  // The canvas scale for a screen of this size and density.
  float ComputeScaleFactor(float screenWidth, float screenHeight, float dpi) const;
};

// Multiplies the alpha of everything below it and can switch off interaction and
// pointer blocking for the whole subtree.
class CanvasGroup final : public Behaviour {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Clips the graphics below it to its own rectangle (screen-aligned bounds when rotated);
// pointers outside the rectangle do not reach them either.
class RectMask2D final : public Behaviour {};

// Keeps its RectTransform over the screen's safe area (the object should sit directly
// under the canvas root): anchors follow the safe area, offsets are zero.
class SafeAreaFitter final : public Behaviour {};

}  // namespace engine
