#include "content/landscape/TalkingLandscape.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "content/island/LandscapeKit.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/render/MeshRenderer.h"

namespace landscape {

using namespace engine;

namespace {
float SmoothStep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Ground height at the world point (x, z) relative to the dinosaur's spot: flat in
// the middle, rising to low hills toward the back and sides, dipping into the pond.
float MeadowHeight(float x, float z, const TalkingLandscapeSettings& s, uint32_t seed) {
  float r = std::sqrt(x * x + z * z);
  float rise = SmoothStep(14, 55, r) * (3 + 2.5f * std::sin(x * 0.09f + seed) * std::cos(z * 0.07f - seed));
  float roll = 0.35f * std::sin(x * 0.21f + seed * 1.3f) * std::sin(z * 0.17f + seed * 0.7f) * SmoothStep(6, 14, r);
  float pd = std::hypot(x - s.pondCentre.x, z - s.pondCentre.z);
  float pond = -2.2f * SmoothStep(s.pondRadius + 2.5f, s.pondRadius * 0.4f, pd);
  return rise + roll + pond;
}
}  // namespace

TalkingLandscape BuildTalkingLandscape(const TalkingLandscapeSettings& s) {
  TalkingLandscape out;
  Engine& engine = Engine::Get();
  const int res = std::max(17, s.heightmapResolution);
  const float base = 4;      // world depth below 0 of the terrain's floor
  const float height = 16;   // world height of a normalized 1
  auto data = std::make_shared<TerrainData>();
  data->SetHeightmapResolution(res);
  data->SetSize({s.size, height, s.size});
  const Vector3 origin{-s.size * 0.5f, -base, -s.size * 0.5f};
  std::vector<float> h(static_cast<size_t>(res) * res);
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x) {
      float wx = origin.x + x / float(res - 1) * s.size, wz = origin.z + z / float(res - 1) * s.size;
      h[static_cast<size_t>(z) * res + x] = (MeadowHeight(wx, wz, s, s.seed) + base) / height;
    }
  data->SetHeights(std::move(h));
  out.waterLevel = -0.9f;

  // Grass around the meadow, not in the pond, not on the dinosaur's own spot.
  data->SetDetailResolution(std::max(8, s.detailResolution));
  DetailLayer tufts;
  tufts.minHeight = 0.25f;
  tufts.maxHeight = 0.45f;
  const int grass = data->AddDetailLayer(tufts);
  const int dres = data->detailResolution();
  std::mt19937 rng(s.seed);
  auto unit = [](std::mt19937& g) { return UnitFloat(g); };
  for (int z = 0; z < dres; ++z)
    for (int x = 0; x < dres; ++x) {
      float wx = origin.x + (x + 0.5f) / dres * s.size, wz = origin.z + (z + 0.5f) / dres * s.size;
      float pd = std::hypot(wx - s.pondCentre.x, wz - s.pondCentre.z);
      // Nothing on the dinosaur's own spot or between it and the camera in front.
      if (pd < s.pondRadius + 1.5f || std::hypot(wx, wz) < 3 || (wz < 2 && std::fabs(wx) < 10 && wz > -25)) continue;
      float patch = 0.5f + 0.3f * std::sin(wx * 0.35f + 1.7f) * std::cos(wz * 0.29f - 0.4f) +
                    0.2f * std::sin((wx + wz) * 0.13f + s.seed) * std::sin((wx - wz) * 0.21f);
      if (patch + 0.3f * unit(rng) > 0.75f) data->SetDetailDensity(grass, x, z, 1 + static_cast<int>(unit(rng) * 3));
    }

  // A few trees at the back and the sides, clear of the camera's view of the dinosaur.
  data->treePrototypes = {TreePrototype{}};
  const float treeSpots[][2] = {{-18, 22}, {-25, 12}, {21, 28}, {28, 10}, {-9, 32}, {14, 38}, {-32, 30}};
  for (auto& p : treeSpots) {
    TreeInstance t;
    t.position = {(p[0] - origin.x) / s.size, 0, (p[1] - origin.z) / s.size};
    t.widthScale = 0.9f + 0.4f * unit(rng);
    t.heightScale = 0.9f + 0.5f * unit(rng);
    t.rotation = unit(rng) * 360;
    data->treeInstances.push_back(t);
  }

