#include <windows.h>

#include <algorithm>

#include "plateforme/Locales.h"
#include "plateforme/TexteWindows.h"

namespace kv::plateforme {

namespace {

// The name of ALcid in a buffer of its own, so that a caller's smaller one is
// never half written. 0 on failure, with the system's last error.
int NomSysteme(LCID ALcid, wchar_t (&ATampon)[LOCALE_NAME_MAX_LENGTH]) {
  // A user locale without an identifier of its own has this one.
  if (ALcid == IdLocalePersonnalisee) ALcid = LOCALE_USER_DEFAULT;
  return ::LCIDToLocaleName(ALcid, ATampon, LOCALE_NAME_MAX_LENGTH, 0);
}

}  // namespace

static_assert(LongueurMaxNomLocale == LOCALE_NAME_MAX_LENGTH);
static_assert(IdLocaleInvariante == LOCALE_INVARIANT && IdLocaleUtilisateurParDefaut == LOCALE_USER_DEFAULT &&
              IdLocaleSystemeParDefaut == LOCALE_SYSTEM_DEFAULT &&
              IdLocalePersonnalisee == LOCALE_CUSTOM_UNSPECIFIED);

std::u16string NomLocaleUtilisateur() {
  wchar_t tampon[LOCALE_NAME_MAX_LENGTH];
  const int ecrits = NomSysteme(LOCALE_USER_DEFAULT, tampon);
  if (ecrits <= 1) return {};
  const std::u16string nom = windows::DeLarge(std::wstring_view(tampon, ecrits - 1));
  return EstNomLocaleValide(nom) ? nom : std::u16string();
}

std::uint32_t IdLocaleUtilisateur() { return ::GetUserDefaultLCID(); }

int NomLocaleDepuisIdentifiant(std::uint32_t ALcid, std::span<char16_t> ATampon) {
  wchar_t tampon[LOCALE_NAME_MAX_LENGTH];
  const int ecrits = NomSysteme(ALcid, tampon);
  if (ecrits <= 0) return 0;
  if (static_cast<std::size_t>(ecrits) > ATampon.size()) {
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy_n(tampon, ecrits, ATampon.begin());
  return ecrits;
}

std::uint32_t IdentifiantDepuisNomLocale(std::u16string_view ANom) noexcept {
  if (ANom.empty()) return IdLocaleInvariante;
  if (!EstNomLocaleValide(ANom)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  wchar_t nom[LOCALE_NAME_MAX_LENGTH] = {};
  std::copy(ANom.begin(), ANom.end(), nom);
  const LCID identifiant = ::LocaleNameToLCID(nom, 0);
  // A name the system accepts but has no identifier for is none of its own.
  if (identifiant == 0 || identifiant == LOCALE_CUSTOM_UNSPECIFIED) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return identifiant;
}

}  // namespace kv::plateforme
