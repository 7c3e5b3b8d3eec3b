#pragma once
// The creature record: every dinosaur of the island, the player's and each
// computer-driven one, carries one on its root object, beside its rigid body, its
// animator, its body renderers and one species controller. It holds the vitals, the
// capabilities, the per-frame state flags, the current behaviour and target, the ground
// and water under the creature and the foot contacts of its leg IK, runs the vital cycle
// every frame, and offers the operations through which the species controller, the
// spawner and the walk scene act on the creature.
//
// The operations are spread over one file per concern: sharedVitals.cpp (creation, the
// frame step, scale, skins, death and revival), sharedGround.cpp (ground, water,
// contacts, blood), sharedAI.cpp (plans and searches), sharedLocomotion.cpp (the
// animator's gait parameters), sharedLegIK.cpp (foot placement) and
// sharedPlayerInput.cpp (the player's stick and buttons, look-at).
//
// Timing: Update (the frame step) runs before the species controller's LateUpdate, so
// the controller, the AI and the look-at code see `loop` == 0 in the frame of a vital
// tick. ManageCollision runs in the physics step; everything else after animation.
// Object layout the record expects (content/rigs builds it): the first child is named
// after the species and tagged with the diet; its first child marks the withers.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Collider;
class GameObject;
class ObjectPool;
class Rigidbody;
class SkinnedMeshRenderer;
class Transform;
struct Collision;
}  // namespace engine
class manager;
class FollowBloodLink;

class shared : public engine::Behaviour {
 public:
  enum class skinselect : int { SkinA = 0, SkinB = 1, SkinC = 2 };
  enum class eyesselect : int {
    Type0 = 0, Type1, Type2, Type3, Type4, Type5, Type6, Type7,
    Type8, Type9, Type10, Type11, Type12, Type13, Type14, Type15 = 15
  };
  enum class PathType : int { Walk = 0, Run = 1 };
  enum class TargetType : int { Enemy = 0, Friend = 1 };
  struct _PathEditor {
    engine::Ref<engine::GameObject> _Waypoint;
    PathType _PathType = PathType::Walk;
    int Priority = 0;  // percent: chance the AI heads here when it has nothing else to do
  };
  struct _TargetEditor {
    engine::Ref<engine::GameObject> _Object;
    TargetType _TargetType = TargetType::Enemy;
    int MaxRange = 0;  // 0 = unlimited
  };
  using Sources = std::vector<engine::Ref<engine::AudioSource>>;
  using ClipPtr = std::shared_ptr<engine::AudioClip>;

  // ---- fields, in the record's order ----
  engine::Ref<::manager> manager;  // found on the main camera on creation
  engine::Prefab blood;            // splash spawned at hit points (from EffectPool)
  std::vector<engine::TexturePtr> skin;
  std::vector<engine::TexturePtr> eyes;
  skinselect BodySkin = skinselect::SkinA;
  eyesselect EyesSkin = eyesselect::Type0;
  float AnimSpeed = 1;
  float Health = 100;   // 0..100; dies at 0
  float Water = 100;
  float Food = 100;
  float Fatigue = 100;  // 100 is fully rested
  float DamageMultiplier = 0;
  float ArmorMultiplier = 0;
  bool AI = false;
  static constexpr const char* PathHelp = "Waypoints the creature visits in list order when it has nothing else to do.";
  static constexpr const char* WaypointHelp = "The waypoint object; Walk or Run says how the creature gets there.";
  static constexpr const char* PriorityPathHelp = "Percent chance to head for the waypoint; 100 always follows the path.";
  static constexpr const char* TargetHelp = "Custom friends to follow and enemies to attack or flee.";
  static constexpr const char* MaxRangeHelp = "Distance within which the target counts; 0 is unlimited.";
  std::vector<_PathEditor> PathEditor;
  int nextPath = 0;
  std::vector<_TargetEditor> TargetEditor;
  // Our engine has no level-of-detail groups, so this stays empty.
  engine::Ref<engine::Component> lod;
  engine::Ref<engine::Rigidbody> body;
  engine::Ref<engine::Animator> anm;
  std::vector<engine::Ref<engine::SkinnedMeshRenderer>> rend;
  bool IsActive = false;
  bool IsVisible = false;
  bool IsDead = false;
  bool IsOnGround = false;
  bool IsOnWater = false;
  bool IsInWater = false;
  bool IsConstrained = false;
  bool OnLevitation = false;
  bool CanAttack = false;
  bool CanFly = false;
  bool CanSwim = false;
  bool CanJump = false;
  bool IsCrouching = false;
  bool IsJumping = false;
  bool IsAttacking = false;
  bool HasSideAttack = false;
  float currframe = 0;
  float lastframe = 0;
  float lastHit = 0;
  float delta = 0;
  float spineX_T = 0;
  float spineY_T = 0;
  float crouch_T = 0;
  float crouch_max = 0;
  float yaw_max = 0;
  float pitch_max = 0;
  float ang_t = 0;
  float posY = 0;
  float terrainY = 0;
  float waterY = -65536;
  float behaviorCount = 0;
  float rndAngle = 0;
  float withersSize = 0;
  int rndMove = 0;
  int rndIdle = 0;
  int loop = 0;
  std::string behavior;
  std::string regime;
  std::string specie;
  engine::Ref<engine::GameObject> objectTGT;
  engine::Ref<engine::GameObject> lookTGT;
  engine::Ref<engine::GameObject> objectCOL;
  engine::Vector3 vectorTGT;
  engine::Vector3 fixedHeadPos;
  engine::Vector3 scale;
  static constexpr int enemyMaxRange = 50;
  static constexpr int waterMaxRange = 200;
  static constexpr int foodMaxRange = 200;
  static constexpr int friendMaxRange = 200;
  static constexpr int preyMaxRange = 200;
  engine::Quaternion direction = engine::Quaternion::identity();
  engine::Vector3 FR_HIT, FL_HIT, BR_HIT, BL_HIT;
  float BR1 = 0, BR2 = 0, BR3 = 0, BR_Add = 0;
  float BL1 = 0, BL2 = 0, BL3 = 0, BL_Add = 0;
  float FR1 = 0, FR2 = 0, FR3 = 0, FR_Add = 0;
  float FL1 = 0, FL2 = 0, FL3 = 0, FL_Add = 0;
  bool IsPlayer = false;
  engine::Ref<FollowBloodLink> FollowBlood;  // may be empty
  bool IsSpawned = false;
  bool IsFirstDead = true;
  int RoarAniID = 2;
  engine::ObjectPool* EffectPool = nullptr;  // the engine's pool "EffectPool"
  engine::Vector3 SetVec;
  engine::Vector3 SetParVec;
  float beforeHealth = 100;

