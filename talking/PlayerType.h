#pragma once
// The talking dinosaur's species, in their stored order.
enum class PlayerType {
  Tyrannosaurus = 0,
  Spinosaurus = 1,
  Triceratops = 2,
  Diplodocus = 3,
  Raptor = 4,
  Vornax = 5,
  CartoonRaptor = 6,
  Carnotaurus = 7,
  Parasaurolophus = 8,
  Protoceratops = 9,
  Ankylosaurus = 10,
  Compsognathus = 11,
  Microraptor = 12,
};

// The eyes-closed blend shape of a species, -1 when it has none.
inline int EyesClosedBlendShape(PlayerType type) {
  switch (type) {
    case PlayerType::Tyrannosaurus: return 7;
    case PlayerType::Spinosaurus: return 8;
    case PlayerType::Triceratops: return 7;
    case PlayerType::Diplodocus: return 7;
    case PlayerType::Vornax: return 4;
    default: return -1;
  }
}
