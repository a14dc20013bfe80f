#pragma once

// What the kernel says of the memory behind an address: whether its page is
// mapped, and the permissions of the mapping that holds it. Linux only (it
// reads /proc/self/maps), as are the executable memory and the code heap they
// check.

#include <string>

namespace kv::tests {

// The permissions of the mapping holding AAdresse ("r-xp"), "(absent)" when
// no mapping holds it.
std::string PermissionsProjection(const void* AAdresse);

// Whether the page holding AAdresse is mapped: a code block the heap
// unmapped is gone, a kept or parked one is not.
bool Projete(const void* AAdresse);

}  // namespace kv::tests
