/*
 * Chains the clips in a coroutine that waits out each length before going on. A missing clip
 * counts as zero seconds, so a short list still runs through and clears IsMove; another code stops
 * the chain.
 */
#include "talking/MoveItemsSounds.h"

#include "engine/audio/AudioClip.h"

using namespace engine;

namespace {
float LengthOf(const std::vector<BigActionScene::ClipPtr>& clips, size_t i) {
  return i < clips.size() && clips[i] ? clips[i]->length() : 0.0f;
}
}  // namespace

void MoveItemsSounds::HandleMoveComplete(Object*, int e) {
  if (e == CurrentAniType) {
    if (IsMove) return;
    IsMove = true;
    RestoreCamera(false);
    StartCoroutine(Sounds());
    return;
  }
  if (!IsMove) return;
  StopRoutines();
  IsMove = false;
}

Coroutine MoveItemsSounds::Sounds() {
  co_await WaitForSeconds(LengthOf(Clips, 0));
  if (Clips.size() > 1) PlayStraight(Clips[1]);
  // With clips of 2, 3 and 1 s, the second starts at 2 s, the third at 5.5 s and the end comes at
  // 6.5 s.
  co_await WaitForSeconds(LengthOf(Clips, 1) + 0.5f);
  if (Clips.size() > 2) PlayStraight(Clips[2]);
  co_await WaitForSeconds(LengthOf(Clips, 2));
  HideChildItem();
}
