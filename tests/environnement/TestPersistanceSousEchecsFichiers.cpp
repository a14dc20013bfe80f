// The parameter store's save and the special folders' creation with each of
// their file-system calls failing in turn: the file holds the old document or
// the new one whole, with its own rights, nothing is left beside it, and a
// failure is the framework's error.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "environnement/ImplDossierSpecial.h"
#include "environnement/ImplPersistanceParametresXml.h"
#include "environnement/InformationEssai.h"
#include "outils/EchecsFichiers.h"
#include "outils/EnvironnementIsole.h"
#include "plateforme/Fichiers.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::Contenu;
using test::DecrireExecution;
using test::TypeExecutionSousEchec;
using enum TypeNiveauDossierSpecial;

// Not those of a new file, so that a replaced file that lost its own shows.
constexpr fs::perms DroitsAnciens =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;

// Only prints how many failure points and runs the simulation covered; it asserts nothing.
void Afficher(const char* ANom, const test::TypeBilanEchecsFichiers& ABilan) {
  std::cout << "[ failure points ] " << ANom << ": " << ABilan.Points << " calls, "
            << ABilan.Executions << " runs with a failure, " << ABilan.Interruptions
            << " with a call after it interrupted\n";
}

// Same folder layout as the XML store tests: the store's file at NDS_Application under the
// isolated common data root.
class SousEchecsFichiers : public testing::Test {
 protected:
  fs::path Dossier() const { return FEnvironnement.Communes() / "Korvel/Essai/CLIENT"; }
  fs::path Fichier() const { return Dossier() / "Essai.xml"; }

  tests::TEnvironnementIsole FEnvironnement;
  TRef<TDossierSpecial> FDossiers =
      Nouveau<TDossierSpecial>(tests::InformationEssai().Get(), nullptr, nullptr);
};

class PersistanceSousEchecs : public SousEchecsFichiers,
                              public testing::WithParamInterface<bool> {};

// With a file to replace, and without one or its folders.
TEST_P(PersistanceSousEchecs, LeFichierEstLAncienOuLeNouveauEntier) {
  // true gives an old version-1 file with Reglage "ancien" to replace. false gives no file and,
  // after remove_all, no folders either.
  const std::optional<std::string> ancien =
      GetParam() ? std::optional<std::string>(
                       "<Parametres><TypeVersion><Numero>1</Numero></TypeVersion>"
                       "<Reglage version=\"1\">ancien</Reglage></Parametres>")
                 : std::nullopt;
  std::optional<std::string> nouveau;
  TRef<TPersistanceParametresXml> persistance;
  // Rebuilds everything before each run: it wipes the common root, rewrites the old file with
  // DroitsAnciens, makes a new store, reads it, and adds Reglage version 2 "nouveau".
  const auto preparer = [&] {
    fs::remove_all(FEnvironnement.Communes());
    if (ancien) {
      fs::create_directories(Dossier());
      std::ofstream(Fichier(), std::ios::binary) << *ancien;
      fs::permissions(Fichier(), DroitsAnciens);
    }
    persistance = Nouveau<TPersistanceParametresXml>(FDossiers.Get(), NDS_Application, u"Essai.xml",
                                                     TypeVersion{2, 1});
    persistance->LireFichier();
    persistance->AjouterNoeud(u"Reglage", 2, false).AjouterTexte(u"nouveau");
  };
  // The content seen after run 0 becomes the reference new document. Every run must then leave
  // either the old bytes or exactly those, and a run that ended normally must leave the new ones.
  const auto verifier = [&](const TypeExecutionSousEchec& AExecution) {
    const std::optional<std::string> lu = Contenu(Fichier());
    if (AExecution.Nieme == 0) nouveau = lu;
    EXPECT_TRUE(lu == ancien || lu == nouveau)
        << "the file is neither the old document nor the new one whole, "
        << DecrireExecution(AExecution);
    if (AExecution.Reussie) {
      EXPECT_TRUE(lu == nouveau) << "a save that ended normally did not save, "
                                 << DecrireExecution(AExecution);
    }
    // Rights are only checked when an old file existed. A new file gets whatever rights the system
    // gives it.
    if (ancien) {
      EXPECT_EQ(fs::status(Fichier()).permissions(), DroitsAnciens)
          << "the file lost its rights, " << DecrireExecution(AExecution);
    }
    // Any entry other than Essai.xml, such as a temporary file, fails the run.
    if (fs::exists(Dossier())) {
      for (const auto& entree : fs::directory_iterator(Dossier())) {
        EXPECT_EQ(entree.path().filename(), "Essai.xml")
            << "left beside the file, " << DecrireExecution(AExecution);
      }
    }
  };
  const auto bilan = test::SimulerEchecsFichiers(
      preparer, [&] { EXPECT_TRUE(persistance->EcrireFichier()); }, verifier);
  EXPECT_GT(bilan.Points, 0u) << "the seam saw none of the save's calls";
  // The reference must differ from the old document and contain the new setting, or the save never
  // really wrote.
  ASSERT_TRUE(nouveau && nouveau != ancien) << "the save wrote nothing";
  EXPECT_NE(nouveau->find("nouveau"), std::string::npos);
  Afficher(GetParam() ? "parameter store over its file" : "parameter store, new file and folders",
           bilan);
}

INSTANTIATE_TEST_SUITE_P(Cas, PersistanceSousEchecs, testing::Bool());

// The folders of a level made with all their parents: made, or the
// framework's error, and made whole once a run ends normally.
TEST_F(SousEchecsFichiers, LaCreationDUnDossierAboutitOuLeDit) {
  // Each run starts with no common root, so every parent folder must be created.
  const auto preparer = [&] { fs::remove_all(FEnvironnement.Communes()); };
  std::u16string dossier;
  const auto corps = [&] {
    dossier = FDossiers->GetDossier(TypeRacineDossierSpecial::RDS_DonneesCommunes,
                                    NDS_AppliVersionnee, ODS_Creer | ODS_PaysDistribution, u"Sous");
  };
  // On success the returned path must exist as a folder. On failure, rfind with position 0 is a
  // prefix check that the exception text begins with "ECreationDossier: ".
  const auto verifier = [&](const TypeExecutionSousEchec& AExecution) {
    if (AExecution.Reussie) {
      EXPECT_TRUE(fs::is_directory(fs::path(plateforme::CheminNatif(dossier))))
          << "a creation that ended normally left no folder, " << DecrireExecution(AExecution);
    } else {
      EXPECT_EQ(AExecution.Exception.rfind(u"ECreationDossier: ", 0), 0u)
          << "not the folder error, " << DecrireExecution(AExecution);
    }
  };
  const auto bilan = test::SimulerEchecsFichiers(preparer, corps, verifier);
  EXPECT_GT(bilan.Points, 0u) << "the seam saw none of the creation's calls";
  Afficher("special folder creation", bilan);
}

}  // namespace
}  // namespace kv
