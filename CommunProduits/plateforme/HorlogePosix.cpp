/*
 * Answers the local date with milliseconds by converting the realtime clock's seconds to local
 * time, and caches that conversion per thread for one second. The date and time separators are
 * read once from the user's time locale: the first character of the D_FMT and T_FMT patterns that
 * follows their leading conversions. The tick counter reads the monotonic clock, so setting the
 * date does not move it.
 */
#include "plateforme/HorlogePosix.h"

#include <langinfo.h>
#include <locale.h>

#include <ctime>

#include "plateforme/Horloge.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

// Characters that may sit between '%' and the conversion letter (the E and O modifiers, flags,
// field widths), so "%-d" is skipped as one conversion.
bool EstOptionConversion(char AChar) {
  return AChar == 'E' || AChar == 'O' || AChar == '_' || AChar == '-' || AChar == '^' ||
         AChar == '#' || (AChar >= '0' && AChar <= '9');
}

TypeSeparateursDateHeure LireSeparateurs() {
  TypeSeparateursDateHeure separateurs;
  // A locale object built from the environment, so the process's own locale is left untouched; if
  // it cannot be built, "/" and ":" are kept.
  const locale_t locale = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return separateurs;
  separateurs.Date = PremierSeparateur(::nl_langinfo_l(D_FMT, locale), separateurs.Date);
  // Both patterns are read before freelocale, because the strings that nl_langinfo_l answers
  // belong to the locale object.
  separateurs.Heure = PremierSeparateur(::nl_langinfo_l(T_FMT, locale), separateurs.Heure);
  ::freelocale(locale);
  return separateurs;
}

}  // namespace

TypeDateHeureLocale DateHeureLocale() {
  timespec maintenant{};
  ::clock_gettime(CLOCK_REALTIME, &maintenant);
  // The conversion takes a process-wide lock; within one second it gives the
  // same answer, and traces ask many times a second.
  thread_local std::time_t seconde = -1;
  // Each thread keeps its own copy, so no lock is shared; the initial -1 makes the first call of
  // each thread do the conversion.
  thread_local std::tm local{};
  if (maintenant.tv_sec != seconde) {
    ::localtime_r(&maintenant.tv_sec, &local);
    seconde = maintenant.tv_sec;
  }
  // tm_year counts from 1900 and tm_mon from 0; for example 123456789 ns gives 123 ms.
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(maintenant.tv_nsec / 1000000)};
}

TypeSeparateursDateHeure SeparateursDateHeure() {
  // Read on the first call only; a later change to the user's settings is not seen.
  static const TypeSeparateursDateHeure separateurs = LireSeparateurs();
  return separateurs;
}

// With "%d/%m/%y", the '%' at 0 and the 'd' are skipped, which stops i at 2, so the answer is '/'.
// A pattern made only of conversions, such as "%D", gives ADefaut.
char16_t PremierSeparateur(std::string_view AModele, char16_t ADefaut) {
  std::size_t i = 0;
  while (i < AModele.size() && AModele[i] == '%') {
    ++i;
    while (i < AModele.size() && EstOptionConversion(AModele[i])) ++i;
    // A trailing lone '%' takes i past the end, which the check below treats as no separator.
    ++i;  // the conversion itself
  }
  if (i >= AModele.size()) return ADefaut;
  // Converted to UTF-16 so that a separator written with several UTF-8 bytes still counts as one
  // unit.
  const std::u16string reste = DepuisUtf8(AModele.substr(i));
  const char16_t premier = reste[0];
  // Not a whole character in one unit, or not text in UTF-8.
  if ((premier >= 0xD800 && premier <= 0xDFFF) || premier == u'\uFFFD') return ADefaut;
  return premier;
}

std::int64_t CompteurMillisecondes() noexcept {
  timespec maintenant{};
  ::clock_gettime(CLOCK_MONOTONIC, &maintenant);
  // For example 5 s and 250000000 ns give 5250.
  return static_cast<std::int64_t>(maintenant.tv_sec) * 1000 + maintenant.tv_nsec / 1000000;
}

}  // namespace kv::plateforme
