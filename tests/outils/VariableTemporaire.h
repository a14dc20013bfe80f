#pragma once

// Environment changes for one test, through the system's own variables
// (setenv here; the wide API on Windows, so that the platform layer's
// GetEnvironmentVariableW sees them, and the C runtime's copy kept in step).
// Names and values are UTF-8.
//
// Errors: none; a change the system refuses is left undone.

#include <optional>
#include <string>

namespace kv::tests {

std::optional<std::string> LireVariable(const std::string& ANom);
// Sets the variable, or removes it when AValeur is empty.
void DefinirVariable(const std::string& ANom, const std::optional<std::string>& AValeur);

// Sets or removes an environment variable for one test and puts the old value
// back.
class TVariableTemporaire {
 public:
  TVariableTemporaire(const char* ANom, std::optional<std::string> AValeur)
      : FNom(ANom), FAncienne(LireVariable(FNom)) {
    DefinirVariable(FNom, AValeur);
  }
  ~TVariableTemporaire() { DefinirVariable(FNom, FAncienne); }
  TVariableTemporaire(const TVariableTemporaire&) = delete;
  TVariableTemporaire& operator=(const TVariableTemporaire&) = delete;

 private:
  std::string FNom;
  std::optional<std::string> FAncienne;
};

}  // namespace kv::tests
