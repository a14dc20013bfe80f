#pragma once

// Windows only: both registry hives of this process (HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER) redirected, for one test, to keys of its own under the
// current user's real hive (RegOverridePredefKey), so that what a test writes
// neither meets what earlier runs left nor outlives it. The keys are removed
// with the object. A child process follows the same keys when it calls
// SuivreRegistreIsole (their path is in the variable KV_TESTS_REGISTRE, which
// children inherit); the redirection is process-wide, so one object at a time.
//
// Errors: keys that cannot be made or a redirection the system refuses raise
// std::runtime_error; removal reports nothing.

#include <string>

#include "outils/VariableTemporaire.h"

namespace kv::tests {

class TRegistreIsole {
 public:
  TRegistreIsole();
  ~TRegistreIsole();
  TRegistreIsole(const TRegistreIsole&) = delete;
  TRegistreIsole& operator=(const TRegistreIsole&) = delete;

  // The machine hive becomes a volatile key, below which the system creates
  // no lasting key: a hive that cannot hold one. This process only.
  void MachineSansCreation();

 private:
  std::wstring FCle;  // under the real HKEY_CURRENT_USER
  TVariableTemporaire FVariable;
};

// In a child process: the redirection that the parent's TRegistreIsole names,
// if any. Raises std::runtime_error when the parent's keys cannot be opened.
void SuivreRegistreIsole();

}  // namespace kv::tests
