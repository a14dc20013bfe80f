/*
 * Builds the application's data folders. Each starts from a root fixed at construction, taken from
 * registry overrides or else from the platform's folders. Below it come Korvel, the application's
 * name, its kind folder and a version level as the level asks, then optionally the distribution
 * country, a sub-folder and the instance named on the command line. DefautInstance checks that
 * instance before any folder is built. GetDossierContexte and GetDossierTravail both go through
 * GetDossier, and the working folder is kept in FDossierTravail once it has been computed or set.
 */
#include "environnement/ImplDossierSpecial.h"

#include <optional>

#include "commun/Format.h"
#include "environnement/ImplSurchargeRepertoiresWindows.h"
#include "environnement/KVPath.h"
#include "environnement/LigneDeCommande.h"
#include "environnement/TypesProduits.h"
#include "plateforme/DossiersConnus.h"
#include "plateforme/Environnement.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/Fichiers.h"

namespace kv {
namespace {

namespace pf = plateforme;

using enum TypeNiveauDossierSpecial;
using enum TypeRacineDossierSpecial;

constexpr std::u16string_view OptionInstance = u"instance";

std::u16string EnCadriciel(const std::optional<std::u16string>& AChemin) {
  return AChemin ? pf::CheminCadriciel(*AChemin) : std::u16string();
}

// One level more, made absolute and normalised.
void Ajouter(std::u16string& AChemin, std::u16string_view ANom) {
  AChemin = TPath::Make(AChemin, ANom, true);
}

void AvecBarreFinale(std::u16string& AChemin) {
  // An empty path becomes a lone backslash.
  if (AChemin.empty() || AChemin.back() != u'\\') AChemin += u'\\';
}

void Creer(const std::u16string& AChemin) {
  const std::u16string natif = pf::CheminNatif(AChemin);
  const pf::TypeIssueFichier issue = pf::CreerDossierEtParents(natif);
  if (issue.Reussie()) return;
  // The message names the native form of the path, as the system sees it.
  throw ECreationDossier(Formater(u"Impossible de créer le dossier « %0:s » : %1:s.",
                                  {natif, pf::MessageErreurSysteme(issue.Code)}));
}

// The instance named on the command line, empty when there is none.
std::u16string Instance() {
  std::u16string instance;
  // Without the option, no instance level is added.
  if (!TLigneDeCommande::ValeurParam(OptionInstance, instance)) return {};
  // The option is read on every folder request, so a refused value raises from each call, not only
  // the first.
  if (const std::u16string defaut = DefautInstance(instance); !defaut.empty()) {
    throw EInstanceInvalide(
        Formater(u"La valeur « %0:s » de l'option « instance » est refusée : elle %1:s ; elle "
                 u"doit nommer un sous-dossier.",
                 {instance, defaut}));
  }
  return instance;
}

bool EstSeparateur(char16_t ACaractere) { return ACaractere == u'\\' || ACaractere == u'/'; }

// A level such as "..", "." or ". .": the system would not take it as a name
// of its own.
bool SansNom(std::u16string_view ANiveau) {
  // ".", "..", ". ." and " " have no character outside dot and space and are refused; "a.b"
  // passes.
  return ANiveau.find_first_not_of(u". ") == std::u16string_view::npos;
}

}  // namespace

std::u16string DefautInstance(std::u16string_view AInstance) {
  if (AInstance.empty()) return {};
  // A leading '\' or '/' makes the value absolute.
  if (EstSeparateur(AInstance.front())) return u"est un chemin absolu";
  // Any ':' is refused, not only a drive prefix.
  if (!TPath::PartieLecteur(AInstance).empty() || AInstance.find(u':') != AInstance.npos) {
    return u"nomme un lecteur ou contient « : »";
  }
  for (const char16_t caractere : AInstance) {
    // '*' and '?' are refused besides TPath's characters; the message shows the code as four hex
    // digits.
    if (TPath::EstCaractereInterdit(caractere) || caractere == u'*' || caractere == u'?') {
      return Formater(u"contient un caractère interdit (U+%0:.4x)",
                      {static_cast<unsigned>(caractere)});
    }
  }
  std::size_t debut = 0;
  // Splits on either separator. "a/b" passes. "a//b" and "a\" each have an empty level and are
  // refused.
  while (true) {
    std::size_t fin = debut;
    while (fin < AInstance.size() && !EstSeparateur(AInstance[fin])) ++fin;
    const std::u16string_view niveau = AInstance.substr(debut, fin - debut);
    if (niveau.empty()) return u"a un niveau vide";
    if (SansNom(niveau)) {
      return Formater(u"a un niveau « %0:s » qui ne nomme pas de sous-dossier", {niveau});
    }
    if (fin == AInstance.size()) return {};
    debut = fin + 1;
  }
}

TDossierSpecial::TDossierSpecial(IInformationApplication* AInformationApplication,
                                 IContexteExecution* AContexte,
                                 ISurchargeRepertoiresWindows* ASurcharges)
    : TObjetInterfacable(true), FInformationApplication(AInformationApplication) {
  if (!FInformationApplication) {
    throw EArgumentInvalide(u"Dossiers spéciaux : l'information de l'application est absente.");
  }
  // Overrides are written before they are read back on the next line, so the ones given here take
  // effect for this object.
  if (ASurcharges) EnregistrerSurcharges(*ASurcharges);
  LireSurcharges(FDossierDonneesCommunes, FDossierDocuments);
  // The platform's folders fill only the roots that the registry left empty.
  if (FDossierDonneesCommunes.empty()) {
    FDossierDonneesCommunes = EnCadriciel(pf::DossierDonneesCommunes());
  }
  if (FDossierDocuments.empty()) FDossierDocuments = EnCadriciel(pf::DossierDocuments());
  // The context is handled last, because its folder needs the roots and the application's
  // information.
  if (AContexte) FDossierTravail = GetDossierContexte(AContexte);
}

std::u16string TDossierSpecial::Racine(TypeRacineDossierSpecial ARacine) const {
  switch (ARacine) {
    case RDS_DonneesCommunes:
      return FDossierDonneesCommunes;
    case RDS_Documents:
      return FDossierDocuments;
    case RDS_Temporaire: {
      const auto temporaire = pf::VariableEnvironnement(u"TEMP");
      // An unset or empty TEMP falls back to the platform's default.
      if (temporaire && !temporaire->empty()) return pf::CheminCadriciel(*temporaire);
      return pf::CheminCadriciel(pf::DossierTemporaireParDefaut());
    }
  }
  // A value outside the enumeration gives an empty root, which GetDossierPourApplication turns
  // into the bin folder.
  return {};
}

std::u16string TDossierSpecial::DossierVersion() {
  const TypeVersion version = FInformationApplication->GetVersion();
  const std::u16string texte = TypeVersion(version, 2).EnChaine(u"-", 0);
  const std::u16string millesime = FInformationApplication->GetMillesime();
  // The vintage is added in parentheses only when it differs from the major number written in
  // decimal.
  if (!millesime.empty() && millesime != Formater(u"%0:d", {version.VersionMajeure()})) {
    return Formater(u"VERSION %0:s (%1:s)", {texte, millesime});
  }
  return Formater(u"VERSION %0:s", {texte});
}

std::u16string TDossierSpecial::GetDossier(TypeRacineDossierSpecial ARacine,
                                           TypeNiveauDossierSpecial ANiveau,
                                           TypeOptionsDossierSpecial AOptions,
                                           std::u16string_view ASousDossier) {
  return GetDossierPourApplication(FInformationApplication->GetNomDossierGenre(), ARacine, ANiveau,
                                   AOptions, ASousDossier);
}

std::u16string TDossierSpecial::GetDossierPourApplication(
    std::u16string_view ANomDossierApplication, TypeRacineDossierSpecial ARacine,
    TypeNiveauDossierSpecial ANiveau, TypeOptionsDossierSpecial AOptions,
    std::u16string_view ASousDossier) {
  const std::u16string instance = Instance();
  std::u16string chemin = Racine(ARacine);
  // With no root, the company, product, kind and version levels are skipped, but the country,
  // sub-folder and instance are still added.
  if (chemin.empty()) {
    chemin = DossierBin(true);
  } else {
    Ajouter(chemin, u"Korvel");
    if (ANiveau != NDS_Societe) Ajouter(chemin, FInformationApplication->GetNom());
    // Levels: NDS_Societe stops after Korvel, NDS_Produit after the name; the three others add the
    // kind folder, then "TOUTES VERSIONS" or the version folder as their level asks.
    if (ANiveau != NDS_Societe && ANiveau != NDS_Produit) Ajouter(chemin, ANomDossierApplication);
    if (ANiveau == NDS_ApplicationCommun) Ajouter(chemin, u"TOUTES VERSIONS");
    if (ANiveau == NDS_AppliVersionnee) Ajouter(chemin, DossierVersion());
  }
  if (AOptions & ODS_PaysDistribution) {
    Ajouter(chemin, CodePaysDistribution(FInformationApplication->GetPays()));
  }
  if (!ASousDossier.empty()) Ajouter(chemin, ASousDossier);
  // The instance goes last, below the country and the sub-folder.
  if (!instance.empty()) Ajouter(chemin, instance);
  AvecBarreFinale(chemin);
  // Creation comes after the final backslash, on the whole path.
  if (AOptions & ODS_Creer) Creer(chemin);
  return chemin;
}

std::u16string TDossierSpecial::GetDossierContexte(IContexteExecution* AContexte) {
  if (!AContexte) {
    throw EArgumentInvalide(u"Dossiers spéciaux : le contexte d'exécution est absent.");
  }
  // The base is built and created before the kind is read, so kind 3 also creates this folder with
  // the country, although it answers another.
  const std::u16string base =
      GetDossier(RDS_DonneesCommunes, NDS_AppliVersionnee, ODS_Creer | ODS_PaysDistribution, u"");
  std::u16string dossier;
  switch (AContexte->GetGenreContexte()) {
    case 0:
      dossier = base + u"Serveurs";
      break;
    case 1:
      dossier = base + u"Plannings";
      break;
    case 2:
      dossier = base + u"Installations";
      break;
    case 3:
      return GetDossier(RDS_DonneesCommunes, NDS_AppliVersionnee, ODS_Creer, u"");
    // Other kinds leave dossier empty, so the context's name is made absolute on its own.
    default:
      break;
  }
  // Neither the kind level nor the name level is created here.
  Ajouter(dossier, AContexte->GetNomContexte());
  AvecBarreFinale(dossier);
  return dossier;
}

std::u16string TDossierSpecial::GetDossierTravail() {
  if (FDossierTravail.empty()) {
    // Computed on the first call only; a folder given to SetDossierTravail or by the constructor's
    // context is kept.
    FDossierTravail = FInformationApplication->GetProduit() == TypeProduit::prOutils
                          ? GetDossier(RDS_DonneesCommunes, NDS_Application, ODS_Creer, u"")
                          : GetDossier(RDS_DonneesCommunes, NDS_AppliVersionnee,
                                       ODS_Creer | ODS_PaysDistribution, u"");
  }
  return FDossierTravail;
}

bool TDossierSpecial::SetDossierTravail(std::u16string_view ADossier) {
  // The folder is kept even when it cannot be created, and GetDossierTravail then answers it.
  FDossierTravail = ADossier;
  return pf::CreerDossierEtParents(pf::CheminNatif(ADossier)).Reussie();
}

}  // namespace kv
