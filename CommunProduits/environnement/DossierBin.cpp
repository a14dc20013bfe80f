/*
 * Finds the folder of the main executable or of the module holding this code, and works each
 * answer out once, in its own function-local static. Init picks the module path. InitDepuisModule
 * strips a trailing win64 level when the folder above the configuration is a bin folder, and keeps
 * the configuration name apart. DossierBin and DossierBinPlateforme only read the cached entry.
 */
#include <memory>

#include "environnement/KVPath.h"
#include "plateforme/Casse.h"
#include "plateforme/Fichiers.h"
#include "plateforme/Processus.h"

namespace kv {
namespace {

bool FinitPar(std::u16string_view ATexte, std::u16string_view AFin) {
  // Only the tail of ATexte is lowered, so AFin must be given in lower case; "\WIN64\" then still
  // matches.
  return ATexte.size() >= AFin.size() &&
         plateforme::EnMinuscules(ATexte.substr(ATexte.size() - AFin.size())) == AFin;
}

TypeNomEtPlateformeDossierBin* Calculer(bool AExePrincipal) {
  // Owned until stored: an Init that raises frees it.
  auto entree = std::make_unique<TypeNomEtPlateformeDossierBin>();
  entree->Init(AExePrincipal);
  return entree.release();
}

// Worked out once per process. Never freed: late finalisers may still ask.
const TypeNomEtPlateformeDossierBin& Entree(bool AExePrincipal) {
  if (AExePrincipal) {
    // If Calculer raises, the static is left uninitialised and the next call tries again.
    static const TypeNomEtPlateformeDossierBin* const principal = Calculer(true);
    return *principal;
  }
  static const TypeNomEtPlateformeDossierBin* const module = Calculer(false);
  return *module;
}

}  // namespace

void TypeNomEtPlateformeDossierBin::Init(bool AExePrincipal) {
  // Once Nom is set, later calls keep the first answer.
  if (!Nom.empty()) return;
  const std::u16string fichier =
      AExePrincipal ? plateforme::CheminModuleExecutable()
                    : plateforme::CheminModuleContenant(reinterpret_cast<const void*>(&DossierBin));
  InitDepuisModule(plateforme::CheminCadriciel(fichier));
}

void TypeNomEtPlateformeDossierBin::InitDepuisModule(std::u16string_view AFichierModule) {
  static constexpr std::u16string_view DossierPlateforme = u"\\win64\\";
  Nom = TPath::PartieDossier(AFichierModule);
  Plateforme.clear();
  Configuration.clear();
  // Example: "C:\App\bin\Release\win64\a.exe" gives configuration "C:\App\bin\Release", bin
  // "C:\App\bin\", Configuration "Release", Plateforme "win64" and Nom "C:\App\bin\".
  if (!FinitPar(Nom, DossierPlateforme)) return;
  const std::u16string_view configuration =
      std::u16string_view(Nom).substr(0, Nom.size() - DossierPlateforme.size());
  const std::u16string_view bin = TPath::PartieDossier(configuration);
  if (!FinitPar(bin, u"\\bin\\")) return;
  Configuration = TPath::PartieNom(configuration);
  Plateforme = u"win64";
  Nom = bin;
}

std::u16string DossierBin(bool AExePrincipal) { return Entree(AExePrincipal).Nom; }

std::u16string DossierBinPlateforme(std::u16string_view ASousDossier, bool AExePrincipal) {
  const TypeNomEtPlateformeDossierBin& entree = Entree(AExePrincipal);
  std::u16string resultat = entree.Nom;
  resultat += ASousDossier;
  resultat += u'\\';
  // With Nom "C:\App\bin\" and Plateforme "win64", ASousDossier "Outils" gives
  // "C:\App\bin\Outils\win64\"; without a platform it gives "C:\App\bin\Outils\".
  if (!entree.Plateforme.empty()) resultat += entree.Plateforme + u'\\';
  return resultat;
}

}  // namespace kv
