#pragma once
// Which layers of a physics world collide with which: every pair does until told
// otherwise, and a pair is always set both ways round.
#include <cstdint>
#include <string>

#include "engine/core/Log.h"

namespace engine::physics_common {

class LayerMatrix {
 public:
  LayerMatrix() {
    for (auto& row : rows_) row = ~0u;
  }
  bool Collide(int a, int b) const { return (rows_[a & 31] >> (b & 31)) & 1u; }
  // The layers `layer` collides with, one bit each.
  uint32_t row(int layer) const { return rows_[layer & 31]; }
  // False, with an error that starts with `who`, for a layer outside 0..31.
  bool Set(int a, int b, bool collide, const std::string& who) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
      Log::Error(who + ": layers must be in 0..31 (got " + std::to_string(a) + ", " + std::to_string(b) + ")");
      return false;
    }
    if (collide) {
      rows_[a] |= 1u << b;
      rows_[b] |= 1u << a;
    } else {
      rows_[a] &= ~(1u << b);
      rows_[b] &= ~(1u << a);
    }
    return true;
  }

 private:
  uint32_t rows_[32];
};

}  // namespace engine::physics_common
