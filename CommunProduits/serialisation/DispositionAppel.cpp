/*
 * Rejects layout inputs that cannot describe a method and selects the host's calling-convention
 * layout at compile time.
 */
#include "serialisation/DispositionAppel.h"

#include "commun/Exception.h"
#include "plateforme/ConventionHote.h"

namespace kv {

void VerifierEntreeDisposition(const TypeEntreeDispositionMethode& AMethode) {
  // The result is carried as Parametres[0], so a result announced with an empty list has nothing
  // to describe it.
  if (AMethode.AvecValeurRetour && AMethode.Parametres.empty()) {
    throw EArgumentInvalide(u"Disposition d'appel : le résultat annoncé n'est pas décrit.");
  }
  for (const TypeEntreeDisposition& parametre : AMethode.Parametres) {
    if (parametre.Taille < 0 || parametre.NombreParametres < 1) {
      throw EArgumentInvalide(
          u"Disposition d'appel : un paramètre a une taille négative ou aucune position.");
    }
    for (const TypeFeuilleScalaire& feuille : parametre.Feuilles) {
      // Each leaf is at most 8 bytes and must lie within its value. Example: with Taille 12, an
      // 8-byte leaf at offset 4 passes (4 ≤ 4), while one at offset 8 raises an exception.
      if (feuille.Offset < 0 || feuille.Taille <= 0 || feuille.Taille > 8 ||
          feuille.Offset > parametre.Taille - feuille.Taille) {
        throw EArgumentInvalide(
            u"Disposition d'appel : un scalaire déborde de la valeur qui le contient.");
      }
    }
  }
}

const TDispositionAppel& DispositionHote() noexcept {
  if constexpr (plateforme::ConventionHoteWindowsX64) return DispositionWindowsX64Cpp();
  return DispositionSystemVX64();
}

}  // namespace kv
