/*
 * Helpers for the ICU code: they turn a locale identifier into its name, recognise the invariant
 * locale's empty name, measure texts before ICU reads them and build ICU errors without raising
 * them. None of them keeps state.
 */
#include "comparaison/KVIcu.h"

#include <array>
#include <climits>
#include <cstddef>

#include "commun/Format.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/Locales.h"

namespace kv {

std::u16string NomLocaleDepuisLcid(std::uint32_t ALcid) {
  std::array<char16_t, plateforme::LongueurMaxNomLocale> tampon{};
  const int ecrits = plateforme::NomLocaleDepuisIdentifiant(ALcid, tampon);
  if (ecrits == 0) {
    throw plateforme::CreerExceptionSysteme(plateforme::FormatErreurInterneSysteme,
                                            u"LCIDToLocaleName");
  }
  // The kept length is one less than the count written, which leaves out the terminating zero.
  return std::u16string(tampon.data(), static_cast<std::size_t>(ecrits - 1));
}

bool EstNomLocaleInvariant(const char16_t* ALocale) noexcept {
  return ALocale != nullptr && *ALocale == u'\0';
}

bool MesurerTexte(const char16_t* AChaine, int& ALongueur) noexcept {
  // An empty text is accepted even when null, before the pointer is checked.
  if (ALongueur == 0) return true;
  if (!AChaine) {
    plateforme::DefinirDerniereErreurSysteme(plateforme::TypeRaisonErreur::reParametreInvalide);
    return false;
  }
  if (ALongueur > 0) return true;
  for (std::size_t longueur = 0;; ++longueur) {
    if (AChaine[longueur] == u'\0') {
      ALongueur = static_cast<int>(longueur);
      return true;
    }
    // Index INT_MAX is tested for the zero before this check, so a text of exactly INT_MAX units
    // still passes.
    if (longueur == INT_MAX) {
      plateforme::DefinirDerniereErreurSysteme(plateforme::TypeRaisonErreur::reDepassement);
      return false;
    }
  }
}

EErreurIcu ErreurIcu(std::int32_t ACode, std::u16string_view AFonction) {
  return EErreurIcu(
      Formater(u"Erreur dans le composant ICU (%1:s, code %0:d)", {ACode, AFonction}));
}

}  // namespace kv
