#pragma once

// The calling convention of the code this compiler makes, decided here once:
// the layout of the descriptions' host calls and the convention of the
// generated interfaces' callers both follow it. A property of the compiler's
// target, not of the running system: MinGW-w64 makes Windows x64 code, g++
// and clang on Linux make System V code.
//
// Errors: none; a target other than x86-64 does not compile.
// Ownership and threads: constants only.

namespace kv::plateforme {

#if !defined(__x86_64__)
#error "Seul le processeur x86-64 est pris en charge"
#endif

#if defined(_WIN64)
inline constexpr bool ConventionHoteWindowsX64 = true;
#else
inline constexpr bool ConventionHoteWindowsX64 = false;
#endif

}  // namespace kv::plateforme