  // Coloured as if the water line were lower: a meadow right to the pond, with only a
  // narrow sandy rim at its bank.
  out.ground = island::MakeTerrainObject("Ground", data, origin, out.waterLevel + base - 1.4f);
  out.trees = out.ground->treeObjects();
  // The wandering dinosaur walks round trees and rocks and keeps out of the deep part
  // of the pond (its bank stays open for drinking).
  for (GameObject* tree : out.trees) {
    auto* ob = tree->AddComponent<NavMeshObstacle>();
    ob->center = {0, 1.5f, 0};
    ob->size = {0.8f, 3, 0.8f};
  }

  const float pondWidth = (s.pondRadius + 3) * 2;
  out.pond = island::MakeWaterSurface({s.pondCentre.x, out.waterLevel, s.pondCentre.z}, {pondWidth, pondWidth}, 3,
                                      "Pond");
  auto* deep = out.pond->AddComponent<NavMeshObstacle>();
  deep->center = {0, -1.5f, 0};
  deep->size = {s.pondRadius * 1.4f, 3, s.pondRadius * 1.4f};

  auto onGround = [&](float x, float z) {
    return Vector3{x, out.ground->SampleHeight({x, 0, z}) + origin.y, z};
  };
  out.feedingSpot = GameObject::Create("PlayerEatPos");
  out.feedingSpot->transform()->SetPosition(onGround(s.feedingSpot.x, s.feedingSpot.z));
  // A heap of leaves and fruit marks the feeding spot.
  for (int i = 0; i < 5; ++i) {
    float a = i * 1.3f;
    GameObject* leaf = CreatePrimitive(i % 2 ? PrimitiveType::Sphere : PrimitiveType::Cube, "Food",
                                       out.feedingSpot->transform(),
                                       i % 2 ? Color{0.85f, 0.25f, 0.2f, 1} : Color{0.3f, 0.6f, 0.2f, 1});
    leaf->transform()->SetLocalPosition({std::cos(a) * 0.5f, 0.2f, std::sin(a) * 0.5f});
    leaf->transform()->SetLocalScale(Vector3::one() * 0.45f);
  }

  // The watering spot is on the bank nearest to the dinosaur's spot, just above the
  // water line.
  Vector3 toCentre = Vector3{-s.pondCentre.x, 0, -s.pondCentre.z}.normalized();
  Vector3 bank = s.pondCentre;
  for (float d = 0; d < s.pondRadius + 6; d += 0.25f) {
    bank = s.pondCentre + toCentre * d;
    if (onGround(bank.x, bank.z).y > out.waterLevel + 0.15f) break;
  }
  out.wateringSpot = GameObject::Create("PlayerDrinkPos");
  out.wateringSpot->transform()->SetPosition(onGround(bank.x, bank.z));

  const float rockSpots[][3] = {{-5, 16, 1.2f}, {15, 5, 0.8f}, {-14, 6, 1.0f}, {4, 24, 1.5f}};
  const int land = engine.NameToLayer("Land");
  for (auto& r : rockSpots) {
    GameObject* rock = CreatePrimitive(PrimitiveType::Sphere, "Rock", nullptr, Color{0.56f, 0.55f, 0.52f, 1});
    rock->transform()->SetPosition(onGround(r[0], r[1]) + Vector3{0, r[2] * 0.2f, 0});
    rock->transform()->SetLocalScale({r[2] * 1.6f, r[2], r[2] * 1.3f});
    if (land >= 0) rock->SetLayer(land);
    rock->AddComponent<NavMeshObstacle>();  // the unit box, scaled with the rock
    out.rocks.push_back(rock);
  }
  return out;
}

}  // namespace landscape
