// Full paths, existence and the framework's form of this machine's paths.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "outils/DossierTemporaire.h"
#include "plateforme/Fichiers.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// One case for CheminComplet: an input in the framework's backslash form and the full path
// expected back.
struct TypeCasComplet {
  std::u16string Chemin;
  std::u16string Attendu;
};

// The cases are chosen per platform below, so one test body checks the Windows rules for drives
// and UNC names or the POSIX rules for a single root.
class CheminCompletAbsolu : public testing::TestWithParam<TypeCasComplet> {};

// Every case is already absolute, so the expected text does not depend on the current folder.
TEST_P(CheminCompletAbsolu, NormaliseSansLeDisque) {
  EXPECT_EQ(CheminComplet(GetParam().Chemin), GetParam().Attendu);
}

#ifdef _WIN32
// The system's own rules: drives and UNC names are roots.
INSTANTIATE_TEST_SUITE_P(
    Cas, CheminCompletAbsolu,
    testing::Values(
        TypeCasComplet{u"C:\\a\\b\\..\\c", u"C:\\a\\c"},
        TypeCasComplet{u"C:\\a\\.\\b\\", u"C:\\a\\b\\"},
        TypeCasComplet{u"C:\\a\\b\\..", u"C:\\a"}, TypeCasComplet{u"C:\\..", u"C:\\"},
        TypeCasComplet{u"C:\\..\\..\\a", u"C:\\a"}, TypeCasComplet{u"C:/a/b/", u"C:\\a\\b\\"},
        TypeCasComplet{u"C:\\a\\\\\\b", u"C:\\a\\b"},
        TypeCasComplet{u"\\\\srv\\part\\a\\..\\..\\b", u"\\\\srv\\part\\b"},
        TypeCasComplet{u"C:\\\u00E9t\u00E9\\..\\\u20AC", u"C:\\\u20AC"},
        TypeCasComplet{u"", u""}));

// Relative inputs are resolved against the current folder as std::filesystem reports it; "." gives
// the folder with no trailing separator, while ".\\" keeps one.
TEST(CheminComplet, RelatifPartDuDossierCourant) {
  const std::u16string courant = fs::current_path().u16string();
  const std::u16string parent = fs::current_path().parent_path().u16string();
  EXPECT_EQ(CheminComplet(u"x\\y"), courant + u"\\x\\y");
  EXPECT_EQ(CheminComplet(u"."), courant);
  EXPECT_EQ(CheminComplet(u".\\"), courant + u"\\");
  EXPECT_EQ(CheminComplet(u".."), parent);
  // A path from the root stays on the current folder's drive.
  EXPECT_EQ(CheminComplet(u"\\a\\..\\b"), courant.substr(0, 2) + u"\\b");
}
#else
// On POSIX, forward slashes become backslashes, runs of separators collapse (a leading double
// backslash too, since there are no UNC names), ".." at the root stays at the root, and names such
// as "...", ".b", "b." or ones holding * and ? are kept as they are.
INSTANTIATE_TEST_SUITE_P(
    Cas, CheminCompletAbsolu,
    testing::Values(
        TypeCasComplet{u"\\a\\b\\..\\c", u"\\a\\c"}, TypeCasComplet{u"\\a\\.\\b\\", u"\\a\\b\\"},
        TypeCasComplet{u"\\a\\b\\..", u"\\a"}, TypeCasComplet{u"\\a\\b\\..\\", u"\\a\\"},
        TypeCasComplet{u"\\a\\.", u"\\a"}, TypeCasComplet{u"\\..", u"\\"},
        TypeCasComplet{u"\\..\\..\\a", u"\\a"}, TypeCasComplet{u"\\", u"\\"},
        TypeCasComplet{u"\\\\a\\\\\\b", u"\\a\\b"}, TypeCasComplet{u"/a/b/", u"\\a\\b\\"},
        TypeCasComplet{u"\\a\\...\\.b\\b.", u"\\a\\...\\.b\\b."},
        TypeCasComplet{u"\\a*\\?b", u"\\a*\\?b"},
        TypeCasComplet{u"\\\u00E9t\u00E9\\..\\\u20AC", u"\\\u20AC"}, TypeCasComplet{u"", u""}));

