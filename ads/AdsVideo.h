#pragma once
// A reward-video button's settings holder; it has no behaviour of its own.
#include "engine/core/Behaviour.h"

class AdsVideo : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> GiveCoinAni;
  engine::Ref<engine::GameObject> CoinText;
  bool IsReward = false;
  bool IsLoad = false;
  bool IsShowImmediately = true;
  engine::Ref<engine::GameObject> ChildBox;
};
