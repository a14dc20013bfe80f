#include <windows.h>

#include <algorithm>
#include <string>

#include "plateforme/Environnement.h"
#include "plateforme/TexteWindows.h"

namespace kv::plateforme {
namespace {

using windows::DeLarge;
using windows::Large;

// The expansion of one piece of text without NUL, which is where the system
// stops reading; nothing when the system refuses it.
std::optional<std::wstring> Developper(const std::wstring& ATexte) {
  std::wstring resultat(ATexte.size() + 64, L'\0');
  // The result may grow between two calls, when another thread sets a
  // variable: a few turns, then given up.
  for (int essai = 0; essai < 4; ++essai) {
    const DWORD taille = ::ExpandEnvironmentStringsW(ATexte.c_str(), resultat.data(),
                                                     static_cast<DWORD>(resultat.size()));
    if (taille == 0) return std::nullopt;
    // The size counts the ending NUL.
    if (taille <= resultat.size()) {
      resultat.resize(taille - 1);
      return resultat;
    }
    resultat.assign(taille, L'\0');
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> VariableEnvironnement(std::u16string_view ANom) {
  if (ANom.empty() || ANom.find_first_of(std::u16string_view(u"=\0", 2)) != ANom.npos) {
    return std::nullopt;
  }
  const std::wstring nom = Large(ANom);
  std::wstring valeur(256, L'\0');
  for (int essai = 0; essai < 4; ++essai) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD taille =
        ::GetEnvironmentVariableW(nom.c_str(), valeur.data(), static_cast<DWORD>(valeur.size()));
    if (taille == 0) {
      // An empty value answers 0 too, without an error.
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return ::GetLastError() == ERROR_SUCCESS ? std::optional(std::u16string()) : std::nullopt;
    }
    // Fitting, the size leaves out the ending NUL; too small, it counts it.
    if (taille < valeur.size()) {
      valeur.resize(taille);
      return DeLarge(valeur);
    }
    valeur.assign(taille, L'\0');
  }
  return std::nullopt;
}

std::u16string DevelopperVariablesEnvironnement(std::u16string_view ATexte) {
  std::u16string resultat;
  // Each piece between NULs on its own, the NULs kept in their places.
  for (std::size_t debut = 0;;) {
    const std::size_t fin = std::min(ATexte.find(u'\0', debut), ATexte.size());
    const std::optional<std::wstring> piece = Developper(Large(ATexte.substr(debut, fin - debut)));
    if (!piece) return {};
    resultat += DeLarge(*piece);
    if (fin == ATexte.size()) return resultat;
    resultat += u'\0';
    debut = fin + 1;
  }
}

}  // namespace kv::plateforme
