// The talking scene as built: its named objects, the touch colliders on the bones and
// on their layer, what the camera sees of the dinosaur, and the interface.
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Transform.h"
#include "engine/ui/Toggle.h"
#include "talking/UIMixer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "tests/outdoor/OutDoorFixture.h"

namespace outdoortest {
namespace {

struct SpeciesCase {
  content::DinoSpecies species;
  PlayerType type;
  bool hasEyesClosedShape;
};

class OutDoorBuild : public ::testing::TestWithParam<SpeciesCase> {};

TEST_P(OutDoorBuild, TheDinosaurStandsReadyWithItsTouchCollidersSoundsAndVoice) {
  OutDoorFixture f(GetParam().species);
  ASSERT_TRUE(f.dinosaur && f.player && f.voice && f.animator);
  for (const char* name : {"Ground", "Pond", "PlayerEatPos", "PlayerDrinkPos", "PlayerPos", "Main Camera", "Canvas",
                           "UIMixer", "BigAction1", "BigAction2", "BigAction3", "BigAction4", "BigAction5",
                           "ShowMixerPanel", "AudioSet", "AudioSouceListen", "AudioSoucePlay"})
    EXPECT_NE(GameObject::Find(name), nullptr) << name;

  // The menu's panels took the scene's own buttons in, so they hide with the menu.
  EXPECT_NE(GameObject::Find("Canvas/MainPanel/ActionButtons/BigAction1"), nullptr);
  EXPECT_NE(GameObject::Find("Canvas/MainPanel/ShowMixerPanel"), nullptr);

  // Every touch collider is a trigger on "PlayerAni", on the bone it is named after.
  const int layer = f.eng->NameToLayer("PlayerAni");
  ASSERT_GE(layer, 8);
  struct Part {
    const char* collider;
    const char* bone;
  };
  for (Part p : {Part{"Head", "head"}, Part{"Belly", "root"}, Part{"LeftFeet", "left foot0"}, Part{"RightFeet", "right foot0"}}) {
    GameObject* go = GameObject::Find(p.collider);
    ASSERT_NE(go, nullptr) << p.collider;
    EXPECT_EQ(go->layer(), layer) << p.collider;
    ASSERT_NE(go->transform()->parent(), nullptr);
    EXPECT_EQ(go->transform()->parent()->gameObject()->name(), p.bone);
    EXPECT_TRUE(go->transform()->IsChildOf(f.dinosaur->transform()));
    Collider* c = go->GetComponent<Collider>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isTrigger());
  }

  // The controller's content.
  EXPECT_EQ(f.player->CurrentPlayerType, GetParam().type);
  ASSERT_GE(f.player->TouchActions.size(), 7u);
  for (auto& clip : f.player->TouchActions) EXPECT_TRUE(clip && clip->length() > 0.2f);
  ASSERT_EQ(f.player->TouchDelayTime.size(), 6u);
  for (float d : f.player->TouchDelayTime) EXPECT_TRUE(d >= 0 && d < 1.0f) << d;
  ASSERT_GE(f.player->BigActions.size(), 5u);
  for (auto& clip : f.player->BigActions) EXPECT_TRUE(clip && clip->length() > 1.0f);
  EXPECT_TRUE(f.player->AudioSet);
  EXPECT_EQ(f.player->PlayerPos.get(), GameObject::Find("PlayerPos"));
  EXPECT_EQ(bool(f.player->BlendShapes), GetParam().hasEyesClosedShape);
  EXPECT_EQ(bool(f.player->EyeSet), GetParam().hasEyesClosedShape);

  // The voice machine's two sources: the ring is never heard, the voice goes through
  // the stored effect ("Child" on a fresh install) once the panel starts.
  ASSERT_TRUE(f.voice->AudioSouceListen && f.voice->AudioSoucePlay);
  EXPECT_TRUE(f.voice->AudioSouceListen->mute);
  EXPECT_EQ(f.voice->PlayerAni.get(), f.player);
  f.eng->RunFrames(3);
  ASSERT_TRUE(f.voice->AudioSoucePlay->outputAudioMixerGroup);
  EXPECT_EQ(f.voice->AudioSoucePlay->outputAudioMixerGroup->name(), "Child");

