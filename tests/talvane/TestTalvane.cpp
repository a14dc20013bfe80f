// What the tool does on every system, run as a child process: the outcomes
// (created, already there, failed) with their exact output and exit codes,
// the end of its wait for Enter whatever its input, and a failure to write
// its messages. The rest of this system's own cases are in TestTalvanePosix.cpp
// and TestTalvaneWindows.cpp.

#include <chrono>
#include <string>

#include "FixtureTalvane.h"

namespace talvane::tests {
namespace {

TEST_F(Talvane, CreeLeDossierEtSesParents) {
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie, Attendue(Cree)) << "the exact bytes of a creation";
  EXPECT_EQ(resultat.Erreur, "") << "nothing on standard error";
  EXPECT_EQ(resultat.CodeSortie, 0);
  EXPECT_TRUE(fs::is_directory(Cible())) << "the folder was not made";
}

TEST_F(Talvane, DossierDejaPresent) {
  fs::create_directories(Cible());
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie, Attendue(Existe)) << "an existing folder is not a creation";
  EXPECT_EQ(resultat.CodeSortie, 0);
  EXPECT_TRUE(fs::is_empty(Cible())) << "the existing folder was changed";
}

TEST_F(Talvane, UnFichierALaPlaceDuDossier) {
  CreerFichier(Cible());
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie, Attendue(Echec)) << "a file in the way is a failed creation";
  EXPECT_EQ(resultat.CodeSortie, 0) << "a failed creation is reported by message only";
  EXPECT_TRUE(fs::is_regular_file(Cible())) << "the file in the way was replaced";
}

// Messages that cannot be written are not a success: the failure leaves the
// processing step and is reported with its exit code.
TEST_F(Talvane, UneSortieQuePersonneNeLitEstUnEchec) {
  FLancement.SortieSansLecteur = true;
  const TypeResultat resultat = Lancer();
  const std::string debut =
      kv::tests::LignesConsole("Échec - [EInOutError] Échec de l'écriture sur la sortie standard : ");
  EXPECT_EQ(resultat.Erreur.substr(0, debut.size()), debut) << resultat.Erreur;
  EXPECT_EQ(resultat.CodeSortie, 2) << "a failed write must end processing with code 2";
}

struct TypeEntree {
  const char* Nom;
  TypeLancement::TypeEntree Entree;
  std::string Texte;
};

class FinDEntree : public Talvane, public testing::WithParamInterface<TypeEntree> {};

TEST_P(FinDEntree, LAttenteSeTermineAussitot) {
  FLancement.Entree = GetParam().Entree;
  FLancement.TexteEntree = GetParam().Texte;
  FLancement.Delai = std::chrono::seconds(10);
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie, Attendue(Cree));
  EXPECT_EQ(resultat.CodeSortie, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, FinDEntree,
    testing::Values(TypeEntree{"TubeFermeVide", TypeLancement::TypeEntree::Tube, ""},
                    TypeEntree{"LigneSansFin", TypeLancement::TypeEntree::Tube, "abc"},
                    TypeEntree{"EntreeAbsente", TypeLancement::TypeEntree::Fermee, ""},
                    // No person types a line that long: the read gives up.
                    TypeEntree{"OctetsSansFin", TypeLancement::TypeEntree::SansFin, ""}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

TEST_F(Talvane, LOutilAttendUneLigne) {
  FLancement.DelaiAvantEntree = std::chrono::milliseconds(500);
  const TypeResultat resultat = Lancer();
  EXPECT_FALSE(resultat.TermineAvantEntree) << "the tool ended without waiting for Enter";
  EXPECT_EQ(resultat.Sortie, Attendue(Cree));
  EXPECT_EQ(resultat.CodeSortie, 0);
}

}  // namespace
}  // namespace talvane::tests
