// One whole run of the tool, in this process, exactly as its entry point makes
// it: the extension dictionary records every registration and removal, and a
// subscriber to the closing notification records its call, so that the run can
// be compared with the road every run of the framework follows, as
// docs/application.md ("The road of one run") lists it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ApplicationTalvane.h"
#include "RedirectionFlux.h"
#include "application/I_GestionGlobaleEvenements.h"
#include "application/NotifFermetureApplication.h"
#include "application/PointEntree.h"
#include "commun/Exception.h"
#include "objets/ClasseFinalisable.h"
#include "objets/GuidsServices.h"
#include "objets/SingletonDictionnaireExtensions.h"
#include "outils/EnvironnementIsole.h"
#include "outils/ProcessusEnfant.h"
#ifdef _WIN32
#include "DossierOrthographeReel.h"
#endif

namespace kv {
namespace {

namespace fs = std::filesystem;

KV_DECLARER_EXCEPTION(EAbonneEnPanne, Exception);

std::vector<std::string> Journal;

const std::pair<const char*, TGUID> Services[] = {
    {"Information", GUID_IInformationApplication},
    {"Contexte", GUID_IContexteExecution},
    {"Surcharges", GUID_ISurchargeRepertoiresWindows},
    {"DossierSpecial", GUID_IDossierSpecial},
    {"Icu", GUID_IGestionIcu},
    {"Evenements", GUID_IGestionGlobaleEvenements},
    {"Parametres", GUID_IListePersistanceParametresApplicatif},
    {"Attente", GUID_IAttente},
};

std::string Nom(const TGUID& AGuid) {
  for (const auto& [nom, guid] : Services) {
    if (guid == AGuid) return nom;
  }
  return "?";
}

// Subscribes to the closing notification as soon as the global event
// management is registered.
struct TAbonneFermeture {
  bool EnPanne = false;
  void Fermer() {
    Journal.push_back("Fermeture");
    if (EnPanne) throw EAbonneEnPanne(u"abonné en panne");
  }
};
TAbonneFermeture Abonne;

class TDictionnaireJournal final : public TDictionnaireExtensions {
 public:
  using TDictionnaireExtensions::TDictionnaireExtensions;

  ~TDictionnaireJournal() override {
    std::string restants;
    for (const auto& [nom, guid] : Services) {
      if (Connait(guid)) restants += std::string(restants.empty() ? "" : " ") + nom;
    }
    Journal.push_back("libéré [" + restants + "]");
  }

  void AjouterExtension(const TGUID& AGuid, IInterface* AExtension) override {
    TDictionnaireExtensions::AjouterExtension(AGuid, AExtension);
    Journal.push_back("+" + Nom(AGuid));
    if (AGuid == IGestionGlobaleEvenements::IID) Abonner();
  }

  void SupprimerExtension(const TGUID& AGuid) override {
    Journal.push_back("-" + Nom(AGuid) + (Connait(AGuid) ? "" : " (absent)"));
    TDictionnaireExtensions::SupprimerExtension(AGuid);
  }

 private:
  void Abonner() {
    TRef<IGestionGlobaleEvenements> evenements;
    ASSERT_TRUE(TryGetExtension(*this, evenements));
    InvocateurEvenement<TNotifFermetureApplication>(*evenements)
        .Abonner(EnPtrMethode(TNotifFermetureApplication::De<&TAbonneFermeture::Fermer>(&Abonne)),
                 false);
  }
};

std::string Lire(const fs::path& AChemin) {
  std::ifstream fichier(AChemin, std::ios::binary);
  std::ostringstream contenu;
  contenu << fichier.rdbuf();
  return contenu.str();
}

struct TypeExecution {
  int CodeSortie = -1;
  std::string Sortie;
  std::string Erreur;
};

class RouteExecution : public testing::Test {
 protected:
  RouteExecution() {
    // The run must make the dictionary itself, as a fresh process does.
    TClasseFinalisable::FinaliserTout(TypeGenreClasseFinalisable::cfFinalisationPrecoce);
    TSingletonDictionnaireExtensions::DefinirFabrique(
        [](bool AOrdreStrict) -> TDictionnaireExtensions* {
          return new TDictionnaireJournal(AOrdreStrict);
        });
    Journal.clear();
  }
  ~RouteExecution() override {
    TSingletonDictionnaireExtensions::DefinirFabrique(nullptr);
    Abonne.EnPanne = false;
    TPointEntree::DefinirCodeSortie(0);
  }