  // The voice panel: ten effects in one group, in the panel's order, and the level.
  auto* mixer = GameObject::Find("UIMixer")->GetComponent<UIMixer>();
  ASSERT_EQ(mixer->UGUIToggles.size(), 10u);
  ASSERT_EQ(mixer->Group.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    ASSERT_TRUE(mixer->Group[i]);
    EXPECT_EQ(mixer->Group[i]->name(), UIMixer::kMixerNames[i]);
    ASSERT_TRUE(mixer->UGUIToggles[i]);
    EXPECT_EQ(mixer->UGUIToggles[i]->gameObject()->name(), UIMixer::kMixerNames[i]);
    EXPECT_EQ(mixer->UGUIToggles[i]->group(), mixer->UGUIToggles[0]->group());
  }
  EXPECT_NE(mixer->UGUIToggles[0]->group(), nullptr);
  ASSERT_TRUE(mixer->MixerPanel && mixer->VolumeSlider);
  EXPECT_EQ(mixer->MixerPanel->name(), "MixerPanel");
  EXPECT_FALSE(mixer->MixerPanel->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Species, OutDoorBuild,
                         ::testing::Values(SpeciesCase{content::DinoSpecies::Tyrannosaurus, PlayerType::Tyrannosaurus, true},
                                           SpeciesCase{content::DinoSpecies::Raptor, PlayerType::Raptor, true}),
                         [](const auto& info) { return std::string(content::Info(info.param.species).displayName); });

// What the camera sees: the whole dinosaur inside the window, big, clear of the action
// buttons; each touch collider is the first thing a finger on it reaches, through the
// same ray the controller casts.
class OutDoorView : public ::testing::TestWithParam<content::DinoSpecies> {};

// The middle of a piece of the body as drawn: its renderer's box, or for the volumes
// the skin is made of, their own mesh's box where their bone carries it.
Vector3 PieceCentre(GameObject* go) {
  if (auto* r = go->GetComponent<Renderer>()) return r->bounds().center;
  auto* filter = go->GetComponent<MeshFilter>();
  return go->transform()->TransformPoint(filter->sharedMesh()->bounds().center);
}

TEST_P(OutDoorView, TheWholeDinosaurIsFramedAndEveryPartCanBeTouched) {
  OutDoorFixture f(GetParam());
  ASSERT_TRUE(f.WaitForIdle());
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);

  // Every solid part's middle is inside the window, left of the action buttons (the
  // right 110 of the 800 x 480 layout); the picture itself is judged by the render test.
  float minY = 1e9f, maxY = -1e9f;
  const float buttons = kScreenW - 110 * (kScreenH / 480.0f);
  for (MeshFilter* piece : f.dinosaur->GetComponentsInChildren<MeshFilter>()) {
    Vector3 s = cam->WorldToScreenPoint(PieceCentre(piece->gameObject()));
    EXPECT_GT(s.z, 0) << piece->gameObject()->name();
    EXPECT_TRUE(s.x > 0 && s.x < buttons && s.y > 0 && s.y < kScreenH)
        << piece->gameObject()->name() << " at " << s.x << ", " << s.y;
    minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
  }
  // Big: from the feet to the head, half the window's height at least.
  EXPECT_GE(maxY - minY, kScreenH * 0.5f);

