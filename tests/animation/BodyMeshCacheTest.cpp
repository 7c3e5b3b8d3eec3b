// Skins kept between runs: a kept skin comes back exactly as made, anything else in its
// place is made again (and said so), and the name of a kept skin changes with the rig
// and with the code that makes it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "content/rigs/BodyMeshCache.h"
#include "content/rigs/DinoRig.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/platform/CacheFile.h"

using namespace engine;
using content::DinoSpecies;
namespace fs = std::filesystem;

namespace {

// Turns skins into bytes and back, and compares the results bit for bit. The first tests work in
// memory on saving, loading and naming alone. The fixture then starts one engine after another
// over a single temporary folder, so what passes from run to run is what lies on disk. Whether a
// skin was read or made again shows in the engine's log, in the file's time stamp, and in a
// planted mesh with a name of its own.
template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  // The empty case is settled before memcmp, because data() of an empty vector may be null and
  // memcmp must not be given null even for zero bytes. Comparing bits is stricter than ==: 0.0 and
  // -0.0 count as different.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

void ExpectSameMesh(const Mesh& a, const Mesh& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_TRUE(SameBytes(a.vertices, b.vertices));
  EXPECT_TRUE(SameBytes(a.normals, b.normals));
  EXPECT_TRUE(SameBytes(a.uv, b.uv));
  EXPECT_TRUE(SameBytes(a.colors, b.colors));
  EXPECT_TRUE(SameBytes(a.indices, b.indices));
  // Counts are asserted before the loops, which index b by a's count. A failed ASSERT leaves only
  // this helper; the calling test goes on.
  ASSERT_EQ(a.subMeshCount(), b.subMeshCount());
  for (int i = 0; i < a.subMeshCount(); ++i) {
    EXPECT_EQ(a.GetSubMesh(i).indexStart, b.GetSubMesh(i).indexStart);
    EXPECT_EQ(a.GetSubMesh(i).indexCount, b.GetSubMesh(i).indexCount);
  }
  EXPECT_TRUE(SameBytes(a.boneWeights, b.boneWeights));
  EXPECT_TRUE(SameBytes(a.bindposes, b.bindposes));
  ASSERT_EQ(a.blendShapes.size(), b.blendShapes.size());
  for (size_t i = 0; i < a.blendShapes.size(); ++i) {
    EXPECT_EQ(a.blendShapes[i].name, b.blendShapes[i].name);
    EXPECT_TRUE(SameBytes(a.blendShapes[i].deltaVertices, b.blendShapes[i].deltaVertices));
    EXPECT_TRUE(SameBytes(a.blendShapes[i].deltaNormals, b.blendShapes[i].deltaNormals));
  }
  EXPECT_EQ(a.bounds().center, b.bounds().center);
  EXPECT_EQ(a.bounds().extents, b.bounds().extents);
}

// A small skinned, shaped mesh: every part of what a skin holds, cheap to make.
Mesh SmallSkin() {
  // Copies the box out of its pointer, so the changes below are made to this mesh alone.
  Mesh m = *Mesh::CreateBox({1, 2, 3});
  m.name = "Small";
  m.colors.assign(m.vertices.size(), Color{0.5f, 0.25f, 1, 1});
  m.bindposes = {Matrix4x4::Translate({0, -1, 0}), Matrix4x4::Translate({0, -2, 0})};
  m.boneWeights.resize(m.vertices.size());
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    m.boneWeights[i].boneIndex[1] = 1;
    m.boneWeights[i].weight[0] = 0.25f;
    m.boneWeights[i].weight[1] = 0.75f;
  }
  std::vector<std::vector<uint32_t>> lists(2);
  // Deals the triangles out in turn: t = 0 goes to list 0, t = 3 to list 1, t = 6 to list 0 again.
  // Both submeshes get content, and the index order differs from the box's own.
  for (size_t t = 0; t < m.indices.size(); t += 3)
    lists[t / 3 % 2].insert(lists[t / 3 % 2].end(), m.indices.begin() + t, m.indices.begin() + t + 3);
  m.SetSubMeshes(lists);
  m.AddBlendShape("open", std::vector<Vector3>(m.vertices.size(), Vector3{0, 0.1f, 0}));
  // This shape is given normal deltas and "open" is not, so both ways of adding a shape go through
  // the save.
  m.AddBlendShape("squint", std::vector<Vector3>(m.vertices.size(), Vector3{0.2f, 0, 0}),
                  std::vector<Vector3>(m.vertices.size(), Vector3{0, 0, 0.3f}));
  m.RecalculateBounds();
  return m;
}

