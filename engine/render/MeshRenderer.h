#pragma once
// The components that put a mesh on screen. A MeshFilter holds the mesh, a MeshRenderer
// on the same object draws it with its materials (material i draws submesh i); a
// SkinnedMeshRenderer bends its mesh by bones.
//
// Every Renderer records whether it was inside any camera's view last frame
// (`isVisible()`) and, when that changes, calls the exposed methods "OnBecameVisible" /
// "OnBecameInvisible" on its object's behaviours.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Geometry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class RenderSystem;

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class MeshFilter final : public Component {
 public:
  MeshFilter() = default;
  explicit MeshFilter(MeshPtr m) : mesh(std::move(m)) {}
  MeshPtr mesh;
  // The usual pair of names; both hold the same mesh here (meshes are shared handles;
  // a writer that must not touch others' copies makes its own mesh).
  const MeshPtr& sharedMesh() const { return mesh; }
  void SetSharedMesh(MeshPtr m) { mesh = std::move(m); }
};

// Base of everything the renderer draws (meshes, particles, sprites).
class Renderer : public Component {
 public:
  ~Renderer() override;

  // Materials. `sharedMaterials` are the assets as given; `material()` / `materials()`
  // first replace them with this renderer's own copies, so a change affects only it.
  const std::vector<MaterialPtr>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<MaterialPtr> m);
  MaterialPtr sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
  void SetSharedMaterial(MaterialPtr m);
  // This renderer's own first material (copied on first use; created white when none).
  MaterialPtr material();
  void SetMaterial(MaterialPtr m) { SetSharedMaterial(std::move(m)); }
  // This renderer's own materials (each copied on first use).
  const std::vector<MaterialPtr>& materials();
  void SetMaterials(std::vector<MaterialPtr> m) { SetSharedMaterials(std::move(m)); }

  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  const MaterialPropertyBlock& propertyBlock() const { return block_; }
  bool HasPropertyBlock() const { return !block_.isEmpty(); }

  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;
  // Among transparent renderers at the same queue: higher draws later.
  int sortingOrder = 0;

  // World-space box around what this renderer draws.
  virtual Bounds bounds() const = 0;
  // Inside the view of at least one camera during the last rendered frame.
  bool isVisible() const { return visible_; }

  void OnEnable() override;
  void OnDisable() override;

  // The renderer's bookkeeping; called by RenderSystem.
  void SetVisibleThisFrame(bool visible);

 protected:
  Renderer() = default;

 private:
  std::vector<MaterialPtr> materials_;
  std::vector<bool> owned_;  // whether materials_[i] is already this renderer's copy
  MaterialPropertyBlock block_;
  bool visible_ = false;
  RenderSystem* system_ = nullptr;
};

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(MaterialPtr m) { SetSharedMaterial(std::move(m)); }

  // The mesh of this object's MeshFilter (null when there is none).
  MeshPtr mesh() const;
  // The same mesh, borrowed: no share is taken, so per-frame loops over every renderer
  // do not touch the shared count. Valid until the filter's mesh changes.
  const Mesh* borrowedMesh() const;
  Bounds bounds() const override;
  // Local-space box of the mesh (empty box at the origin without a mesh).
  Bounds localBounds() const;

  // Blend shape weights, 0..100, by index into the mesh's blendShapes. Reading an index
  // the mesh does not have gives 0; writing one logs an error and changes nothing.
  float GetBlendShapeWeight(int index) const;
  void SetBlendShapeWeight(int index, float weight);
  float GetBlendShapeWeight(const std::string& shapeName) const;
  void SetBlendShapeWeight(const std::string& shapeName, float weight);
  const std::vector<float>& blendShapeWeights() const { return weights_; }
  bool HasActiveBlendShapes() const;

  // Applies the current weights to the mesh into `out` (positions and normals); the
  // renderer uses it, tests can read it.
  void BakeBlendShapes(Mesh& out) const;

 private:
  mutable MeshFilter* filter_ = nullptr;
  std::vector<float> weights_;
};

// A mesh bent by a skeleton: each vertex follows up to four of `bones` by the mesh's
// bone weights, blended on the GPU. A mesh without weights (or a renderer whose bones
// are missing) draws like a MeshRenderer on this object's transform.
class SkinnedMeshRenderer final : public MeshRenderer {
 public:
  // What one draw can carry; a mesh that needs more draws unskinned (said once).
  static constexpr int kMaxBones = 64;

  SkinnedMeshRenderer() = default;
  explicit SkinnedMeshRenderer(MaterialPtr m) : MeshRenderer(std::move(m)) {}
  Transform* rootBone = nullptr;
  bool updateWhenOffscreen = false;
  // One per bind pose of the mesh, in the same order.
  std::vector<Ref<Transform>> bones;

  // The mesh has weights and a bind pose per bone, and every bone is alive.
  bool isSkinned() const;
  // Per bone, bone.localToWorld * bindpose: where the mesh's points go this frame.
  // Empty when not skinned.
  void SkinMatrices(std::vector<Matrix4x4>& out) const;
  // Follows the bones: the box of each bone's own vertices, carried by that bone.
  Bounds bounds() const override;
  // For culling: a world box that holds the skin in any pose its bones can turn to,
  // carried by `rootBone` alone, so a crowd is culled without reading every bone. It
  // holds `bounds()` too, so a view that takes it in whole, or misses it, decides as
  // `bounds()` would; only a box that cuts the view's edge needs `bounds()`. It counts
  // the bones below the root as turning (the rigs animate only the root's position)
  // and is taken again when the mesh, the bone list or the root's subtree changes.
  // False (use `bounds()`) without a root bone among the bones, when a bone outside
  // the root's subtree carries vertices, or with `updateWhenOffscreen`.
  bool reachBounds(Bounds& out) const;

 private:
  void UpdateBoneBoxes(const Mesh& mesh) const;
  void UpdateReach(const Mesh& mesh) const;
  // What the reach box was made from, and the box in the root bone's space.
  struct Reach {
    const Mesh* mesh = nullptr;
    uint64_t version = 0;
    const void* boneStorage = nullptr;
    size_t boneCount = 0;
    const Transform* root = nullptr;
    uint32_t rootLeft = 0;
    bool updateWhenOffscreen = false;
    int rootIndex = -1;        // -1: no reach box
    std::vector<int> outside;  // bones outside the root's subtree, checked each frame
    Bounds local;
  };
  mutable Reach reach_;
  mutable std::vector<Bounds> boneBoxes_;  // in the mesh's space, per bone
  mutable std::vector<char> boneHasBox_;
  mutable const Mesh* boxesMesh_ = nullptr;
  mutable uint64_t boxesVersion_ = 0;
};

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

// An object named `name` with a MeshFilter holding the primitive and a MeshRenderer
// with a white lit material (no collider: physics adds its own).
class GameObject;
GameObject* CreatePrimitive(PrimitiveType type, const std::string& name = {},
                            Transform* parent = nullptr, Color color = Color::white());

}  // namespace engine
