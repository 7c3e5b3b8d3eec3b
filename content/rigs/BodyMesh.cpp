#include "content/rigs/BodyMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace content {

using engine::BoneWeight;
using engine::Color;
using engine::Matrix4x4;
namespace Mathf = engine::Mathf;
using engine::Mesh;
using engine::MeshPtr;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kPi = 3.14159265f;

bool StartsWith(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
float Smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// ---------------------------------------------------------------------------------
// Distances to one volume.

float EllipsoidDistance(const SkinVolume& v, const Vector3& p) {
  Vector3 q = Quaternion::Inverse(v.rotation) * (p - v.a);
  Vector3 r = v.radii;
  float k0 = Vector3{q.x / r.x, q.y / r.y, q.z / r.z}.magnitude();
  float k1 = Vector3{q.x / (r.x * r.x), q.y / (r.y * r.y), q.z / (r.z * r.z)}.magnitude();
  if (k1 < 1e-12f) return -std::min({r.x, r.y, r.z});
  return k0 * (k0 - 1) / k1;
}

// A capsule whose radius runs from ra to rb (exact).
float ConeDistance(const SkinVolume& v, const Vector3& p, float* along = nullptr) {
  Vector3 ba = v.b - v.a;
  float l2 = Vector3::Dot(ba, ba);
  Vector3 pa = p - v.a;
  float y = Vector3::Dot(pa, ba);
  if (along) *along = l2 > 0 ? std::clamp(y / l2, 0.0f, 1.0f) : 0.0f;
  if (l2 < 1e-10f) return pa.magnitude() - std::max(v.ra, v.rb);
  float rr = v.ra - v.rb;
  float a2 = l2 - rr * rr;
  float il2 = 1.0f / l2;
  float z = y - l2;
  Vector3 xv = pa * l2 - ba * y;
  float x2 = Vector3::Dot(xv, xv);
  float y2 = y * y * l2;
  float z2 = z * z * l2;
  float k = (rr > 0 ? 1.0f : (rr < 0 ? -1.0f : 0.0f)) * rr * rr * x2;
  if ((z > 0 ? 1.0f : (z < 0 ? -1.0f : 0.0f)) * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - v.rb;
  if ((y > 0 ? 1.0f : (y < 0 ? -1.0f : 0.0f)) * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - v.ra;
  return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - v.ra;
}

float BoxDistance(const SkinVolume& v, const Vector3& p) {
  Vector3 q = Quaternion::Inverse(v.rotation) * (p - v.a);
  float r = std::min({v.ra, v.radii.x, v.radii.y, v.radii.z});
  Vector3 d{std::fabs(q.x) - (v.radii.x - r), std::fabs(q.y) - (v.radii.y - r), std::fabs(q.z) - (v.radii.z - r)};
  Vector3 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f), std::max(d.z, 0.0f)};
  return outside.magnitude() + std::min(std::max({d.x, d.y, d.z}), 0.0f) - r;
}

float Distance(const SkinVolume& v, const Vector3& p, float* along = nullptr) {
  switch (v.kind) {
    case SkinVolume::Kind::Ellipsoid: return EllipsoidDistance(v, p);
    case SkinVolume::Kind::Cone: return ConeDistance(v, p, along);
    case SkinVolume::Kind::RoundBox: return BoxDistance(v, p);
  }
  return 1e9f;
}

// The box a volume reaches into the field (its own box, widened by `margin`).
void VolumeBox(const SkinVolume& v, float margin, Vector3& lo, Vector3& hi) {
  switch (v.kind) {
    case SkinVolume::Kind::Cone: {
      float r = std::max(v.ra, v.rb) + margin;
      lo = Vector3::Min(v.a, v.b) - Vector3{r, r, r};
      hi = Vector3::Max(v.a, v.b) + Vector3{r, r, r};
      return;
    }
    default: {
      float r = std::max({v.radii.x, v.radii.y, v.radii.z}) + margin;
      lo = v.a - Vector3{r, r, r};
      hi = v.a + Vector3{r, r, r};
      return;
    }
  }
}

// Volumes melt by a soft minimum of their distances: -k log sum exp(-d / k). It
// rounds every joint by about k and is the same whatever order the volumes come in.
struct Field {
  const SkinDesign* design;
  int field;
  std::vector<int> members;
  std::vector<Vector3> lo, hi;
  float k, reach;

  Field(const SkinDesign& d, int f) : design(&d), field(f), k(d.blend), reach(d.blend * 6) {
    for (size_t i = 0; i < d.volumes.size(); ++i)
      if (d.volumes[i].field == f) {
        members.push_back(static_cast<int>(i));
        Vector3 a, b;
        VolumeBox(d.volumes[i], reach, a, b);
        lo.push_back(a);
        hi.push_back(b);
      }
  }
  bool empty() const { return members.empty(); }
  float At(const Vector3& p) const {
    double sum = 0;
    for (size_t m = 0; m < members.size(); ++m) {
      if (p.x < lo[m].x || p.y < lo[m].y || p.z < lo[m].z || p.x > hi[m].x || p.y > hi[m].y || p.z > hi[m].z)
        continue;
      float d = Distance(design->volumes[members[m]], p);
      if (d > reach) continue;
      sum += std::exp(-static_cast<double>(std::max(d, -30 * k)) / k);
    }
    if (sum <= 1e-30) return reach;
    return static_cast<float>(-k * std::log(sum));
  }
  Vector3 Gradient(const Vector3& p, float h) const {
    float f = At(p);
    Vector3 g{At(p + Vector3{h, 0, 0}) - f, At(p + Vector3{0, h, 0}) - f, At(p + Vector3{0, 0, h}) - f};
    return g / h;
  }
  void Bounds(Vector3& mn, Vector3& mx) const {
    mn = lo.front();
    mx = hi.front();
    for (size_t m = 1; m < members.size(); ++m) {
      mn = Vector3::Min(mn, lo[m]);
      mx = Vector3::Max(mx, hi[m]);
    }
  }
};

// ---------------------------------------------------------------------------------
// Polygonising: marching tetrahedra over a regular grid, six tetrahedra a cube all
// around the cube's main diagonal. Neighbouring cubes then cut their shared faces the
// same way, so the surface comes out closed and every edge has exactly two triangles.

struct Surface {
  std::vector<Vector3> points;
  std::vector<uint32_t> triangles;
};

Surface Polygonise(const Field& field, float cell) {
  Surface out;
  if (field.empty()) return out;
  Vector3 mn, mx;
  field.Bounds(mn, mx);
  mn = mn - Vector3{cell, cell, cell};
  mx = mx + Vector3{cell, cell, cell};
  const int nx = static_cast<int>(std::ceil((mx.x - mn.x) / cell)) + 1;
  const int ny = static_cast<int>(std::ceil((mx.y - mn.y) / cell)) + 1;
  const int nz = static_cast<int>(std::ceil((mx.z - mn.z) / cell)) + 1;
  auto index = [&](int i, int j, int k) { return (static_cast<size_t>(k) * ny + j) * nx + i; };
  // Sum of exp(-d / k) per grid point, each volume adding only inside its reach.
  std::vector<double> sum(static_cast<size_t>(nx) * ny * nz, 0.0);
  const float k = field.k;
  for (size_t m = 0; m < field.members.size(); ++m) {
    const SkinVolume& v = field.design->volumes[field.members[m]];
    int i0 = std::max(0, static_cast<int>((field.lo[m].x - mn.x) / cell));
    int j0 = std::max(0, static_cast<int>((field.lo[m].y - mn.y) / cell));
    int k0 = std::max(0, static_cast<int>((field.lo[m].z - mn.z) / cell));
    int i1 = std::min(nx - 1, static_cast<int>(std::ceil((field.hi[m].x - mn.x) / cell)));
    int j1 = std::min(ny - 1, static_cast<int>(std::ceil((field.hi[m].y - mn.y) / cell)));
    int k1 = std::min(nz - 1, static_cast<int>(std::ceil((field.hi[m].z - mn.z) / cell)));
    for (int kk = k0; kk <= k1; ++kk)
      for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
          Vector3 p{mn.x + i * cell, mn.y + j * cell, mn.z + kk * cell};
          float d = Distance(v, p);
          if (d > field.reach) continue;
          sum[index(i, j, kk)] += std::exp(-static_cast<double>(std::max(d, -30 * k)) / k);
        }
  }
  std::vector<float> value(sum.size());
  for (size_t i = 0; i < sum.size(); ++i) {
    float f = sum[i] <= 1e-30 ? field.reach : static_cast<float>(-k * std::log(sum[i]));
    // No point lies exactly on the surface: the cut of every edge is then clear.
    value[i] = f == 0 ? 1e-6f : f;
  }
  std::unordered_map<uint64_t, uint32_t> cuts;
  auto position = [&](size_t id) {
    int i = static_cast<int>(id % nx), j = static_cast<int>((id / nx) % ny), kk = static_cast<int>(id / (nx * ny));
    return Vector3{mn.x + i * cell, mn.y + j * cell, mn.z + kk * cell};
  };
  auto cut = [&](size_t a, size_t b) {
    if (a > b) std::swap(a, b);
    uint64_t key = static_cast<uint64_t>(a) * value.size() + b;
    auto [it, fresh] = cuts.try_emplace(key, static_cast<uint32_t>(out.points.size()));
    if (fresh) {
      float fa = value[a], fb = value[b];
      float t = fa / (fa - fb);
      out.points.push_back(Vector3::LerpUnclamped(position(a), position(b), t));
    }
    return it->second;
  };
  auto emit = [&](uint32_t p0, uint32_t p1, uint32_t p2, const Vector3& outward) {
    Vector3 n = Vector3::Cross(out.points[p1] - out.points[p0], out.points[p2] - out.points[p0]);
    if (Vector3::Dot(n, outward) < 0) std::swap(p1, p2);
    out.triangles.insert(out.triangles.end(), {p0, p1, p2});
  };
  static constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                        {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  static constexpr int kTets[6][4] = {{0, 1, 2, 6}, {0, 1, 5, 6}, {0, 3, 2, 6},
                                      {0, 3, 7, 6}, {0, 4, 5, 6}, {0, 4, 7, 6}};
  for (int kk = 0; kk + 1 < nz; ++kk)
    for (int j = 0; j + 1 < ny; ++j)
      for (int i = 0; i + 1 < nx; ++i) {
        size_t id[8];
        int inside = 0;
        for (int c = 0; c < 8; ++c) {
          id[c] = index(i + kCorner[c][0], j + kCorner[c][1], kk + kCorner[c][2]);
          inside += value[id[c]] < 0;
        }
        if (inside == 0 || inside == 8) continue;
        for (const auto& tet : kTets) {
          size_t in[4], outs[4];
          int ni = 0, no = 0;
          for (int c : tet) {
            if (value[id[c]] < 0) in[ni++] = id[c];
            else outs[no++] = id[c];
          }
          if (ni == 0 || no == 0) continue;
          Vector3 inC, outC;
          for (int q = 0; q < ni; ++q) inC += position(in[q]);
          for (int q = 0; q < no; ++q) outC += position(outs[q]);
          Vector3 outward = outC / static_cast<float>(no) - inC / static_cast<float>(ni);
          if (ni == 1) {
            emit(cut(in[0], outs[0]), cut(in[0], outs[1]), cut(in[0], outs[2]), outward);
          } else if (ni == 3) {
            emit(cut(outs[0], in[0]), cut(outs[0], in[1]), cut(outs[0], in[2]), outward);
          } else {
            uint32_t q0 = cut(in[0], outs[0]), q1 = cut(in[0], outs[1]), q2 = cut(in[1], outs[1]),
                     q3 = cut(in[1], outs[0]);
            emit(q0, q1, q2, outward);
            emit(q0, q2, q3, outward);
          }
        }
      }
  return out;
}

// Evens out the grid's steps (shrink-free smoothing), then puts every point back on
// the surface, so the skin is smooth without losing its shape.
void Relax(Surface& s, const Field& field, float cell) {
  const size_t n = s.points.size();
  std::vector<std::vector<uint32_t>> ring(n);
  for (size_t t = 0; t < s.triangles.size(); t += 3)
    for (int e = 0; e < 3; ++e) {
      uint32_t a = s.triangles[t + e], b = s.triangles[t + (e + 1) % 3];
      ring[a].push_back(b);
      ring[b].push_back(a);
    }
  for (auto& r : ring) {
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
  }
  std::vector<Vector3> next(n);
  for (int pass = 0; pass < 8; ++pass) {
    float w = pass % 2 == 0 ? 0.55f : -0.58f;
    for (size_t i = 0; i < n; ++i) {
      if (ring[i].empty()) {
        next[i] = s.points[i];
        continue;
      }
      Vector3 avg;
      for (uint32_t j : ring[i]) avg += s.points[j];
      avg = avg / static_cast<float>(ring[i].size());
      next[i] = s.points[i] + (avg - s.points[i]) * w;
    }
    s.points.swap(next);
  }
  const float h = cell * 0.05f;
  for (Vector3& p : s.points) {
    for (int step = 0; step < 2; ++step) {
      float f = field.At(p);
      Vector3 g = field.Gradient(p, h);
      float g2 = Vector3::Dot(g, g);
      if (g2 < 1e-8f) break;
      Vector3 move = g * (f / g2);
      float len = move.magnitude();
      if (len > cell) move = move * (cell / len);
      p -= move;
    }
  }
}

// Thins the grid's many small triangles out to about `target`, shortest edges first:
// each collapse puts the merged point back on the surface and is refused where it
// would pinch the surface (the two ends sharing more than the edge's own two
// neighbours) or turn a triangle against the surface's outward direction.
void Decimate(Surface& s, const Field& field, float cell, size_t target) {
  const size_t nv = s.points.size();
  size_t alive = s.triangles.size() / 3;
  if (alive <= target) return;
  std::vector<std::array<uint32_t, 3>> tris(alive);
  for (size_t t = 0; t < alive; ++t) tris[t] = {s.triangles[t * 3], s.triangles[t * 3 + 1], s.triangles[t * 3 + 2]};
  std::vector<char> dead(tris.size(), 0), gone(nv, 0);
  std::vector<std::vector<uint32_t>> around(nv);
  for (uint32_t t = 0; t < tris.size(); ++t)
    for (uint32_t v : tris[t]) around[v].push_back(t);
  std::vector<uint32_t> version(nv, 0);
  struct Edge {
    float length;
    uint32_t a, b, va, vb;
    bool operator<(const Edge& o) const { return length > o.length; }
  };
  std::vector<Edge> heap;
  auto push = [&](uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    heap.push_back({(s.points[a] - s.points[b]).magnitude(), a, b, version[a], version[b]});
    std::push_heap(heap.begin(), heap.end());
  };
  for (const auto& t : tris)
    for (int e = 0; e < 3; ++e)
      if (t[e] < t[(e + 1) % 3]) push(t[e], t[(e + 1) % 3]);
  std::vector<uint32_t> na, nb;
  auto neighbours = [&](uint32_t v, std::vector<uint32_t>& out) {
    out.clear();
    for (uint32_t t : around[v])
      for (uint32_t w : tris[t])
        if (w != v) out.push_back(w);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  };
  const float longest = cell * 2.5f;
  while (alive > target && !heap.empty()) {
    std::pop_heap(heap.begin(), heap.end());
    Edge e = heap.back();
    heap.pop_back();
    if (gone[e.a] || gone[e.b] || version[e.a] != e.va || version[e.b] != e.vb) continue;
    if (e.length > longest) break;
    neighbours(e.a, na);
    neighbours(e.b, nb);
    int shared = 0;
    for (uint32_t w : na)
      if (std::binary_search(nb.begin(), nb.end(), w)) ++shared;
    if (shared != 2) continue;
    Vector3 p = (s.points[e.a] + s.points[e.b]) * 0.5f;
    for (int step = 0; step < 2; ++step) {
      float f = field.At(p);
      Vector3 g = field.Gradient(p, cell * 0.05f);
      float g2 = Vector3::Dot(g, g);
      if (g2 < 1e-8f) break;
      p -= g * (f / g2);
    }
    bool ok = true;
    for (uint32_t v : {e.a, e.b}) {
      for (uint32_t t : around[v]) {
        const auto& tri = tris[t];
        bool hasA = tri[0] == e.a || tri[1] == e.a || tri[2] == e.a;
        bool hasB = tri[0] == e.b || tri[1] == e.b || tri[2] == e.b;
        if (hasA && hasB) continue;  // goes away
        Vector3 q[3];
        for (int c = 0; c < 3; ++c) q[c] = (tri[c] == e.a || tri[c] == e.b) ? p : s.points[tri[c]];
        Vector3 n = Vector3::Cross(q[1] - q[0], q[2] - q[0]);
        float len = n.magnitude();
        Vector3 g = field.Gradient((q[0] + q[1] + q[2]) / 3.0f, cell * 0.05f);
        if (len < 1e-12f || Vector3::Dot(n / len, g.normalized()) < 0.2f) {
          ok = false;
          break;
        }
      }
      if (!ok) break;
    }
    if (!ok) continue;
    // Collapse b into a.
    s.points[e.a] = p;
    gone[e.b] = 1;
    std::vector<uint32_t> merged;
    for (uint32_t t : around[e.a])
      if (!dead[t]) merged.push_back(t);
    for (uint32_t t : around[e.b]) {
      if (dead[t]) continue;
      auto& tri = tris[t];
      bool hasA = tri[0] == e.a || tri[1] == e.a || tri[2] == e.a;
      if (hasA) {
        dead[t] = 1;
        --alive;
        continue;
      }
      for (auto& c : tri)
        if (c == e.b) c = e.a;
      merged.push_back(t);
    }
    std::erase_if(merged, [&](uint32_t t) { return dead[t] != 0; });
    std::sort(merged.begin(), merged.end());
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    around[e.a] = std::move(merged);
    around[e.b].clear();
    ++version[e.a];
    neighbours(e.a, na);
    for (uint32_t w : na) push(e.a, w);
  }
  // Pack what is left.
  std::vector<uint32_t> remap(nv, UINT32_MAX);
  std::vector<Vector3> points;
  s.triangles.clear();
  for (size_t t = 0; t < tris.size(); ++t) {
    if (dead[t]) continue;
    for (uint32_t v : tris[t]) {
      if (remap[v] == UINT32_MAX) {
        remap[v] = static_cast<uint32_t>(points.size());
        points.push_back(s.points[v]);
      }
      s.triangles.push_back(remap[v]);
    }
  }
  s.points.swap(points);
}

// Where smoothing folded a sliver over (deep in a crease between two volumes), its
// corners go back to where the grid put them; a corner whose smooth normal still
// disagrees with its triangles takes their own mean normal instead.
void Untangle(Surface& s, const std::vector<Vector3>& raw, std::vector<Vector3>& normals, const Field& field,
              float cell) {
  auto faceNormal = [&](size_t t) {
    const Vector3& a = s.points[s.triangles[t]];
    return Vector3::Cross(s.points[s.triangles[t + 1]] - a, s.points[s.triangles[t + 2]] - a);
  };
  auto bad = [&](size_t t) {
    Vector3 n = faceNormal(t);
    Vector3 smooth = normals[s.triangles[t]] + normals[s.triangles[t + 1]] + normals[s.triangles[t + 2]];
    return Vector3::Dot(n, smooth) <= 0;
  };
  for (int pass = 0; pass < 4; ++pass) {
    bool any = false;
    for (size_t t = 0; t < s.triangles.size(); t += 3) {
      if (!bad(t)) continue;
      any = true;
      for (int c = 0; c < 3; ++c) {
        uint32_t v = s.triangles[t + c];
        s.points[v] = raw[v];
        normals[v] = field.Gradient(raw[v], cell * 0.05f).normalized();
      }
    }
    if (!any) return;
  }
  std::vector<Vector3> mean(s.points.size());
  for (size_t t = 0; t < s.triangles.size(); t += 3) {
    Vector3 n = faceNormal(t);
    for (int c = 0; c < 3; ++c) mean[s.triangles[t + c]] += n;
  }
  for (int pass = 0; pass < 3; ++pass)
    for (size_t t = 0; t < s.triangles.size(); t += 3)
      if (bad(t))
        for (int c = 0; c < 3; ++c) {
          uint32_t v = s.triangles[t + c];
          if (mean[v].sqrMagnitude() > 0) normals[v] = mean[v].normalized();
        }
}

// ---------------------------------------------------------------------------------
// The design: volumes from the rig's parts, with the head, feet and hands shaped.

struct HeadStyle {
  bool teeth;
  float snoutTip;  // radius of the snout's tip over the head's height
  bool brow;
  bool bill;       // a flat duck bill
  float cheek;     // how wide the back of the head swells
  int fingers;     // 0: no hands (quadrupeds)
  int toes;
};

HeadStyle StyleOf(DinoSpecies s) {
  switch (s) {
    case DinoSpecies::Tyrannosaurus: return {true, 0.3f, true, false, 1.15f, 2, 3};
    case DinoSpecies::Allosaurus: return {true, 0.26f, true, false, 1.0f, 3, 3};
    case DinoSpecies::Carnotaurus: return {true, 0.28f, true, false, 1.0f, 2, 3};
    case DinoSpecies::Raptor: return {true, 0.22f, true, false, 0.9f, 3, 3};
    case DinoSpecies::Compsognathus: return {true, 0.22f, false, false, 0.85f, 3, 3};
    case DinoSpecies::Microraptor: return {true, 0.2f, false, false, 0.85f, 3, 3};
    case DinoSpecies::Pachycephalosaurus: return {false, 0.24f, false, false, 0.9f, 3, 3};
    case DinoSpecies::Parasaurolophus: return {false, 0.26f, false, true, 0.9f, 0, 4};
    case DinoSpecies::Protoceratops: return {false, 0.22f, false, false, 1.0f, 0, 4};
    case DinoSpecies::Ankylosaurus: return {false, 0.34f, true, false, 1.2f, 0, 4};
  }
  return {false, 0.25f, false, false, 1.0f, 0, 3};
}

class Designer {
 public:
  Designer(const RigLayout& rig, SkinDesign& d) : rig_(rig), d_(d), rest_(RestPositions(rig)) {}

  SkinVolume& Ellipsoid(int bone, Vector3 centre, Vector3 radii, Quaternion rot = Quaternion::identity(), int field = 0) {
    SkinVolume v;
    v.kind = SkinVolume::Kind::Ellipsoid;
    v.bone = bone;
    v.field = field;
    v.a = centre;
    v.radii = Vector3::Max(radii, Vector3{1, 1, 1} * MinRadius());
    v.rotation = rot;
    d_.volumes.push_back(v);
    return d_.volumes.back();
  }
  SkinVolume& Cone(int bone, int endBone, Vector3 a, Vector3 b, float ra, float rb, int field = 0) {
    SkinVolume v;
    v.kind = SkinVolume::Kind::Cone;
    v.bone = bone;
    v.endBone = endBone;
    v.field = field;
    v.a = a;
    v.b = b;
    v.ra = std::max(ra, MinRadius());
    v.rb = std::max(rb, MinRadius());
    // The exact distance needs the radii to differ by less than the length.
    float len = (b - a).magnitude();
    if (std::fabs(v.ra - v.rb) > len * 0.95f) {
      if (v.ra > v.rb) v.rb = v.ra - len * 0.95f;
      else v.ra = v.rb - len * 0.95f;
    }
    d_.volumes.push_back(v);
    return d_.volumes.back();
  }
  void Box(int bone, Vector3 centre, Vector3 half, Quaternion rot, float round) {
    SkinVolume v;
    v.kind = SkinVolume::Kind::RoundBox;
    v.bone = bone;
    v.a = centre;
    v.radii = Vector3::Max(half, Vector3{1, 1, 1} * MinRadius());
    v.rotation = rot;
    v.ra = round;
    d_.volumes.push_back(v);
  }
  void Spike(int bone, Vector3 base, Vector3 tip, float radius, int sub = 1, bool round = false) {
    d_.spikes.push_back({bone, base, tip, radius, sub, round});
  }

  void Run() {
    // The grid step follows the animal's size, so a small one is as finely made as a
    // big one.
    Vector3 mn = rest_[0], mx = rest_[0];
    for (const Vector3& p : rest_) {
      mn = Vector3::Min(mn, p);
      mx = Vector3::Max(mx, p);
    }
    float extent = std::max({mx.x - mn.x, mx.y - mn.y, mx.z - mn.z, 0.1f});
    d_.cell = extent / 70.0f;
    d_.blend = d_.cell * 1.1f;
    style_ = StyleOf(rig_.species);

    for (const PartDef& p : rig_.parts) Part(p);
    Chest();
    TailTip();
    for (const LegDef& leg : rig_.legs) Leg(leg);
    if (!rig_.quadruped)
      for (const auto* arm : {&rig_.armL, &rig_.armR})
        if (!arm->empty()) Arm(*arm);
  }

 private:
  float MinRadius() const { return d_.cell * 0.75f; }
  Vector3 At(int bone, Vector3 offset) const { return rest_[bone] + offset; }
  int ChildAt(int bone, const Vector3& local) const {
    int best = -1;
    float bestD = 1e9f;
    for (size_t i = 0; i < rig_.bones.size(); ++i) {
      if (rig_.bones[i].parent != bone) continue;
      float dd = (rig_.bones[i].local - local).magnitude();
      if (dd < bestD) {
        bestD = dd;
        best = static_cast<int>(i);
      }
    }
    return bestD < 1e-3f ? best : -1;
  }
  const PartDef* SegmentOn(int bone) const {
    for (const PartDef& p : rig_.parts)
      if (p.bone == bone && p.shape == PartShape::Capsule && p.name == rig_.bones[bone].name + "_part") return &p;
    return nullptr;
  }
  bool IsFootBone(int bone) const {
    for (const LegDef& l : rig_.legs)
      if (l.bones.back() == bone) return true;
    return false;
  }
  bool IsHandBone(int bone) const {
    return (!rig_.armL.empty() && rig_.armL.back() == bone) || (!rig_.armR.empty() && rig_.armR.back() == bone);
  }

  void Part(const PartDef& p) {
    if (p.bone < 0) return;
    const std::string& n = p.name;
    if (StartsWith(n, "eye_") || StartsWith(n, "glint_") || n == "tongue_part") return;
    if (p.bone == rig_.head && n == "head_part") return Head(p);
    if (p.bone == rig_.jaw && n == "jaw_part") return Jaw(p);
    if (EndsWith(n, "_claw")) return;  // hands and feet grow their own claws
    // Armour plates melted together into one slab over the back: they become rows of
    // bony knobs standing on the finished skin instead (see Finish).
    if (StartsWith(n, "plate")) {
      armour_.push_back(&p);
      return;
    }
    if (n == "wing_part") return Wing(p);
    if (IsFootBone(p.bone) && n == rig_.bones[p.bone].name + "_part") return;  // feet: see Leg
    if (n == "beak_part") {
      Vector3 c = At(p.bone, p.offset);
      Spike(p.bone, c - Vector3{0, 0, p.size.z * 0.6f}, c + Vector3{0, -p.size.y * 0.35f, p.size.z * 0.9f},
            p.size.x * 0.55f);
      return;
    }
    Vector3 c = At(p.bone, p.offset);
    switch (p.shape) {
      case PartShape::Sphere: Ellipsoid(p.bone, c, p.size * 0.5f, p.rotation); break;
      case PartShape::Box: {
        Vector3 half = p.size * 0.5f;
        if (n == "wing_part") half.y = std::max(half.y, d_.cell * 1.2f);
        Box(p.bone, c, half, p.rotation, std::min({half.x, half.y, half.z}) * 0.6f);
        break;
      }
      case PartShape::Capsule: {
        float r = p.size.x * 0.5f;
        float half = std::max(p.size.y * 0.5f - r, 0.0f);
        Vector3 axis = p.rotation * Vector3::up();
        if (n == rig_.bones[p.bone].name + "_part") {
          // A segment along its bone: from the bone to its next one, narrowing to the
          // next segment's thickness, and bending with both.
          Vector3 from = rest_[p.bone];
          Vector3 to = c + axis * half - axis * (r * 0.5f) + axis * r * 0.5f;
          Vector3 local = (c - rest_[p.bone]) * 2.0f;
          int next = ChildAt(p.bone, local);
          if (next >= 0) to = rest_[next];
          const PartDef* ns = next >= 0 ? SegmentOn(next) : nullptr;
          float rb = ns ? ns->size.x * 0.5f : r * 0.85f;
          if (next == rig_.head) rb = r * 0.9f;
          // An ankle that reaches the ground stays above it: the foot is what stands.
          if (next >= 0 && IsFootBone(next)) to.y = std::max(to.y, rb * 1.2f);
          Cone(p.bone, next, from, to, r, rb);
        } else {
          // Horns and crests taper to a point; a crest stays thick.
          bool horn = StartsWith(n, "horn");
          Cone(p.bone, -1, c - axis * half, c + axis * (half + r * 0.5f), r, horn ? r * 0.25f : r * 0.7f);
        }
        break;
      }
    }
  }

  void Head(const PartDef& p) {
    const float h = p.size.y, L = p.size.z;
    const int hb = rig_.head;
    head_ = &p;
    const HeadStyle& s = style_;
    Ellipsoid(hb, At(hb, {0, 0.08f * h, 0.12f * L}), {0.46f * h * s.cheek, 0.48f * h, 0.34f * L});
    Cone(hb, -1, At(hb, {0, 0.05f * h, 0.22f * L}), At(hb, {0, -0.02f * h, 0.8f * L}), 0.4f * h, s.snoutTip * h);
    // Cheeks: the back of the skull is wider than the snout.
    for (float side : {1.0f, -1.0f})
      Ellipsoid(hb, At(hb, {side * 0.24f * h * s.cheek, -0.08f * h, 0.08f * L}), {0.22f * h, 0.28f * h, 0.22f * L});
    if (s.brow)
      for (float side : {1.0f, -1.0f})
        Ellipsoid(hb, At(hb, {side * 0.3f * h, 0.36f * h, 0.42f * L}), {0.15f * h, 0.09f * h, 0.18f * L});
    if (s.bill) Ellipsoid(hb, At(hb, {0, -0.06f * h, 0.8f * L}), {0.34f * h, 0.13f * h, 0.2f * L});
    // The chin and the back of the lower jaw come with the jaw; teeth and nostrils
    // follow once the head's surface is known (see Finish).
  }

  // Flight feathers, folded along the flank as a resting bird's are: long, thin blades
  // from the forearm and hand sweeping back, overlapping so they melt into one vane
  // whose trailing edge comes out scalloped, feather by feather, not a flat board.
  void Wing(const PartDef& p) {
    const float side = p.offset.x >= 0 ? 1.0f : -1.0f;
    const std::vector<int>* arm = nullptr;
    for (const auto* a : {&rig_.armL, &rig_.armR})
      if (std::find(a->begin(), a->end(), p.bone) != a->end()) arm = a;
    const Vector3 from = rest_[p.bone];
    const Vector3 to = arm ? rest_[arm->back()] : At(p.bone, p.offset);
    const float span = std::max(p.size.x, p.size.z);
    // Thin, but thick enough for the grid to close round it cleanly.
    const float thick = d_.cell * 1.6f;
    constexpr int kFeathers = 5;
    for (int i = 0; i < kFeathers; ++i) {
      float t = static_cast<float>(i) / (kFeathers - 1);
      Vector3 base = Vector3::Lerp(from, to, t) + Vector3{side * thick * 2, 0, 0};
      // The feathers from the hand are the longest and reach furthest down.
      float len = span * (0.4f + 0.35f * t);
      Vector3 dir = Vector3{side * 0.15f, -0.08f - 0.14f * t, -1}.normalized();
      Quaternion rot = Quaternion::LookRotation(dir, Vector3::up());
      Ellipsoid(i < 2 || !arm ? p.bone : arm->back(), base + dir * (len * 0.5f),
                {thick, std::max(span * 0.11f, thick * 2), len * 0.5f}, rot);
    }
  }

  void Jaw(const PartDef& p) {
    (void)p;
    if (!head_) return;
    const float h = head_->size.y, L = head_->size.z;
    const int hb = rig_.head, jb = rig_.jaw;
    // Placed against the head (not the jaw bone), so it closes snugly under the snout
    // whatever the rig's proportions; the jaw bone is the hinge it turns about.
    Vector3 base = rest_[hb];
    Ellipsoid(jb, base + Vector3{0, -0.36f * h, 0.4f * L}, {0.32f * h * style_.cheek, 0.15f * h, 0.42f * L},
              Quaternion::identity(), 1);
    Ellipsoid(jb, base + Vector3{0, -0.27f * h, 0.08f * L}, {0.3f * h * style_.cheek, 0.2f * h, 0.2f * L},
              Quaternion::identity(), 1);
  }

  void Chest() {
    if (rig_.spine.empty()) return;
    for (const PartDef& p : rig_.parts)
      if (p.body) {
        Vector3 r = p.size * 0.5f;
        int chest = rig_.spine.back();
        Ellipsoid(chest, rest_[chest] + Vector3{0, -0.1f * r.y, -0.1f * r.z}, {r.x * 0.75f, r.y * 0.7f, r.z * 0.35f});
        return;
      }
  }

  void TailTip() {
    if (rig_.tail.size() < 2) return;
    int last = rig_.tail.back(), before = rig_.tail[rig_.tail.size() - 2];
    const PartDef* seg = SegmentOn(before);
    float r = seg ? seg->size.x * 0.5f * 0.85f : MinRadius();
    Vector3 step = rest_[last] - rest_[before];
    Cone(last, -1, rest_[last], rest_[last] + step * 0.7f, r, r * 0.3f);
  }

  float LegThickness(const LegDef& leg) const {
    const PartDef* seg = SegmentOn(leg.bones.front());
    return seg ? seg->size.x : rig_.hip * 0.2f;
  }

  void Leg(const LegDef& leg) {
    const float t = LegThickness(leg);
    const int hip = leg.bones.front();
    const int second = leg.bones.size() > 1 ? leg.bones[1] : hip;
    // A meaty thigh (or shoulder) that melts into the body.
    Vector3 a = rest_[hip], b = rest_[second];
    float thigh = leg.front ? 0.8f : 1.0f;
    Ellipsoid(hip, Vector3::Lerp(a, b, 0.3f) + Vector3{0, 0, leg.front ? 0.0f : -0.1f * t},
              Vector3{0.75f, 1.25f, 1.0f} * (t * thigh));
    // The foot: a pad on the ground and toes spreading forward, each with a claw.
    const int foot = leg.bones.back();
    Vector3 f = rest_[foot];
    const int toes = style_.toes;
    const bool stubby = rig_.quadruped;
    float toeR = t * (stubby ? 0.22f : 0.17f);
    float toeLen = t * (stubby ? 0.55f : 1.0f);
    float ground = 0;
    float padY = std::max(f.y, ground + toeR * 1.6f);
    Ellipsoid(foot, {f.x, padY, f.z + 0.1f * t}, stubby ? Vector3{0.62f * t, 0.42f * t, 0.62f * t}
                                                        : Vector3{0.42f * t, 0.3f * t, 0.6f * t});
    for (int i = 0; i < toes; ++i) {
      float spread = toes == 1 ? 0 : (static_cast<float>(i) / (toes - 1) - 0.5f) * (stubby ? 80.0f : 50.0f);
      Vector3 dir = Quaternion::Euler(0, spread, 0) * Vector3::forward();
      Vector3 from{f.x + dir.x * 0.15f * t, ground + toeR * 1.3f, f.z + 0.15f * t};
      Vector3 to = Vector3{f.x, ground + toeR * 0.9f, f.z + 0.15f * t} + dir * toeLen;
      Cone(foot, -1, from, to, toeR * 1.15f, toeR * 0.8f);
      Vector3 tip = to + dir * (toeR * 0.7f);
      float claw = toeR * (stubby ? 0.85f : 0.6f);
      Spike(foot, tip - dir * claw * 1.2f + Vector3{0, claw * 0.25f, 0},
            tip + dir * claw * (stubby ? 0.6f : 1.6f) - Vector3{0, toeR * 0.55f, 0}, claw);
      // The raptor's raised killing claw, on the inner toe.
      bool inner = leg.side > 0 ? i == toes - 1 : i == 0;
      if (rig_.species == DinoSpecies::Raptor && inner && toes >= 3) {
        Vector3 root = from + dir * (toeLen * 0.35f) + Vector3{0, toeR * 0.6f, 0};
        Spike(foot, root, root + dir * (toeR * 2.4f) + Vector3{0, toeR * 1.9f, 0}, toeR * 0.75f);
      }
    }
  }

  void Arm(const std::vector<int>& arm) {
    const PartDef* seg = SegmentOn(arm.front());
    float r = seg ? seg->size.x * 0.5f : rig_.hip * 0.05f;
    int last = arm.back();
    Vector3 wrist = rest_[last];
    Vector3 dir = (rest_[last] - rest_[arm[arm.size() - 2]]).normalized();
    if (arm.size() == 2) {
      // Two-bone arms: the forearm reaches on from the elbow, forward and down.
      Vector3 fore = (Quaternion::Euler(-25, 0, 0) * Vector3::forward() + Vector3{0, -0.4f, 0}).normalized();
      float len = (rest_[arm[1]] - rest_[arm[0]]).magnitude();
      Vector3 hand = wrist + fore * len;
      Cone(last, -1, wrist, hand, r * 0.8f, r * 0.65f);
      wrist = hand;
      dir = fore;
    }
    // Fingers fan out from the wrist, curling down, each with a claw.
    const int fingers = std::max(style_.fingers, 1);
    float fr = r * 0.45f;
    float flen = r * 2.2f;
    for (int i = 0; i < fingers; ++i) {
      float spread = fingers == 1 ? 0 : (static_cast<float>(i) / (fingers - 1) - 0.5f) * 40.0f;
      Vector3 side = Vector3::Cross(Vector3::up(), dir).normalized();
      Vector3 fdir = (dir + side * std::tan(spread * kPi / 180) + Vector3{0, -0.5f, 0}).normalized();
      Vector3 tip = wrist + fdir * flen;
      Cone(last, -1, wrist, tip, fr * 1.1f, fr * 0.8f);
      float claw = std::max(fr, MinRadius()) * 0.8f;
      Spike(last, tip - fdir * claw, tip + fdir * claw * 1.8f + Vector3{0, -claw * 0.8f, 0}, claw);
    }
  }

 public:
  // Teeth and nostrils sit on the finished head.
  void Finish() {
    Field body(d_, 0), jaw(d_, 1);
    auto surface = [&](const Field& f, Vector3 inside, Vector3 dir, float maxLen, bool* found = nullptr) {
      // First point along dir where the field turns outside (bisected).
      float lo = 0, hi = maxLen;
      if (found) *found = f.At(inside) < 0;
      if (f.At(inside) >= 0) return inside;
      if (f.At(inside + dir * maxLen) < 0) return inside + dir * maxLen;
      for (int i = 0; i < 24; ++i) {
        float mid = (lo + hi) * 0.5f;
        if (f.At(inside + dir * mid) < 0) lo = mid;
        else hi = mid;
      }
      return inside + dir * lo;
    };
    // Armour: on each plated back bone, knobs in rows up the flanks, the lowest ones
    // longest and pointing out sideways; one row runs down the middle of the back.
    for (const PartDef* plate : armour_) {
      const float side = plate->offset.x >= 0 ? 1.0f : -1.0f;
      const float size = std::max(plate->size.x, plate->size.z);
      struct Row {
        float degrees, height, radius;
      };
      const Row rows[] = {{0, 0.4f, 0.28f}, {40, 0.45f, 0.3f}, {80, 0.75f, 0.3f}};
      for (const Row& row : rows) {
        if (row.degrees == 0 && side < 0) continue;  // the middle row once per bone
        const float a = row.degrees * kPi / 180;
        const Vector3 dir{side * std::sin(a), std::cos(a), 0};
        for (float dz : {-0.3f, 0.3f}) {
          if (row.degrees > 60 && dz < 0) continue;  // one big spike a bone down the flank
          Vector3 inside = rest_[plate->bone] + Vector3{0, 0, dz * size};
          bool found = false;
          Vector3 s = surface(body, inside, dir, rig_.hip * 2, &found);
          if (!found) continue;
          Spike(plate->bone, s - dir * (row.radius * size * 0.5f), s + dir * (row.height * size), row.radius * size);
        }
      }
    }
    if (!head_) return;
    const float h = head_->size.y, L = head_->size.z;
    const int hb = rig_.head, jb = rig_.jaw;
    for (float side : {1.0f, -1.0f}) {
      Vector3 in = At(hb, {side * 0.1f * h, 0.0f, 0.8f * L});
      Vector3 dir = Vector3{side * 0.45f, 0.75f, 0.5f}.normalized();
      Vector3 s = surface(body, in, dir, h);
      Spike(hb, s - dir * (0.05f * h), s + dir * (0.02f * h) + Vector3{0, 0, 0.02f * h}, 0.06f * h, 2, true);
    }
    if (!style_.teeth || jb < 0) return;
    const int perSide = 6;
    for (float side : {1.0f, -1.0f})
      for (int i = 0; i < perSide; ++i) {
        float z = (0.36f + 0.44f * i / (perSide - 1)) * L;
        float len = (0.13f - 0.04f * std::fabs(i - 2.0f) / 3.0f) * h;
        float rad = 0.045f * h;
        // Upper teeth hang from the edge of the snout, just outside the lower jaw.
        float x = side * (0.26f - 0.06f * i / (perSide - 1)) * h * style_.cheek;
        bool inSnout = false, inJaw = false;
        Vector3 top = surface(body, At(hb, {x, 0.0f, z}), Vector3{0, -1, 0}, h, &inSnout);
        if (inSnout) Spike(hb, top + Vector3{0, len * 0.5f, 0}, top - Vector3{0, len * 0.55f, 0}, rad);
        // Lower teeth stand on the jaw, a little further in, and only where it is.
        float zl = (0.3f + 0.36f * i / (perSide - 1)) * L;
        Vector3 bottom = surface(jaw, rest_[hb] + Vector3{x * 0.8f, -0.36f * h, zl}, Vector3{0, 1, 0}, h, &inJaw);
        if (inJaw) Spike(jb, bottom - Vector3{0, len * 0.5f, 0}, bottom + Vector3{0, len * 0.45f, 0}, rad * 0.85f);
      }
  }

 private:
  const RigLayout& rig_;
  SkinDesign& d_;
  std::vector<Vector3> rest_;
  HeadStyle style_{};
  const PartDef* head_ = nullptr;
  std::vector<const PartDef*> armour_;
};

// ---------------------------------------------------------------------------------
// The hard pieces as small closed meshes: eight-sided cones or flattened beads.

void AppendSpike(const SkinSpike& s, Mesh& m, std::vector<int>& owner, std::vector<std::vector<uint32_t>>& lists) {
  Vector3 axis = s.tip - s.base;
  float len = axis.magnitude();
  if (len < 1e-6f) return;
  axis = axis / len;
  Vector3 u = Vector3::Cross(std::fabs(axis.y) < 0.9f ? Vector3::up() : Vector3::right(), axis).normalized();
  Vector3 v = Vector3::Cross(axis, u);
  auto& list = lists[s.subMesh];
  auto add = [&](Vector3 p, Vector3 n) {
    m.vertices.push_back(p);
    m.normals.push_back(n.normalized());
    owner.push_back(s.bone);
    return static_cast<uint32_t>(m.vertices.size() - 1);
  };
  auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
    Vector3 n = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    Vector3 mid = (m.vertices[a] + m.vertices[b] + m.vertices[c]) / 3.0f;
    Vector3 centre = s.round ? (s.base + s.tip) * 0.5f : s.base + (s.tip - s.base) * 0.3f;
    if (Vector3::Dot(n, mid - centre) < 0) std::swap(b, c);
    list.insert(list.end(), {a, b, c});
  };
  const int sides = 8;
  if (s.round) {
    // A bead: rings of a sphere squashed along the axis.
    const int rings = 4;
    Vector3 c = (s.base + s.tip) * 0.5f;
    float half = len * 0.5f;
    uint32_t bottom = add(c - axis * half, -axis), top = add(c + axis * half, axis);
    std::vector<uint32_t> ids;
    for (int r = 1; r < rings; ++r) {
      float a = kPi * r / rings;
      for (int k = 0; k < sides; ++k) {
        float b = 2 * kPi * k / sides;
        Vector3 radial = u * std::cos(b) + v * std::sin(b);
        Vector3 p = c - axis * (half * std::cos(a)) + radial * (s.radius * std::sin(a));
        ids.push_back(add(p, radial * std::sin(a) / s.radius - axis * (std::cos(a) / half)));
      }
    }
    for (int k = 0; k < sides; ++k) {
      int k2 = (k + 1) % sides;
      tri(bottom, ids[k], ids[k2]);
      tri(top, ids[(rings - 2) * sides + k2], ids[(rings - 2) * sides + k]);
      for (int r = 0; r + 1 < rings - 1; ++r) {
        uint32_t a = ids[r * sides + k], b = ids[r * sides + k2], c2 = ids[(r + 1) * sides + k],
                 d = ids[(r + 1) * sides + k2];
        tri(a, b, d);
        tri(a, d, c2);
      }
    }
    return;
  }
  // One ring shared by the sides and the base, so the cone is closed; its base sits
  // inside the skin, where its shading does not show.
  uint32_t tip = add(s.tip, axis);
  uint32_t baseCentre = add(s.base, -axis);
  std::vector<uint32_t> ring(sides);
  float slope = s.radius / len;
  for (int k = 0; k < sides; ++k) {
    float b = 2 * kPi * k / sides;
    Vector3 radial = u * std::cos(b) + v * std::sin(b);
    ring[k] = add(s.base + radial * s.radius, radial + axis * slope);
  }
  for (int k = 0; k < sides; ++k) {
    int k2 = (k + 1) % sides;
    tri(tip, ring[k], ring[k2]);
    tri(baseCentre, ring[k2], ring[k]);
  }
}

}  // namespace

