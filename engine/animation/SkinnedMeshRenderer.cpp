/*
 * Keeps named blend shapes and poses their parts straight from each shape's weight. Adding a
 * target or setting a weight ends in Apply, which rewrites the whole shape. Indices from callers
 * pass through Check first, so a bad one is logged and changes nothing.
 */
#include "engine/animation/SkinnedMeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

int SkinnedMeshRenderer::AddBlendShape(const std::string& name) {
  shapes_.push_back({name, 0, {}});
  return static_cast<int>(shapes_.size()) - 1;
}

void SkinnedMeshRenderer::AddBlendShapeTarget(int shape, const BlendShapeTarget& target) {
  if (!Check(shape)) return;
  shapes_[shape].targets.push_back(target);
  // Poses the new part for the weight already set, so targets and weight can come in either order.
  Apply(shapes_[shape]);
}

// Adding does not reject duplicate names; the earliest match wins.
int SkinnedMeshRenderer::GetBlendShapeIndex(const std::string& name) const {
  for (size_t i = 0; i < shapes_.size(); ++i)
    if (shapes_[i].name == name) return static_cast<int>(i);
  return -1;
}

std::string SkinnedMeshRenderer::GetBlendShapeName(int shape) const { return Check(shape) ? shapes_[shape].name : ""; }

bool SkinnedMeshRenderer::Check(int shape) const {
  if (shape >= 0 && shape < static_cast<int>(shapes_.size())) return true;
  Log::Error("SkinnedMeshRenderer on " + (gameObject() ? gameObject()->name() : std::string("?")) +
             ": no blend shape " + std::to_string(shape));
  return false;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int shape) const { return Check(shape) ? shapes_[shape].weight : 0.0f; }

void SkinnedMeshRenderer::SetBlendShapeWeight(int shape, float weight) {
  if (!Check(shape)) return;
  shapes_[shape].weight = weight;
  Apply(shapes_[shape]);
}

void SkinnedMeshRenderer::Apply(const Shape& s) {
  // Weights outside 0..100 extrapolate, as a morph target would.
  float t = s.weight / 100.0f;
  for (const auto& target : s.targets) {
    Transform* part = target.part.get();
    if (!part) continue;
    // Weight 25 gives t = 0.25, so a scale going from 1 to 0.2 becomes 0.8. Values are
    // overwritten, not summed, so a part in two shapes keeps the last one applied.
    part->SetLocalScale(Vector3::LerpUnclamped(target.scaleAt0, target.scaleAt100, t));
    if (target.movesPosition) part->SetLocalPosition(Vector3::LerpUnclamped(target.positionAt0, target.positionAt100, t));
  }
}

}  // namespace engine
