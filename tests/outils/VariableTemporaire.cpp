/*
 * Reads and sets process environment variables by name, in UTF-8, for TVariableTemporaire. On
 * Windows, names and values are widened, reading grows a buffer until the value fits, and every
 * change is made both to the C runtime's copy and to the process block. Elsewhere, getenv, setenv
 * and unsetenv are used directly.
 */
#include "outils/VariableTemporaire.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "plateforme/Texte.h"
#include "plateforme/TexteWindows.h"
#else
#include <cstdlib>
#endif

namespace kv::tests {

#ifdef _WIN32

namespace {

std::wstring Large(const std::string& AUtf8) {
  return plateforme::windows::Large(plateforme::DepuisUtf8(AUtf8));
}

}  // namespace

std::optional<std::string> LireVariable(const std::string& ANom) {
  const std::wstring nom = Large(ANom);
  std::vector<wchar_t> valeur(256);
  for (;;) {
    // Clearing the code lets a zero length mean absence only when the call sets
    // ERROR_ENVVAR_NOT_FOUND. An existing empty variable also returns 0, and is read as "".
    SetLastError(ERROR_SUCCESS);
    const DWORD longueur =
        GetEnvironmentVariableW(nom.c_str(), valeur.data(), static_cast<DWORD>(valeur.size()));
    if (longueur == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    if (longueur < valeur.size()) {
      return plateforme::VersUtf8(plateforme::windows::DeLarge({valeur.data(), longueur}));
    }
    // A buffer that is too small gets back the size it needs, terminator included. For a
    // 300-character value: 301, then 300 < 301 on the next call.
    valeur.resize(longueur);
  }
}

void DefinirVariable(const std::string& ANom, const std::optional<std::string>& AValeur) {
  const std::wstring nom = Large(ANom);
  // "NAME=" removes the C runtime's copy; an empty value is a removal there.
  _wputenv((nom + L'=' + (AValeur ? Large(*AValeur) : L"")).c_str());
  SetEnvironmentVariableW(nom.c_str(), AValeur ? Large(*AValeur).c_str() : nullptr);
}

#else

std::optional<std::string> LireVariable(const std::string& ANom) {
  if (const char* valeur = std::getenv(ANom.c_str())) return valeur;
  return std::nullopt;
}

void DefinirVariable(const std::string& ANom, const std::optional<std::string>& AValeur) {
  if (AValeur) {
    ::setenv(ANom.c_str(), AValeur->c_str(), 1);
  } else {
    ::unsetenv(ANom.c_str());
  }
}

#endif

}  // namespace kv::tests
