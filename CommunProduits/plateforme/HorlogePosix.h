#pragma once

// Private to the POSIX clock source and its tests: how a separator is found in
// the locale's date and time patterns.

#include <string_view>

namespace kv::plateforme {

// The first character of a date or time pattern (made of "%" conversions, as
// the locale gives it) that belongs to no conversion; ADefaut when there is
// none.
char16_t PremierSeparateur(std::string_view AModele, char16_t ADefaut);

}  // namespace kv::plateforme
