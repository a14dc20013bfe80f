#include <windows.h>

#include <algorithm>
#include <string>

#include "commun/Exception.h"
#include "plateforme/Console.h"
#include "plateforme/ErreurSysteme.h"

namespace kv::plateforme {

const std::u16string_view FinLigneSysteme = u"\r\n";

namespace {

// A console answers its mode; a pipe, a file or the null device does not.
bool EstConsole(HANDLE AFlux) {
  DWORD mode = 0;
  return ::GetConsoleMode(AFlux, &mode) != 0;
}

// The line in the process's 8-bit code page, where a character it lacks
// becomes '?'.
std::string VersPageDeCodes(std::u16string_view ALigne) {
  if (ALigne.empty()) return {};
  const auto source = reinterpret_cast<const wchar_t*>(ALigne.data());
  const int unites = static_cast<int>(std::min<std::size_t>(ALigne.size(), 1 << 28));
  const int taille = ::WideCharToMultiByte(CP_ACP, 0, source, unites, nullptr, 0, nullptr, nullptr);
  if (taille <= 0) return std::string(ALigne.size(), '?');
  std::string octets(static_cast<std::size_t>(taille), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, source, unites, octets.data(), taille, nullptr, nullptr);
  return octets;
}

// A write that took nothing: a failure, with a reason the system did not give.
bool RienEcrit() {
  ::SetLastError(ERROR_WRITE_FAULT);
  return false;
}

// False with the last error set when the line could not all be written. A
// console is given the UTF-16 text itself, so that every character shows
// whatever its code page; anything else gets the process's 8-bit code page
// (see Console.h).
bool EcrireLigne(DWORD AFluxStandard, std::u16string_view ALigne) {
  const HANDLE flux = ::GetStdHandle(AFluxStandard);
  if (flux == INVALID_HANDLE_VALUE) return false;
  if (flux == nullptr) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (EstConsole(flux)) {
    std::u16string ligne(ALigne);
    ligne += u"\r\n";
    std::u16string_view reste = ligne;
    while (!reste.empty()) {
      // A console takes at most a few thousand units at a time.
      const DWORD morceau = static_cast<DWORD>(std::min<std::size_t>(reste.size(), 8192));
      DWORD ecrits = 0;
      if (!::WriteConsoleW(flux, reste.data(), morceau, &ecrits, nullptr)) return false;
      if (ecrits == 0) return RienEcrit();
      reste.remove_prefix(ecrits);
    }
    return true;
  }
  std::string octets = VersPageDeCodes(ALigne);
  octets += "\r\n";
  std::string_view reste = octets;
  while (!reste.empty()) {
    const DWORD morceau = static_cast<DWORD>(std::min<std::size_t>(reste.size(), 1 << 20));
    DWORD ecrits = 0;
    if (!::WriteFile(flux, reste.data(), morceau, &ecrits, nullptr)) return false;
    // A full non-blocking pipe takes nothing and says so by success: waiting
    // on it would last as long as nobody reads.
    if (ecrits == 0) return RienEcrit();
    reste.remove_prefix(ecrits);
  }
  return true;
}

// Line mode: the console hands over at most the line typed, Enter included,
// so nothing after it is taken from others who share the input. A console
// left without line mode by an earlier program hands over each key as it
// comes, Enter as a lone CR: one unit at a time then, for the same reason.
void IgnorerLigneConsole(HANDLE AEntree) {
  DWORD mode = 0;
  const bool parLigne = ::GetConsoleMode(AEntree, &mode) && (mode & ENABLE_LINE_INPUT);
  // In line mode a CR always comes with its LF, which the next read may hold.
  const std::u16string_view fins = parLigne ? u"\n" : u"\r\n";
  char16_t tampon[512];
  for (std::size_t ignores = 0; ignores < LongueurLigneEntreeMaximale;) {
    DWORD lus = 0;
    if (!::ReadConsoleW(AEntree, tampon, parLigne ? 512 : 1, &lus, nullptr) || lus == 0) return;
    if (std::u16string_view(tampon, lus).find_first_of(fins) != std::u16string_view::npos) return;
    ignores += lus * sizeof(char16_t);
  }
}

// After a CR: the LF of a CR LF pair is taken with it when it is there
// already; any other byte is left where it is. A pipe shows its next byte
// without giving it, a file steps back; a device is left alone.
void PrendreFinCrLf(HANDLE AEntree) {
  char octet = 0;
  DWORD lus = 0;
  switch (::GetFileType(AEntree)) {
    case FILE_TYPE_PIPE: {
      DWORD disponibles = 0;
      if (::PeekNamedPipe(AEntree, &octet, 1, &lus, &disponibles, nullptr) && lus == 1 &&
          octet == '\n') {
        (void)::ReadFile(AEntree, &octet, 1, &lus, nullptr);
      }
      return;
    }
    case FILE_TYPE_DISK:
      if (::ReadFile(AEntree, &octet, 1, &lus, nullptr) && lus == 1 && octet != '\n') {
        LARGE_INTEGER recul{};
        recul.QuadPart = -1;
        (void)::SetFilePointerEx(AEntree, recul, nullptr, FILE_CURRENT);
      }
      return;
    default:
      return;
  }
}

// One byte at a time, for the same reason, up to the line end: LF, CR LF or
// a lone CR (0x0A and 0x0D in UTF-8 and in every 8-bit code page alike).
void IgnorerLigneOctets(HANDLE AEntree) {
  char octet;
  for (std::size_t ignores = 0; ignores < LongueurLigneEntreeMaximale; ++ignores) {
    DWORD lus = 0;
    // End of input, a broken pipe or a failure: nobody is left to press Enter.
    if (!::ReadFile(AEntree, &octet, 1, &lus, nullptr) || lus == 0) return;
    if (octet == '\n') return;
    if (octet == '\r') return PrendreFinCrLf(AEntree);
  }
}

}  // namespace

bool AllouerConsole() noexcept {
  // A program whose streams were handed to it (pipes, files) keeps them: a new
  // console would take their place.
  if (::GetConsoleWindow() != nullptr || ::GetStdHandle(STD_OUTPUT_HANDLE) != nullptr) return false;
  return ::AllocConsole() != 0;
}

// A write to a closed pipe already fails with an error here.
void PreparerFluxStandard() {}

void EcrireLigneSortie(std::u16string_view ALigne) {
  if (EcrireLigne(STD_OUTPUT_HANDLE, ALigne)) return;
  const int code = DerniereErreurSysteme();
  throw EInOutError(u"Échec de l'écriture sur la sortie standard : " + MessageErreurSysteme(code));
}

void EcrireLigneErreur(std::u16string_view ALigne) noexcept {
  try {
    EcrireLigne(STD_ERROR_HANDLE, ALigne);
  } catch (...) {
    // Out of memory while converting: nothing is left to report with.
  }
}

void IgnorerLigneEntree() {
  const HANDLE entree = ::GetStdHandle(STD_INPUT_HANDLE);
  if (entree == nullptr || entree == INVALID_HANDLE_VALUE) return;
  if (EstConsole(entree)) {
    IgnorerLigneConsole(entree);
  } else {
    IgnorerLigneOctets(entree);
  }
}

}  // namespace kv::plateforme
