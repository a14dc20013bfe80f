/*
 * Checks TPath::Correspondent, which compares a path against a list of patterns separated by ';'
 * and answers whether any of them matches. Each parameterised case is a path, a pattern list and
 * the expected answer, grouped by what it exercises: the list itself, the '?' and '*' jokers,
 * prefixes, and folder parts with case, accents, "." and "..". Two further tests check how
 * relative paths behave: one against the current folder, and one from a current folder that was
 * removed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "environnement/KVPath.h"
#include "outils/DossierTemporaire.h"
#include "plateforme/Fichiers.h"

namespace kv {
namespace {

// One case: the path, the pattern list and the answer Correspondent must give.
struct TypeCas {
  std::u16string Chemin;
  std::u16string Motifs;
  bool Attendu;
};

class Correspondent : public testing::TestWithParam<TypeCas> {};

// Runs once for each TypeCas of every instantiation of this suite below.
TEST_P(Correspondent, CheminContreLesMotifs) {
  EXPECT_EQ(TPath::Correspondent(GetParam().Chemin, GetParam().Motifs), GetParam().Attendu);
}

// Most cases share this full path; a pattern without a folder part is compared with its name only,
// so "file.txt" is what matters here.
const std::u16string Fichier = u"C:\\dir\\file.txt";

// "*.TXT" matching ".txt" shows the comparison ignores case; an empty list and one of empty
// entries (";;") match nothing, while empty entries around real ones are skipped.
INSTANTIATE_TEST_SUITE_P(Liste, Correspondent,
                         testing::Values(TypeCas{Fichier, u"*.doc;*.TXT", true},
                                         TypeCas{Fichier, u"*.doc", false},
                                         TypeCas{Fichier, u"", false},
                                         TypeCas{Fichier, u";;", false},
                                         TypeCas{Fichier, u";*.doc;;*.txt;", true},
                                         TypeCas{Fichier, u"*.doc;gile.txt;", false}));

// '?' stands for one character and may sit on either side; '*' for any run of them. "ab" against
// "xab" fails because the pattern is not anchored anywhere but at the start.
INSTANTIATE_TEST_SUITE_P(
    Jokers, Correspondent,
    testing::Values(TypeCas{Fichier, u"f?le.txt", true}, TypeCas{Fichier, u"?ile.tx?", true},
                    TypeCas{u"f?le.txt", u"file.txt", true},  // either side may carry them
                    TypeCas{Fichier, u"*", true}, TypeCas{Fichier, u"*.txt*", true},
                    TypeCas{Fichier, u"*.tx", false}, TypeCas{Fichier, u"f*t", true},
                    TypeCas{Fichier, u"f*x", false}, TypeCas{Fichier, u"g*", false},
                    TypeCas{Fichier, u"gile.txt", false}, TypeCas{Fichier, u"file.txx", false},
                    TypeCas{u"*.txt", u"file.txt", true}, TypeCas{u"file.txt", u"??????????", true},
                    TypeCas{u"abd", u"a*c", false}, TypeCas{u"ab", u"xab", false}));

// A side that is a prefix of the other and holds no '*' matches it, and the text
// between the first and the last '*' is never looked at.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, Correspondent,
    testing::Values(TypeCas{Fichier, u"file", true}, TypeCas{Fichier, u"f", true},
                    TypeCas{Fichier, u"file.txt.bak", true}, TypeCas{Fichier, u"file.txt?", true},
                    TypeCas{Fichier, u"*.txt.bak", false}, TypeCas{u"a", u"abc*", true},
                    TypeCas{u"ac", u"a*bc", true}, TypeCas{u"ab", u"a*zc", true},
                    TypeCas{Fichier, u"*zz*", true}, TypeCas{u"", u"*.txt", true},
                    TypeCas{u"C:\\dir\\", u"*.txt", true}));

// Case is ignored even for accented letters (É against é). "." and ".." are resolved on both sides
// before folders are compared. A different drive or folder does not match, but when one side is a
// bare name only names are compared, as in "file.txt" against "C:\\other\\file.txt". "C:file.txt"
// counts as a name.
INSTANTIATE_TEST_SUITE_P(
    Dossiers, Correspondent,
    testing::Values(TypeCas{u"C:\\DIR\\FILE.TXT", u"file.txt", true},
                    TypeCas{u"C:\\D\u00C9J\u00C0\\\u00C9T\u00C9.TXT", u"\u00E9t\u00E9.txt", true},
                    TypeCas{u"C:\\Dir\\File.txt", u"c:\\dir\\*.TXT", true},
                    TypeCas{Fichier, u"C:\\other\\*.txt", false},
                    TypeCas{u"C:\\dir\\sub\\..\\file.txt", u"C:\\dir\\.\\*.txt", true},
                    TypeCas{Fichier, u"D:\\*.txt", false},
                    TypeCas{u"file.txt", u"C:\\other\\file.txt", true},
                    TypeCas{u"C:file.txt", u"f*.txt", true},
                    TypeCas{u"\\a\\b.txt", u"\\a\\*.doc;\\a\\*.txt", true}));

namespace fs = std::filesystem;

// When both sides have a folder, a relative one is taken from the current
// folder.
TEST(Correspondent, UnCheminRelatifPartDuDossierCourant) {
  // The current folder in the framework's form, so that backslash-separated parts can be appended
  // to it.
  const std::u16string courant = plateforme::CheminCadriciel(fs::current_path().u16string());
  EXPECT_TRUE(TPath::Correspondent(u"a\\b.txt", courant + u"\\a\\*.txt"))
      << "relative path against a full pattern";
  EXPECT_TRUE(TPath::Correspondent(courant + u"\\a\\b.txt", u".\\x\\..\\a\\b.*"))
      << "full path against a relative pattern";
  EXPECT_FALSE(TPath::Correspondent(u"a\\b.txt", courant + u"\\c\\*.txt"))
      << "another folder matched";
}

// Runs the test from a folder that is removed at once, and comes back after.
class SansDossierCourant : public testing::TestWithParam<TypeCas> {
 protected:
  // Records the folder the test started from, before SetUp moves away from it.
  SansDossierCourant() : FAncien(fs::current_path()) {}
  void SetUp() override {
#ifdef _WIN32
    // The skip comes before any folder is created or entered, so nothing on Windows needs undoing.
    GTEST_SKIP() << "Windows keeps a process's current folder open, so it cannot be removed: "
                    "a relative path always has a full form there";
#endif
    // Creates "parti", enters it, then removes it while it is current. The removal must come last:
    // a folder that is not yet current could not be entered once removed.
    const fs::path parti = FDossier.Chemin() / "parti";
    fs::create_directory(parti);
    fs::current_path(parti);
    fs::remove(parti);
  }
  // Members are destroyed only after this body runs, so the process has left "parti" before
  // FDossier's temporary folder goes away.
  ~SansDossierCourant() override { fs::current_path(FAncien); }

  tests::TDossierTemporaire FDossier;
  fs::path FAncien;
};

// A relative path has no full form then: with folder parts on both sides
// nothing can be compared, which is no match.
TEST_P(SansDossierCourant, UnCheminRelatifNeCorrespondQuAuNom) {
  // A relative side has no full form here. When both sides have folder parts the answer is no
  // match, except when both are rooted, as in "\\x\\b.txt" against "\\x\\*.txt". A pattern that is
  // only a name still compares names.
  EXPECT_EQ(TPath::Correspondent(GetParam().Chemin, GetParam().Motifs), GetParam().Attendu);
}

INSTANTIATE_TEST_SUITE_P(Cas, SansDossierCourant,
                         testing::Values(TypeCas{u"a\\b.txt", u"c\\*.doc", false},
                                         TypeCas{u"a\\b.txt", u"\\x\\*.doc", false},
                                         TypeCas{u"\\x\\b.txt", u"a\\*.doc", false},
                                         TypeCas{u"\\x\\b.txt", u"\\x\\*.txt", true},
                                         TypeCas{u"\\x\\b.txt", u"\\x\\*.doc", false},
                                         TypeCas{u"a\\b.txt", u"*.txt", true},
                                         TypeCas{u"a\\b.txt", u"*.doc", false}));

}  // namespace
}  // namespace kv
