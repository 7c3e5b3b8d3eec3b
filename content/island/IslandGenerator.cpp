#include "content/island/IslandGenerator.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/Random.h"

namespace island {

using engine::Vector3;

namespace {

// Value noise on a seeded lattice; smooth enough for hills and patch outlines.
class Noise {
 public:
  explicit Noise(uint32_t seed) : seed_(seed * 0x9E3779B9u + 0x7F4A7C15u) {}
  float Value(float x, float y) const {
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float tx = x - xi, ty = y - yi;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = Hash(xi, yi), b = Hash(xi + 1, yi), c = Hash(xi, yi + 1), d = Hash(xi + 1, yi + 1);
    return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
  }
  // Fractal sum in [0, 1].
  float Fbm(float x, float y, int octaves) const {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
      sum += amp * Value(x, y);
      norm += amp;
      x = x * 2.03f + 17.1f;
      y = y * 2.03f - 9.7f;
      amp *= 0.5f;
    }
    return sum / norm;
  }

 private:
  float Hash(int x, int y) const {
    uint32_t h = seed_ ^ (static_cast<uint32_t>(x) * 0x8DA6B343u) ^ (static_cast<uint32_t>(y) * 0xD8163841u);
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / float(0xFFFFFF);
  }
  uint32_t seed_;
};

float SmoothStep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

IslandMap GenerateIsland(const IslandSettings& s) {
  IslandMap map;
  auto data = std::make_shared<engine::TerrainData>();
  const int res = std::max(17, s.heightmapResolution);
  data->SetHeightmapResolution(res);
  data->SetSize({s.size, s.height, s.size});
  map.terrain = data;
  map.waterLevel = s.waterLevel;

  Noise shape(s.seed), hills(s.seed + 101), patches(s.seed + 202);
  const float water = s.waterLevel / s.height;  // normalized water level

  // Heights: a sea floor, an island mask whose coast wobbles with the angle, hills on
  // top. The shore band is kept gentle so animals can wade in to drink.
  std::vector<float> h(static_cast<size_t>(res) * res);
  for (int z = 0; z < res; ++z) {
    for (int x = 0; x < res; ++x) {
      float u = x / float(res - 1), v = z / float(res - 1);
      float dx = u - 0.5f, dz = v - 0.5f;
      float angle = std::atan2(dz, dx);
      float coast = 0.36f + 0.07f * (shape.Fbm(std::cos(angle) * 1.6f + 3, std::sin(angle) * 1.6f + 3, 3) - 0.5f) * 2;
      float d = std::sqrt(dx * dx + dz * dz) / coast;  // 1 at the coast line
      float land = SmoothStep(1.35f, 0.7f, d);           // 0 at sea, 1 inland
      float inland = SmoothStep(0.9f, 0.4f, d);
      float hill = hills.Fbm(u * 5, v * 5, 4);
      float ground = 0.35f * water + land * (0.9f * water) + inland * (0.08f + 0.42f * hill * hill);
      h[static_cast<size_t>(z) * res + x] = ground;
    }
  }

  auto heightAt = [&](float u, float v) {
    int x = std::clamp(static_cast<int>(std::lround(u * (res - 1))), 0, res - 1);
    int z = std::clamp(static_cast<int>(std::lround(v * (res - 1))), 0, res - 1);
    return h[static_cast<size_t>(z) * res + x];
  };

  // Flat places: the home near the middle, map points around it, all on dry land and
  // apart from each other. Candidates come from a seeded draw, so they are stable.
  std::mt19937 rng(s.seed);
  // The same floats as a uniform [0, 1) distribution would draw, without its long-double
  // work per call.
  auto unit = [](std::mt19937& g) { return engine::UnitFloat(g); };
  std::vector<Vector3> flats;  // normalized u, height, v
  auto farFromFlats = [&](float u, float v, float minDist) {
    for (auto& f : flats)
      if (std::hypot(f.x - u, f.z - v) < minDist) return false;
    return true;
  };
  const float flatR = s.flatRadius / s.size;
  auto pickFlat = [&](float rMin, float rMax, float minDist) {
    for (int attempt = 0; attempt < 400; ++attempt) {
      float a = unit(rng) * 2 * engine::Mathf::PI;
      float r = rMin + (rMax - rMin) * unit(rng);
      float u = 0.5f + std::cos(a) * r, v = 0.5f + std::sin(a) * r;
      float ground = heightAt(u, v);
      if (ground < water + 3.0f / s.height) continue;
      bool dry = true;
      for (int k = 0; k < 8 && dry; ++k) {
        float b = k * engine::Mathf::PI / 4;
        dry = heightAt(u + std::cos(b) * flatR * 1.6f, v + std::sin(b) * flatR * 1.6f) > water + 1.5f / s.height;
      }
      if (!dry || !farFromFlats(u, v, minDist)) continue;
      flats.push_back({u, ground, v});
      return true;
    }
    return false;
  };
  pickFlat(0.0f, 0.08f, 0);
  for (int i = 0; i < s.mapPointCount; ++i) pickFlat(0.08f, 0.3f, 0.12f);

  // Flatten each place to its centre height, blending out over another radius.
  for (auto& f : flats) {
    for (int z = 0; z < res; ++z) {
      for (int x = 0; x < res; ++x) {
        float u = x / float(res - 1), v = z / float(res - 1);
        float d = std::hypot(u - f.x, v - f.z) / flatR;
        if (d >= 2) continue;
        float w = SmoothStep(2.0f, 1.0f, d);
        float& hv = h[static_cast<size_t>(z) * res + x];
        hv = hv * (1 - w) + f.y * w;
      }
    }
  }
  data->SetHeights(h);

  auto toLocal = [&](const Vector3& f) {
    return Vector3{f.x * s.size, data->GetInterpolatedHeight(f.x, f.z), f.z * s.size};
  };
  if (!flats.empty()) {
    map.home = toLocal(flats[0]);
    map.playerStart = map.home + Vector3{s.flatRadius * 0.5f, 0, 0};
    map.playerStart.y = data->GetInterpolatedHeight(map.playerStart.x / s.size, map.playerStart.z / s.size);
    for (size_t i = 1; i < flats.size(); ++i) map.mapPoints.push_back(toLocal(flats[i]));
  }

  // Grass: patches where the patch noise is high, on dry and not too steep ground,
  // denser in the middle of a patch.
  data->SetDetailResolution(std::max(8, s.detailResolution));
  const int dres = data->detailResolution();
  engine::DetailLayer grass;
  grass.name = "Grass";
  map.grassLayer = data->AddDetailLayer(grass);
  for (int z = 0; z < dres; ++z) {
    for (int x = 0; x < dres; ++x) {
      float u = (x + 0.5f) / dres, v = (z + 0.5f) / dres;
      float ground = data->GetInterpolatedHeight(u, v);
      if (ground < s.waterLevel + 1.0f || data->GetSteepness(u, v) > 28) continue;
      float p = patches.Fbm(u * 9, v * 9, 3);
      if (p < 0.56f) continue;
      data->SetDetailDensity(map.grassLayer, x, z, 1 + static_cast<int>((p - 0.56f) * 20));
    }
  }

  // Trees on dry, gentle ground, away from the flat places so the home and the points
  // stay open.
  data->treePrototypes = {engine::TreePrototype{}};
  engine::TreePrototype tall;
  tall.name = "TallTree";
  tall.trunkHeight = 5;
  tall.crownRadius = 2.6f;
  tall.crownColor = {0.16f, 0.48f, 0.22f, 1};
  data->treePrototypes.push_back(tall);
  int placed = 0;
  for (int attempt = 0; attempt < s.treeCount * 30 && placed < s.treeCount; ++attempt) {
    float u = 0.1f + 0.8f * unit(rng), v = 0.1f + 0.8f * unit(rng);
    float ground = data->GetInterpolatedHeight(u, v);
    if (ground < s.waterLevel + 2.5f || data->GetSteepness(u, v) > 22) continue;
    if (!farFromFlats(u, v, flatR * 2.2f)) continue;
    engine::TreeInstance t;
    t.position = {u, 0, v};
    t.prototypeIndex = static_cast<int>(unit(rng) * 2) % 2;
    t.widthScale = 0.8f + 0.5f * unit(rng);
    t.heightScale = 0.8f + 0.6f * unit(rng);
    t.rotation = unit(rng) * 360;
    data->treeInstances.push_back(t);
    ++placed;
  }
  return map;
}

}  // namespace island
