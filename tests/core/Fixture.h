#pragma once
// A headless engine for a test: the usual start of every core test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace enginetest {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { engine = engine::MakeHeadlessEngine(); }
  void TearDown() override { engine.reset(); }
  // Outlives the engine, so recorders may still write while the engine tears down.
  std::vector<std::string> log;
  std::unique_ptr<engine::Engine> engine;
};

// Records every callback it gets, so tests can assert their order.
class Recorder : public engine::Behaviour {
 public:
  explicit Recorder(std::vector<std::string>* log, std::string tag = "") : log_(log), tag_(std::move(tag)) {}
  void Awake() override { Add("Awake"); }
  void OnEnable() override { Add("OnEnable"); }
  void Start() override { Add("Start"); }
  void Update() override { Add("Update"); }
  void FixedUpdate() override { Add("FixedUpdate"); }
  void LateUpdate() override { Add("LateUpdate"); }
  void OnDisable() override { Add("OnDisable"); }
  void OnDestroy() override { Add("OnDestroy"); }
  void Add(const std::string& what) { log_->push_back(tag_.empty() ? what : tag_ + ":" + what); }

 private:
  std::vector<std::string>* log_;
  std::string tag_;
};

}  // namespace enginetest
