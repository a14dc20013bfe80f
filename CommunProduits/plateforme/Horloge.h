#pragma once

// The local date and time, and the separators the user writes them with;
// the millisecond tick counter.
//
// Error rule: nothing raises; a setting that cannot be read gives its default.
// Threads: any thread.

#include <cstdint>

namespace kv::plateforme {

struct TypeDateHeureLocale {
  int Annee = 0;
  int Mois = 0;  // 1 to 12
  int Jour = 0;
  int Heure = 0;  // 0 to 23
  int Minute = 0;
  int Seconde = 0;
  int Milliseconde = 0;
};

// Now, in the local time zone.
TypeDateHeureLocale DateHeureLocale();

struct TypeSeparateursDateHeure {
  char16_t Date = u'/';
  char16_t Heure = u':';
};

// The separators of the user's short date and time formats, read once without
// touching the process's own locale; "/" and ":" where the user's settings give
// none, or give one that is not a single UTF-16 unit.
TypeSeparateursDateHeure SeparateursDateHeure();

// Milliseconds since the system started (a monotonic clock that never goes
// back, whatever the date is set to).
std::int64_t CompteurMillisecondes() noexcept;

}  // namespace kv::plateforme