  // What main does, with Enter already pressed.
  TypeExecution Executer() {
    const fs::path entree = FEnvironnement.Racine() / "entree";
    std::ofstream(entree) << "\n";
    TypeExecution execution;
    TPointEntree::DefinirCodeSortie(0);
    {
      using talvane::tests::TRedirection;
      using talvane::tests::TypeFlux;
      const TRedirection clavier(TypeFlux::Entree, entree);
      const TRedirection sortie(TypeFlux::Sortie, FEnvironnement.Racine() / "sortie");
      const TRedirection erreur(TypeFlux::Erreur, FEnvironnement.Racine() / "erreur");
      execution.CodeSortie = TPointEntree::Executer(&talvane::CreerApplication);
    }
    execution.Sortie = Lire(FEnvironnement.Racine() / "sortie");
    execution.Erreur = Lire(FEnvironnement.Racine() / "erreur");
    return execution;
  }

  std::string SortieAttendue() const {
#ifdef _WIN32
    const std::string cible = (FReel.Chemin() / "").string();
#else
    const std::string cible = (FEnvironnement.Configuration() / "Microsoft/Spelling/").string();
#endif
    return tests::LignesConsole("Le dossier à créer est \"" + cible +
                                "\" (basé sur FOLDERID_RoamingAppData)\n"
                                "Le dossier a été créé avec succès.\n"
                                "Appuyez sur Entrée pour quitter...\n");
  }

#ifdef _WIN32
  // The known folders are the profile's own there.
  tests::TDossierOrthographeReel FReel;
#endif
  tests::TEnvironnementIsole FEnvironnement;
};

using TypeJournal = std::vector<std::string>;

TEST_F(RouteExecution, UneExecutionSuitLaRouteDeBoutEnBout) {
  const TypeExecution execution = Executer();
  EXPECT_EQ(
      Journal,
      (TypeJournal{// construction
                   "+Information", "+Surcharges",
                   // Initialiser, then the console's own step
                   "+DossierSpecial", "+Icu", "+Evenements", "+Parametres", "+Attente",
                   // (Traiter) then Finaliser: the console's step first
                   "-Attente", "-Parametres", "Fermeture", "-Evenements", "-Icu", "-DossierSpecial",
                   // destruction, then the early finalisation frees the dictionary
                   "-Surcharges", "-Contexte (absent)", "-Information", "libéré []"}))
      << "every registration, removal and notification, in the road's order";
  EXPECT_EQ(execution.Sortie, SortieAttendue()) << "Traiter ran between the two phases";
  EXPECT_EQ(execution.Erreur, "") << "no phase failed";
  EXPECT_EQ(execution.CodeSortie, 0);
}

// The first subscriber that raises stops the publication and Finaliser with
// it: one finalisation report, and what Finaliser would have removed next is
// freed with the dictionary.
TEST_F(RouteExecution, UnAbonneEnPanneArreteLaFinalisation) {
  Abonne.EnPanne = true;
  const TypeExecution execution = Executer();
  EXPECT_EQ(Journal, (TypeJournal{"+Information", "+Surcharges", "+DossierSpecial", "+Icu",
                                  "+Evenements", "+Parametres", "+Attente", "-Attente",
                                  "-Parametres", "Fermeture", "-Surcharges", "-Contexte (absent)",
                                  "-Information", "libéré [DossierSpecial Icu Evenements]"}))
      << "the services after the notification stay registered until the dictionary goes";
  EXPECT_EQ(execution.Sortie, SortieAttendue()) << "processing is not concerned";
  EXPECT_EQ(execution.Erreur,
            tests::LignesConsole("Échec à la finalisation - [EAbonneEnPanne] abonné en panne\n"))
      << "exactly one report, the finalisation's";
  EXPECT_EQ(execution.CodeSortie, 3);
}

}  // namespace
}  // namespace kv
