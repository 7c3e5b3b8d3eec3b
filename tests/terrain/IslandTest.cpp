// The generated island and the talking scene's meadow: determinism per seed, water,
// shore, grass, trees and flat places, the named objects the creature code looks for,
// and top-down pictures judged by pixel statistics (also written out for a person to
// look at).
#include <gtest/gtest.h>

#include <cmath>

#include "content/island/IslandBuilder.h"
#include "content/island/LandscapeKit.h"
#include "content/landscape/TalkingLandscape.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/platform/CacheFile.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/terrain/TerrainSystem.h"
#include "engine/terrain/WaterVolume.h"

namespace {

using namespace engine;

// A tally of height samples, where water and land add up to total.
struct Census {
  int water = 0, land = 0, total = 0;
};

Census CountHeights(const island::IslandMap& m) {
  Census c;
  // Stored heights are fractions of the terrain's full height, so they are scaled by size().y
  // before being compared with the water level. A sample exactly at the level counts as land.
  for (float h : m.terrain->heights()) {
    (h * m.terrain->size().y < m.waterLevel ? c.water : c.land)++;
    ++c.total;
  }
  return c;
}

TEST(IslandGenerator, SameSeedSameIslandOtherSeedOther) {
  island::IslandSettings s;
  s.heightmapResolution = 129;
  s.detailResolution = 128;
  auto a = island::GenerateIsland(s), b = island::GenerateIsland(s);
  // Compared exactly, without a tolerance: the same settings must repeat every float bit for bit
  // in value, not just look alike.
  EXPECT_EQ(a.terrain->heights(), b.terrain->heights());
  EXPECT_EQ(a.terrain->detailLayer(0).density, b.terrain->detailLayer(0).density);
  ASSERT_EQ(a.terrain->treeInstances.size(), b.terrain->treeInstances.size());
  EXPECT_EQ(a.terrain->treeInstances[5].position.x, b.terrain->treeInstances[5].position.x);
  EXPECT_EQ(a.home.x, b.home.x);
  // The seed is all that changes. The resolutions stay, so both height lists keep their length and
  // the inequality below has to come from the heights themselves.
  s.seed = 8;
  auto c = island::GenerateIsland(s);
  EXPECT_NE(a.terrain->heights(), c.terrain->heights());
}

// What a seed makes is pinned: a saved game's island, and what was placed on it,
// must come out the same after any change to how the generator draws its numbers.
TEST(IslandGenerator, ASeedMakesExactlyTheIslandItAlwaysMade) {
  struct Case {
    uint32_t seed;
    uint64_t checksum;
  };
  for (const Case& c : {Case{7, 11016913805385552502ull}, Case{42, 5246100404150937537ull}}) {
    island::IslandSettings s;
    s.seed = c.seed;
    const island::IslandMap m = island::GenerateIsland(s);
    // The expected checksums belong to exactly this sequence of data: heights, grass layers,
    // trees, then the places. Adding, dropping or reordering an input here calls for new checksums
    // even when the island is unchanged.
    engine::ContentHash h;
    const TerrainData& d = *m.terrain;
    h.Bytes(d.heights().data(), d.heights().size() * sizeof(float));
    for (int l = 0; l < d.detailLayerCount(); ++l)
      h.Bytes(d.detailLayer(l).density.data(), d.detailLayer(l).density.size() * sizeof(d.detailLayer(l).density[0]));
    // Trees are hashed field by field rather than as whole structs, so padding bytes and fields
    // not listed here stay out of the checksum.
    for (const TreeInstance& t : d.treeInstances)
      h.Value(t.position).Value(t.prototypeIndex).Value(t.widthScale).Value(t.heightScale).Value(t.rotation);
    h.Value(m.home).Value(m.playerStart).Value(m.waterLevel).Value(m.grassLayer);
    for (const Vector3& p : m.mapPoints) h.Value(p);
    EXPECT_EQ(h.value(), c.checksum) << "seed " << c.seed;
  }
}

TEST(IslandGenerator, HasSeaLandShoreGrassTreesAndFlatPlaces) {
  for (uint32_t seed : {1u, 7u, 42u}) {
    island::IslandSettings s;
    s.seed = seed;
    auto m = island::GenerateIsland(s);
    const TerrainData& d = *m.terrain;
    Census c = CountHeights(m);
    // Together with the next check this keeps the sea's share between a quarter and three quarters
    // of the samples.
    EXPECT_GT(c.water, c.total / 4) << "seed " << seed << ": a sea around the island";
    EXPECT_GT(c.land, c.total / 4) << "seed " << seed;
    // The border is all sea.
    for (int i = 0; i < d.heightmapResolution(); i += 16) EXPECT_LT(d.GetHeight(i, 0), m.waterLevel);
    // Where the ground meets the water it is gentle enough to wade in.
    int shore = 0;
    for (int z = 0; z < d.heightmapResolution(); z += 2)
      for (int x = 0; x < d.heightmapResolution(); x += 2) {
        // Dividing by resolution - 1 maps the first sample to 0 and the last one to exactly 1, the
        // range the interpolated lookups work in.
        float u = x / float(d.heightmapResolution() - 1), v = z / float(d.heightmapResolution() - 1);
        // The shore is every sample within 0.3 above or below the water level; the slope limit
        // applies to those alone.
        if (std::fabs(d.GetInterpolatedHeight(u, v) - m.waterLevel) > 0.3f) continue;
        ++shore;
        EXPECT_LT(d.GetSteepness(u, v), 12) << "seed " << seed << " at " << u << "," << v;
      }
    // Without this count an island with no gentle shore samples at all would pass the loop above
    // unchecked.
    EXPECT_GT(shore, 50);

    ASSERT_EQ(m.mapPoints.size(), 5u) << "seed " << seed;
    // A copy, so that home can be tested by the same rules as the five map points: six flat places
    // in all.
    std::vector<Vector3> flats = m.mapPoints;
    flats.push_back(m.home);
    for (const Vector3& p : flats) {
      // Map points are in the terrain's own units and must be divided by its size before a lookup.
      // On a terrain 400 wide, for instance, x = 100 gives u = 0.25, and the 8 unit step below
      // adds 0.02.
      float u = p.x / d.size().x, v = p.z / d.size().z;
      EXPECT_GT(p.y, m.waterLevel + 2.5f);
      // Probes the place itself and two points further along x; each must be nearly level and
      // within 0.3 of the place's own height.
      for (float r : {0.0f, 4.0f, 8.0f}) {
        EXPECT_LT(d.GetSteepness(u + r / d.size().x, v), 3.0f) << "flat place, seed " << seed;
        EXPECT_NEAR(d.GetInterpolatedHeight(u + r / d.size().x, v), p.y, 0.3f);
      }
    }

    int grassCells = 0;
    // Adds one for each cell that has any grass, however dense, so this counts covered cells and
    // not tufts.
    for (int dens : d.detailLayer(m.grassLayer).density) grassCells += dens > 0;
    EXPECT_GT(grassCells, 200);
    EXPECT_EQ(d.treeInstances.size(), 140u);
    // Tree positions are already fractions of the terrain's size, so unlike the map points they go
    // into the lookup undivided.
    for (auto& t : d.treeInstances)
      EXPECT_GT(d.GetInterpolatedHeight(t.position.x, t.position.z), m.waterLevel + 2) << "no tree in the sea";
  }
}

class SceneTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the engine is new too, and lookups by name
  // do not meet objects from an earlier test.
  std::unique_ptr<Engine> eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, 320, 320});

  // A straight-down orthographic picture of `half` units around `centre`, or null
  // without an offscreen GL context.
  TexturePtr TopDown(const Vector3& centre, float half) {
    // The offscreen context is requested once; a second picture in the same test finds it there
    // and reuses it.
    auto& rs = eng->System<RenderSystem>();
    if (!rs.hasContext() && !rs.EnableOffscreen(320, 320)) return nullptr;
    GameObject* camGo = GameObject::Create("TopCamera");
    camGo->transform()->SetPositionAndRotation(centre + Vector3{0, 300, 0}, Quaternion::Euler(90, 0, 0));
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographic = true;
    // The picture is square, so `half` holds for both axes: 200 shows 400 units over 320 pixels,
    // or 1.25 units a pixel.
    cam->orthographicSize = half;
    // The camera hangs 300 units above the centre, so the far plane has to lie well beyond that
    // for the ground to be drawn.
    cam->farClipPlane = 1000;
    // From this height fog would tint the colours that Classify judges. The setting stays off
    // after the call, so the eye-level views below turn it on again themselves.
    rs.settings().fog = false;
    // A sun that is already there is kept, so two pictures taken in one test share the same light
    // and can be compared pixel by pixel.
    if (!GameObject::Find("Sun")) {
      GameObject* sun = GameObject::Create("Sun");
      sun->transform()->SetEulerAngles({55, -30, 0});
      sun->AddComponent<Light>();
    }
    eng->Step();
    auto pic = rs.RenderCameraToTexture(*cam, 320, 320);
    Destroy(camGo);
    return pic;
  }

  // Shares of the whole picture, from 0 to 1. Pixels that fit no class are left out, so the three
  // may add up to less than 1.
  struct PixelStats {
    float water = 0, green = 0, sand = 0;
  };
  // The classes are tried in order and a pixel joins the first that fits. A colour of (60, 120,
  // 50) is green; (200, 180, 140) fails the blue and green tests and counts as sand, being bright
  // with blue more than 20 below green.
  static PixelStats Classify(const Texture2D& t) {
    PixelStats s;
    const float n = float(t.width() * t.height());
    for (int y = 0; y < t.height(); ++y)
      for (int x = 0; x < t.width(); ++x) {
        Color32 c = t.GetPixel(x, y);
        if (c.b > c.r + 25 && c.b > c.g) s.water += 1 / n;
        else if (c.g > c.r + 15 && c.g > c.b + 15) s.green += 1 / n;
        else if (c.r > 150 && c.g > 130 && c.b < c.g - 20) s.sand += 1 / n;
      }
    return s;
  }
  // The share of pixels that changed visibly. It walks the size of `a`, so `b` must be at least as
  // large.
  static float DifferentPixels(const Texture2D& a, const Texture2D& b) {
    int diff = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        Color32 p = a.GetPixel(x, y), q = b.GetPixel(x, y);
        // The three channel differences are summed before the comparison, and its result adds 0 or
        // 1. Differences of 10, 10 and 10 make 30 and do not count; 11, 10 and 10 do.
        diff += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30;
      }
    return diff / float(a.width() * a.height());
  }
};

