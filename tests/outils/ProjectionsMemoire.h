#pragma once

// What the system says of the memory behind an address: whether its page is
// mapped, and the permissions of the mapping that holds it, in the form of
// /proc/self/maps ("r-xp"). Read from /proc/self/maps here, from VirtualQuery
// on Windows (committed pages count as mapped; a private heap's pages show the
// heap's protection, not each block's).
//
// Errors: none; an address that nothing maps is "(absent)", not a failure.

#include <string>

namespace kv::tests {

// The permissions of the mapping holding AAdresse ("r-xp"), "(absent)" when
// no mapping holds it.
std::string PermissionsProjection(const void* AAdresse);

// Whether the page holding AAdresse is mapped: a code block the heap
// unmapped is gone, a kept or parked one is not.
bool Projete(const void* AAdresse);

// Whether the code once at AAdresse is gone. On Windows, its page is no longer
// committed. Here, the page is no longer executable: the kernel hands a freed
// range to the next mapping (a large allocation, the sanitizers' allocator),
// so "unmapped" alone cannot be asked.
bool CodeRetire(const void* AAdresse);

}  // namespace kv::tests
