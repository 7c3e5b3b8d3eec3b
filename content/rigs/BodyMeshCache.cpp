/*
 * Keeps a finished skin as bytes and decides when stored bytes may stand in for making it again.
 * The key mixes the generator's fingerprint, the layout number and the rig's fields, so a change
 * to one of them gives another key. SaveBodyMesh and LoadBodyMesh mirror each other and must take
 * the mesh's members in the same order. LoadOrMakeBodyMesh hands key, reader, writer and maker to
 * engine::CachedOrMade.
 */
#include "content/rigs/BodyMeshCache.h"

#include "SkinCodeFingerprint.h"
#include "content/rigs/BodyMesh.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/CacheBytes.h"
#include "engine/platform/CacheFile.h"
#include "engine/platform/CachedOrMade.h"

namespace content {

using engine::Mesh;
using engine::MeshPtr;

namespace {

// Moves whenever the layout written by SaveBodyMesh changes.
constexpr uint32_t kFormat = 1;
// Far more than any skin (about a megabyte); a bigger file is not one of ours.
constexpr size_t kMaxBytes = 64u << 20;

void HashVector(engine::ContentHash& h, const engine::Vector3& v) { h.Value(v.x).Value(v.y).Value(v.z); }
// The count goes in ahead of the items so that neighbouring lists cannot run together: {1},{2,3}
// feeds 1,1,2,2,3 while {1,2},{3} feeds 2,1,2,1,3.
void HashInts(engine::ContentHash& h, const std::vector<int>& v) {
  h.Value(static_cast<uint64_t>(v.size()));
  for (int i : v) h.Value(i);
}

}  // namespace

// One stem per species, so a new skin of one replaces only that species' old file.
engine::CacheFiles BodyMeshFiles(DinoSpecies species) {
  return engine::CacheFiles(std::string("skin-") + Info(species).displayName, "DSKN", kFormat);
}

std::string_view SkinCodeFingerprint() { return kSkinCodeFingerprint; }
std::string_view SkinCodeFiles() { return kSkinCodeFingerprintFiles; }

uint64_t BodyMeshKey(const RigLayout& rig, std::string_view codeFingerprint) {
  // Field by field (no padding bytes); a field added to the rig changes the code's
  // fingerprint anyway, since RigLayout.h is part of it.
  engine::ContentHash h;
  h.Text(codeFingerprint).Value(kFormat);
  h.Value(static_cast<int>(rig.species)).Value(rig.hip).Value(rig.quadruped).Value(rig.smallBiped);
  h.Value(static_cast<uint64_t>(rig.bones.size()));
  for (const BoneDef& b : rig.bones) {
    h.Text(b.name).Text(b.path).Value(b.parent);
    HashVector(h, b.local);
  }
  h.Value(rig.speciesObject).Value(rig.root).Value(rig.pelvis).Value(rig.head).Value(rig.jaw);
  // Only their order tells these lists apart in the hash, so an index moved from armL to armR
  // changes the key.
  for (const auto* list : {&rig.spine, &rig.neck, &rig.tail, &rig.armL, &rig.armR, &rig.eyes}) HashInts(h, *list);
  h.Value(static_cast<uint64_t>(rig.legs.size()));
  for (const LegDef& l : rig.legs) {
    HashInts(h, l.bones);
    h.Value(l.side).Value(l.front);
  }
  h.Value(static_cast<uint64_t>(rig.parts.size()));
  for (const PartDef& p : rig.parts) {
    h.Value(p.bone).Text(p.name).Value(static_cast<int>(p.shape)).Value(static_cast<int>(p.colour));
    HashVector(h, p.size);
    HashVector(h, p.offset);
    h.Value(p.rotation.x).Value(p.rotation.y).Value(p.rotation.z).Value(p.rotation.w);
    h.Value(p.body).Value(p.skinned).Value(p.firstChild).Value(p.headMesh);
  }
  return h.value();
}

std::string SaveBodyMesh(const Mesh& mesh) {
  engine::CacheWriter w;
  w.Text(mesh.name);
  w.Value(static_cast<uint8_t>(mesh.isDynamic));
  w.Array(mesh.vertices);
  w.Array(mesh.normals);
  w.Array(mesh.uv);
  w.Array(mesh.colors);
  w.Array(mesh.indices);
  w.Array(mesh.subMeshes);
  w.Array(mesh.boneWeights);
  w.Array(mesh.bindposes);
  w.Value(static_cast<uint64_t>(mesh.blendShapes.size()));
  for (const engine::BlendShape& s : mesh.blendShapes) {
    w.Text(s.name);
    w.Array(s.deltaVertices);
    w.Array(s.deltaNormals);
  }
  return w.take();
}

// Reads into a local mesh that is moved to `out` at the very end, so an early return leaves the
// caller's mesh as it was.
bool LoadBodyMesh(std::string_view bytes, Mesh& out) {
  engine::CacheReader r(bytes);
  Mesh m;
  uint64_t shapes = 0;
  uint8_t dynamic = 0;
  // The reads run left to right and stop at the first failure. The shape count is checked before
  // the resize below, so a damaged count, say 5,000 in a 1,000-byte payload, is refused before it
  // allocates anything.
  if (!r.Text(m.name) || !r.Value(dynamic) || dynamic > 1 || !r.Array(m.vertices) || !r.Array(m.normals) || !r.Array(m.uv) ||
      !r.Array(m.colors) || !r.Array(m.indices) || !r.Array(m.subMeshes) || !r.Array(m.boneWeights) ||
      !r.Array(m.bindposes) || !r.Value(shapes) || shapes > bytes.size())
    return false;
  m.blendShapes.resize(shapes);
  for (engine::BlendShape& s : m.blendShapes)
    if (!r.Text(s.name) || !r.Array(s.deltaVertices) || !r.Array(s.deltaNormals)) return false;
  m.isDynamic = dynamic != 0;
  // Bytes left over after the last shape fail the load just as missing ones do.
  if (!r.done() || !m.Validate()) return false;
  // The bounds are not among the saved members, so they are worked out from the vertices.
  m.RecalculateBounds();
  m.MarkModified();
  out = std::move(m);
  return true;
}

// The key covers part offsets, so the rig's state at the call matters: DinoRigLibrary passes the
// plain Layout, not the copy handed to SeatEyes.
MeshPtr LoadOrMakeBodyMesh(engine::Engine& engine, const RigLayout& rig) {
  const engine::CachedThing what{"BodyMesh", std::string(Info(rig.species).objectName) + " skin", false, "skin"};
  return engine::CachedOrMade<MeshPtr>(
      engine, BodyMeshFiles(rig.species), BodyMeshKey(rig, SkinCodeFingerprint()), kMaxBytes, what,
      [](std::string_view payload, MeshPtr& out) {
        auto mesh = std::make_shared<Mesh>();
        if (!LoadBodyMesh(payload, *mesh)) return false;
        out = std::move(mesh);
        return true;
      },
      [](const MeshPtr& mesh) { return SaveBodyMesh(*mesh); }, [&rig] { return MakeBodyMesh(rig); });
}

}  // namespace content
