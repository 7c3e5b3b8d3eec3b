#pragma once
// Materials: a colour, textures and named numbers that the renderer's one lit shader
// reads. The usual property names are understood:
//   "_Color"          main colour (multiplies the texture and vertex colours)
//   "_MainTex"        main texture, with its offset and scale ("_MainTex" scrolling)
//   "_EmissionColor"  added after lighting
//   "_Cutoff"         in Cutout mode, fragments whose alpha is below it are discarded;
//                     with alphaTest on (a dissolving body) it is the dissolve threshold
//                     over a fixed surface noise: 0 shows all, 1 removes all
//   "_Glossiness"     strength of the sun's highlight, 0..1
//   "_Rim"            strength of a rim of light on the edges seen from the camera
// Other names are stored and can be read back; the shader ignores them.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

enum class RenderMode {
  Opaque,       // depth-written, drawn front to back
  Cutout,       // opaque with alpha cutoff
  Transparent,  // alpha-blended, drawn back to front after the opaque ones
  Additive,     // added onto the scene (glows, sparks), after the opaque ones
};

enum class CullMode { Back, Front, Off };

// Named values shared by Material and MaterialPropertyBlock.
class MaterialProperties {
 public:
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  void SetInt(const std::string& name, int value) { floats_[name] = static_cast<float>(value); }
  void SetColor(const std::string& name, const Color& value) { colors_[name] = value; }
  void SetVector(const std::string& name, const Vector4& value) { vectors_[name] = value; }
  void SetTexture(const std::string& name, TexturePtr texture) { textures_[name] = std::move(texture); }
  void SetTextureOffset(const std::string& name, Vector2 offset);
  void SetTextureScale(const std::string& name, Vector2 scale);

  bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
  bool HasColor(const std::string& name) const { return colors_.count(name) != 0; }
  bool HasVector(const std::string& name) const { return vectors_.count(name) != 0; }
  bool HasTexture(const std::string& name) const { return textures_.count(name) != 0; }
  bool HasTextureTransform(const std::string& name) const { return st_.count(name) != 0; }

  // Missing values read as 0, clear black-transparent, zero vector, null texture,
  // offset (0, 0) and scale (1, 1).
  float GetFloat(const std::string& name) const;
  int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
  Color GetColor(const std::string& name) const;
  Vector4 GetVector(const std::string& name) const;
  TexturePtr GetTexture(const std::string& name) const;
  Vector2 GetTextureOffset(const std::string& name) const;
  Vector2 GetTextureScale(const std::string& name) const;

  bool empty() const { return floats_.empty() && colors_.empty() && vectors_.empty() && textures_.empty() && st_.empty(); }
  void ClearProperties();
  // Copies every value of `other` over this one.
  void MergeFrom(const MaterialProperties& other);

 protected:
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::map<std::string, Vector4> vectors_;
  std::map<std::string, TexturePtr> textures_;
  std::map<std::string, Vector4> st_;  // scale x, y, offset x, y
};

class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material : public MaterialProperties {
 public:
  Material();
  explicit Material(std::string materialName, Color mainColor = Color::white());
  static MaterialPtr Create(std::string materialName, Color mainColor = Color::white());
  // A copy with its own values (what a renderer's `material()` hands out).
  MaterialPtr Clone() const;

  std::string name;
  RenderMode renderMode = RenderMode::Opaque;
  CullMode cull = CullMode::Back;
  // Lit by the sun and ambient; off for skies, glows and particles.
  bool lit = true;
  // Fogged with the scene's fog settings.
  bool fog = true;
  // Dissolve by "_Cutoff" (see above); bodies that can dissolve switch it on.
  bool alphaTest = false;
  // Draw order among transparent materials: higher later (the usual queue numbers:
  // 2000 geometry, 2450 alpha test, 3000 transparent).
  int renderQueue() const;
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

  // The usual shortcuts.
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { MaterialProperties::SetColor("_Color", c); }
  using MaterialProperties::SetColor;
  TexturePtr mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(TexturePtr t) { SetTexture("_MainTex", std::move(t)); }
  Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureOffset(Vector2 o) { SetTextureOffset("_MainTex", o); }
  Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
  void SetMainTextureScale(Vector2 s) { SetTextureScale("_MainTex", s); }

  // Keywords are remembered for the game code that switches them; the shader always
  // adds "_EmissionColor" (black by default), so no keyword is needed for a glow.
  void EnableKeyword(const std::string& keyword);
  void DisableKeyword(const std::string& keyword);
  bool IsKeywordEnabled(const std::string& keyword) const;

 private:
  int renderQueue_ = -1;  // -1: from the mode
  std::map<std::string, bool> keywords_;
};

// Per-renderer overrides laid over the renderer's materials at draw time, so many
// renderers can share one material and still differ (dissolve cutoffs, tints).
class MaterialPropertyBlock : public MaterialProperties {
 public:
  void Clear() { ClearProperties(); }
  bool isEmpty() const { return empty(); }
};

}  // namespace engine