  // ---- lifecycle ----
  // Creation runs in Start (when the object first runs), so the scene builder and the
  // spawner have set the public fields and the manager exists.
  void Start() override;
  // The frame step: visibility, frame counter, vital tick, death, removal, clamping.
  void Update() override;

  // ---- vitals (sharedVitals.cpp) ----
  void SetScale(float resize);
  void SetMaterials(int bodyindex, int eyesindex);
  void SetAI(bool UseAI);
  // Refreshes a computer-driven creature's health bar.
  void SetBlood();
  // Takes the creature off the manager's list; destroys it or hands it back to the
  // spawner's pool (the player's creature stays).
  void RemovePlayer();
  // The walk scene's continue: full vitals, "Player" again, the animator's "Revival".
  void RevivalPlayer();
  // Creation found everything the record needs (a rig without a bone it reads leaves
  // the creature inert, with the missing part in the log).
  bool IsReady() const { return ready_; }

  // ---- ground, water, contacts (sharedGround.cpp) ----
  // After the leg IK, every frame: ground and water under the creature, surface flags,
  // body constraints and tilt; leaves in `posY` the height the physics step holds.
  void GetGroundAlt(bool quadruped, float crouch);
  // A contact, each physics step while the body touches another collider.
  void ManageCollision(const engine::Collision& col, float pitch_max, float crouch_max, const Sources& source,
                       const ClipPtr& pain, const ClipPtr& Hit_jaw, const ClipPtr& Hit_head,
                       const ClipPtr& Hit_tail);
  // The trigger form: another collider entered a trigger of this creature.
  void ManageCollision(engine::Collider* col, float pitch_max, float crouch_max, const Sources& source,
                       const ClipPtr& pain, const ClipPtr& Hit_jaw, const ClipPtr& Hit_head,
                       const ClipPtr& Hit_tail);
  // Where a blow from `startPos` along `dire` reaches this creature.
  engine::Vector3 GetHitPoint(const engine::Vector3& startPos, const engine::Vector3& dire);
  void SpawnBlood(const engine::Collision& col, const Sources& source, const ClipPtr& pain, float size);
  void SpawnBlood(const engine::Vector3& position, const Sources& source, const ClipPtr& pain, float size);

  // ---- AI (sharedAI.cpp) ----
  // Every frame after animation while AI is on and the creature lives; the arguments
  // are the species' animator indices (0 for missing idles).
  void AICore(int idle1, int idle2, int idle3, int idle4, int eat, int drink, int sleep);
  void ExecuteBehavior(int idle1, int idle2, int idle3, int idle4, int eat, int drink, int sleep);
  bool FindPath(bool invert);
  bool FindFood();
  bool FindPrey();
  bool FindWater();
  bool FindFriend();
  bool FindCustomTarget();
  bool FindEnemy();
  // Makes the player's creature an enemy of this one (within 50).
  void ResetTarget();

