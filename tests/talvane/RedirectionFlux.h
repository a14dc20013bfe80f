#pragma once

// Points one of the process's standard streams at a file while the object
// lives, for a run of the tool inside the test program: the descriptor here
// (dup2), the process's standard handle on Windows (SetStdHandle).
//
// Errors: a file that cannot be opened raises std::runtime_error.

#include <cstdint>
#include <filesystem>

namespace talvane::tests {

enum class TypeFlux { Entree, Sortie, Erreur };

class TRedirection {
 public:
  // The input is read from an existing file; an output replaces the file.
  TRedirection(TypeFlux AFlux, const std::filesystem::path& AFichier);
  ~TRedirection();
  TRedirection(const TRedirection&) = delete;
  TRedirection& operator=(const TRedirection&) = delete;

 private:
  TypeFlux FFlux;
  std::intptr_t FAncien;   // the stream's own descriptor or handle
  std::intptr_t FFichier;  // Windows: the file's handle, closed at the end
};

}  // namespace talvane::tests
