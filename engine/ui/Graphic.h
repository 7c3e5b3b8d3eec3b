#pragma once
// Things an interface draws: plain or pictured rectangles (Image), textures with a
// chosen region (RawImage) and text (Text.h). A graphic with `raycastTarget` set takes
// pointers, which then go to the first handler on it or above it.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/Texture.h"

namespace engine {

class RectTransform;
struct UiMatrix;

// What the layout pass hands a graphic when it draws.
struct UiDrawContext {
  const UiMatrix* toScreen = nullptr;  // the graphic's local space (pivot origin) to screen pixels
  Rect localRect;                      // the graphic's rect in local space
  float alpha = 1;                     // canvas-group alpha
  Rect clip;                           // zero size = no clip
  bool hasClip = false;
  // Adds a quad given in local space; culls it against the clip.
  void AddQuad(OverlayDrawList& out, const Rect& local, const Rect& uv, const Color& color,
               const TexturePtr& texture) const;
};

class Graphic : public Behaviour {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  RectTransform* rectTransform() const;

  // Fades the tint that transitions apply on top of `color` (the colour itself stays).
  // With `ignoreTimeScale` the fade runs on unscaled time, so a paused game (time scale
  // 0) still animates its buttons.
  void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  // The tint now, and where a running fade is heading.
  Color CurrentTint() const;
  const Color& targetTint() const { return tintTo_; }
  // The colour quads are drawn with, before canvas-group alpha.
  Color DrawColor() const;

  // Called by the layout pass when the graphic is visible.
  virtual void Populate(const UiDrawContext& ctx, OverlayDrawList& out) = 0;

 private:
  double Now(bool unscaled) const;
  Color tintFrom_ = Color::white();
  Color tintTo_ = Color::white();
  double fadeStart_ = 0;
  float fadeDuration_ = 0;
  bool fadeUnscaled_ = true;
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical };
  // Origins: Horizontal 0 = left, 1 = right; Vertical 0 = bottom, 1 = top.
  SpritePtr sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1;  // clamped to 0..1 when drawn
  bool preserveAspect = false;
  // A soft shadow drawn under the image: `shadow` stretched over the rect grown by
  // `shadowSpread` on every side and moved by `shadowOffset` (layout units). It only
  // draws; touches still take the image's own rect.
  SpritePtr shadow;
  float shadowSpread = 0;
  Vector2 shadowOffset;
  Color shadowColor{0, 0, 0, 0.35f};

  // Sizes the rect to the sprite's pixel size.
  void SetNativeSize();
  void Populate(const UiDrawContext& ctx, OverlayDrawList& out) override;
};

class RawImage : public Graphic {
 public:
  TexturePtr texture;
  Rect uvRect{0, 0, 1, 1};
  void Populate(const UiDrawContext& ctx, OverlayDrawList& out) override;
};

}  // namespace engine
