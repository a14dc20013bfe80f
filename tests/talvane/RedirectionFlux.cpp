/*
 * Swaps one standard stream for a file while the object lives. On Windows the constructor keeps
 * the current standard handle, opens the file and installs its handle with SetStdHandle; the
 * destructor puts the kept handle back and closes the file. Elsewhere the constructor duplicates
 * the stream's descriptor and then dup2s the opened file over it; the destructor dup2s the copy
 * back and closes it.
 */
#include "RedirectionFlux.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace talvane::tests {

#ifdef _WIN32

namespace {

DWORD Numero(TypeFlux AFlux) {
  switch (AFlux) {
    case TypeFlux::Entree:
      return STD_INPUT_HANDLE;
    case TypeFlux::Sortie:
      return STD_OUTPUT_HANDLE;
    default:
      return STD_ERROR_HANDLE;
  }
}

}  // namespace

TRedirection::TRedirection(TypeFlux AFlux, const std::filesystem::path& AFichier)
    : FFlux(AFlux), FAncien(reinterpret_cast<std::intptr_t>(GetStdHandle(Numero(AFlux)))) {
  const bool lecture = AFlux == TypeFlux::Entree;
  const HANDLE fichier = CreateFileW(
      AFichier.c_str(), lecture ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
      nullptr, lecture ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (fichier == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFileW a échoué");
  FFichier = reinterpret_cast<std::intptr_t>(fichier);
  SetStdHandle(Numero(AFlux), fichier);
}

TRedirection::~TRedirection() {
  SetStdHandle(Numero(FFlux), reinterpret_cast<HANDLE>(FAncien));
  CloseHandle(reinterpret_cast<HANDLE>(FFichier));
}

#else

// The enum's values 0, 1 and 2 serve directly as descriptors: Entree is 0, Sortie is 1 and Erreur
// is 2.
TRedirection::TRedirection(TypeFlux AFlux, const std::filesystem::path& AFichier)
    : FFlux(AFlux), FAncien(::dup(static_cast<int>(AFlux))), FFichier(-1) {
  const int mode = AFlux == TypeFlux::Entree ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
  const int fichier = ::open(AFichier.c_str(), mode | O_CLOEXEC, 0600);
  if (fichier < 0 || FAncien < 0) throw std::runtime_error("open a échoué");
  ::dup2(fichier, static_cast<int>(AFlux));
  ::close(fichier);
}

TRedirection::~TRedirection() {
  ::dup2(static_cast<int>(FAncien), static_cast<int>(FFlux));
  ::close(static_cast<int>(FAncien));
}

#endif

}  // namespace talvane::tests
