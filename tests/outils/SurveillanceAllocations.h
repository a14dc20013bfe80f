#pragma once

// The one watcher of a test program's allocations: it replaces the global
// operator new and delete of the programs that link it (kv_tests_allocations),
// to tell the largest request (a reader that trusts a count it has not checked
// asks for a huge block), to count the blocks alive (a leak) and the blocks
// given at all (a path meant to allocate nothing), and to make the Nth
// allocation from now fail (std::bad_alloc, or null for the no-throw forms),
// so that a test can rerun a body failing each of its allocations in
// turn. One thread: the counters are shared by the whole process.
//
// Errors: nothing here raises but the planned std::bad_alloc;
// SimulerEchecsAllocation reports what goes wrong as test failures.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kv::test {

class TSurveillanceAllocations {
 public:
  // Starts a watch: the largest request is counted from here.
  TSurveillanceAllocations() noexcept;
  // Ends the watch and any planned failure.
  ~TSurveillanceAllocations();
  TSurveillanceAllocations(const TSurveillanceAllocations&) = delete;
  TSurveillanceAllocations& operator=(const TSurveillanceAllocations&) = delete;

  // Bytes of the largest single request since the watch began.
  std::size_t PlusGrande() const noexcept;

  // Blocks given by operator new and not yet given back, in the whole program.
  static std::int64_t BlocsVivants() noexcept;
  // Blocks given by operator new since the program started (a steady state
  // that allocates and frees again shows here, not in BlocsVivants).
  static std::int64_t Allocations() noexcept;
  // Makes the ANieme allocation from now fail (1: the next one); 0: none.
  static void FaireEchouer(std::size_t ANieme) noexcept;
  // Whether the failure planned last has happened.
  static bool EchecSurvenu() noexcept;
};

// Runs ACorps once as it is (so that what it makes once for good is made),
// then again with its 1st allocation failing, its 2nd, and so on, until a run
// ends without reaching the failure. Each run must end normally or by an
// exception of the framework (kv::Exception) or std::bad_alloc, and leave as
// many blocks alive as it found; anything else is a test failure, named with
// the allocation that failed. Answers the number of runs with a failure.
std::size_t SimulerEchecsAllocation(const std::function<void()>& ACorps);

}  // namespace kv::test
