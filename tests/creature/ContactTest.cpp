// Contacts: damage by the attacker's part, armour, the hit cooldown, the reactions, the
// player's challenge, a thrown weapon, obstacles on a course, and the trigger form.
#include <gtest/gtest.h>

#include "engine/core/ObjectPool.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "tests/creature/CreatureFixture.h"

namespace creaturetest {
namespace {

// Empty sound arguments for the ManageCollision calls: these tests look at health, behaviour and
// targets, so no clip or source has to be built.
const shared::Sources kNoSources;
const shared::ClipPtr kNoClip;

// A part collider on a creature (a bone object with a box), as the rigs have.
Collider* Part(shared* s, const std::string& name) {
  // Child 0 of the root is the species object, because CreatureFixture::Make creates it first. A
  // creature built with another child order would get its part in the wrong place.
  GameObject* go = GameObject::Create(name, s->transform()->GetChild(0));
  go->transform()->SetLocalPosition({0, 1, 1});
  auto* box = go->AddComponent<BoxCollider>();
  box->SetSize({0.3f, 0.3f, 0.3f});
  return box;
}

// Reports the root of the part's hierarchy as the object touched, so a bone deep in a rig still
// names its creature. An object without a parent, such as a rock, is its own root and works here
// too.
Collision Touch(Collider* part, const Vector3& point) {
  Collision c;
  c.collider = part;
  c.gameObject = part->transform()->root()->gameObject();
  c.transform = c.gameObject->transform();
  ContactPoint p;
  p.point = point;
  c.contacts.push_back(p);
  return c;
}

// The fixture member is built before the constructor body runs, so the world is ready when Make is
// called. The two records are plain pointers to components in that world and must not be used
// after f is gone.
struct Pair {
  CreatureFixture f;
  shared* victim;
  shared* attacker;
  Pair(const std::string& victimDiet, const std::string& attackerSpecie = "Carn") {
    CreatureSpec v;
    v.name = "Victim";
    // The diet alone picks the species, which keeps victim and attacker of different species under
    // the default "Carn".
    v.specie = victimDiet == "Carnivorous" ? "Rap" : "Anky";
    v.diet = victimDiet;
    v.bodySize = {1, 1, 4};  // scale.z 2
    victim = f.Make(v);
    CreatureSpec a;
    a.name = "Attacker";
    a.specie = attackerSpecie;
    a.position = {0, 0, 3};
    a.bodySize = {1, 1, 6};  // scale.z 3
    attacker = f.Make(a);
    attacker->DamageMultiplier = 2;  // base damage 3 * 2 = 6
    attacker->IsAttacking = true;
  }
  void Hit(const std::string& part) {
    // Each call hangs a new part on the attacker, so two hits never share a collider. A cooldown
    // seen across hits therefore belongs to the victim's record, not to the part.
    victim->ManageCollision(Touch(Part(attacker, part), {0, 1, 1}), 0, 0, kNoSources, kNoClip, kNoClip, kNoClip,
                            kNoClip);
  }
};

TEST(ContactDamage, ThePartThatStrikesDecidesTheDamage) {
  // The diet is the victim's. From the base of 6, a jaw adds 5 for both diets, while head and tail
  // add 10 and 15 for a carnivorous victim alone: "tail2" on one costs 6 + 15 = 21 and leaves 79.
  // The root does no damage and starts no cooldown.
  struct Case {
    std::string diet, part;
    float damage;
    bool bleeds;
  } cases[] = {
      {"Herbivorous", "jaw0", 6 + 5, true}, {"Carnivorous", "jaw0", 6 + 5, true},
      {"Herbivorous", "head", 6, true},     {"Carnivorous", "head", 6 + 10, true},
      {"Herbivorous", "tail2", 6, true},    {"Carnivorous", "tail2", 6 + 15, true},
      {"Herbivorous", "root", 0, false},    {"Carnivorous", "root", 0, false},
  };
  for (const Case& c : cases) {
    // A new world for each case, since lost health and a running cooldown would spoil the next
    // one.
    Pair p(c.diet);
    p.Hit(c.part);
    EXPECT_NEAR(p.victim->Health, 100 - c.damage, 1e-4f) << c.diet << " " << c.part;
    EXPECT_FLOAT_EQ(p.victim->lastHit, c.bleeds ? 64 : 0) << c.part;
    EXPECT_EQ(p.victim->EffectPool->CountSpawned(), 0) << "no splash without a blood template";
  }
}

TEST(ContactDamage, OnlyTheJawNeverPushes) {
  for (const char* part : {"jaw0", "head"}) {
    Pair p("Herbivorous");
    // Make leaves bodies kinematic, and a kinematic body ignores forces. Without this the head
    // case could show no push.
    p.victim->body->SetIsKinematic(false);
    p.Hit(part);
    p.f.eng->Step();
    bool pushed = p.victim->body->velocity().magnitude() > 0.01f;
    EXPECT_EQ(pushed, std::string(part) == "head") << part;
  }
}

TEST(ContactDamage, ArmourNeverTakesTheBlowBelowATenthAndTheCooldownHolds) {
  Pair p("Carnivorous");
  // The head blow is 6 + 10 = 16 and the armour term 200, so the floor applies. It is a fixed 0.1
  // health, not a tenth of the blow, which would leave 98.4.
  p.victim->ArmorMultiplier = 100;  // 2 * 100 takes far more than any blow
  p.Hit("head");
  EXPECT_NEAR(p.victim->Health, 99.9f, 1e-4f);
  // A second blow inside the 64-frame cooldown does nothing.
  p.Hit("head");
  EXPECT_NEAR(p.victim->Health, 99.9f, 1e-4f);
  // Clearing the cooldown leaves IsAttacking as the one reason for the third blow to do nothing.
  p.victim->lastHit = 0;
  p.attacker->IsAttacking = false;
  p.Hit("head");
  EXPECT_NEAR(p.victim->Health, 99.9f, 1e-4f) << "only attacking parts hurt";
}

TEST(ContactDamage, BloodComesFromThePoolAndGoesBackAfterASecond) {
  Pair p("Herbivorous");
  // An empty builder is enough: the test counts spawned objects and needs a template, not a look.
  p.victim->blood = Prefab{"Blood", [](GameObject&) {}};
  p.Hit("jaw0");
  ObjectPool* pool = p.victim->EffectPool;
  ASSERT_EQ(pool->CountSpawned(), 1);
  // At 60 steps a second, 30 steps are half a second and the splash is still out. The next 40 make
  // 70, about 1.17 seconds, so it must be back.
  p.f.Steps(30);
  EXPECT_EQ(pool->CountSpawned(), 1);
  p.f.Steps(40);
  EXPECT_EQ(pool->CountSpawned(), 0);
}

TEST(ContactReaction, ARivalCarnivoreStartsABattleOrAFlight) {
  // The victim can fight when its animator has "Attack" as first parameter; without it the same
  // touch makes it flee.
  struct Case {
    std::vector<std::string> params;
    std::string attackerBehaviour;
    std::string expected;
  } cases[] = {
      {{"Attack", "Move", "Idle", "Turn"}, "ToPath", "Battle"},
      {{"Move", "Idle", "Turn"}, "ToPath", "ToFlee"},
      {{"Attack", "Move", "Idle", "Turn"}, "Hunt", ""},  // a hunter's blow leaves the plan
  };
  for (const Case& c : cases) {
    CreatureFixture f;
    CreatureSpec v;
    v.name = "Victim";
    v.params = c.params;
    v.specie = "Anky";
    v.diet = "Herbivorous";
    shared* victim = f.Make(v);
    CreatureSpec a;
    a.name = "Attacker";
    a.specie = "Carn";
    shared* attacker = f.Make(a);
    // Both behaviours are set after the two Make calls, because each Make steps the engine and a
    // step may change them.
    attacker->behavior = c.attackerBehaviour;
    victim->behavior = "";
    victim->ManageCollision(Touch(Part(attacker, "root"), {0, 0, 0}), 0, 0, kNoSources, kNoClip, kNoClip, kNoClip,
                            kNoClip);
    EXPECT_EQ(victim->behavior, c.expected) << c.attackerBehaviour;
    if (!c.expected.empty()) {
      EXPECT_EQ(victim->objectTGT.get(), attacker->gameObject());
      EXPECT_FLOAT_EQ(victim->behaviorCount, 1000);
    } else {
      EXPECT_EQ(victim->lookTGT.get(), attacker->gameObject()) << "it looks at who touched it";
    }
  }
}

TEST(ContactReaction, TouchingTheTargetMarksItAsTheCollision) {
  Pair p("Herbivorous");
  p.victim->objectTGT = p.attacker->gameObject();
  p.Hit("root");
  EXPECT_EQ(p.victim->objectCOL.get(), p.attacker->gameObject());
}

TEST(PlayerChallenge, AnAttackingPlayerStartsAContestOrABattle) {
  // The contest depends on species, not diet: the player is a carnivorous "Rap" and the first
  // rival a herbivorous one. Against another species the player battles even when the rival can't
  // attack and flees.
  struct Case {
    std::string otherSpecie;
    std::vector<std::string> otherParams;
    std::string mine, theirs;
  } cases[] = {
      {"Rap", {"Attack", "Move", "Idle", "Turn"}, "Contest", "Contest"},
      {"Anky", {"Attack", "Move", "Idle", "Turn"}, "Battle", "Battle"},
      {"Anky", {"Move", "Idle", "Turn"}, "Battle", "ToFlee"},
  };
  for (const Case& c : cases) {
    CreatureFixture f;
    CreatureSpec me;
    me.name = "Me";
    me.player = true;
    me.ai = false;
    shared* player = f.Make(me);
    player->IsAttacking = true;
    CreatureSpec o;
    o.name = "Other";
    o.specie = c.otherSpecie;
    o.diet = "Herbivorous";
    o.params = c.otherParams;
    shared* other = f.Make(o);
    // One call on the player's record must write both records, so the checks below read each side.
    player->ManageCollision(Touch(Part(other, "root"), {0, 0, 0}), 0, 0, kNoSources, kNoClip, kNoClip, kNoClip,
                            kNoClip);
    EXPECT_EQ(player->behavior, c.mine) << c.otherSpecie;
    EXPECT_EQ(other->behavior, c.theirs) << c.otherSpecie;
    EXPECT_EQ(player->objectTGT.get(), other->gameObject());
    EXPECT_EQ(other->objectTGT.get(), player->gameObject());
    EXPECT_FLOAT_EQ(player->behaviorCount, 1000);
    EXPECT_FLOAT_EQ(other->behaviorCount, 1000);
  }
}

TEST(ContactWeapon, AThrownWeaponHurtsIsUsedUpAndTurnsTheCreatureOnTheThrower) {
  for (bool attacker : {true, false}) {
    CreatureFixture f;
    CreatureSpec v;
    if (!attacker) v.params = {"Move", "Idle", "Turn"};
    v.bodySize = {1, 1, 4};  // scale.z 2
    shared* s = f.Make(v);
    s->ArmorMultiplier = 3;  // 20 - 2 * 3 = 14
    GameObject* weapon = GameObject::Create("MyWeapon");
    auto* box = weapon->AddComponent<BoxCollider>();
    // The handle reads empty once the weapon is destroyed, which the check after the step relies
    // on; a plain pointer would dangle.
    Ref<GameObject> w = weapon;
    Collision c;
    c.collider = box;
    c.gameObject = weapon;
    c.contacts.push_back(ContactPoint{});
    s->ManageCollision(c, 0, 0, kNoSources, kNoClip, kNoClip, kNoClip, kNoClip);
    EXPECT_NEAR(s->Health, 86, 1e-4f);
    EXPECT_EQ(s->behavior, attacker ? "Battle" : "ToFlee");
    // The thrower is represented by the main camera's object.
    EXPECT_EQ(s->objectTGT.get(), f.camera->gameObject());
    EXPECT_FLOAT_EQ(s->behaviorCount, 1000);
    f.eng->Step();
    EXPECT_FALSE(w);
  }
}

TEST(ContactObstacle, HighContactsOnACourseMarkAnObstacle) {
  // The limit is 0.25 here, so 0.5 counts and 0.2 doesn't. "Eat" is not a course, so the same high
  // contact leaves no mark.
  struct Case {
    std::string behaviour;
    float height;
    bool marked;
  } cases[] = {{"ToPath", 0.5f, true}, {"ToPath", 0.2f, false}, {"Eat", 0.5f, false}};
  for (const Case& c : cases) {
    CreatureFixture f;
    shared* s = f.Make({});  // withers 1: a quarter of it is 0.25
    s->behavior = c.behaviour;
    GameObject* rock = GameObject::Create("Rock");
    auto* box = rock->AddComponent<BoxCollider>();
    s->ManageCollision(Touch(box, {0, c.height, 1}), 0, 0, kNoSources, kNoClip, kNoClip, kNoClip, kNoClip);
    EXPECT_EQ(s->objectCOL.get() == rock, c.marked) << c.behaviour << " " << c.height;
  }
}

TEST(ContactTrigger, TheTriggerFormIgnoresTheIslandAndFleesBiggerRivals) {
  // Widths are halved into scale.x: 4 gives 2, wider than the victim's 0.5, so it flees without
  // taking the attacker as target. 0.5 gives 0.25, so it battles and targets it.
  struct Case {
    float attackerWidth;
    std::string expected;
    bool targetsAttacker;
  } cases[] = {{4, "ToFlee", false}, {0.5f, "Battle", true}};
  for (const Case& c : cases) {
    CreatureFixture f;
    CreatureSpec v;
    v.specie = "Anky";
    v.diet = "Herbivorous";
    shared* victim = f.Make(v);  // scale.x 0.5
    CreatureSpec a;
    a.name = "Attacker";
    a.specie = "Carn";
    a.position = {0, 0, 2};
    a.bodySize = {c.attackerWidth, 1, 4};
    shared* attacker = f.Make(a);
    attacker->DamageMultiplier = 1;
    attacker->IsAttacking = true;
    // This overload takes the bare collider, with no contact points. Damage still follows the
    // part: scale.z 2 times 1, plus 5 for the jaw, leaves 93.
    victim->ManageCollision(Part(attacker, "jaw0"), 0, 0, kNoSources, kNoClip, kNoClip, kNoClip, kNoClip);
    EXPECT_EQ(victim->behavior, c.expected);
    // The trigger form sets a count of 100, where the collision form sets 1000.
    EXPECT_FLOAT_EQ(victim->behaviorCount, 100);
    EXPECT_EQ(victim->objectTGT.get() == attacker->gameObject(), c.targetsAttacker);
    EXPECT_NEAR(victim->Health, 100 - (2 + 5), 1e-4f);
  }
  // The island's own colliders are not creatures.
  CreatureFixture f;
  shared* s = f.Make({});
  auto* ground = f.terrain->gameObject()->AddComponent<BoxCollider>();
  s->ManageCollision(ground, 0, 0, kNoSources, kNoClip, kNoClip, kNoClip, kNoClip);
  EXPECT_FLOAT_EQ(s->Health, 100);
  EXPECT_EQ(s->behavior, "");
}

}  // namespace
}  // namespace creaturetest
