/*
 * Maps a run-time class name to a compile-time component type through a chain of exact,
 * case-sensitive comparisons.
 */
#include "island/SpeciesControllers.h"

#include "engine/core/GameObject.h"

namespace island {

// A new species needs a line here, its class macro and a table of the same name, because the
// constructor dereferences the table lookup's result.
SpeciesController* AddSpeciesController(engine::GameObject* go, const std::string& c) {
  if (c == "ankyMove") return go->AddComponent<ankyMove>();
  if (c == "compMove") return go->AddComponent<compMove>();
  if (c == "Allosaurus") return go->AddComponent<Allosaurus>();
  if (c == "MicroraptorMove") return go->AddComponent<MicroraptorMove>();
  if (c == "paraMove") return go->AddComponent<paraMove>();
  if (c == "rapMove") return go->AddComponent<rapMove>();
  if (c == "carnMove") return go->AddComponent<carnMove>();
  if (c == "pachy2") return go->AddComponent<pachy2>();
  if (c == "protoMove") return go->AddComponent<protoMove>();
  if (c == "proto") return go->AddComponent<proto>();
  return nullptr;
}

}  // namespace island
