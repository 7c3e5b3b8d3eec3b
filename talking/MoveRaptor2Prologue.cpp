/*
 * Ends the walk-in with a one-second turn to PlayerPos's rotation.
 */
#include "talking/MoveRaptor2Prologue.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

using namespace engine;

void MoveRaptor2Prologue::PathEnd() {
  if (PlayerTrans && PlayerPos) {
    TweenSettings s;
    s.duration = 1;
    TweenSystem::Current().RotateTo(PlayerTrans.get(), PlayerPos->transform()->rotation(), s);
  }
  // Does not wait for the turn, and happens even when there is nothing to turn.
  Roar();
  IsMove = false;
}
