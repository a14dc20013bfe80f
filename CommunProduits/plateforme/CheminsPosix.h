#pragma once

// Private to the POSIX sources of the platform layer.

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kv::plateforme {

// The bytes the system calls take for a path; nothing when the path cannot be
// handed over unchanged (a lone surrogate, or a NUL that would cut it short).
std::optional<std::string> CheminSysteme(std::u16string_view AChemin);

// ANom in the folder ADossier: one separator between them, none added to an
// empty folder.
std::u16string Joindre(std::u16string ADossier, std::u16string_view ANom);

// A system call made again while a signal interrupts it (EINTR), as POSIX
// asks of a caller that does not want the signal to cost the call: its last
// answer, -1 with errno on failure. Never for close: Linux lets the
// descriptor go whatever close answers, and a second close could close a
// descriptor another thread has just been given.
template <class TypeAppel>
auto SansInterruption(TypeAppel AAppel) {
  auto resultat = AAppel();
  while (resultat == -1 && errno == EINTR) resultat = AAppel();
  return resultat;
}

// open, openat and fsync, made again while interrupted (write and flock are
// retried where they loop).
int OuvrirSysteme(const char* AChemin, int AOptions, mode_t ADroits = 0);
int OuvrirSystemeDans(int ADossier, const char* AChemin, int AOptions, mode_t ADroits = 0);
int SynchroniserSysteme(int ADescripteur);

// Takes the exclusive advisory lock (flock) of ADescripteur, waiting at most
// AAttenteMax for whoever holds it: another account that can open the file can
// hold it for ever. Zero, EWOULDBLOCK when the wait ran out, or the system's
// error.
int VerrouillerAuPlus(int ADescripteur, std::chrono::milliseconds AAttenteMax);

// An open file descriptor, closed when the object goes.
class TDescripteur {
 public:
  explicit TDescripteur(int AValeur = -1) noexcept : FValeur(AValeur) {}
  ~TDescripteur() { Fermer(); }
  TDescripteur(TDescripteur&& AAutre) noexcept : FValeur(std::exchange(AAutre.FValeur, -1)) {}
  TDescripteur& operator=(TDescripteur&& AAutre) noexcept {
    if (this != &AAutre) {
      Fermer();
      FValeur = std::exchange(AAutre.FValeur, -1);
    }
    return *this;
  }

  int Valeur() const noexcept { return FValeur; }
  bool Valide() const noexcept { return FValeur >= 0; }
  // Zero, or the error of close.
  int Fermer() noexcept {
    if (FValeur < 0) return 0;
    const int resultat = ::close(FValeur);
    FValeur = -1;
    return resultat == 0 ? 0 : errno;
  }

 private:
  int FValeur;
};

}  // namespace kv::plateforme