TEST_F(SceneTest, IslandObjectsCarryTheNamesLayersAndSurfaceTheCreaturesUse) {
  island::IslandSettings s;
  s.heightmapResolution = 129;
  auto island = island::BuildIsland(s, {-200, 0, -200});
  eng->Step();
  ASSERT_NE(island.terrain, nullptr);
  EXPECT_EQ(island.terrain->gameObject()->name(), "DINOISLAND");
  EXPECT_EQ(island.terrain->gameObject()->layer(), eng->NameToLayer("Land"));
  GameObject* water = GameObject::Find("water");
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(water->layer(), 4);
  // The water layer is pinned both ways, by number and by name, because code may use either one.
  EXPECT_EQ(eng->LayerToName(4), "Water");
  EXPECT_TRUE(water->CompareTag("Water"));
  ASSERT_NE(water->GetComponent<WaterVolume>(), nullptr);
  EXPECT_FLOAT_EQ(water->GetComponent<WaterVolume>()->SurfaceHeight(), s.waterLevel);
  // Off the coast a creature is in the water; on the home plateau it is not.
  float y;
  // Ten units in from the terrain's corner at (-200, -200), where the sea is. Just the yes or no
  // matters here; the height written to y is not read.
  EXPECT_TRUE(eng->System<TerrainSystem>().FindWaterSurface({-190, 3, -190}, y));
  EXPECT_FALSE(eng->System<TerrainSystem>().FindWaterSurface(GameObject::Find("Home")->transform()->position(), y));

  const int treeLayer = eng->NameToLayer("Tree");
  // In Unity's layer scheme 0 to 7 are reserved for built-in layers, so a project's own layer
  // starts at 8.
  ASSERT_GE(treeLayer, 8);
  ASSERT_EQ(island.terrain->treeObjects().size(), 140u);
  for (GameObject* t : island.terrain->treeObjects()) {
    EXPECT_EQ(t->layer(), treeLayer);
    // However deep a tree sits in the hierarchy, climbing to its root must end at the island
    // object.
    EXPECT_EQ(t->transform()->root()->gameObject()->name(), "DINOISLAND");
  }
  EXPECT_EQ(island.mapPoints.size(), 5u);
  EXPECT_NE(GameObject::Find("MapPoint5"), nullptr);
  EXPECT_NE(GameObject::Find("PlayerStart"), nullptr);
  EXPECT_EQ(eng->System<TerrainSystem>().activeTerrain(), island.terrain);
}

