#pragma once

// Standard streams. Text is written as UTF-8, each line whole and followed by
// this machine's line end.

#include <cstddef>
#include <string_view>

namespace kv::plateforme {

// Gives the process a console when it has none. A console program here
// always has its standard streams, so there is nothing to do: false.
bool AllouerConsole() noexcept;

// Readies the standard streams once, before the first write: a write to a
// closed pipe then fails with an error instead of ending the process.
void PreparerFluxStandard();

// Raises EInOutError when the line cannot be written.
void EcrireLigneSortie(std::u16string_view ALigne);
// Best effort: the error stream is the last place left to report anything.
void EcrireLigneErreur(std::u16string_view ALigne) noexcept;

// The most bytes IgnorerLigneEntree discards while it looks for a line end.
inline constexpr std::size_t LongueurLigneEntreeMaximale = 64 * 1024;

// Blocks until a line has been read from standard input, which is discarded,
// or until the input ends or fails, or LongueurLigneEntreeMaximale bytes came
// without a line end.
void IgnorerLigneEntree();

}  // namespace kv::plateforme
