#pragma once
// A creature's body renderer: the bones its parts follow and its blend-shape weights.
// Our dinosaurs are rigidly skinned (each solid part is a child object of one bone), so
// a blend shape here moves parts instead of vertices: each shape lists the parts it
// reshapes, with their local scale and position at weight 0 and at weight 100 (the
// eyes-closed shape flattens the eye spheres). Weights run 0..100 as the game sets
// them; the parts are written at once when a weight changes.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;

struct BlendShapeTarget {
  Ref<Transform> part;
  Vector3 scaleAt0{1, 1, 1};
  Vector3 scaleAt100{1, 1, 1};
  bool movesPosition = false;  // off: the part's position is left alone
  Vector3 positionAt0;
  Vector3 positionAt100;
};

class SkinnedMeshRenderer final : public Component {
 public:
  // The bones in skeleton order, and the bone the body hangs from.
  std::vector<Ref<Transform>> bones;
  Ref<Transform> rootBone;

  // Adds a shape (index = order of adding); returns its index.
  int AddBlendShape(const std::string& name);
  void AddBlendShapeTarget(int shape, const BlendShapeTarget& target);
  int blendShapeCount() const { return static_cast<int>(shapes_.size()); }
  // -1 when absent.
  int GetBlendShapeIndex(const std::string& name) const;
  std::string GetBlendShapeName(int shape) const;
  // Out-of-range indices log an error and read 0.
  float GetBlendShapeWeight(int shape) const;
  void SetBlendShapeWeight(int shape, float weight);

 private:
  struct Shape {
    std::string name;
    float weight = 0;
    std::vector<BlendShapeTarget> targets;
  };
  bool Check(int shape) const;
  void Apply(const Shape& s);
  std::vector<Shape> shapes_;
};

}  // namespace engine
