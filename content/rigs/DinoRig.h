#pragma once
// The dinosaurs' bodies: skeletons with the bone paths the creature code looks up,
// solid coloured parts on the bones, procedural clips for every animator state, the
// animator controllers (content/controllers/*.json) and seeded skin textures.
//
// Object layout of a built creature (what the creature record expects):
//   <name>                     Animator (and whatever the caller adds: record, body...)
//     <Species> (tag = diet)   first child; its first child is the root bone ("withers")
//       root/...               the skeleton; "body_part" under the root bone is the skin,
//                              the other parts ("<bone>_part", "torso_part", "head_part"
//                              ...) hang under their bones as the body's volumes (their
//                              meshes measure it; only the eyes draw on their own)
//     ...                      the Allosaurus rig adds "D:bjCOG" here
// The first SkinnedMeshRenderer below the object is the main body renderer (the
// second one on the Allosaurus rig, whose hip piece comes first).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine

namespace content {

enum class DinoSpecies {
  Ankylosaurus,
  Compsognathus,
  Raptor,
  Microraptor,
  Carnotaurus,
  Allosaurus,
  Pachycephalosaurus,
  Parasaurolophus,
  Protoceratops,
  Tyrannosaurus,
};

// The soft rim of light round a dinosaur's body, whatever coat it wears.
inline constexpr float kBodyRim = 0.45f;

inline constexpr DinoSpecies kAllSpecies[] = {
    DinoSpecies::Ankylosaurus,       DinoSpecies::Compsognathus,   DinoSpecies::Raptor,
    DinoSpecies::Microraptor,        DinoSpecies::Carnotaurus,     DinoSpecies::Allosaurus,
    DinoSpecies::Pachycephalosaurus, DinoSpecies::Parasaurolophus, DinoSpecies::Protoceratops,
    DinoSpecies::Tyrannosaurus};

struct SpeciesInfo {
  DinoSpecies species;
  const char* displayName;   // "Ankylosaurus"
  const char* objectName;    // first child and clip prefix object ("Anky"; "Carn" for the Allosaurus)
  const char* statePrefix;   // animator state prefix ("Anky|...")
  const char* diet;          // "Herbivorous" / "Carnivorous"
  const char* controller;    // file in content/controllers for the island (or talking) use
  engine::Color skin;        // base colour of the default scheme
  engine::Color belly;
  engine::Color marks;       // stripes or spots
  float hipHeight;           // metres, standing
};

const SpeciesInfo& Info(DinoSpecies species);

// Which controller a built dinosaur runs.
enum class DinoRole { Island, Talking };

struct DinoBuildSettings {
  std::string name;  // the object's name; empty: the species' display name
  DinoRole role = DinoRole::Island;
  engine::Transform* parent = nullptr;
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::identity();
  int skin = 0;  // index into Skins(species)
};

// The clip set, controller, meshes and skins of each species, made once per engine
// and shared by every dinosaur built from it.
class DinoRigLibrary final : public engine::EngineSystem {
 public:
  explicit DinoRigLibrary(engine::Engine& engine);

  // Null (logged) when the controller file is missing or broken.
  engine::AnimatorControllerPtr Controller(DinoSpecies species, DinoRole role);
  engine::AnimatorControllerPtr ControllerFile(const std::string& file);
  // Clips for every state of the species' controller(s), bound to its rig's paths.
  engine::AnimationClipLibraryPtr Clips(DinoSpecies species, DinoRole role);
  // Skin textures of the species, chosen by index (three schemes).
  const std::vector<engine::TexturePtr>& Skins(DinoSpecies species);
  // Where the controller files are read from (the source folder by default).
  void SetControllerFolder(std::string folder) { folder_ = std::move(folder); }
  const std::string& controllerFolder() const { return folder_; }

  engine::MeshPtr UnitMesh(int shape);  // shared primitive meshes of the parts
  // The species' skin: one closed mesh weighted to the rig's bones, made on first use
  // (or read from the game's data folder, where it is kept between runs).
  engine::MeshPtr BodyMesh(DinoSpecies species);

 private:
  engine::Engine& engine_;
  std::map<int, engine::MeshPtr> bodies_;
  std::string folder_;
  std::map<std::string, engine::AnimatorControllerPtr> controllers_;
  std::map<std::pair<int, int>, engine::AnimationClipLibraryPtr> clips_;
  std::map<int, std::vector<engine::TexturePtr>> skins_;
  std::map<int, engine::MeshPtr> meshes_;
};

// Builds a dinosaur in its idle pose: skeleton, parts, renderers and an Animator with
// the species' controller and clips (root motion off for the talking role: the
// talking scene walks it with a navigation agent). Returns the root object.
engine::GameObject* BuildDinosaur(DinoSpecies species, const DinoBuildSettings& settings = {});

// The bone paths of a species' rig relative to the dinosaur's root, in skeleton order.
std::vector<std::string> BonePaths(DinoSpecies species);

// Makes the clip for one state name (without the prefix, "Walk") on a species' rig;
// `known` says whether the name matched a motion of the clip library (else a plain
// breathing idle is made).
engine::AnimationClipPtr MakeProceduralClip(DinoSpecies species, const std::string& fullName,
                                            const std::string& shortName, bool* known = nullptr);

// The eyes-closed blend shape index of the talking species (-1: none).
int EyesClosedShapeIndex(DinoSpecies species);
// The talking head (the SkinnedMeshRenderer under the head bone) also carries the
// reaction shapes "happy", "surprised", "hurt" and "fierce" after it; its pupils are
// "pupil_L" and "pupil_R" under the head bone, looking along their +Z.

}  // namespace content
