#include <windows.h>
// The system's macro would rename the framework's entry.
#undef CompareString

#include <optional>
#include <string_view>

#include "plateforme/ComparaisonLocale.h"
#include "plateforme/Locales.h"

namespace kv::plateforme {
namespace {

std::optional<std::u16string_view> Texte(const char16_t* AChaine, int ALongueur) {
  if (AChaine == nullptr && ALongueur != 0) return std::nullopt;
  if (ALongueur < 0) return std::u16string_view(AChaine);
  return std::u16string_view(AChaine, static_cast<std::size_t>(ALongueur));
}

// The system refuses a null text even when it is empty.
const wchar_t* Large(std::u16string_view ATexte) {
  return ATexte.empty() ? L"" : reinterpret_cast<const wchar_t*>(ATexte.data());
}

// The system's comparison of two pieces without zeros: 1, 2, 3, or 0.
template <class AComparaison>
int ComparerMorceau(AComparaison& AComparer, std::u16string_view A1, std::u16string_view A2) {
  return AComparer(Large(A1), static_cast<int>(A1.size()), Large(A2), static_cast<int>(A2.size()));
}

// Each zero-separated piece is compared in turn, as on every system, and when
// all are equal the text with fewer pieces sorts first. Without options, texts
// the system finds equal are ordered by their units: only identical texts are
// equal.
template <class AComparaison>
int Comparer(AComparaison AComparer, std::uint32_t AOptions, std::u16string_view ATexte1,
             std::u16string_view ATexte2) {
  for (;;) {
    const std::size_t fin1 = ATexte1.find(u'\0');
    const std::size_t fin2 = ATexte2.find(u'\0');
    const int resultat = ComparerMorceau(AComparer, ATexte1.substr(0, fin1), ATexte2.substr(0, fin2));
    if (resultat != ComparaisonEgale) return resultat;
    if (fin1 == std::u16string_view::npos || fin2 == std::u16string_view::npos) {
      if (fin1 != fin2) return fin1 == std::u16string_view::npos ? ComparaisonInferieure
                                                                  : ComparaisonSuperieure;
      break;
    }
    ATexte1.remove_prefix(fin1 + 1);
    ATexte2.remove_prefix(fin2 + 1);
  }
  if (AOptions != 0) return ComparaisonEgale;
  const int unites = ATexte1.compare(ATexte2);
  return unites < 0 ? ComparaisonInferieure : unites == 0 ? ComparaisonEgale : ComparaisonSuperieure;
}

}  // namespace

int CompareStringSysteme(std::uint32_t ALcid, std::uint32_t AOptions, const char16_t* AChaine1,
                         int ALongueur1, const char16_t* AChaine2, int ALongueur2) {
  const auto texte1 = Texte(AChaine1, ALongueur1);
  const auto texte2 = Texte(AChaine2, ALongueur2);
  if (!texte1 || !texte2) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A user locale without an identifier of its own has this one, which the
  // system does not take back.
  const LCID lcid = ALcid == IdLocalePersonnalisee ? LOCALE_USER_DEFAULT : ALcid;
  const DWORD options = AOptions & (IgnorerCasse | IgnorerDiacritiques);
  return Comparer(
      [&](const wchar_t* A1, int AL1, const wchar_t* A2, int AL2) {
        return ::CompareStringW(lcid, options, A1, AL1, A2, AL2);
      },
      options, *texte1, *texte2);
}

int CompareStringExSysteme(const char16_t* ANomLocale, std::uint32_t AOptions,
                           const char16_t* AChaine1, int ALongueur1, const char16_t* AChaine2,
                           int ALongueur2) {
  const auto texte1 = Texte(AChaine1, ALongueur1);
  const auto texte2 = Texte(AChaine2, ALongueur2);
  // Reads at most one unit past the longest valid name.
  std::size_t longueurNom = 0;
  while (ANomLocale != nullptr && longueurNom < LongueurMaxNomLocale &&
         ANomLocale[longueurNom] != u'\0') {
    ++longueurNom;
  }
  if (!texte1 || !texte2 ||
      (ANomLocale != nullptr && !EstNomLocaleValide({ANomLocale, longueurNom}))) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Null is the user's locale; one the system does not know compares as the
  // invariant one, as on every system.
  const wchar_t* nom = reinterpret_cast<const wchar_t*>(ANomLocale);
  if (nom != nullptr && *nom != L'\0' && !::IsValidLocaleName(nom)) nom = LOCALE_NAME_INVARIANT;
  const DWORD options = AOptions & (IgnorerCasse | IgnorerDiacritiques);
  return Comparer(
      [&](const wchar_t* A1, int AL1, const wchar_t* A2, int AL2) {
        return ::CompareStringEx(nom, options, A1, AL1, A2, AL2, nullptr, nullptr, 0);
      },
      options, *texte1, *texte2);
}

}  // namespace kv::plateforme
