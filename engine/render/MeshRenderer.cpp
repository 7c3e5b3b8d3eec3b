/*
 * Holds a renderer's materials, keeps it registered with the render system while enabled, and
 * works out where its mesh lies in the world. Material slots are shared until a caller asks for
 * its own, and a parallel list of flags records which ones were cloned. The mesh comes from a
 * filter on the same object, looked up on demand. Skinned renderers offer two boxes: one built
 * from the bones' current matrices, and a looser cached one placed by the root bone alone. The
 * caches behind them compare the mesh's address and version, so mesh edits must move the version.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"

namespace engine {

Renderer::~Renderer() {
  if (system_) system_->Unregister(this);
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> m) {
  materials_ = std::move(m);
  // materials_ and owned_ must keep the same length. False marks a shared slot, which is cloned
  // before it is handed out for editing.
  owned_.assign(materials_.size(), false);
}

void Renderer::SetSharedMaterial(MaterialPtr m) {
  if (materials_.empty()) {
    materials_.push_back(std::move(m));
    owned_.push_back(false);
  } else {
    materials_[0] = std::move(m);
    owned_[0] = false;
  }
}

// The first call swaps the shared material in slot 0 for a clone, so edits stay with this
// renderer; later calls return that same clone. An empty list or a null slot gets a default
// material.
MaterialPtr Renderer::material() {
  if (materials_.empty()) {
    materials_.push_back(Material::Create("Default-Material"));
    owned_.push_back(true);
  }
  if (!owned_[0]) {
    materials_[0] = materials_[0] ? materials_[0]->Clone() : Material::Create("Default-Material");
    owned_[0] = true;
  }
  return materials_[0];
}

// Clones every shared slot at once; unlike in material(), an empty list stays empty.
const std::vector<MaterialPtr>& Renderer::materials() {
  for (size_t i = 0; i < materials_.size(); ++i) {
    if (!owned_[i]) {
      materials_[i] = materials_[i] ? materials_[i]->Clone() : Material::Create("Default-Material");
      owned_[i] = true;
    }
  }
  return materials_;
}

void Renderer::OnEnable() {
  if (system_) return;
  system_ = &gameObject()->engine().System<RenderSystem>();
  system_->Register(this);
}

void Renderer::OnDisable() {
  if (system_) system_->Unregister(this);
  system_ = nullptr;
  // A switched-off renderer is out of view; its behaviours are switching off too, so
  // they get no message.
  visible_ = false;
}

void Renderer::SetVisibleThisFrame(bool visible) {
  if (visible == visible_) return;
  // Set before the message goes out, so a handler that leads back here with the same value returns
  // at once instead of sending again.
  visible_ = visible;
  if (gameObject()) gameObject()->SendMessage(visible ? "OnBecameVisible" : "OnBecameInvisible");
}

const Mesh* MeshRenderer::borrowedMesh() const {
  // The cached filter is replaced once it is being destroyed or sits on another object. The
  // returned pointer is owned through the filter; mesh() gives a shared one to keep.
  if (!filter_ || filter_->IsDestroyRequested() || filter_->gameObject() != gameObject())
    filter_ = gameObject() ? gameObject()->GetComponent<MeshFilter>() : nullptr;
  return filter_ ? filter_->mesh.get() : nullptr;
}

MeshPtr MeshRenderer::mesh() const { return borrowedMesh() ? filter_->mesh : nullptr; }

Bounds MeshRenderer::localBounds() const {
  const Mesh* m = borrowedMesh();
  return m ? m->bounds() : Bounds{};
}

Bounds MeshRenderer::bounds() const {
  Bounds local = localBounds();
  Transform* t = transform();
  if (!t) return local;
  return local.Transformed(t->localToWorldMatrix());
}

float MeshRenderer::GetBlendShapeWeight(int index) const {
  if (index < 0 || index >= static_cast<int>(weights_.size())) return 0;
  return weights_[index];
}

void MeshRenderer::SetBlendShapeWeight(int index, float weight) {
  MeshPtr m = mesh();
  if (!m || index < 0 || index >= m->blendShapeCount()) {
    Log::Error("SetBlendShapeWeight: '" + (gameObject() ? gameObject()->name() : std::string("?")) +
                     "' has no blend shape " + std::to_string(index));
    return;
  }
  if (static_cast<int>(weights_.size()) < m->blendShapeCount()) weights_.resize(m->blendShapeCount(), 0.0f);
  weights_[index] = weight;
}

float MeshRenderer::GetBlendShapeWeight(const std::string& shapeName) const {
  MeshPtr m = mesh();
  return m ? GetBlendShapeWeight(m->GetBlendShapeIndex(shapeName)) : 0.0f;
}

void MeshRenderer::SetBlendShapeWeight(const std::string& shapeName, float weight) {
  MeshPtr m = mesh();
  // A missing mesh or name becomes index -1, which the index overload logs and ignores, while
  // reading by name quietly gives 0.
  SetBlendShapeWeight(m ? m->GetBlendShapeIndex(shapeName) : -1, weight);
}

bool MeshRenderer::HasActiveBlendShapes() const {
  for (float w : weights_)
    if (w != 0) return true;
  return false;
}

void MeshRenderer::BakeBlendShapes(Mesh& out) const {
  MeshPtr m = mesh();
  if (!m) return;
  // Starts from the undeformed mesh, so repeated bakes do not pile up. At weight 50 a delta of (0,
  // 0.2, 0) moves a vertex by 0.1. The indices, uvs and bounds of `out` are left alone.
  out.vertices = m->vertices;
  out.normals = m->normals;
  size_t n = out.vertices.size();
  for (size_t s = 0; s < weights_.size() && s < m->blendShapes.size(); ++s) {
    float w = weights_[s] / 100.0f;
    if (w == 0) continue;
    const BlendShape& b = m->blendShapes[s];
    for (size_t i = 0; i < n && i < b.deltaVertices.size(); ++i) out.vertices[i] += b.deltaVertices[i] * w;
    if (!out.normals.empty())
      for (size_t i = 0; i < n && i < b.deltaNormals.size(); ++i) out.normals[i] += b.deltaNormals[i] * w;
  }
  for (auto& v : out.normals)
    if (v.sqrMagnitude() > 0) v = v.normalized();
  out.MarkModified();
}

bool SkinnedMeshRenderer::isSkinned() const {
  const Mesh* m = borrowedMesh();
  // The two lists are indexed together, so they must match in length; a single missing bone turns
  // skinning off for the whole mesh.
  if (!m || m->boneWeights.empty() || m->bindposes.empty() || m->bindposes.size() != bones.size() ||
      bones.size() > static_cast<size_t>(kMaxBones))
    return false;
  for (const auto& b : bones)
    if (!b) return false;
  return true;
}

void SkinnedMeshRenderer::SkinMatrices(std::vector<Matrix4x4>& out) const {
  out.clear();
  if (!isSkinned()) return;
  MeshPtr m = mesh();
  out.resize(bones.size());
  // Applied right to left: the bind pose takes a mesh-space point into the bone's space, then the
  // bone carries it to the world. A point sitting on the joint in the bind pose becomes (0, 0, 0)
  // and follows the joint.
  for (size_t i = 0; i < bones.size(); ++i) out[i] = bones[i]->localToWorldMatrix() * m->bindposes[i];
}

void SkinnedMeshRenderer::UpdateBoneBoxes(const Mesh& m) const {
  if (boxesMesh_ == &m && boxesVersion_ == m.version()) return;
  boxesMesh_ = &m;
  boxesVersion_ = m.version();
  boneBoxes_.assign(m.bindposes.size(), Bounds{});
  boneHasBox_.assign(m.bindposes.size(), 0);
  // Each vertex counts for its heaviest bone alone, the earlier slot winning a tie: weights 0.4,
  // 0.6, 0, 0 pick slot 1. A box starts with zero size at its first vertex, which keeps the origin
  // out.
  for (size_t v = 0; v < m.vertices.size() && v < m.boneWeights.size(); ++v) {
    const BoneWeight& w = m.boneWeights[v];
    int best = 0;
    for (int k = 1; k < 4; ++k)
      if (w.weight[k] > w.weight[best]) best = k;
    int bone = w.boneIndex[best];
    if (bone < 0 || static_cast<size_t>(bone) >= boneBoxes_.size()) continue;
    if (!boneHasBox_[bone]) boneBoxes_[bone] = Bounds(m.vertices[v], Vector3{});
    else boneBoxes_[bone].Encapsulate(m.vertices[v]);
    boneHasBox_[bone] = 1;
  }
}

Bounds SkinnedMeshRenderer::bounds() const {
  if (!isSkinned()) return MeshRenderer::bounds();
  const Mesh* m = borrowedMesh();
  UpdateBoneBoxes(*m);
  Bounds all;
  bool any = false;
  for (size_t i = 0; i < bones.size(); ++i) {
    if (!boneHasBox_[i]) continue;
    // A vertex shared with a neighbour bone sits between the two: each box grows a
    // little so the blend stays inside.
    Bounds b = boneBoxes_[i];
    b.extents = b.extents * 1.1f;
    Bounds w = b.Transformed(bones[i]->localToWorldMatrix() * m->bindposes[i]);
    if (!any) all = w;
    else all.Encapsulate(w);
    any = true;
  }
  return any ? all : MeshRenderer::bounds();
}

void SkinnedMeshRenderer::UpdateReach(const Mesh& m) const {
  Reach& r = reach_;
  // The inputs are recorded before any early return, so a failure is remembered too; rootIndex
  // stays -1 until the very end, marking the result unusable.
  r.mesh = &m;
  r.version = m.version();
  r.boneStorage = bones.data();
  r.boneCount = bones.size();
  r.root = rootBone;
  r.updateWhenOffscreen = updateWhenOffscreen;
  r.rootIndex = -1;
  r.outside.clear();
  if (updateWhenOffscreen || !rootBone || !isSkinned()) return;
  int rootIndex = -1;
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].get() == rootBone) rootIndex = static_cast<int>(i);
  if (rootIndex < 0) return;
  r.rootLeft = rootBone->descendantsLeft();

  // How far each bone's points lie from the bone, in its own space: every vertex it
  // moves at all (so blends stay inside too) and the corners of its box in bounds().
  UpdateBoneBoxes(m);
  const size_t n = bones.size();
  std::vector<float> reach(n, 0.0f);
  std::vector<char> carries(n, 0);
  Bounds local;
  bool any = false;
  auto add = [&](int bone, const Vector3& meshPoint) {
    Vector3 p = m.bindposes[bone].MultiplyPoint3x4(meshPoint);
    if (bone == rootIndex) {
      // The root's own points ride with it exactly.
      if (!any) local = Bounds(p, Vector3{});
      else local.Encapsulate(p);
      any = true;
      return;
    }
    reach[bone] = std::max(reach[bone], p.magnitude());
    carries[bone] = 1;
  };
  for (size_t v = 0; v < m.vertices.size() && v < m.boneWeights.size(); ++v) {
    const BoneWeight& w = m.boneWeights[v];
    for (int k = 0; k < 4; ++k)
      if (w.weight[k] > 0 && w.boneIndex[k] >= 0 && static_cast<size_t>(w.boneIndex[k]) < n)
        add(w.boneIndex[k], m.vertices[v]);
  }
  for (size_t i = 0; i < n; ++i) {
    if (!boneHasBox_[i]) continue;
    Bounds b = boneBoxes_[i];
    b.extents = b.extents * 1.1f;
    Vector3 lo = b.min(), hi = b.max();
    // The three bits of c choose low or high per axis: c = 5 is high x, low y, high z.
    for (int c = 0; c < 8; ++c)
      add(static_cast<int>(i), {c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z});
  }

  // A bone below the root reaches, from the joint where its chain leaves the root (which
  // stays put in the root's space), no further than the chain's offsets and its own
  // reach laid end to end, each scaled by the joint above it.
  auto scaleOf = [](const Transform* t) {
    Vector3 s = t->localScale();
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  };
  for (size_t i = 0; i < n; ++i) {
    const Transform* b = bones[i].get();
    if (static_cast<int>(i) == rootIndex) continue;
    // Points on a bone outside the root's subtree can move freely in the root's space, so no fixed
    // box would hold them. One that carries nothing is only listed, because losing it would still
    // end the skinning.
    if (!b->IsChildOf(rootBone)) {
      if (carries[i]) {
        r.outside.clear();
        return;
      }
      r.outside.push_back(static_cast<int>(i));
      continue;
    }
    if (!carries[i]) continue;
    float radius = reach[i];
    const Transform* t = b;
    // Walks up to the joint directly under the root. With scales of 1, a reach of 0.2 on a bone
    // 0.3 from its parent gives 0.5 around that parent; if the parent hangs from the root at scale
    // 2, the sphere's radius is 1. Joint rotations do not enter, so turning a joint keeps the
    // result valid.
    for (; t->parent() != rootBone; t = t->parent()) radius = t->localPosition().magnitude() + scaleOf(t) * radius;
    radius *= scaleOf(t);
    Bounds sphere(t->localPosition(), Vector3{2 * radius, 2 * radius, 2 * radius});
    if (!any) local = sphere;
    else local.Encapsulate(sphere);
    any = true;
  }
  if (!any) {
    r.outside.clear();
    return;
  }
  // Room for rounding, so the box holds bounds() in the last bit too.
  local.Expand(0.01f + 0.002f * local.extents.magnitude());
  r.local = local;
  r.rootIndex = rootIndex;
}

bool SkinnedMeshRenderer::reachBounds(Bounds& out) const {
  const Mesh* m = borrowedMesh();
  if (!m) return false;
  const Reach& r = reach_;
  // This compares rootBone as an address without following it, since it may point to a bone
  // already gone; it is followed only once its entry in `bones` still matches.
  bool same = r.mesh == m && r.version == m->version() && r.boneStorage == bones.data() &&
              r.boneCount == bones.size() && r.root == rootBone && r.updateWhenOffscreen == updateWhenOffscreen;
  if (same && r.rootIndex < 0) return false;
  // The root first (a bone that went reads null), then what its subtree lost and the
  // bones outside it.
  if (same) same = bones[r.rootIndex].get() == rootBone && rootBone->descendantsLeft() == r.rootLeft;
  if (same)
    for (int i : r.outside)
      if (!bones[i]) same = false;
  if (!same) {
    UpdateReach(*m);
    if (r.rootIndex < 0) return false;
  }
  out = r.local.Transformed(rootBone->localToWorldMatrix());
  return true;
}

// Builds a new mesh and material on each call, so two primitives share neither. An empty name
// falls back to the shape's own.
GameObject* CreatePrimitive(PrimitiveType type, const std::string& name, Transform* parent, Color color) {
  MeshPtr mesh;
  const char* defaultName = "Cube";
  switch (type) {
    case PrimitiveType::Sphere: mesh = Mesh::CreateSphere(); defaultName = "Sphere"; break;
    case PrimitiveType::Capsule: mesh = Mesh::CreateCapsule(); defaultName = "Capsule"; break;
    case PrimitiveType::Cylinder: mesh = Mesh::CreateCylinder(0.5f, 2.0f); defaultName = "Cylinder"; break;
    case PrimitiveType::Cube: mesh = Mesh::CreateBox(); defaultName = "Cube"; break;
    case PrimitiveType::Plane: mesh = Mesh::CreatePlane(); defaultName = "Plane"; break;
    case PrimitiveType::Quad: mesh = Mesh::CreateQuad(); defaultName = "Quad"; break;
  }
  GameObject* go = GameObject::Create(name.empty() ? defaultName : name, parent);
  go->AddComponent<MeshFilter>(mesh);
  go->AddComponent<MeshRenderer>(Material::Create(std::string(defaultName) + "-Material", color));
  return go;
}

}  // namespace engine
