// The child-process helper that the end-to-end tests rely on, run against a
// small probe program (EnfantSonde.cpp): what it passes to the child arrives
// unchanged, what the child writes comes back whole, and no child keeps a
// test waiting past its bound.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "outils/DossierTemporaire.h"
#include "outils/ProcessusEnfant.h"
#include "outils/VariableTemporaire.h"

namespace kv::tests {
namespace {

using std::chrono::steady_clock;

TypeLancement Sonde(std::vector<std::string> AArguments) {
  TypeLancement lancement;
  lancement.Executable = ENFANT_SONDE;
  lancement.Arguments = std::move(AArguments);
  lancement.Delai = std::chrono::seconds(20);
  return lancement;
}

TEST(ProcessusEnfant, EntreeSortiesEtCodeDeSortieDeLEnfant) {
  TypeLancement lancement = Sonde({"echo"});
  lancement.TexteEntree = std::string("abc\0déf", 8);
  const TypeResultat resultat = Lancer(lancement);
  EXPECT_EQ(resultat.Sortie, "lu:" + lancement.TexteEntree) << "the input did not arrive whole";
  EXPECT_EQ(resultat.Erreur, "erreur") << "standard error is captured on its own";
  EXPECT_EQ(resultat.CodeSortie, 7) << "the child's exit code is lost";
  EXPECT_FALSE(resultat.DelaiDepasse);
}

// The quoting rules bite on spaces, quotes, backslashes before a quote and at
// the end, and empty arguments.
TEST(ProcessusEnfant, LesArgumentsArriventTelsQuels) {
  const std::vector<std::string> arguments = {"simple",
                                              "",
                                              "deux mots",
                                              "guillemet\"dedans",
                                              "barre\\",
                                              "barres\\\\\"et guillemet",
                                              "fin par barre et espace \\",
                                              "\t",
                                              "été"};
  std::vector<std::string> ligne = {"arguments"};
  ligne.insert(ligne.end(), arguments.begin(), arguments.end());
  const TypeResultat resultat = Lancer(Sonde(ligne));
  std::string attendu;
  for (const std::string& argument : arguments) attendu += "[" + argument + "]";
  EXPECT_EQ(resultat.Sortie, attendu) << "an argument was split, joined or altered";
  EXPECT_EQ(resultat.CodeSortie, 0);
}

struct TypeVariable {
  const char* Nom;
  std::optional<std::string> Propre;  // the tests' own value
  bool Change;                        // whether the launch changes the variable
  std::optional<std::string> Enfant;  // what the launch asks for the child
  std::string Vue;                    // what the child sees
};

class VariablesEnfant : public testing::TestWithParam<TypeVariable> {};

TEST_P(VariablesEnfant, LEnfantVoitLEnvironnementDemande) {
  const TypeVariable& cas = GetParam();
  const TVariableTemporaire propre("KV_SONDE_VARIABLE", cas.Propre);
  TypeLancement lancement = Sonde({"variable", "KV_SONDE_VARIABLE"});
  if (cas.Change) lancement.Environnement = {{"KV_SONDE_VARIABLE", cas.Enfant}};
  EXPECT_EQ(Lancer(lancement).Sortie, cas.Vue) << cas.Nom;
}

INSTANTIATE_TEST_SUITE_P(
    Cas, VariablesEnfant,
    testing::Values(TypeVariable{"Heritee", "héritée", false, std::nullopt, "héritée"},
                    TypeVariable{"Remplacee", "ancienne", true, "nouvelle", "nouvelle"},
                    TypeVariable{"Ajoutee", std::nullopt, true, "ajoutée", "ajoutée"},
                    TypeVariable{"Retiree", "présente", true, std::nullopt, "(absente)"},
                    TypeVariable{"Vide", "présente", true, "", ""}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

// On Windows a variable's name has no case: the launch's change replaces the
// inherited variable rather than adding a second one.
TEST(ProcessusEnfant, UnNomDeVariableDAutreCasse) {
  const TVariableTemporaire propre("KV_SONDE_CASSE", "ancienne");
  TypeLancement lancement = Sonde({"variable", "KV_SONDE_CASSE"});
  lancement.Environnement = {{"kv_sonde_casse", "nouvelle"}};
#ifdef _WIN32
  EXPECT_EQ(Lancer(lancement).Sortie, "nouvelle") << "the inherited variable was kept";
#else
  EXPECT_EQ(Lancer(lancement).Sortie, "ancienne") << "names have case here";
#endif
}

TEST(ProcessusEnfant, UnEnfantQuiNeFinitPasEstArreteAuDelai) {
  TypeLancement lancement = Sonde({"attendre"});
  lancement.Delai = std::chrono::milliseconds(1500);
  const auto debut = steady_clock::now();
  const TypeResultat resultat = Lancer(lancement);
  EXPECT_TRUE(resultat.DelaiDepasse) << "the child was not reported as killed";
  EXPECT_EQ(resultat.CodeSortie, -1) << "a killed child has no exit code of its own";
  EXPECT_LT(steady_clock::now() - debut, std::chrono::seconds(10)) << "the bound was not kept";
}

// A process the child leaves behind with the child's streams neither keeps
// the launch waiting until its deadline nor makes a child that ended on its
// own look killed.
TEST(ProcessusEnfant, UnPetitEnfantQuiGardeLesFluxNeRetientPasLeLancement) {
  TypeLancement lancement = Sonde({"petit-enfant"});
  lancement.Delai = std::chrono::seconds(20);
  const auto debut = steady_clock::now();
  const TypeResultat resultat = Lancer(lancement);
  EXPECT_LT(steady_clock::now() - debut, std::chrono::seconds(7))
      << "the launch waited for the grandchild";
  EXPECT_FALSE(resultat.DelaiDepasse) << "a child that ended by itself was reported killed";
  EXPECT_EQ(resultat.CodeSortie, 0);
  EXPECT_EQ(resultat.Sortie, "parent");
}

TEST(ProcessusEnfant, UneSortieSansLecteurFaitEchouerLEcriture) {
  TypeLancement lancement = Sonde({"ecrire"});
  lancement.SortieSansLecteur = true;
  const TypeResultat resultat = Lancer(lancement);
  EXPECT_EQ(resultat.CodeSortie, 3) << "a write without reader succeeded";
}

// What stands for a full disk: every write fails, nothing reaches the pipe,
// and no device file is needed.
TEST(ProcessusEnfant, UneSortiePleineFaitEchouerLEcriture) {
#ifdef _WIN32
  GTEST_SKIP() << "the full output is a seccomp filter, which Windows has no form of";
#else
  TypeLancement lancement = Sonde({"ecrire"});
  lancement.SortiePleine = true;
  const TypeResultat resultat = Lancer(lancement);
  if (resultat.CodeSortie == CodeSansSortiePleine) {
    GTEST_SKIP() << "this system refuses the seccomp filter that fills standard output";
  }
  EXPECT_EQ(resultat.CodeSortie, 3) << "a write to a full output succeeded";
  EXPECT_EQ(resultat.Sortie, "") << "a write to a full output reached the pipe";
#endif
}

TEST(ProcessusEnfant, LaSortieVersUnFichier) {
  const TDossierTemporaire dossier;
  // A narrow literal would be read in the ANSI code page on Windows.
  const std::filesystem::path fichier = dossier.Chemin() / u8"sortie été.txt";
  TypeLancement lancement = Sonde({"echo"});
  lancement.TexteEntree = "x";
  lancement.FichierSortie = fichier.string();
  const TypeResultat resultat = Lancer(lancement);
  EXPECT_EQ(resultat.Sortie, "") << "output meant for the file was captured";
  std::ifstream flux(fichier, std::ios::binary);
  ASSERT_TRUE(flux) << "the output file was not made";
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(flux), {}), "lu:x");
}

}  // namespace
}  // namespace kv::tests
