#pragma once

// Counts the calls to the global operator new, so that a test can tell that
// a steady-state call allocates nothing.

#include <cstdint>

namespace kv::test {

std::int64_t NombreAllocations();

}  // namespace kv::test
