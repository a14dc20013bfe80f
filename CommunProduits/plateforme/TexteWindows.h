#pragma once

// Windows sources only: the system's wide strings are UTF-16, as the
// framework's text, so converting is copying code units.

#include <string>
#include <string_view>

namespace kv::plateforme::windows {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide strings are UTF-16");

// Null-terminated copy for a call of the wide API.
inline std::wstring Large(std::u16string_view ATexte) {
  return std::wstring(ATexte.begin(), ATexte.end());
}

inline std::u16string DeLarge(std::wstring_view ATexte) {
  return std::u16string(ATexte.begin(), ATexte.end());
}

}  // namespace kv::plateforme::windows