  // ---- locomotion: the animator's gait parameters (sharedLocomotion.cpp) ----
  void anmStop();
  void anmWalk(int rndMove, int rndIdle, int idle1, int idle2, int idle3, int idle4);
  void anmRun(int rndMove);
  void anmIdles(int rndIdle, int idle1, int idle2, int idle3, int idle4);
  void anmEat(int rndMove, int eat, int rndIdle, int idle1, int idle2, int idle3, int idle4);
  void anmDrink(int drink);
  void anmSleep(int sleep);
  void anmTimeOut(int rndMove);
  void anmMeleeFight(int rndMove);
  void anmRangeFight(int rndMove);
  void anmProvoke(int rndMove, int rndIdle, int idle1, int idle2, int idle3, int idle4);
  void anmAirFight(int rndMove);
  void anmAirStrike(int rndMove);
  // Steers "Turn": "target", "forward", "forwardFast", "backward", "strafe", "reset".
  void anmTowardsTarget(const std::string& dir);

  // ---- leg IK (sharedLegIK.cpp), after the look-at bending, before GetGroundAlt ----
  void QuadIK(engine::Transform* RArm1, engine::Transform* RArm2, engine::Transform* RArm3, engine::Transform* LArm1,
              engine::Transform* LArm2, engine::Transform* LArm3, engine::Transform* RLeg1, engine::Transform* RLeg2,
              engine::Transform* RLeg3, engine::Transform* LLeg1, engine::Transform* LLeg2, engine::Transform* LLeg3);
  void ConvexQuadIK(engine::Transform* RArm1, engine::Transform* RArm2, engine::Transform* RArm3,
                    engine::Transform* LArm1, engine::Transform* LArm2, engine::Transform* LArm3,
                    engine::Transform* RLeg1, engine::Transform* RLeg2, engine::Transform* RLeg3,
                    engine::Transform* LLeg1, engine::Transform* LLeg2, engine::Transform* LLeg3);
  void FlyingIK(engine::Transform* RArm1, engine::Transform* RArm2, engine::Transform* RArm3, engine::Transform* LArm1,
                engine::Transform* LArm2, engine::Transform* LArm3, engine::Transform* RLeg1, engine::Transform* RLeg2,
                engine::Transform* RLeg3, engine::Transform* LLeg1, engine::Transform* LLeg2, engine::Transform* LLeg3);
  void SmallBipedIK(engine::Transform* RLeg1, engine::Transform* RLeg2, engine::Transform* RLeg3,
                    engine::Transform* RLeg4, engine::Transform* LLeg1, engine::Transform* LLeg2,
                    engine::Transform* LLeg3, engine::Transform* LLeg4);
  void LargeBipedIK(engine::Transform* RLeg1, engine::Transform* RLeg2, engine::Transform* RLeg3,
                    engine::Transform* RLeg4, engine::Transform* LLeg1, engine::Transform* LLeg2,
                    engine::Transform* LLeg3, engine::Transform* LLeg4);

  // ---- the player (sharedPlayerInput.cpp) ----
  // Every frame after animation when AI is off and the creature lives; `rise` is 0
  // where the species has no rise animation.
  void GetUserInputs(int idle1, int idle2, int idle3, int idle4, int eat, int drink, int sleep, int rise);
  bool FindPlayerFood();
  // Every creature, after animation, before the IK: look target, neck angles, crouch.
  void TargetLooking(float spineX, float spineY, float crouch);
  // The player's stick: the on-screen stick or a gamepad ("Horizontal", "Vertical"),
  // else the arrow keys on the desktop. Species controllers read it from here too.
  static engine::Vector2 PlayerStick();
  // The diet's message when the player finds nothing to eat.
  static const char* NoFoodText(const std::string& regime);

 private:
  // Shared by the two collision forms once the hit point is known.
  void ApplyBlow(const engine::GameObject* partObject, shared* other, const engine::Vector3& point,
                 const Sources& source, const ClipPtr& pain, const ClipPtr& Hit_jaw, const ClipPtr& Hit_head,
                 const ClipPtr& Hit_tail);
  void ChallengeByPlayer(shared* other);
  // The AI's plan step helpers.
  void Flee();
  bool MediumFits() const;
  float Size() const;
  engine::Vector3 CentreOf(engine::GameObject* go) const;
  void SetPitchTowards(const engine::Vector3& from);
  void Turn(float goal, float rate);
  void LevelOut();
  void ConfrontEnemy(shared* o, engine::GameObject* go);
  bool FollowFriend(shared* o, engine::GameObject* go, bool custom);
  bool CreatureIsDead(engine::GameObject* go) const;
  // Animator parameters that every controller has or that the capabilities name; a
  // missing one is skipped silently (a record without an animator is inert anyway).
  void SetMove(int v);
  void SetIdle(int v);
  void SetAttack(bool v);
  void SetPitch(float v);
  int GetMove() const;
  float GetTurn() const;
  void SetTurn(float v);
  float GetPitch() const;
  bool CheckRig();

  bool ready_ = false;
  bool created_ = false;
  bool planFinished_ = false;
  bool eatHeldBefore_ = false;
};

// The record on an object (or null): the creature itself, not a part of it.
shared* RecordOf(engine::GameObject* go);
