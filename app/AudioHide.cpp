/*
 * Each enable cancels the pending hide before scheduling a new one, so timers never stack.
 */
#include "app/AudioHide.h"

#include "engine/core/GameObject.h"

AudioHide::AudioHide() { Expose("DelayHide", &AudioHide::DelayHide); }

void AudioHide::OnEnable() {
  CancelInvoke("DelayHide");
  Invoke("DelayHide", DelayTime);
}

void AudioHide::DelayHide() { gameObject()->SetActive(false); }