TEST(BodyMeshBytes, ASkinComesBackWholeAndNothingLessIsTaken) {
  const Mesh small = SmallSkin();
  const std::string bytes = content::SaveBodyMesh(small);
  Mesh back;
  ASSERT_TRUE(content::LoadBodyMesh(bytes, back));
  ExpectSameMesh(small, back);

  // Every cut-short copy is refused and leaves the mesh it would have filled alone.
  for (size_t cut = 0; cut < bytes.size(); cut += std::max<size_t>(1, cut / 7)) {
    // The step is 1 up to cut 13 and then grows to about a seventh of the cut (2 at 14, 14 at
    // 100). The first bytes are tried length by length while a long file still takes few tries.
    // The full length is never reached.
    Mesh untouched = SmallSkin();
    EXPECT_FALSE(content::LoadBodyMesh(std::string_view(bytes).substr(0, cut), untouched)) << cut;
    ExpectSameMesh(small, untouched);
  }
  // The loader has to use up the bytes exactly; one left over is refused just as one too few is.
  EXPECT_FALSE(content::LoadBodyMesh(bytes + "x", back)) << "trailing bytes";
  // Whole but wrong: a triangle pointing past the vertices.
  Mesh wrong = small;
  // Valid indices run from 0 to size - 1, so size itself is the smallest wrong one. Saving does
  // not object to it; the check belongs to loading.
  wrong.indices[4] = static_cast<uint32_t>(wrong.vertices.size());
  EXPECT_FALSE(content::LoadBodyMesh(content::SaveBodyMesh(wrong), back));
  Mesh lopsided = small;
  // Shape 1 is "squint", whose normal deltas now number one fewer than the vertices.
  lopsided.blendShapes[1].deltaNormals.pop_back();
  EXPECT_FALSE(content::LoadBodyMesh(content::SaveBodyMesh(lopsided), back));
}

TEST(BodyMeshKey, FollowsTheRigAndTheCodeThatMakesTheSkin) {
  const std::string_view code = content::SkinCodeFingerprint();
  ASSERT_EQ(code.size(), 64u);
  const content::RigLayout rig = content::Layout(DinoSpecies::Raptor);
  const uint64_t key = content::BodyMeshKey(rig, code);
  // The layout is built a second time here, so the key has to come from what the rig holds and not
  // from where it lies in memory.
  EXPECT_EQ(content::BodyMeshKey(content::Layout(DinoSpecies::Raptor), code), key) << "the same rig, the same name";
  struct Change {
    const char* what;
    std::function<void(content::RigLayout&)> apply;
  };
  // Each entry changes one thing, so a field left out of the key fails under its own description.
  // The fixed indices need at least four bones, two parts, one eye and one leg, and the leg's side
  // must not be zero or negating it would change nothing.
  const Change changes[] = {
      {"a bone moved a millimetre", [](content::RigLayout& r) { r.bones[3].local.y += 0.001f; }},
      {"a bone renamed", [](content::RigLayout& r) { r.bones[2].name += "x"; }},
      {"a part grown", [](content::RigLayout& r) { r.parts[1].size.x *= 1.01f; }},
      {"a part turned", [](content::RigLayout& r) { r.parts[1].rotation = Quaternion::Euler(0, 5, 0); }},
      {"a part recoloured", [](content::RigLayout& r) { r.parts[1].colour = content::PartColour::Marks; }},
      {"an eye dropped", [](content::RigLayout& r) { r.eyes.pop_back(); }},
      {"a leg on the other side", [](content::RigLayout& r) { r.legs[0].side = -r.legs[0].side; }},
      {"another species", [](content::RigLayout& r) { r.species = DinoSpecies::Compsognathus; }},
      {"taller", [](content::RigLayout& r) { r.hip += 0.01f; }},
  };
  for (const Change& c : changes) {
    // A fresh copy for each change; otherwise a later change would pass on the strength of an
    // earlier one.
    content::RigLayout changed = rig;
    c.apply(changed);
    EXPECT_NE(content::BodyMeshKey(changed, code), key) << c.what;
  }
  std::string edited(code);
  // Swaps one character for a different one whatever it was, and keeps the length, so only the
  // content can move the key.
  edited[10] = edited[10] == '0' ? '1' : '0';
  EXPECT_NE(content::BodyMeshKey(rig, edited), key) << "edited generator code";
}

// The fingerprint is taken over the files of the skin's code; one left out would let an
// edit to it go on using skins made by the old code.
TEST(BodyMeshKey, TheCodeFingerprintCoversEveryFileOfTheRigs) {
  const std::string files(content::SkinCodeFiles());
  int seen = 0;
  for (const auto& e : fs::directory_iterator(fs::path(DINO_SOURCE_DIR) / "content" / "rigs")) {
    const std::string ext = e.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    ++seen;
    // The newline ties the match to the end of an entry: "Coat.h" is not found inside "Coat.hpp".
    // The list must therefore end its entries with one.
    EXPECT_NE(files.find("content/rigs/" + e.path().filename().string() + "\n"), std::string::npos)
        << e.path().filename() << " is not in the skin code's fingerprint";
  }
  // Without this an empty or misplaced folder would pass, having checked nothing.
  EXPECT_GT(seen, 0);
  for (const char* engineFile : {"engine/core/Math.h", "engine/render/Mesh.cpp"})
    EXPECT_NE(files.find(engineFile), std::string::npos) << engineFile;
}

class BodyMeshCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders. Ids
    // are reused, so leftovers are cleared before the start.
    dir = fs::temp_directory_path() / ("dino-skincache-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    engine.reset();
    fs::remove_all(dir);
  }
  // A fresh run of the game on the same data folder.
  MeshPtr Run(DinoSpecies species) {
    // The old engine goes before the new one is made, so nothing held in memory can stand in for
    // the file. Meshes returned earlier are still used afterwards and have to outlive their
    // engine.
    engine.reset();
    engine = MakeHeadlessEngine();
    engine->application().dataPath = dir.string();
    return engine->System<content::DinoRigLibrary>().BodyMesh(species);
  }
  std::vector<fs::path> Kept() const {
    std::vector<fs::path> out;
    // A missing folder counts as nothing kept; the iterator would throw on it.
    if (fs::exists(dir / "cache"))
      for (const auto& e : fs::directory_iterator(dir / "cache")) out.push_back(e.path());
    return out;
  }
  // True only when something kept was turned down. A first run with an empty folder makes its skin
  // without this message.
  bool Remade() const { return engine->log().Contains("; making it again"); }

  fs::path dir;
  std::unique_ptr<Engine> engine;
};

TEST_F(BodyMeshCache, AKeptSkinIsReadBackAndAnythingElseIsMadeAgain) {
  const DinoSpecies species = DinoSpecies::Compsognathus;
  const MeshPtr made = Run(species);
  ASSERT_TRUE(made);
  EXPECT_FALSE(Remade());
  ASSERT_EQ(Kept().size(), 1u);
  const fs::path file = Kept()[0];
  EXPECT_EQ(file.filename().string().rfind("skin-", 0), 0u);
  const auto stamp = fs::last_write_time(file);

  // The next run reads it: the very same skin, the file left as it was.
  const MeshPtr read = Run(species);
  ExpectSameMesh(*made, *read);
  EXPECT_FALSE(Remade());
  EXPECT_EQ(fs::last_write_time(file), stamp);

  // What the file holds is what the game uses (it is really read, not made again).
  const content::RigLayout rig = content::Layout(species);
  const uint64_t key = content::BodyMeshKey(rig, content::SkinCodeFingerprint());
  const CacheFiles files = content::BodyMeshFiles(species);
  ASSERT_EQ(files.PathFor(engine->application(), key), file.string());
  // Plants a different mesh under the right name and key. If the next run made its skin itself,
  // the name would not be "Small".
  ASSERT_TRUE(files.Write(file.string(), key, content::SaveBodyMesh(SmallSkin())));
  EXPECT_EQ(Run(species)->name, "Small");

  struct Spoil {
    const char* what;
    std::function<void()> apply;
    const char* logged;
  };
  const std::string good = content::SaveBodyMesh(*made);
  const Spoil spoils[] = {
      {"a byte changed on disk",
       [&] {
         // Puts the good skin back first, since the file may hold something else by now, then
         // overwrites two bytes in place. Opening with both in and out keeps the rest of the file,
         // which has to be longer than 4001 bytes.
         files.Write(file.string(), key, good);
         std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(4000);
         f.put('\x5a').put('\x5b');
       },
       "is damaged (its checksum does not match)"},
      {"checksummed, but no skin",
       [&] { files.Write(file.string(), key, good.substr(0, good.size() / 2)); },
       "is damaged (it holds no whole skin)"},
      {"made from an older rig or code",
       [&] {
         // With the current file gone, only one under another key is left. Its name and the key
         // passed to Write both say 1, so it is consistent in itself and merely old.
         fs::remove(file);
         files.Write((dir / "cache" / "skin-Compsognathus-0000000000000001.bin").string(), 1, good);
       },
       "skin was made from older content; making it again"},
  };
  for (const Spoil& s : spoils) {
    s.apply();
    const MeshPtr again = Run(species);
    EXPECT_TRUE(engine->log().Contains(s.logged)) << s.what;
    ExpectSameMesh(*made, *again);
    // Kept again, whole, and alone.
    ASSERT_EQ(Kept(), std::vector<fs::path>{file}) << s.what;
    // A second run has to accept what the first one wrote. Remade() then looks at this newer
    // engine's log.
    Run(species);
    EXPECT_FALSE(Remade()) << s.what;
  }
}

TEST_F(BodyMeshCache, WithoutADataFolderTheSkinIsMadeAndNothingIsKept) {
  engine = MakeHeadlessEngine();
  engine->application().dataPath.clear();
  EXPECT_TRUE(engine->System<content::DinoRigLibrary>().BodyMesh(DinoSpecies::Compsognathus));
  // The same engine goes on with a second case, a folder that may not be written. It asks for
  // another species because the first one's skin may already be held in memory.
  engine->application().dataPath = dir.string();
  engine->application().dataWritable = false;
  EXPECT_TRUE(engine->System<content::DinoRigLibrary>().BodyMesh(DinoSpecies::Raptor));
  EXPECT_TRUE(Kept().empty());
  // Having nowhere to keep a skin is a normal condition and leaves no message.
  EXPECT_FALSE(engine->log().Contains("BodyMesh:"));
}

}  // namespace
