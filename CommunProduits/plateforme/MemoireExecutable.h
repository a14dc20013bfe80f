#pragma once

// Memory that holds machine code generated at run time: a private heap of
// blocks, each freed on its own, the whole heap released at the end.
//
// Pages are never writable and executable at once, so that a kernel or a
// security policy that refuses writable-executable memory lets it work: a
// block is made read-write, filled, then switched to read-execute, and every
// later write switches its pages back to read-write around the copy.
//
// Error rule: nothing raises; a failure answers null or false and leaves its
// reason in the thread's last system error (ErreurSysteme.h).
// Threads: a heap is used by one thread at a time.

#include <cstddef>

namespace kv::plateforme {

struct TTasExecutable;

// A new, empty heap; null on failure.
[[nodiscard]] TTasExecutable* CreerTasExecutable() noexcept;

// A block of at least ATaille bytes (ATaille > 0), aligned on 16 bytes,
// readable and executable, filled with zeros; null on failure.
[[nodiscard]] void* AllouerBlocExecutable(TTasExecutable& ATas, std::size_t ATaille) noexcept;

// Frees a block of ATas; false (EINVAL) for an address that is not one.
[[nodiscard]] bool LibererBlocExecutable(TTasExecutable& ATas, void* ABloc) noexcept;

// Frees every block still in ATas, then ATas itself, which is gone even when
// the answer is false (a block could not be unmapped).
[[nodiscard]] bool DetruireTasExecutable(TTasExecutable* ATas) noexcept;

// Copies ATaille bytes from ASource to ADestination, which lie in one block
// of the heap: the block's pages are read-write only during the copy.
[[nodiscard]] bool EcrireCodeExecutable(void* ADestination, const void* ASource,
                                        std::size_t ATaille) noexcept;

}  // namespace kv::plateforme
