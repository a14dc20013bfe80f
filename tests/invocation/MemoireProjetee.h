#pragma once

// Whether the page holding an address is still mapped: a code block the heap
// unmapped is gone, a kept or parked one is not.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace kv::test {

inline bool Projete(const void* AAdresse) {
  const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  void* debut = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(AAdresse) / page * page);
  return ::msync(debut, page, MS_ASYNC) == 0;
}

}  // namespace kv::test
