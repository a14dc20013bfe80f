#pragma once

// Standard streams, written a whole line at a time.
//
// What reaches the stream:
// - POSIX: UTF-8 bytes, each line ended by LF.
// - Windows, a console: the UTF-16 text itself (WriteConsoleW), each line
//   ended by CR LF, so that every character shows whatever the console's code
//   page is.
// - Windows, a pipe, a file or any other stream: bytes in the process's 8-bit
//   code page (GetACP: 1252 on a French or English system), each line ended
//   by CR LF, as every program there writes and reads its redirected text; a
//   character outside that code page becomes '?'.
//
// Error rule: EcrireLigneSortie raises EInOutError; everything else answers
// or does nothing, never raises.
// Threads: any thread; nothing keeps the lines of two threads apart.

#include <cstddef>
#include <string_view>

namespace kv::plateforme {

// Gives the process a console when it has none and no standard output was
// handed to it either; true when one was made. POSIX has no such thing: false.
bool AllouerConsole() noexcept;

// The system's line end, for a text of more than one line that is shown
// whole (a message with a reason under its first line): CR LF on Windows, LF
// here.
extern const std::u16string_view FinLigneSysteme;

// Readies the standard streams once, before the first write: a write to a
// closed pipe then fails with an error instead of ending the process (which
// is already so on Windows).
void PreparerFluxStandard();

// Raises EInOutError when the line cannot be written, a stream that takes
// nothing (a full pipe left non-blocking) among the causes: it is not waited on.
void EcrireLigneSortie(std::u16string_view ALigne);
// Best effort: the error stream is the last place left to report anything.
void EcrireLigneErreur(std::u16string_view ALigne) noexcept;

// The most bytes IgnorerLigneEntree discards while it looks for a line end
// (from a console, units of UTF-16 count two bytes each).
inline constexpr std::size_t LongueurLigneEntreeMaximale = 64 * 1024;

// Blocks until a line has been read from standard input, which is discarded,
// or until the input ends or fails, or LongueurLigneEntreeMaximale bytes came
// without a line end. The line ends with LF, CR LF or a lone CR (the Enter of
// a console or terminal left without line input by an earlier program): after
// a CR, the LF of a pair is taken only when it has come already, so nothing
// more is waited for. Nothing after the line end is taken from the input.
// Without standard input, returns at once.
void IgnorerLigneEntree();

}  // namespace kv::plateforme
