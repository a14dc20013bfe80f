/*
 * The Windows clock: GetLocalTime gives the date fields directly, the separators come from the
 * user's locale settings read once, and the tick counter is GetTickCount64.
 */
#include <windows.h>

#include "plateforme/Horloge.h"

namespace kv::plateforme {
namespace {

// The first character of the user's setting, ADefaut when it gives none.
char16_t Separateur(LCTYPE AType, char16_t ADefaut) {
  wchar_t texte[8] = {};
  // The count includes the terminating zero, so 0 (failure, or a setting longer than 7 units) and
  // 1 (an empty setting) both give the default.
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, AType, texte, 8) < 2) return ADefaut;
  const char16_t premier = static_cast<char16_t>(texte[0]);
  // Not a whole character in one unit.
  if (premier >= 0xD800 && premier <= 0xDFFF) return ADefaut;
  return premier;
}

TypeSeparateursDateHeure LireSeparateurs() {
  TypeSeparateursDateHeure separateurs;
  separateurs.Date = Separateur(LOCALE_SDATE, separateurs.Date);
  separateurs.Heure = Separateur(LOCALE_STIME, separateurs.Heure);
  return separateurs;
}

}  // namespace

TypeDateHeureLocale DateHeureLocale() {
  SYSTEMTIME maintenant{};
  ::GetLocalTime(&maintenant);
  // The WORD fields widen to int; wMonth already runs from 1 to 12.
  return {maintenant.wYear,   maintenant.wMonth,  maintenant.wDay,         maintenant.wHour,
          maintenant.wMinute, maintenant.wSecond, maintenant.wMilliseconds};
}

TypeSeparateursDateHeure SeparateursDateHeure() {
  // Read on the first call only, with a thread-safe initialisation.
  static const TypeSeparateursDateHeure separateurs = LireSeparateurs();
  return separateurs;
}

std::int64_t CompteurMillisecondes() noexcept {
  return static_cast<std::int64_t>(::GetTickCount64());
}

}  // namespace kv::plateforme
