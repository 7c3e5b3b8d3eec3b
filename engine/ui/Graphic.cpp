/*
 * Computes the tint of interface graphics over time and turns images into quads. A fade has no
 * per-frame step: it is stored as two tints, a start time and a duration, and the tint is worked
 * out from the clock whenever it is read. Each Populate multiplies colour, tint and canvas-group
 * alpha, then hands local-space rectangles to the draw context.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }

double Graphic::Now(bool unscaled) const {
  const TimeState& t = gameObject()->engine().time();
  return unscaled ? t.unscaledTime : t.time;
}

Color Graphic::CurrentTint() const {
  if (fadeDuration_ <= 0) return tintTo_;
  float t = static_cast<float>((Now(fadeUnscaled_) - fadeStart_) / fadeDuration_);
  if (t >= 1) return tintTo_;
  return Color::Lerp(tintFrom_, tintTo_, t);
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
  // Read before the fade fields change, so a fade that interrupts another continues from the tint
  // on screen instead of jumping.
  Color from = CurrentTint();
  Color to = target;
  // Keeps the alpha the previous fade was heading for, not the one it has reached.
  if (!useAlpha) to.a = tintTo_.a;
  tintFrom_ = from;
  tintTo_ = to;
  fadeUnscaled_ = ignoreTimeScale;
  fadeDuration_ = duration > 0 ? duration : 0;
  fadeStart_ = Now(ignoreTimeScale);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  Color to = tintTo_;
  to.a = alpha;
  CrossFadeColor(to, duration, ignoreTimeScale, true);
}

Color Graphic::DrawColor() const { return color * CurrentTint(); }

void Image::SetNativeSize() {
  if (!sprite) return;
  RectTransform* rt = rectTransform();
  // With both anchors on one point the parent's size drops out of the rect, so sizeDelta alone is
  // the size.
  rt->anchorMax = rt->anchorMin;
  rt->sizeDelta = sprite->rect.size();
}

void Image::Populate(const UiDrawContext& ctx, OverlayDrawList& out) {
  Rect r = ctx.localRect;
  if (shadow && shadow->texture) {
    Rect s{r.x - shadowSpread + shadowOffset.x, r.y - shadowSpread + shadowOffset.y, r.width + 2 * shadowSpread,
           r.height + 2 * shadowSpread};
    Color sc = shadowColor * CurrentTint();
    sc.a *= ctx.alpha;
    ctx.AddQuad(out, s, Rect{0, 0, 1, 1}, sc, shadow->texture);
  }
  Rect uv{0, 0, 1, 1};
  TexturePtr tex;
  if (sprite && sprite->texture && sprite->texture->width() > 0 && sprite->texture->height() > 0) {
    tex = sprite->texture;
    float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    uv = Rect{sprite->rect.x / tw, sprite->rect.y / th, sprite->rect.width / tw, sprite->rect.height / th};
    // Shrinks one side to the sprite's ratio and lets the pivot share out the spare room. A
    // 200x100 sprite in a 100x100 rect gets height 50, and pivot.y 0.5 moves it up 25.
    if (preserveAspect && sprite->rect.width > 0 && sprite->rect.height > 0 && r.width > 0 && r.height > 0) {
      Vector2 pivot = rectTransform()->pivot;
      float spriteRatio = sprite->rect.width / sprite->rect.height;
      if (spriteRatio > r.width / r.height) {
        float old = r.height;
        r.height = r.width / spriteRatio;
        r.y += (old - r.height) * pivot.y;
      } else {
        float old = r.width;
        r.width = r.height * spriteRatio;
        r.x += (old - r.width) * pivot.x;
      }
    }
  }
  // Cuts the quad and its uv by the same fraction, so the picture is cropped rather than squeezed.
  // At amount 0.25 from the right, an 80-wide rect starts 60 further along and uv.x skips three
  // quarters of its width.
  if (type == Type::Filled) {
    float amount = Mathf::Clamp01(fillAmount);
    if (amount <= 0) return;
    if (fillMethod == FillMethod::Horizontal) {
      float w = r.width * amount;
      if (fillOrigin == 1) {
        r.x += r.width - w;
        uv.x += uv.width * (1 - amount);
      }
      r.width = w;
      uv.width *= amount;
    } else {
      float h = r.height * amount;
      if (fillOrigin == 1) {
        r.y += r.height - h;
        uv.y += uv.height * (1 - amount);
      }
      r.height = h;
      uv.height *= amount;
    }
  }
  Color c = DrawColor();
  c.a *= ctx.alpha;
  ctx.AddQuad(out, r, uv, c, tex);
}

void RawImage::Populate(const UiDrawContext& ctx, OverlayDrawList& out) {
  Color c = DrawColor();
  c.a *= ctx.alpha;
  ctx.AddQuad(out, ctx.localRect, uvRect, c, texture);
}

}  // namespace engine
