#pragma once

// Memory that holds machine code generated at run time: a private heap of
// blocks, each freed on its own, the whole heap released at the end.
//
// POSIX: pages are never writable and executable at once, so that a kernel or
// a security policy that refuses writable-executable memory lets it work: each
// block is a mapping of its own, read-execute, and every write switches its
// pages to read-write around the copy.
// Windows: the system's private heap created for executable code
// (HEAP_CREATE_ENABLE_EXECUTE), whose blocks are readable, writable and
// executable at once; a write is a copy followed by a flush of the
// instruction cache.
//
// Error rule: nothing raises; a failure answers null or false and leaves its
// reason in the thread's last system error (ErreurSysteme.h): EINVAL or
// ERROR_INVALID_PARAMETER for an argument refused here.
// Threads: a heap is used by one thread at a time.

#include <cstddef>

namespace kv::plateforme {

struct TTasExecutable;

// A new, empty heap; null on failure.
[[nodiscard]] TTasExecutable* CreerTasExecutable() noexcept;

// A block of at least ATaille bytes (ATaille > 0), aligned on 16 bytes,
// readable and executable, filled with zeros; null on failure.
[[nodiscard]] void* AllouerBlocExecutable(TTasExecutable& ATas, std::size_t ATaille) noexcept;

// Frees a block of ATas; false (an argument refused) for an address that is
// not one, a block freed already among them.
[[nodiscard]] bool LibererBlocExecutable(TTasExecutable& ATas, void* ABloc) noexcept;

// Frees every block still in ATas, then ATas itself, which is gone even when
// the answer is false (a block could not be given back).
[[nodiscard]] bool DetruireTasExecutable(TTasExecutable* ATas) noexcept;

// Copies ATaille bytes from ASource to ADestination, which lie in one block
// of the heap (on POSIX the block's pages are read-write only during the copy).
[[nodiscard]] bool EcrireCodeExecutable(void* ADestination, const void* ASource,
                                        std::size_t ATaille) noexcept;

}  // namespace kv::plateforme
