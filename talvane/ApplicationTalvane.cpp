/*
 * Makes sure the spelling word-list folder exists under the roaming application-data folder, and
 * says in French on standard output what it found and did. AssurerDossierOrthographe tries the
 * known-folder lookup first and falls back to the shell lookup. It builds the target path with
 * DossierOrthographe, then checks the folder, creates it and checks it again. Traiter turns any
 * kv::Exception into a "Class: message" line. Whatever happens, it then prints the prompt and
 * waits for a line.
 */
#include "ApplicationTalvane.h"

#include <optional>

#include "application/ImplInformationApplication.h"
#include "commun/Exception.h"
#include "plateforme/Console.h"
#include "plateforme/DossiersConnus.h"
#include "plateforme/Fichiers.h"

namespace talvane {
namespace {

namespace pf = kv::plateforme;

// Written with backslashes in the framework's form; CheminNatif turns it into this platform's
// separators when the path is built.
constexpr std::u16string_view DossierRelatif = u"Microsoft\\Spelling\\";

constexpr std::u16string_view Ouverture = u"Le dossier à créer est \"";
constexpr std::u16string_view BaseDossierConnu = u"\" (basé sur FOLDERID_RoamingAppData)";
constexpr std::u16string_view BaseDossierShell = u"\" (basé sur CSIDL_APPDATA)";
constexpr std::u16string_view DejaPresent =
    u"Le dossier existe déjà, opération terminée avec succès.";
constexpr std::u16string_view CreationEchouee = u"Erreur : la création du dossier a échoué.";
constexpr std::u16string_view CreationReussie = u"Le dossier a été créé avec succès.";
constexpr std::u16string_view CreeInaccessible =
    u"Erreur, le dossier a été créé mais n'est pas accessible.";
constexpr std::u16string_view Invite = u"Appuyez sur Entrée pour quitter...";

void AssurerDossierOrthographe() {
  std::optional<std::u16string> base = pf::DossierDonneesItinerantes();
  // The source label has to be chosen before the next line fills base from the fallback; if it
  // were chosen after, both cases would claim the known-folder source.
  const std::u16string_view origine = base ? BaseDossierConnu : BaseDossierShell;
  if (!base) base = pf::DossierDonneesApplicationShell();

  // If both lookups come back empty, value_or passes an empty base, and the target becomes the
  // relative folder directly under the root separator.
  const std::u16string cible = TApplicationTalvane::DossierOrthographe(base.value_or(u""));
  std::u16string annonce(Ouverture);
  annonce.append(cible).append(origine);
  pf::EcrireLigneSortie(annonce);

  // A folder that is already there counts as success, and nothing is created.
  if (pf::DossierExiste(cible)) {
    pf::EcrireLigneSortie(DejaPresent);
  } else if (!pf::CreerDossierEtParents(cible).Reussie()) {
    pf::EcrireLigneSortie(CreationEchouee);
  } else {
    // Creation reported success, so the folder is checked once more; a folder that was made but
    // cannot be reached gets its own error line.
    pf::EcrireLigneSortie(pf::DossierExiste(cible) ? CreationReussie : CreeInaccessible);
  }
}

}  // namespace

std::u16string TApplicationTalvane::DossierOrthographe(std::u16string_view ABase) {
  std::u16string cible(ABase);
  // A separator is added only when one is missing. A base "C:\Users\a\AppData\Roaming" gains one
  // "\", a base already ending in "\" is left as it is, and an empty base becomes just the
  // separator.
  if (cible.empty() || cible.back() != pf::SeparateurChemin()) cible += pf::SeparateurChemin();
  return cible + pf::CheminNatif(DossierRelatif);
}

void TApplicationTalvane::Traiter() {
  // Only kv::Exception is caught here; any other exception leaves Traiter for the base class to
  // handle.
  try {
    AssurerDossierOrthographe();
  } catch (const kv::Exception& exception) {
    std::u16string ligne(exception.NomClasse());
    ligne.append(u": ").append(exception.Message());
    pf::EcrireLigneSortie(ligne);
  }
  // Reached after success and after a reported exception alike, so the console stays open until
  // Enter is pressed.
  pf::EcrireLigneSortie(Invite);
  pf::IgnorerLigneEntree();
}

std::unique_ptr<kv::TApplicationKorvel> CreerApplication() {
  const auto information = kv::Nouveau<kv::TInformationApplication>(
      u"Talvane", kv::TypeProduit::prOutils, kv::TypeGenreApplication::gaIndefini,
      kv::TypePaysDistribution::pdFrance, kv::TypeSourceEnvironnement::seAucune);
  return std::make_unique<TApplicationTalvane>(information.Get());
}

}  // namespace talvane
