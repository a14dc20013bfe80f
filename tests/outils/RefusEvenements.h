#pragma once

// Makes the system refuse every new event of the calling process, for good,
// as when no descriptor or handle is left: for a child process. Here a
// seccomp filter answers eventfd with EMFILE (rather than a lowered descriptor
// limit, since the sanitizers need descriptors of their own, a pipe to check
// that memory is readable, and would report false errors without them). On
// Windows the program's imports of CreateEventW and CreateEventExW are
// redirected to a function that fails with ERROR_TOO_MANY_OPEN_FILES.
//
// Errors: a refusal that cannot be put in place raises std::runtime_error.

namespace kv::tests {

// The system error code every refused event reports.
#ifdef _WIN32
inline constexpr int CodeRefusEvenements = 4;  // ERROR_TOO_MANY_OPEN_FILES
#else
inline constexpr int CodeRefusEvenements = 24;  // EMFILE
#endif

void RefuserEvenementsSysteme();

}  // namespace kv::tests
