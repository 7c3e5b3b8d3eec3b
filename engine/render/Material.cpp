/*
 * Stores material values in maps keyed by property name, one map per kind of value, and derives
 * the draw queue from the render mode. Reading a name that was never set gives a neutral default
 * and adds no entry. A material starts with a few properties filled in, and can then be changed,
 * merged over or cloned.
 */
#include "engine/render/Material.h"

namespace engine {

void MaterialProperties::SetTextureOffset(const std::string& name, Vector2 offset) {
  // One vector per texture holds scale in x and y and offset in z and w. A new entry starts at
  // scale 1, so an offset of (0.5, 0) set first stores {1, 1, 0.5, 0}; plain st_[name] could not
  // supply that default.
  Vector4 st = st_.count(name) ? st_[name] : Vector4{1, 1, 0, 0};
  st.z = offset.x;
  st.w = offset.y;
  st_[name] = st;
}

void MaterialProperties::SetTextureScale(const std::string& name, Vector2 scale) {
  Vector4 st = st_.count(name) ? st_[name] : Vector4{1, 1, 0, 0};
  st.x = scale.x;
  st.y = scale.y;
  st_[name] = st;
}

float MaterialProperties::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}
Color MaterialProperties::GetColor(const std::string& name) const {
  auto it = colors_.find(name);
  return it == colors_.end() ? Color::clear() : it->second;
}
Vector4 MaterialProperties::GetVector(const std::string& name) const {
  auto it = vectors_.find(name);
  return it == vectors_.end() ? Vector4{} : it->second;
}
TexturePtr MaterialProperties::GetTexture(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second;
}
Vector2 MaterialProperties::GetTextureOffset(const std::string& name) const {
  auto it = st_.find(name);
  return it == st_.end() ? Vector2{0, 0} : Vector2{it->second.z, it->second.w};
}
Vector2 MaterialProperties::GetTextureScale(const std::string& name) const {
  auto it = st_.find(name);
  return it == st_.end() ? Vector2{1, 1} : Vector2{it->second.x, it->second.y};
}

void MaterialProperties::ClearProperties() {
  floats_.clear();
  colors_.clear();
  vectors_.clear();
  textures_.clear();
  st_.clear();
}

void MaterialProperties::MergeFrom(const MaterialProperties& o) {
  for (const auto& [k, v] : o.floats_) floats_[k] = v;
  for (const auto& [k, v] : o.colors_) colors_[k] = v;
  for (const auto& [k, v] : o.vectors_) vectors_[k] = v;
  for (const auto& [k, v] : o.textures_) textures_[k] = v;
  // Values from `o` win and names it lacks stay as they were. Scale and offset travel together, so
  // an `o` that set only an offset also resets the scale to 1.
  for (const auto& [k, v] : o.st_) st_[k] = v;
}

Material::Material() : Material("Default-Material") {}

Material::Material(std::string materialName, Color mainColor) : name(std::move(materialName)) {
  MaterialProperties::SetColor("_Color", mainColor);
  MaterialProperties::SetColor("_EmissionColor", Color::black());
  SetFloat("_Cutoff", 0.5f);
  SetFloat("_Glossiness", 0.2f);
}

MaterialPtr Material::Create(std::string materialName, Color mainColor) {
  return std::make_shared<Material>(std::move(materialName), mainColor);
}

MaterialPtr Material::Clone() const {
  auto m = std::make_shared<Material>(*this);
  // The usual engines mark run-time copies so logs show which one is meant.
  if (m->name.find(" (Instance)") == std::string::npos) m->name += " (Instance)";
  return m;
}

int Material::renderQueue() const {
  // A negative value means no explicit queue, so the mode decides; 0 counts as explicit.
  if (renderQueue_ >= 0) return renderQueue_;
  switch (renderMode) {
    case RenderMode::Opaque: return alphaTest ? 2450 : 2000;
    case RenderMode::Cutout: return 2450;
    case RenderMode::Transparent:
    case RenderMode::Additive: return 3000;
  }
  return 2000;
}

void Material::EnableKeyword(const std::string& keyword) { keywords_[keyword] = true; }
// Stores false instead of erasing, which IsKeywordEnabled reads the same as a keyword never
// mentioned.
void Material::DisableKeyword(const std::string& keyword) { keywords_[keyword] = false; }
bool Material::IsKeywordEnabled(const std::string& keyword) const {
  auto it = keywords_.find(keyword);
  return it != keywords_.end() && it->second;
}

}  // namespace engine
