#pragma once
// The player dinosaurs' controllers, one class per species as the game names them.
// Each is the shared scheme (SpeciesController) run on its species' table; nothing of a
// species lives anywhere but in its table (SpeciesTables.cpp).
#include "island/SpeciesController.h"

#define ISLAND_SPECIES_CONTROLLER(Name)                                               \
  class Name : public island::SpeciesController {                                     \
   public:                                                                            \
    Name() : island::SpeciesController(*island::FindSpeciesTable(#Name)) {}           \
  };

ISLAND_SPECIES_CONTROLLER(ankyMove)
ISLAND_SPECIES_CONTROLLER(compMove)
ISLAND_SPECIES_CONTROLLER(Allosaurus)
ISLAND_SPECIES_CONTROLLER(MicroraptorMove)
ISLAND_SPECIES_CONTROLLER(paraMove)
ISLAND_SPECIES_CONTROLLER(rapMove)
ISLAND_SPECIES_CONTROLLER(carnMove)
ISLAND_SPECIES_CONTROLLER(pachy2)
ISLAND_SPECIES_CONTROLLER(protoMove)
ISLAND_SPECIES_CONTROLLER(proto)

#undef ISLAND_SPECIES_CONTROLLER

namespace island {
// Adds the controller class named `className` ("rapMove") to the object; null for an
// unknown name.
SpeciesController* AddSpeciesController(engine::GameObject* go, const std::string& className);
}  // namespace island
