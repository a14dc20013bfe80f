/*
 * Implements TFichierBinaire on Windows with a HANDLE held as an integer in FPoignee. Ouvrir opens
 * the file through CreateFileW with full sharing and keeps only disk files. LireA and EcrireA pass
 * each offset in an OVERLAPPED structure, so every call names its own position. They split
 * transfers into chunks of at most MorceauMax bytes and loop until all bytes are done or the end
 * of the file is met.
 */
#include <windows.h>

#include <algorithm>

#include "plateforme/CheminsWindows.h"
#include "plateforme/FichierBinaire.h"

namespace kv::plateforme {
namespace {

HANDLE Poignee(std::intptr_t AValeur) { return reinterpret_cast<HANDLE>(AValeur); }

// Splits the 64-bit offset into the two DWORD halves: position 0x100000010 gives Offset 0x10 and
// OffsetHigh 1.
OVERLAPPED A(std::int64_t APosition) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(APosition) & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(APosition) >> 32);
  return position;
}

// Each call moves at most this much, which a DWORD holds.
constexpr std::size_t MorceauMax = std::size_t{1} << 30;

}  // namespace

TFichierBinaire::~TFichierBinaire() { Fermer(); }

bool TFichierBinaire::Ouvrir(std::u16string_view AChemin, TypeOuvertureFichier AOuverture) {
  Fermer();
  const auto chemin = windows::CheminSysteme(AChemin);
  // A path that cannot be converted gives ERROR_INVALID_NAME, and an empty one gives
  // ERROR_FILE_NOT_FOUND.
  if (!chemin || chemin->empty()) {
    ::SetLastError(chemin ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_NAME);
    return false;
  }
  const bool lectureSeule = AOuverture == TypeOuvertureFichier::ofLecture;
  const DWORD acces = lectureSeule ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  // Only ofCreation uses CREATE_ALWAYS, which empties an existing file; the other two modes need
  // the file to exist.
  const DWORD disposition =
      AOuverture == TypeOuvertureFichier::ofCreation ? CREATE_ALWAYS : OPEN_EXISTING;
  // A folder does not open without backup rights; a device or a pipe does,
  // and is refused.
  windows::TPoignee fichier(::CreateFileW(chemin->c_str(), acces, windows::PartageComplet, nullptr,
                                          disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!fichier.Valide()) return false;
  // GetFileType tells a disk file from a console, pipe or other device; anything but
  // FILE_TYPE_DISK is refused with ERROR_INVALID_PARAMETER.
  if (::GetFileType(fichier.Valeur()) != FILE_TYPE_DISK) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // From here FPoignee owns the handle, and Fermer or the destructor closes it.
  FPoignee = reinterpret_cast<std::intptr_t>(fichier.Lacher());
  return true;
}

void TFichierBinaire::Fermer() noexcept {
  if (FPoignee != -1) ::CloseHandle(Poignee(FPoignee));
  FPoignee = -1;
}

std::int64_t TFichierBinaire::Taille() const {
  LARGE_INTEGER taille{};
  if (!::GetFileSizeEx(Poignee(FPoignee), &taille)) return -1;
  return taille.QuadPart;
}

std::int64_t TFichierBinaire::LireA(std::int64_t APosition, void* ADestination,
                                    std::size_t ANombre) const {
  // Refused before any call, because A converts the offset to unsigned and a negative one would
  // become an enormous position.
  if (APosition < 0) {
    ::SetLastError(ERROR_NEGATIVE_SEEK);
    return -1;
  }
  auto* destination = static_cast<unsigned char*>(ADestination);
  std::size_t lus = 0;
  while (lus < ANombre) {
    OVERLAPPED position = A(APosition + static_cast<std::int64_t>(lus));
    DWORD n = 0;
    // Capped so the count fits a DWORD: 3 GiB is read as three calls of 1 GiB each.
    const auto morceau = static_cast<DWORD>(std::min(ANombre - lus, MorceauMax));
    if (!::ReadFile(Poignee(FPoignee), destination + lus, morceau, &n, &position)) {
      // A read at or past the end may fail with ERROR_HANDLE_EOF; this ends the loop with the
      // count so far, as a zero-byte read does.
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (n == 0) break;
    lus += n;
  }
  return static_cast<std::int64_t>(lus);
}

bool TFichierBinaire::EcrireA(std::int64_t APosition, const void* ASource, std::size_t ANombre) {
  if (APosition < 0) {
    ::SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  const auto* source = static_cast<const unsigned char*>(ASource);
  std::size_t ecrits = 0;
  while (ecrits < ANombre) {
    OVERLAPPED position = A(APosition + static_cast<std::int64_t>(ecrits));
    DWORD n = 0;
    const auto morceau = static_cast<DWORD>(std::min(ANombre - ecrits, MorceauMax));
    if (!::WriteFile(Poignee(FPoignee), source + ecrits, morceau, &n, &position)) return false;
    // A write that succeeds but moves nothing would loop for ever, so it becomes
    // ERROR_WRITE_FAULT.
    if (n == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    ecrits += n;
  }
  return true;
}

}  // namespace kv::plateforme
