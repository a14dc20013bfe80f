#pragma once

// Checks of fuzz targets: a property that does not hold is a crash, which is
// how a fuzzer learns of a fault.

#include <cstdio>
#include <cstdlib>
#include <ctime>

#define KV_VERIFIER(condition)                                                                 \
  do {                                                                                         \
    if (!(condition)) {                                                                        \
      std::fprintf(stderr, "%s:%d : propriété fausse : %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (false)

namespace kv::fuzz {

// The processor time of the process, in seconds: a bound on the time an input
// takes must hold however busy the machine is.
inline double SecondesProcesseur() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace kv::fuzz
