#include <windows.h>

#include <algorithm>

#include "plateforme/Casse.h"

namespace kv::plateforme {

namespace {

bool EstSubstitut(char16_t ACaractere) { return ACaractere >= 0xD800 && ACaractere <= 0xDFFF; }

// The invariant locale's simple case mapping, unit for unit. Surrogates keep
// their units whatever the system maps them to, as the header promises on
// every system; a piece the system would not map stays as it was.
std::u16string Convertir(std::u16string_view ATexte, DWORD AConversion) {
  std::u16string resultat(ATexte);
  constexpr std::size_t Morceau = 1 << 20;  // the call counts in int
  for (std::size_t debut = 0; debut < resultat.size(); debut += Morceau) {
    const int longueur = static_cast<int>(std::min(Morceau, resultat.size() - debut));
    std::wstring converti(static_cast<std::size_t>(longueur), L'\0');
    const auto source = reinterpret_cast<const wchar_t*>(ATexte.data() + debut);
    if (::LCMapStringW(LOCALE_INVARIANT, AConversion, source, longueur, converti.data(),
                       longueur) != longueur) {
      continue;
    }
    for (int i = 0; i < longueur; ++i) {
      if (!EstSubstitut(resultat[debut + i])) resultat[debut + i] = converti[i];
    }
  }
  return resultat;
}

}  // namespace

std::u16string EnMinuscules(std::u16string_view ATexte) {
  return Convertir(ATexte, LCMAP_LOWERCASE);
}

std::u16string EnMajuscules(std::u16string_view ATexte) {
  return Convertir(ATexte, LCMAP_UPPERCASE);
}

}  // namespace kv::plateforme
