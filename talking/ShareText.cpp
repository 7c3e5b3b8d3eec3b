/*
 * Joins fixed wording with the app's identifier, which is read afresh on each call.
 */
#include "talking/ShareText.h"

#include "engine/core/Application.h"

std::string StoreLink() { return "market://details?id=" + engine::Application::identifier(); }

std::string ShareLinkText() {
  return "I find a cool Talking Game, the link is " + StoreLink() + " . Wish play with you.Come join me! ";
}
