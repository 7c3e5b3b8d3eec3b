/*
 * Swaps a whole box for its broken pieces once, at the first touch by a collider tagged Player,
 * after Start has hidden the pieces and looked for the dinosaur that plays the crash.
 */
#include "talking/BoxTriggerControl.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "talking/PlayerAniController.h"

using namespace engine;

void BoxTriggerControl::Start() {
  if (BreakObj) BreakObj->SetActive(false);
  if (!playerControl)
    for (GameObject* go : Engine::Get().objects())
      if (auto* p = go ? go->GetComponent<PlayerAniController>() : nullptr) {
        playerControl = p;
        break;
      }
}

void BoxTriggerControl::OnTriggerEnter(Collider* other) {
  if (broken_ || !other || !other->gameObject()->CompareTag("Player")) return;
  // Latched before anything else changes, so a second collider of the same dinosaur repeats
  // neither the swap nor the crash.
  broken_ = true;
  if (auto* mesh = gameObject()->GetComponent<MeshRenderer>()) mesh->SetEnabled(false);
  if (auto* body = gameObject()->GetComponent<Rigidbody>()) body->SetIsKinematic(true);
  for (Collider* c : gameObject()->GetComponents<Collider>()) c->SetEnabled(false);
  if (BreakObj) BreakObj->SetActive(true);
  if (playerControl) playerControl->PlayAudio(BreakClip, true);
}
