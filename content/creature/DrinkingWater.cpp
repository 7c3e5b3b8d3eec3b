#include "content/creature/DrinkingWater.h"

#include <algorithm>
#include <cmath>

#include "creature/RandomWater.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/WaterVolume.h"
#include "island/DrinkingPool.h"
#include "island/IslandWater.h"

using namespace engine;

namespace creature_content {

namespace {

constexpr float kDepth = 2;  // of the trigger volume below the surface

GameObject* Piece(PrimitiveType type, const char* name, Transform* parent, Color c, Vector3 at, Vector3 size) {
  GameObject* go = CreatePrimitive(type, name, parent, c);
  go->transform()->SetLocalPosition(at);
  go->transform()->SetLocalScale(size);
  if (auto* r = go->GetComponent<MeshRenderer>()) r->shadowCastingMode = ShadowCastingMode::Off;
  return go;
}

void BuildPool(GameObject& root) {
  Transform* t = root.transform();
  const float R = kPoolRadius;
  // The cylinder primitive is 1 across and 2 tall.
  Piece(PrimitiveType::Cylinder, "Bank", t, Color{0.83f, 0.74f, 0.52f, 1}, {0, -0.37f, 0},
        {2 * R + 1.6f, 0.33f, 2 * R + 1.6f});
  GameObject* surface = Piece(PrimitiveType::Cylinder, "Surface", t, Color{0.30f, 0.78f, 0.95f, 0.82f}, {0, 0, 0},
                              {2 * R, 0.02f, 2 * R});
  if (auto* r = surface->GetComponent<MeshRenderer>()) {
    MaterialPtr m = r->material();
    m->renderMode = RenderMode::Transparent;
    m->SetFloat("_Glossiness", 0.9f);
  }
  // A ring of round stones hides the water's edge on any side the ground falls away.
  const int stones = 11;
  for (int i = 0; i < stones; ++i) {
    float a = (i + 0.3f * std::sin(i * 2.7f)) * 2 * Mathf::PI / stones;
    float s = 0.85f + 0.35f * std::fabs(std::sin(i * 1.9f));
    float grey = 0.55f + 0.12f * std::sin(i * 3.1f);
    GameObject* stone = Piece(PrimitiveType::Sphere, "Stone", t, Color{grey, grey * 0.97f, grey * 0.9f, 1},
                              {std::cos(a) * (R + 0.35f), -0.45f, std::sin(a) * (R + 0.35f)}, {s, 1.1f, s * 0.8f});
    stone->transform()->SetLocalRotation(Quaternion::Euler(0, a * Mathf::Rad2Deg, 0));
  }
  // Reeds with brown heads on one side, two lily pads and a pink flower on the water.
  for (int i = 0; i < 6; ++i) {
    float a = 0.6f + i * 0.16f;
    float r = R - 0.2f + 0.25f * std::sin(i * 2.3f);
    float h = 1.2f + 0.35f * std::fabs(std::sin(i * 1.7f));
    Vector3 base{std::cos(a) * r, -1.0f, std::sin(a) * r};
    Piece(PrimitiveType::Cylinder, "Reed", t, Color{0.36f, 0.62f, 0.25f, 1}, base + Vector3{0, h * 0.5f, 0},
          {0.07f, h * 0.5f, 0.07f});
    Piece(PrimitiveType::Capsule, "ReedHead", t, Color{0.48f, 0.30f, 0.16f, 1}, base + Vector3{0, h + 0.1f, 0},
          {0.16f, 0.14f, 0.16f});
  }
  Piece(PrimitiveType::Cylinder, "LilyPad", t, Color{0.30f, 0.66f, 0.28f, 1}, {-0.9f, 0.03f, 0.5f}, {0.9f, 0.01f, 0.9f});
  Piece(PrimitiveType::Cylinder, "LilyPad", t, Color{0.34f, 0.70f, 0.30f, 1}, {0.6f, 0.03f, -0.8f}, {0.7f, 0.01f, 0.7f});
  Piece(PrimitiveType::Sphere, "Flower", t, Color{0.98f, 0.55f, 0.75f, 1}, {-0.9f, 0.1f, 0.5f}, {0.28f, 0.16f, 0.28f});

  // The water the creatures find: its top is the surface, the square inside the round
  // water, so nobody drinks from the stones.
  const float side = 1.5f * R;
  GameObject* water = GameObject::Create("water", t);
  water->SetLayer(4);
  water->SetTag("Water");
  // Anyone who reaches the edge of that square stands well in the water.
  water->AddComponent<WaterVolume>()->size = {2 * R, kDepth, 2 * R};
  auto* box = water->AddComponent<BoxCollider>();
  box->SetIsTrigger(true);
  box->SetSize({side, kDepth, side});
  box->SetCenter({0, -kDepth * 0.5f, 0});
  // A taller volume, out of the searches' way, that the body of a dinosaur standing in
  // the water touches (its collider keeps clear of the ground): it tells the dinosaur
  // the surface height and counts the drinks.
  GameObject* reach = GameObject::Create("Reach", t);
  reach->SetLayer(2);
  auto* around = reach->AddComponent<BoxCollider>();
  around->SetIsTrigger(true);
  around->SetSize({2 * R, 2 * kDepth, 2 * R});
  reach->AddComponent<island::IslandWater>();
  reach->AddComponent<island::DrinkingPool>()->surface = surface->transform();
}

}  // namespace

Prefab DrinkingPool() { return {"DrinkingPool", BuildPool}; }

WaterPlaces DrinkingWaterPlaces(const Terrain& terrain, float waterLevel, const std::vector<Vector3>& keepClear) {
  WaterPlaces out;
  if (!terrain.terrainData) return out;
  const TerrainData& data = *terrain.terrainData;
  const Vector3 origin = terrain.GetPosition();
  const Vector3 size = data.size();
  const float sea = origin.y + waterLevel;
  auto ground = [&](float x, float z) { return terrain.SampleHeight({x, 0, z}) + origin.y; };
  const float step = 12, apart = 30;
  for (float z = origin.z + step * 0.5f; z < origin.z + size.z; z += step) {
    for (float x = origin.x + step * 0.5f; x < origin.x + size.x; x += step) {
      // A fixed wobble off the grid, so the springs do not stand in rows.
      float px = x + 4 * std::sin(z * 0.37f + x * 0.11f), pz = z + 4 * std::cos(x * 0.29f - z * 0.13f);
      float h = ground(px, pz);
      if (h < sea + 0.6f) continue;
      bool level = true;
      for (int k = 0; k < 12 && level; ++k) {
        float a = k * Mathf::PI / 6;
        level = std::fabs(ground(px + std::cos(a) * (kPoolRadius + 1), pz + std::sin(a) * (kPoolRadius + 1)) - h) <
                0.7f;
      }
      if (!level) continue;
      Vector3 p{px, h + kPoolSurface, pz};
      auto near = [&](const Vector3& q, float d) {
        return (Vector3{q.x, 0, q.z} - Vector3{p.x, 0, p.z}).sqrMagnitude() < d * d;
      };
      if (std::any_of(keepClear.begin(), keepClear.end(), [&](const Vector3& q) { return near(q, 20); })) continue;
      if (std::any_of(out.points.begin(), out.points.end(), [&](const Vector3& q) { return near(q, apart); }))
        continue;
      bool tree = std::any_of(data.treeInstances.begin(), data.treeInstances.end(), [&](const TreeInstance& ti) {
        return near(origin + Vector3{ti.position.x * size.x, 0, ti.position.z * size.z}, kPoolRadius + 2.5f);
      });
      if (tree) continue;
      // The sea within 50 m: thirsty dinosaurs there drink at the shore already.
      bool shore = false;
      for (int k = 0; k < 12 && !shore; ++k)
        for (float d = 10; d <= 50 && !shore; d += 10)
          shore = ground(px + std::cos(k * Mathf::PI / 6) * d, pz + std::sin(k * Mathf::PI / 6) * d) < sea;
      out.points.push_back(p);
      out.haveWater.push_back(shore);
    }
  }
  return out;
}

RandomWater* PlaceDrinkingWater(const Terrain& terrain, float waterLevel, const std::vector<Vector3>& keepClear) {
  WaterPlaces places = DrinkingWaterPlaces(terrain, waterLevel, keepClear);
  auto* spawner = GameObject::Create("RandomWater")->AddComponent<RandomWater>();
  spawner->WaterTemplate = DrinkingPool();
  spawner->RandomPoint = std::move(places.points);
  spawner->HaveWater = std::move(places.haveWater);
  return spawner;
}

}  // namespace creature_content
