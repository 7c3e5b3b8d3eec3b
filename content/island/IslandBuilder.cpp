#include "content/island/IslandBuilder.h"

#include <string>

#include "content/island/LandscapeKit.h"
#include "engine/core/Transform.h"

namespace island {

using namespace engine;

IslandObjects BuildIsland(const IslandSettings& settings, const Vector3& origin) {
  IslandObjects out;
  out.map = GenerateIsland(settings);
  // The root of the island ground is named "DINOISLAND": creature triggers ignore
  // contacts whose root carries that name.
  out.terrain = MakeTerrainObject("DINOISLAND", out.map.terrain, origin, out.map.waterLevel, 1);

  const float size = settings.size;
  // The sea reaches well past the terrain so the horizon is water all round.
  out.water = MakeWaterSurface(origin + Vector3{size * 0.5f, out.map.waterLevel, size * 0.5f},
                               {size * 2.5f, size * 2.5f}, out.map.waterLevel + 10);

  out.home = GameObject::Create("Home");
  out.home->transform()->SetPosition(origin + out.map.home);
  out.playerStart = GameObject::Create("PlayerStart");
  out.playerStart->transform()->SetPosition(origin + out.map.playerStart);
  for (size_t i = 0; i < out.map.mapPoints.size(); ++i) {
    GameObject* p = GameObject::Create("MapPoint" + std::to_string(i + 1));
    p->transform()->SetPosition(origin + out.map.mapPoints[i]);
    out.mapPoints.push_back(p);
  }
  return out;
}

}  // namespace island
