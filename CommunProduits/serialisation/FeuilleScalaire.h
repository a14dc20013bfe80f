#pragma once

// A plain value: nothing raises, nothing is owned, copies are independent, and
// any thread may use its own.

#include <cstdint>

namespace kv {

// A piece of a value that a processor register holds whole: an integer, a
// pointer or a floating-point number, at Offset in the value.
struct TypeFeuilleScalaire {
  std::int32_t Offset = 0;
  std::int32_t Taille = 0;
  bool Flottant = false;
};

}  // namespace kv
