// Billboard particles: emission by rate and multiplier, bursts, lifetime, stop and
// play, pause with the game's time scale.
#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {

ParticleSystem* MakeSystem() {
  auto* ps = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
  ps->rateOverTime = 30;
  ps->startLifetime = 1;
  ps->startSpeed = 2;
  return ps;
}

TEST(Particles, RateTimesMultiplierOverTime) {
  auto eng = MakeHeadlessEngine();
  auto* ps = MakeSystem();
  eng->Step();  // wakes the object; plays on awake
  ASSERT_TRUE(ps->isPlaying());
  for (int i = 0; i < 30; ++i) ps->Simulate(0.01f);  // 0.3 s, under one lifetime
  EXPECT_NEAR(ps->particleCount(), 9, 1);
  ps->Clear();
  ps->emissionMultiplier = 0;  // a dissolve turns the emitter down like this
  for (int i = 0; i < 30; ++i) ps->Simulate(0.01f);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->emissionMultiplier = 2;
  for (int i = 0; i < 50; ++i) ps->Simulate(0.01f);
  EXPECT_NEAR(ps->particleCount(), 30, 1);
}

TEST(Particles, LifetimeStopAndBursts) {
  auto eng = MakeHeadlessEngine();
  // As a scene builder does: fields are set before the object wakes.
  eng->BeginConstruction();
  auto* ps = MakeSystem();
  ps->playOnAwake = false;
  eng->EndConstruction();
  eng->Step();
  EXPECT_FALSE(ps->isPlaying());
  ps->rateOverTime = 0;
  ps->bursts = {{0.0f, 5}, {0.5f, 7}};
  ps->loop = false;
  ps->duration = 1;
  ps->Play();
  ps->Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 5);
  ps->Simulate(0.5f);
  EXPECT_EQ(ps->particleCount(), 12);
  // Particles move along their velocity and die at their lifetime.
  ps->Simulate(0.6f);
  EXPECT_EQ(ps->particleCount(), 7) << "the first burst lived out its second";
  ps->Simulate(1.0f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped()) << "a finished one-shot stops";

  ps->rateOverTime = 100;
  ps->loop = true;
  ps->Play();
  ps->Simulate(0.1f);
  int alive = ps->particleCount();
  EXPECT_GT(alive, 0);
  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  ps->Simulate(0.1f);
  EXPECT_LE(ps->particleCount(), alive) << "no new particles after Stop";
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
}

TEST(Particles, FreezeWhenTheGameIsPaused) {
  auto eng = MakeHeadlessEngine();
  auto* ps = MakeSystem();
  eng->RunFrames(10);
  int n = ps->particleCount();
  ASSERT_GT(n, 0);
  eng->time().timeScale = 0;
  eng->RunFrames(10);
  EXPECT_EQ(ps->particleCount(), n);
}

TEST(Particles, WorldSpaceParticlesStayWhenTheEmitterMoves) {
  auto eng = MakeHeadlessEngine();
  auto* ps = MakeSystem();
  ps->simulationSpace = ParticleSimulationSpace::World;
  ps->startSpeed = 0;
  ps->rateOverTime = 0;
  eng->Step();
  ps->Emit(1);
  Vector3 before = ps->WorldPosition(ps->particles()[0]);
  ps->transform()->SetPosition({10, 0, 0});
  ps->Simulate(0.1f);
  Vector3 after = ps->WorldPosition(ps->particles()[0]);
  EXPECT_NEAR((after - before).magnitude(), 0, 1e-4f);
}

}  // namespace
