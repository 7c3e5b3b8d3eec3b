#pragma once
// Scene pieces shared by the island and the talking scene's meadow: the drawn and
// solid ground of a terrain, its grass and trees, a water surface, and the named layers
// they go on.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/terrain/Terrain.h"

namespace engine {
class Engine;
}

namespace island {

// The index of the named layer, naming the first free game layer (8 and up) when no
// layer has that name yet. -1 (with an error logged) when all are taken.
int EnsureLayer(engine::Engine& engine, const std::string& name);

// Ground colours by height above the water line and slope: wet sand, sand, meadow,
// darker hill grass, rock on steep faces.
engine::Color GroundColor(float heightAboveWater, float steepness);

// An object named `name` at `position` on the layer "Land", with the Terrain component,
// its mesh (vertex-coloured with GroundColor relative to `waterLevel`), its grass tufts
// as a child "Grass", its trees (trunk and crown solids, colliders when the physics
// module is built, on the layer "Tree"), and a height-field collider when physics is
// built.
engine::Terrain* MakeTerrainObject(const std::string& name, const engine::TerrainDataPtr& data,
                                   const engine::Vector3& position, float waterLevel, int meshStep = 1);

// The water surface the creatures know: named "water", tagged "Water", on layer 4
// ("Water"), a WaterVolume reaching `depth` below the surface, a light blue
// see-through plane, and a trigger box of the same volume when physics is built.
engine::GameObject* MakeWaterSurface(const engine::Vector3& centre, const engine::Vector2& extent, float depth,
                                     const std::string& name = "water");

// Whether this build has the physics module (colliders are added only then).
bool HasPhysics();

}  // namespace island
