/*
 * Replaces the global operator new and delete so that each allocating form, plain or aligned, adds
 * one to a process-wide counter before taking memory from malloc or aligned_alloc, and every
 * delete form hands its block back to free. The no-throw forms go through the throwing ones, so
 * they are counted too and give null instead of raising. NombreAllocations reads the counter, and
 * a test compares two readings taken around a call.
 */
#include "CompteAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace kv::test {

// Atomic so that allocations made on several threads are all counted; relaxed increments are
// enough because only the total is read.
std::atomic<std::int64_t> Nombre{0};

std::int64_t NombreAllocations() { return Nombre.load(); }

}  // namespace kv::test

void* operator new(std::size_t ATaille) {
  kv::test::Nombre.fetch_add(1, std::memory_order_relaxed);
  // A zero-byte request still gets a real block, since malloc(0) may give null, which would be
  // taken for a failure.
  if (void* bloc = std::malloc(ATaille == 0 ? 1 : ATaille)) return bloc;
  throw std::bad_alloc();
}

void operator delete(void* ABloc) noexcept { std::free(ABloc); }

void operator delete(void* ABloc, std::size_t) noexcept { std::free(ABloc); }

// Written out: a sanitizer's own no-throw forms would not come through the
// replacements above, and their blocks would be freed by them.
void* operator new(std::size_t ATaille, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(ATaille);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void operator delete(void* ABloc, const std::nothrow_t&) noexcept { std::free(ABloc); }

void* operator new(std::size_t ATaille, std::align_val_t AAlignement) {
  kv::test::Nombre.fetch_add(1, std::memory_order_relaxed);
  const auto alignement = static_cast<std::size_t>(AAlignement);
  // Rounded up to a multiple of the alignment, as aligned_alloc requires: 10 bytes at alignment 64
  // gives (10 + 63) / 64 * 64 = 64.
  const std::size_t taille =
      ((ATaille == 0 ? 1 : ATaille) + alignement - 1) / alignement * alignement;
  if (void* bloc = std::aligned_alloc(alignement, taille)) return bloc;
  throw std::bad_alloc();
}

// Blocks from aligned_alloc are released through free as well.
void operator delete(void* ABloc, std::align_val_t) noexcept { std::free(ABloc); }

void operator delete(void* ABloc, std::size_t, std::align_val_t) noexcept { std::free(ABloc); }

void* operator new(std::size_t ATaille, std::align_val_t AAlignement,
                   const std::nothrow_t&) noexcept {
  try {
    return ::operator new(ATaille, AAlignement);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void operator delete(void* ABloc, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(ABloc);
}