  const int mask = 1 << f.eng->NameToLayer("PlayerAni");
  for (const char* part : {"Head", "Belly", "LeftFeet", "RightFeet"}) {
    Vector2 p;
    std::string why;
    ASSERT_TRUE(outdoor::ScreenPointOfObject(part, p, &why)) << part << ": " << why;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(cam->ScreenPointToRay(p), hit, 800, mask, QueryTriggerInteraction::Collide)) << part;
    EXPECT_EQ(hit.collider->gameObject()->name(), part);
  }
  // The colliders sit where the body is drawn: a tap on the middle of the drawn head,
  // body and feet reaches the collider named for it.
  struct Drawn {
    const char* part;
    const char* collider;
  };
  for (Drawn d : {Drawn{"head_part", "Head"}, Drawn{"belly_part", "Belly"}, Drawn{"left foot1_part", "LeftFeet"},
                  Drawn{"right foot1_part", "RightFeet"}}) {
    GameObject* go = GameObject::Find(d.part);
    ASSERT_NE(go, nullptr) << d.part;
    Vector3 s = cam->WorldToScreenPoint(PieceCentre(go));
    RaycastHit drawnHit;
    ASSERT_TRUE(Physics::Raycast(cam->ScreenPointToRay(Vector2{s.x, s.y}), drawnHit, 800, mask,
                                 QueryTriggerInteraction::Collide))
        << d.part;
    EXPECT_EQ(drawnHit.collider->gameObject()->name(), d.collider) << d.part;
  }
  // The head's own middle is reachable, not only some corner of it.
  Collider* head = GameObject::Find("Head")->GetComponent<Collider>();
  Vector3 middle = cam->WorldToScreenPoint(head->bounds().center);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(cam->ScreenPointToRay(Vector2{middle.x, middle.y}), hit, 800, mask,
                               QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider.get(), head);
}

INSTANTIATE_TEST_SUITE_P(Species, OutDoorView,
                         ::testing::Values(content::DinoSpecies::Tyrannosaurus, content::DinoSpecies::Raptor),
                         [](const auto& info) { return std::string(content::Info(info.param).displayName); });

TEST(OutDoorSpecies, TheSettingNamesTheTwoTalkingSpecies) {
  struct Case {
    const char* text;
    bool ok;
    content::DinoSpecies species;
  };
  for (Case c : {Case{"Tyrannosaurus", true, content::DinoSpecies::Tyrannosaurus},
                 Case{"trex", true, content::DinoSpecies::Tyrannosaurus},
                 Case{"Raptor", true, content::DinoSpecies::Raptor}, Case{"Ankylosaurus", false, {}},
                 Case{"", false, {}}}) {
    content::DinoSpecies s = content::DinoSpecies::Compsognathus;
    EXPECT_EQ(outdoor::ParseTalkingSpecies(c.text, s), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(s, c.species) << c.text;
  }
}

// Coming back to the scene (from the island or the games) builds it afresh: one
// dinosaur, one mixer, and the voice routed again.
TEST(OutDoorReload, EnteringTheSceneAgainBuildsItAfresh) {
  OutDoorFixture f;
  ASSERT_TRUE(f.WaitForIdle());
  f.eng->scenes().LoadSceneImmediate(outdoor::kSceneName);
  f.eng->RunFrames(3);
  int dinosaurs = 0, mixers = 0;
  for (GameObject* go : f.eng->objects()) {
    if (go->IsDestroyRequested()) continue;
    dinosaurs += go->GetComponent<PlayerAniController>() ? 1 : 0;
    mixers += go->GetComponent<UIMixer>() ? 1 : 0;
  }
  EXPECT_EQ(dinosaurs, 1);
  EXPECT_EQ(mixers, 1);
  auto* voice = GameObject::Find("Tyrannosaurus")->GetComponent<RepeatStateMachine>();
  ASSERT_TRUE(voice->AudioSoucePlay->outputAudioMixerGroup);
  EXPECT_EQ(voice->AudioSoucePlay->outputAudioMixerGroup->name(), "Child");
  EXPECT_FALSE(f.eng->log().Contains("no parameter"));
}

TEST(OutDoorScript, TapObjectRefusesWhatIsNotThere) {
  OutDoorFixture f;
  // Only the talking scene's own commands, so nothing else can answer for them.
  ScriptRegistry talking;
  outdoor::RegisterTalkingScriptCommands(talking);
  ScriptRunner runner(*f.eng, talking);
  auto r = runner.RunText("tap-object NoSuchThing");
  EXPECT_EQ(r.failure, ScriptFailure::ExpectationFailed);
  EXPECT_NE(r.message.find("NoSuchThing"), std::string::npos);
  EXPECT_EQ(runner.RunText("tap-object").failure, ScriptFailure::BadLine);
  EXPECT_EQ(runner.RunText("tap 1 2").failure, ScriptFailure::UnknownCommand);
}

}  // namespace
}  // namespace outdoortest
