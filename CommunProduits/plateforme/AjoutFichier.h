#pragma once

// Appending to a file that other writers share, each addition whole and alone:
// writers that take the same lock wait for each other, for a bounded time.
//
// Errors: nothing raises but std::bad_alloc; an addition that fails answers
// false, and the file holds none of its text.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::plateforme {

// Not for concurrent use: the caller serialises its calls.
//
// On POSIX the file stays open between additions, so that each costs one
// write. Looking the name up again costs as much as the write itself, so an
// absolute name is looked up again only once DelaiVerificationNom has passed
// since the last look; a relative name, which follows the current folder, at
// every addition. On Windows each addition opens the file and lets it go
// (every sharing right given): a file held open there could not be replaced,
// and its deletion would wait for the last handle.
class TAjoutFichier {
 public:
  TAjoutFichier() = default;
  ~TAjoutFichier();
  TAjoutFichier(const TAjoutFichier&) = delete;
  TAjoutFichier& operator=(const TAjoutFichier&) = delete;

  static constexpr std::chrono::milliseconds DelaiVerificationNom{1};
  // The longest an addition waits for another writer's lock. A writer that
  // holds it longer (stuck, or another account holding it on purpose) costs
  // the line, not the program; the additions after it then try the lock once,
  // without waiting, until one gets it.
  static constexpr std::chrono::milliseconds AttenteMaxVerrou{500};
  // The writers' lock, which every program that appends to the same files
  // takes: flock of the whole file on POSIX (advisory); on Windows, where
  // locks are enforced, an exclusive LockFileEx of the one byte at this
  // offset, far past any data, so that readers are never kept out.
  static constexpr std::uint64_t PositionVerrouWindows = 0x7FFFFFFFFFFFFFFEull;

  // Appends ATexte, in UTF-8, to the regular file at AChemin (this machine's
  // form), creating it and its missing folders. Waits at most
  // AttenteMaxVerrou while another writer holds the file. When the path no
  // longer names the file written last time (deleted, renamed, replaced, or a
  // relative path from another current folder), the file now at the path is
  // used: at once for a relative path, within DelaiVerificationNom for an
  // absolute one (at once on Windows). False when the text could
  // not be written; the file then holds none of it.
  bool Ajouter(std::u16string_view AChemin, std::u16string_view ATexte);

  // Lets the file go; the next addition opens it again.
  void Fermer();

 private:
  bool Ouvrir(std::u16string_view AChemin);
  bool ToujoursEnPlace();

  // The system's handle of the open file (a descriptor, or a Windows handle),
  // -1 when none is open.
  std::intptr_t FPoignee = -1;
  std::u16string FChemin;
  // What tells the open file from another one: its volume (device) and its
  // number on it.
  std::uint64_t FVolume = 0;
  std::uint64_t FNumero = 0;
  std::chrono::steady_clock::time_point FDerniereVerification;
  bool FVerrouRetenu = false;  // the last addition gave up waiting for the lock
  std::string FDonnees;        // the text in UTF-8, its storage kept from line to line
};

}  // namespace kv::plateforme