TEST_F(SceneTest, RaysFindTreesOnTheTreeLayerAndTheGroundWhereItIsSampled) {
  island::IslandSettings s;
  s.heightmapResolution = 129;
  auto island = island::BuildIsland(s, {-200, 0, -200});
  eng->RunFrames(2);
  const int treeLayer = eng->NameToLayer("Tree");
  const int land = eng->NameToLayer("Land");

  GameObject* tree = island.terrain->treeObjects()[3];
  // Starting 60 above the tree's base, a ray of length 100 passes through the whole tree and still
  // reaches 40 below its base.
  Vector3 above = tree->transform()->position() + Vector3{0, 60, 0};
  RaycastHit hit;
  // The mask has a single bit set, so neither the ground nor the water can answer for the tree.
  ASSERT_TRUE(Physics::Raycast(above, Vector3::down(), hit, 100, 1 << treeLayer));
  EXPECT_EQ(hit.collider->gameObject()->layer(), treeLayer);
  // The collider may sit on a part of the tree, so the test asks for kinship with the tree object
  // instead of equality.
  EXPECT_TRUE(hit.collider->transform()->IsChildOf(tree->transform()));
  // The same ray against the ground alone reaches the terrain under the tree.
  ASSERT_TRUE(Physics::Raycast(above, Vector3::down(), hit, 100, 1 << land));
  EXPECT_EQ(hit.collider->gameObject(), island.terrain->gameObject());
  EXPECT_NEAR(hit.point.y, tree->transform()->position().y, 0.05f);

  // Ground rays agree with the sampled height across the island, and pass through the
  // sea's trigger when triggers are ignored.
  for (Vector3 p : {Vector3{0, 0, 0}, Vector3{-37.5f, 0, 61.2f}, Vector3{120, 0, -90}, Vector3{-170, 0, -170}}) {
    // SampleHeight is measured from the terrain's base, so the terrain's own height is added to
    // compare it with a world-space hit.
    float ground = island.terrain->SampleHeight(p) + island.terrain->GetPosition().y;
    ASSERT_TRUE(Physics::Raycast(p + Vector3{0, 100, 0}, Vector3::down(), hit, 200, Physics::AllLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_NEAR(hit.point.y, ground, 0.05f) << p.x << "," << p.z;
  }
  // Over the sea the first thing a ray meets is the water surface on layer 4.
  ASSERT_TRUE(Physics::Raycast({-180, 50, -180}, Vector3::down(), hit, 100));
  EXPECT_EQ(hit.collider->gameObject()->layer(), 4);
  EXPECT_NEAR(hit.point.y, s.waterLevel, 0.01f);
}

TEST_F(SceneTest, IslandFromAboveShowsWaterLandAndGrass) {
  auto island = island::BuildIsland(island::IslandSettings{}, {-200, 0, -200});
  auto pic = TopDown({0, 0, 0}, 200);
  if (!pic) GTEST_SKIP() << "no offscreen GL here";
  // Written before the statistics are judged, so the picture is there to look at when one of them
  // fails.
  SaveTexturePng(*pic, std::string(DINO_BINARY_DIR) + "/island_from_above.png");
  PixelStats st = Classify(*pic);
  EXPECT_GT(st.water, 0.25f) << "the sea";
  EXPECT_GT(st.green, 0.2f) << "meadows and trees";
  EXPECT_GT(st.sand, 0.01f) << "a sandy shore";

  // And from a walking dinosaur's camera, for a person to look at.
  GameObject* camGo = GameObject::Create("ViewCamera");
  Vector3 home = island.home->transform()->position();
  camGo->transform()->SetPosition(home + Vector3{-30, 14, -45});
  camGo->transform()->LookAt(home);
  auto* cam = camGo->AddComponent<Camera>();
  // TopDown left fog off; this view is meant to look as it does in play.
  eng->System<RenderSystem>().settings().fog = true;
  eng->Step();
  if (auto view = eng->System<RenderSystem>().RenderCameraToTexture(*cam, 480, 320))
    SaveTexturePng(*view, std::string(DINO_BINARY_DIR) + "/island_view.png");
  Destroy(camGo);
  eng->System<RenderSystem>().settings().fog = false;

  GameObject* grass = island.terrain->transform()->Find("Grass")->gameObject();
  // The grass is the one thing taken away between the two pictures, since the camera, light and
  // fog are set up alike. What differs must therefore be grass.
  grass->SetActive(false);
  auto bare = TopDown({0, 0, 0}, 200);
  // One hundredth of a 320 by 320 picture is 1024 pixels.
  EXPECT_GT(DifferentPixels(*pic, *bare), 0.01f) << "grass tufts show where the detail layer has density";
}

TEST_F(SceneTest, TalkingMeadowHasPondSpotsAndLayers) {
  auto m = landscape::BuildTalkingLandscape();
  eng->Step();
  EXPECT_EQ(m.ground->gameObject()->layer(), eng->NameToLayer("Land"));
  EXPECT_EQ(m.pond->layer(), eng->NameToLayer("Water"));
  // The sampled height plus the terrain's own position must come to world height 0, the level at
  // which the dinosaur stands.
  EXPECT_NEAR(m.ground->SampleHeight({0, 0, 0}) + m.ground->GetPosition().y, 0, 0.05f) << "the dinosaur's spot";
  Vector3 drink = m.wateringSpot->transform()->position();
  Vector3 eat = m.feedingSpot->transform()->position();
  EXPECT_GT(drink.y, m.waterLevel) << "the watering spot is on the bank";
  // With the check above, this puts the drinking place between the water's surface and 0.6 above
  // it: dry, yet within reach of the water.
  EXPECT_LT(drink.y, m.waterLevel + 0.6f);
  float y;
  // Half a unit under the surface in the middle of the pond, so a creature standing there has to
  // be reported as in the water.
  EXPECT_TRUE(eng->System<TerrainSystem>().FindWaterSurface(Vector3{9, m.waterLevel - 0.5f, 14}, y));
  EXPECT_FALSE(eng->System<TerrainSystem>().FindWaterSurface(eat, y));
  EXPECT_EQ(GameObject::Find("PlayerEatPos"), m.feedingSpot);
  EXPECT_EQ(GameObject::Find("PlayerDrinkPos"), m.wateringSpot);

  // The meadow's navigation mesh leads to both spots and keeps out of the pond.
  auto& nav = eng->System<NavMeshSystem>();
  // Built by hand once the landscape exists; the path and position queries below read this mesh.
  ASSERT_TRUE(nav.Build());
  for (GameObject* spot : {m.feedingSpot, m.wateringSpot}) {
    NavMeshPath path;
    ASSERT_TRUE(nav.CalculatePath({0, 0, 0}, spot->transform()->position(), path)) << spot->name();
    // A path may also end short of its goal, so finding one is not enough; its status must say
    // that it arrives.
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete) << spot->name();
  }
  NavMeshHit hit;
  // The search radius of 1 is kept small so that the walkable bank does not come into reach and
  // answer for the pond.
  EXPECT_FALSE(nav.SamplePosition({9, -2, 14}, hit, 1.0f)) << "no walking in the middle of the pond";

  // Shows x from -30 to 30 and z from -20 to 40, which takes in both the dinosaur's spot and the
  // pond around (9, 14).
  auto pic = TopDown({0, 0, 10}, 30);
  // Skipping leaves the test at this point, so without GL the layer, water and navigation checks
  // above have still been made.
  if (!pic) GTEST_SKIP() << "no offscreen GL here";
  SaveTexturePng(*pic, std::string(DINO_BINARY_DIR) + "/talking_landscape_from_above.png");
  PixelStats st = Classify(*pic);
  EXPECT_GT(st.water, 0.02f) << "the pond";
  EXPECT_GT(st.green, 0.4f) << "the meadow";

  // As the player sees it: from in front of the dinosaur's spot, looking at it.
  GameObject* camGo = GameObject::Create("ViewCamera");
  camGo->transform()->SetPosition({0, 3, -11});
  camGo->transform()->LookAt(Vector3{0, 1.5f, 6});
  auto* cam = camGo->AddComponent<Camera>();
  eng->System<RenderSystem>().settings().fog = true;
  eng->Step();
  auto view = eng->System<RenderSystem>().RenderCameraToTexture(*cam, 320, 320);
  ASSERT_TRUE(view);
  SaveTexturePng(*view, std::string(DINO_BINARY_DIR) + "/talking_landscape_view.png");
  // Classify has no class for sky; a pixel that is blue enough counts as water, which is why the
  // limit below covers both.
  PixelStats seen = Classify(*view);
  EXPECT_GT(seen.green, 0.3f) << "meadow in the lower part of the view";
  EXPECT_GT(seen.water, 0.1f) << "sky (and pond) above it";
}

}  // namespace