std::vector<Vector3> RestPositions(const RigLayout& rig) {
  std::vector<Vector3> out(rig.bones.size());
  for (size_t i = 0; i < rig.bones.size(); ++i) {
    const BoneDef& b = rig.bones[i];
    out[i] = (b.parent >= 0 ? out[b.parent] : Vector3{}) + b.local;
  }
  return out;
}

SkinDesign DesignSkin(const RigLayout& rig) {
  SkinDesign d;
  Designer designer(rig, d);
  designer.Run();
  designer.Finish();
  return d;
}

float SkinField(const SkinDesign& design, int field, const Vector3& p) { return Field(design, field).At(p); }

void SeatEyes(RigLayout& rig, const SkinDesign& design) {
  if (rig.head < 0) return;
  Field body(design, 0);
  if (body.empty()) return;
  const Vector3 head = RestPositions(rig)[rig.head];
  for (int e : rig.eyes) {
    PartDef& eye = rig.parts[e];
    float side = eye.offset.x >= 0 ? 1.0f : -1.0f;
    Vector3 from = head + Vector3{0, eye.offset.y, eye.offset.z};
    Vector3 dir{side, 0, 0};
    if (body.At(from) >= 0) continue;
    float lo = 0, hi = std::max(eye.size.x * 8, 0.05f);
    for (int i = 0; i < 24; ++i) {
      float mid = (lo + hi) * 0.5f;
      if (body.At(from + dir * mid) < 0) lo = mid;
      else hi = mid;
    }
    // A little more than half the eye stands out of the skin.
    float x = side * (lo - eye.size.x * 0.18f);
    float moved = x - eye.offset.x;
    eye.offset.x = x;
    std::string glint = "glint_" + eye.name.substr(4);
    for (PartDef& p : rig.parts)
      if (p.bone == eye.bone && p.name == glint) p.offset.x += moved;
  }
}