TEST(CheminComplet, RelatifPartDuDossierCourant) {
  // The expected folder is converted to UTF-16 and to the framework's backslash form, so that it
  // is written the same way as CheminComplet's result.
  const std::u16string courant = CheminCadriciel(DepuisUtf8(fs::current_path().string()));
  const std::u16string parent =
      CheminCadriciel(DepuisUtf8(fs::current_path().parent_path().string()));
  EXPECT_EQ(CheminComplet(u"x\\y"), courant + u"\\x\\y");
  EXPECT_EQ(CheminComplet(u"."), courant);
  EXPECT_EQ(CheminComplet(u".\\"), courant + u"\\");
  EXPECT_EQ(CheminComplet(u".."), parent);
  // A drive letter is a plain name here.
  EXPECT_EQ(CheminComplet(u"C:\\a\\..\\b"), courant + u"\\C:\\b");
}

// Each slash becomes a backslash, and CheminNatif must undo it exactly, spaces and non-ASCII
// letters included.
TEST(CheminCadriciel, MontreLesBarresEnBarresInverses) {
  EXPECT_EQ(CheminCadriciel(u"/home/a/b/"), u"\\home\\a\\b\\");
  EXPECT_EQ(CheminNatif(CheminCadriciel(u"/home/a b/\u00E9")), u"/home/a b/\u00E9");
}
#endif

// Each test gets its own temporary folder; Chemin joins a relative name to it and returns it as
// UTF-16 for the functions under test.
class Existence : public testing::Test {
 protected:
  std::u16string Chemin(std::string_view ARelatif) const {
    return (FDossier.Chemin() / ARelatif).u16string();
  }

  tests::TDossierTemporaire FDossier;
};

TEST_F(Existence, FichiersEtDossiersLiensSuivis) {
  const fs::path racine = FDossier.Chemin();
  fs::create_directories(racine / "dossier");
  std::ofstream(racine / "fichier") << "x";
  std::error_code erreur;
  // The error_code overload reports a refused link instead of throwing, so that Windows can skip
  // where the privilege is missing.
  fs::create_symlink(racine / "fichier", racine / "vers-fichier", erreur);
#ifdef _WIN32
  if (erreur) GTEST_SKIP() << "making a symbolic link takes a privilege here: " << erreur.message();
#endif
  ASSERT_FALSE(erreur) << erreur.message();
  fs::create_directory_symlink(racine / "dossier", racine / "vers-dossier");
  fs::create_symlink(racine / "absent", racine / "brise");

  // For each name: whether FichierExiste must hold (a regular file once links are followed) and
  // whether CheminExiste must hold (anything reachable). The broken link fails both, a file name
  // with a trailing slash is not a path, and "dossier/../fichier" resolves to the file.
  struct {
    const char* Nom;
    bool Fichier;
    bool Chemin;
  } const cas[] = {{"fichier", true, true},    {"vers-fichier", true, true},
                   {"dossier", false, true},   {"vers-dossier", false, true},
                   {"brise", false, false},    {"absent", false, false},
                   {"fichier/", false, false}, {"dossier/../fichier", true, true}};
  for (const auto& c : cas) {
    EXPECT_EQ(FichierExiste(Chemin(c.Nom)), c.Fichier) << c.Nom;
    EXPECT_EQ(CheminExiste(Chemin(c.Nom)), c.Chemin) << c.Nom;
  }
  EXPECT_FALSE(FichierExiste(u""));
  EXPECT_FALSE(CheminExiste(u""));
  // Not cut short at the NUL, where the file is.
  EXPECT_FALSE(FichierExiste(Chemin("fichier") + u"\0x"s));
  EXPECT_FALSE(CheminExiste(Chemin("fichier") + u"\0x"s));
}

}  // namespace
}  // namespace kv::plateforme
