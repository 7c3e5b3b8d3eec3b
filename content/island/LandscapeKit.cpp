/*
 * Builds the drawn and solid parts of a landscape from finished terrain data, and the sheet of
 * water beside it. MakeTerrainObject resolves its layers through EnsureLayer, colours the ground
 * mesh through GroundColor, then hangs grass, trees and the height-field collider on the same
 * object. MakeWaterSurface stands alone and works around one point, the middle of the surface. The
 * collider code is compiled in by a build switch, so without physics the same objects exist but
 * nothing can touch them.
 */
#include "content/island/LandscapeKit.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/terrain/TerrainMesh.h"
#include "engine/terrain/WaterVolume.h"

#if DINO_HAVE_PHYSICS
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#endif

namespace island {

using namespace engine;

// The macro is used as a value here, so the build has to define it as a number. Leaving it
// undefined passes the #if tests as 0 but does not compile on this line.
bool HasPhysics() { return DINO_HAVE_PHYSICS != 0; }

// The lookup by name comes first, so a second call with the same name returns the same index
// instead of using up another slot. Callers have to test for -1 before they set a layer or shift a
// mask by it.
int EnsureLayer(Engine& engine, const std::string& name) {
  int layer = engine.NameToLayer(name);
  if (layer >= 0) return layer;
  for (int i = 8; i < 32; ++i) {
    if (engine.LayerToName(i).empty()) {
      engine.SetLayerName(i, name);
      return i;
    }
  }
  engine.log().Write(LogLevel::Error, "Landscape: no free layer for \"" + name + "\"");
  return -1;
}

// The bands meet without a seam: both sides give sand at 1.2 and meadow at 2.2. A height of 0.6 is
// halfway from wet sand to sand, and 11.2 is halfway from meadow to hill, since (11.2 - 2.2) / 18
// = 0.5.
Color GroundColor(float above, float steepness) {
  const Color wetSand{0.76f, 0.68f, 0.50f, 1}, sand{0.90f, 0.83f, 0.62f, 1};
  const Color meadow{0.45f, 0.72f, 0.33f, 1}, hill{0.33f, 0.58f, 0.26f, 1}, rock{0.55f, 0.53f, 0.50f, 1};
  Color c;
  if (above < 0) c = wetSand;
  else if (above < 1.2f) c = Color::Lerp(wetSand, sand, above / 1.2f);
  else if (above < 2.2f) c = Color::Lerp(sand, meadow, above - 1.2f);
  else c = Color::Lerp(meadow, hill, std::clamp((above - 2.2f) / 18.0f, 0.0f, 1.0f));
  // Rock is blended over the height colour last, so cliffs turn grey at any height. A steepness of
  // 37.5 gives half rock, and from 45 on it is all rock.
  if (steepness > 30) c = Color::Lerp(c, rock, std::clamp((steepness - 30) / 15.0f, 0.0f, 1.0f));
  return c;
}

namespace {

// Takes the arrays by move and leaves the source empty. The bounds are computed from the vertices,
// so that call has to follow their assignment.
MeshPtr ToMesh(const std::string& name, TerrainMeshData&& arrays) {
  auto mesh = std::make_shared<Mesh>(name);
  mesh->vertices = std::move(arrays.vertices);
  mesh->normals = std::move(arrays.normals);
  mesh->uv = std::move(arrays.uv);
  mesh->colors = std::move(arrays.colors);
  mesh->indices = std::move(arrays.indices);
  mesh->RecalculateBounds();
  mesh->MarkModified();
  return mesh;
}

void MakeTreeVisuals(GameObject& tree, const TreePrototype& proto, int treeLayer) {
  GameObject* trunk = CreatePrimitive(PrimitiveType::Cylinder, "Trunk", tree.transform(), proto.trunkColor);
  trunk->transform()->SetLocalPosition({0, proto.trunkHeight * 0.5f, 0});
  // The cylinder primitive is 1 across and 2 tall.
  trunk->transform()->SetLocalScale({proto.trunkRadius * 2, proto.trunkHeight * 0.5f, proto.trunkRadius * 2});
  GameObject* crown = CreatePrimitive(PrimitiveType::Sphere, "Crown", tree.transform(), proto.crownColor);
  // The crown's centre sits 0.6 of its radius above the trunk's top, so its lowest 0.4 sinks over
  // the trunk and no gap shows. With a trunk of 5 and a radius of 2.6 the centre is at 6.56 and
  // the underside at 3.96.
  crown->transform()->SetLocalPosition({0, proto.trunkHeight + proto.crownRadius * 0.6f, 0});
  crown->transform()->SetLocalScale(Vector3::one() * proto.crownRadius * 2);
#if DINO_HAVE_PHYSICS
  auto* trunkCol = tree.AddComponent<CapsuleCollider>();
  trunkCol->SetRadius(proto.trunkRadius);
  trunkCol->SetHeight(proto.trunkHeight + proto.crownRadius);
  trunkCol->SetCenter({0, (proto.trunkHeight + proto.crownRadius) * 0.5f, 0});
  auto* crownCol = crown->AddComponent<SphereCollider>();
  // The radius is in the crown's own space, which is scaled by twice the crown radius, so 0.5
  // comes out as exactly the crown radius.
  crownCol->SetRadius(0.5f);
#endif
  // Comes last because the recursion reaches just the children that exist by now.
  tree.SetLayerRecursively(treeLayer);
}

}  // namespace

Terrain* MakeTerrainObject(const std::string& name, const TerrainDataPtr& data, const Vector3& position,
                           float waterLevel, int meshStep) {
  Engine& engine = Engine::Get();
  const int land = EnsureLayer(engine, "Land");
  const int treeLayer = EnsureLayer(engine, "Tree");
  GameObject* go = GameObject::Create(name);
  go->transform()->SetPosition(position);
  if (land >= 0) go->SetLayer(land);
  auto* terrain = go->AddComponent<Terrain>(data);
  // Without a free layer the trees fall back to layer 0, because a negative index must not reach
  // SetLayerRecursively.
  terrain->treeLayer = std::max(0, treeLayer);

  TerrainMeshData ground = BuildTerrainMesh(*data, meshStep, [waterLevel](float h, float steep, float, float) {
    return GroundColor(h - waterLevel, steep);
  });
  go->AddComponent<MeshFilter>(ToMesh(name + "-Ground", std::move(ground)));
  auto groundMat = Material::Create(name + "-Ground", Color::white());
  groundMat->SetFloat("_Glossiness", 0.05f);
  go->AddComponent<MeshRenderer>(groundMat);

  for (int layer = 0; layer < data->detailLayerCount(); ++layer) {
    TerrainMeshData tufts = BuildDetailMesh(*data, layer, 3, 11u + layer);
    if (tufts.vertices.empty()) continue;
    GameObject* grass = GameObject::Create(data->detailLayer(layer).name, go->transform());
    grass->transform()->SetLocalPosition({});
    grass->AddComponent<MeshFilter>(ToMesh(name + "-Grass", std::move(tufts)));
    auto mat = Material::Create(name + "-Grass", Color::white());
    // Both faces of a tuft are drawn, so the thin blades don't vanish when seen from behind.
    mat->cull = CullMode::Off;
    grass->AddComponent<MeshRenderer>(mat);
    grass->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::Off;
  }

  // The objects are matched to data->treeInstances by index, so both lists have to keep the same
  // order and length. An instance whose prototype index is out of range gets the default
  // prototype.
  const auto& trees = terrain->CreateTreeObjects();
  for (size_t i = 0; i < trees.size(); ++i) {
    const TreeInstance& inst = data->treeInstances[i];
    TreePrototype proto;
    if (inst.prototypeIndex >= 0 && inst.prototypeIndex < static_cast<int>(data->treePrototypes.size()))
      proto = data->treePrototypes[inst.prototypeIndex];
    MakeTreeVisuals(*trees[i], proto, terrain->treeLayer);
  }

#if DINO_HAVE_PHYSICS
  auto* col = go->AddComponent<TerrainCollider>();
  // The collider takes the full heightmap whatever meshStep is, so a coarser drawn mesh doesn't
  // change where creatures stand.
  col->SetHeights(data->heightmapResolution(), data->heightmapResolution(), data->heights(), data->size());
#endif
  return terrain;
}

GameObject* MakeWaterSurface(const Vector3& centre, const Vector2& extent, float depth, const std::string& name) {
  GameObject* go = GameObject::Create(name);
  go->SetLayer(4);
  go->SetTag("Water");
  go->transform()->SetPosition(centre);
  auto* volume = go->AddComponent<WaterVolume>();
  volume->size = {extent.x, depth, extent.y};
  go->AddComponent<MeshFilter>(Mesh::CreatePlane(extent.x, extent.y, 16));
  auto mat = Material::Create(name + "-Surface", Color{0.25f, 0.55f, 0.85f, 0.72f});
  mat->renderMode = RenderMode::Transparent;
  mat->SetFloat("_Glossiness", 0.8f);
  auto* r = go->AddComponent<MeshRenderer>(mat);
  r->shadowCastingMode = ShadowCastingMode::Off;
#if DINO_HAVE_PHYSICS
  auto* box = go->AddComponent<BoxCollider>();
  box->SetIsTrigger(true);
  // The object's origin lies on the surface, so the box is moved down by half its depth to put its
  // top there. A depth of 18 gives a centre at -9 and a floor at -18.
  box->SetCenter({0, -depth * 0.5f, 0});
  box->SetSize({extent.x, depth, extent.y});
#endif
  return go;
}

}  // namespace island