MeshPtr MakeBodyMesh(const RigLayout& rig) {
  SkinDesign design = DesignSkin(rig);
  const std::vector<Vector3> rest = RestPositions(rig);
  const Vector3 origin = rig.root >= 0 ? rest[rig.root] : Vector3{};
  auto mesh = std::make_shared<Mesh>(std::string(Info(rig.species).objectName) + "BodyMesh");
  std::vector<std::vector<uint32_t>> lists(3);
  std::vector<int> spikeOwner;  // per vertex: -1 skin, else the bone of a hard piece
  std::vector<int> fieldOf;
  Field fields[2] = {Field(design, 0), Field(design, 1)};
  for (int f = 0; f < 2; ++f) {
    if (fields[f].empty()) continue;
    Surface s = Polygonise(fields[f], design.cell);
    const std::vector<Vector3> raw = s.points;
    Relax(s, fields[f], design.cell);
    std::vector<Vector3> normals(s.points.size());
    for (size_t i = 0; i < s.points.size(); ++i)
      normals[i] = fields[f].Gradient(s.points[i], design.cell * 0.05f).normalized();
    Untangle(s, raw, normals, fields[f], design.cell);
    // A phone-sized budget of triangles per skin, the lower jaw a small part of it.
    Decimate(s, fields[f], design.cell, f == 0 ? 11000 : 1400);
    normals.resize(s.points.size());
    for (size_t i = 0; i < s.points.size(); ++i)
      normals[i] = fields[f].Gradient(s.points[i], design.cell * 0.05f).normalized();
    Untangle(s, s.points, normals, fields[f], design.cell);
    uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
    for (size_t i = 0; i < s.points.size(); ++i) {
      mesh->vertices.push_back(s.points[i]);
      mesh->normals.push_back(normals[i]);
      spikeOwner.push_back(-1);
      fieldOf.push_back(f);
    }
    for (uint32_t i : s.triangles) lists[0].push_back(base + i);
  }
  for (const SkinSpike& s : design.spikes) {
    size_t before = mesh->vertices.size();
    AppendSpike(s, *mesh, spikeOwner, lists);
    fieldOf.resize(mesh->vertices.size(), -1);
    (void)before;
  }
  const size_t n = mesh->vertices.size();

  // Weights: each volume pulls its nearby skin toward its bone, a cone along a bone
  // handing over to the next bone toward its far end and to the parent near its start,
  // so joints bend smoothly.
  mesh->boneWeights.resize(n);
  std::vector<float> w(rig.bones.size());
  const float reach = design.blend * 2.5f;
  for (size_t i = 0; i < n; ++i) {
    std::fill(w.begin(), w.end(), 0.0f);
    const Vector3& p = mesh->vertices[i];
    if (spikeOwner[i] >= 0) {
      w[spikeOwner[i]] = 1;
    } else {
      for (const SkinVolume& v : design.volumes) {
        if (v.field != fieldOf[i]) continue;
        float along = 0;
        float d = Distance(v, p, &along);
        if (d > reach * 4) continue;
        float pull = std::exp(-std::max(d, 0.0f) / reach);
        if (v.kind == SkinVolume::Kind::Cone && v.endBone >= 0) {
          float toParent = 0.5f * (1 - Smooth(0.0f, 0.35f, along));
          float toNext = 0.5f * Smooth(0.65f, 1.0f, along);
          int parent = rig.bones[v.bone].parent;
          if (parent < 0 || parent == rig.speciesObject) toParent = 0;
          w[v.bone] += pull * (1 - toParent - toNext);
          if (toParent > 0) w[parent] += pull * toParent;
          w[v.endBone] += pull * toNext;
        } else {
          w[v.bone] += pull;
        }
      }
    }
    std::array<int, 4> best{-1, -1, -1, -1};
    for (size_t b = 0; b < w.size(); ++b) {
      if (w[b] <= 0) continue;
      for (int k = 0; k < 4; ++k) {
        if (best[k] < 0 || w[b] > w[best[k]]) {
          for (int q = 3; q > k; --q) best[q] = best[q - 1];
          best[k] = static_cast<int>(b);
          break;
        }
      }
    }
    BoneWeight& bw = mesh->boneWeights[i];
    float total = 0;
    for (int k = 0; k < 4; ++k)
      if (best[k] >= 0 && w[best[k]] >= 0.03f * w[best[0]]) total += w[best[k]];
    for (int k = 0; k < 4; ++k) {
      bool keep = best[k] >= 0 && w[best[k]] >= 0.03f * w[best[0]] && total > 0;
      bw.boneIndex[k] = keep ? best[k] : 0;
      bw.weight[k] = keep ? w[best[k]] / total : 0.0f;
    }
    if (total <= 0) {
      bw.boneIndex[0] = rig.root;
      bw.weight[0] = 1;
    }
  }

  // Texture coordinates: along the body for the stripes, and from belly to back by
  // which way the skin faces, so the belly colour sits underneath. The inside of the
  // mouth (what each half of the head hides of the other while it is shut) is pink.
  mesh->uv.resize(n);
  mesh->colors.assign(n, Color::white());
  const float along = std::max(rig.hip * 1.3f, 0.05f);
  const Color mouth = Color::Hex(0xe07a80);
  for (size_t i = 0; i < n; ++i) {
    const Vector3& p = mesh->vertices[i];
    const Vector3& nn = mesh->normals[i];
    float v = std::clamp(0.5f + 0.5f * nn.y, 0.02f, 0.98f);
    mesh->uv[i] = Vector2{(p.z + 0.25f * p.x) / along, v};
    if (fieldOf[i] >= 0 && !fields[1].empty()) {
      float other = fields[1 - fieldOf[i]].At(p);
      float inside = 1 - Smooth(-design.cell * 0.6f, design.cell * 0.6f, other);
      if (inside > 0) {
        mesh->colors[i] = Color::Lerp(Color::white(), mouth, inside);
        mesh->uv[i].y = Mathf::Lerp(v, 0.03f, inside);
      }
    }
  }

  for (Vector3& p : mesh->vertices) p -= origin;
  mesh->bindposes.resize(rig.bones.size());
  for (size_t b = 0; b < rig.bones.size(); ++b) mesh->bindposes[b] = Matrix4x4::Translate(origin - rest[b]);
  mesh->SetSubMeshes(lists);
  mesh->RecalculateBounds();
  mesh->MarkModified();
  return mesh;
}

}  // namespace content
