/*
 * Unit tests for TPath, the framework's backslash-form path helpers: joining a folder and a name,
 * combining pieces, adding the extended-length prefix, finding the deepest shared folder,
 * expanding environment variables, and checking or searching files on disk. Pure string cases run
 * as parameterised suites whose tables pair an input with its expected output. On-disk cases use a
 * fixture that makes a temporary folder holding "conf" and "autre" subfolders, and they build
 * expected paths in the framework's form so the paths compare equal to what TPath returns.
 * Windows-only cases sit behind _WIN32, and the cases that need links skip when the machine cannot
 * make a symbolic link.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commun/Exception.h"
#include "environnement/KVPath.h"
#include "outils/DossierTemporaire.h"
#include "outils/VariableTemporaire.h"
#include "plateforme/Fichiers.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kv {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using TypePieces = std::vector<std::u16string>;

// A path of this machine in the framework's form (u16string: string() would
// hand over the ANSI code page, or UTF-8 under Wine, on Windows).
std::u16string EnCadriciel(const fs::path& AChemin) {
  return plateforme::CheminCadriciel(AChemin.u16string());
}

// One row of the Make table: the folder, the name, and the joined path expected when nothing is
// expanded.
struct TypeCasMake {
  std::u16string Dossier;
  std::u16string Nom;
  std::u16string Attendu;
};

class Make : public testing::TestWithParam<TypeCasMake> {};

TEST_P(Make, PlaceLeNomDansLeDossier) {
  // With false, Make only joins the strings and never reads the current folder, so every row gives
  // the same result on any machine.
  EXPECT_EQ(TPath::Make(GetParam().Dossier, GetParam().Nom, false), GetParam().Attendu);
}

// An empty folder returns the name as it is. A name with a drive ("D:\\x", even the drive-relative
// "D:x") or a UNC start replaces the folder. A name from the root ("\\b") or one starting with ':'
// is appended after a backslash, which gives "C:\\a\\\\b". An empty name leaves a trailing
// backslash, and ".." is kept as written.
INSTANTIATE_TEST_SUITE_P(
    Cas, Make,
    testing::Values(TypeCasMake{u"C:\\a", u"b.txt", u"C:\\a\\b.txt"},
                    TypeCasMake{u"C:\\a\\", u"b.txt", u"C:\\a\\b.txt"},
                    TypeCasMake{u"C:\\a\\", u"D:\\x", u"D:\\x"},
                    TypeCasMake{u"C:\\a", u"D:x", u"D:x"}, TypeCasMake{u"", u"b", u"b"},
                    TypeCasMake{u"", u"", u""}, TypeCasMake{u"C:\\a", u"", u"C:\\a\\"},
                    TypeCasMake{u"C:\\a", u"\\b", u"C:\\a\\\\b"},
                    TypeCasMake{u"C:\\a", u"\\\\srv\\part\\f", u"\\\\srv\\part\\f"},
                    TypeCasMake{u"C:\\a", u"\\\\srv", u"\\\\srv"},
                    TypeCasMake{u"C:\\a", u":x", u"C:\\a\\:x"},
                    TypeCasMake{u"C:\\a", u"..\\b", u"C:\\a\\..\\b"}));

TEST(Make, DevelopperRendLeCheminCompletEtNormalise) {
  // The current folder in framework form is the base that every relative result is expected under.
  const std::u16string courant = EnCadriciel(fs::current_path());
  // With true, a relative folder and the empty folder both resolve against the current folder.
  EXPECT_EQ(TPath::Make(u"rel", u"f", true), courant + u"\\rel\\f");
  EXPECT_EQ(TPath::Make(u"", u"f", true), courant + u"\\f");
#ifdef _WIN32
  // A path from the root is on the current drive; a UNC name stays one, and
  // ".." never climbs above a drive's root or a share.
  const std::u16string lecteur(TPath::PartieLecteur(courant));
  ASSERT_FALSE(lecteur.empty()) << "no drive in the current folder "
                                << testing::PrintToString(courant);
  // Here "x\\.." cancels out and "." drops, so "\\tmp\\x\\.." plus "y\\.\\z" ends as the drive
  // followed by "\\tmp\\y\\z".
  EXPECT_EQ(TPath::Make(u"\\tmp\\x\\..", u"y\\.\\z", true), lecteur + u"\\tmp\\y\\z");
  EXPECT_EQ(TPath::Make(u"C:\\tmp\\x\\..", u"y\\.\\z", true), u"C:\\tmp\\y\\z");
  EXPECT_EQ(TPath::Make(u"\\x", u"\\\\y\\z", true), u"\\\\y\\z");
  // Two ".." from "\\\\srv\\part\\x" would leave the share; the second one stops at it, which
  // leaves "\\\\srv\\part\\y".
  EXPECT_EQ(TPath::Make(u"\\\\srv\\part\\x", u"..\\..\\y", true), u"\\\\srv\\part\\y");
  EXPECT_EQ(TPath::Make(u"C:\\", u"..\\a", true), u"C:\\a");
  // Forward slashes become backslashes, doubled separators collapse to one, and the name's
  // trailing separator is kept.
  EXPECT_EQ(TPath::Make(u"C:/a//b/", u"c/", true), u"C:\\a\\b\\c\\");
#else
  // Without drives, the rooted path stays rooted and is only normalised.
  EXPECT_EQ(TPath::Make(u"\\tmp\\x\\..", u"y\\.\\z", true), u"\\tmp\\y\\z");
  // On POSIX the UNC-looking name is not a UNC start: it reads as a rooted path whose doubled
  // separator collapses.
  EXPECT_EQ(TPath::Make(u"\\x", u"\\\\y\\z", true), u"\\y\\z");
#endif
}

// One row of the Combine table: the pieces in order and the joined result.
struct TypeCasCombine {
  TypePieces Pieces;
  std::u16string Attendu;
};

class Combine : public testing::TestWithParam<TypeCasCombine> {};

TEST_P(Combine, JointLesMorceaux) {
  EXPECT_EQ(TPath::Combine(GetParam().Pieces), GetParam().Attendu);
}

// Empty pieces are skipped. A piece carrying a drive ("D:\\y", or a bare "D:") or a UNC start
// discards everything before it. A bare drive then takes a backslash before the next piece, so
// "C:\\a", "D:", "b" gives "D:\\b", while "C:\\" plus "b" gives "C:\\b" with no doubled backslash.
INSTANTIATE_TEST_SUITE_P(
    Cas, Combine,
    testing::Values(TypeCasCombine{{u"C:\\a", u"", u"b", u"c\\"}, u"C:\\a\\b\\c\\"},
                    TypeCasCombine{{u"x", u"D:\\y", u"z"}, u"D:\\y\\z"},
                    TypeCasCombine{{u"a", u"C:\\b", u"", u"D:\\c", u"d"}, u"D:\\c\\d"},
                    TypeCasCombine{{u"a", u"\\\\srv\\part", u"c"}, u"\\\\srv\\part\\c"},
                    TypeCasCombine{{u"C:\\a", u"D:", u"b"}, u"D:\\b"}, TypeCasCombine{{}, u""},
                    TypeCasCombine{{u"", u""}, u""}, TypeCasCombine{{u"", u"a"}, u"a"},
                    TypeCasCombine{{u"C:\\", u"b"}, u"C:\\b"},
                    // Nothing is trimmed nor normalised.
                    TypeCasCombine{{u"a", u"\\b"}, u"a\\\\b"},
                    TypeCasCombine{{u"a\\", u"\\b"}, u"a\\\\b"},
                    TypeCasCombine{{u" a ", u"..", u".\\"}, u" a \\..\\.\\"},
                    TypeCasCombine{{u"a*", u"?", u"/", u"\u00E9t\u00E9"},
                                   u"a*\\?\\/\\\u00E9t\u00E9"}));

// A 300-character folder plus a 300-character name comes back whole: Combine neither cuts nor
// prefixes a long result.
TEST(Combine, CheminTresLongGardeEntier) {
  const std::u16string dossier = u"C:\\" + std::u16string(300, u'd');
  const TypePieces pieces{dossier, std::u16string(300, u'f')};
  EXPECT_EQ(TPath::Combine(pieces), dossier + u"\\" + std::u16string(300, u'f'));
}

TEST(Combine, ChaqueCaractereInterditEstRefuseEnNommantLeMorceau) {
  std::u16string interdits = u"\"<>|";
  // The four printable forbidden characters plus the 32 control codes U+0000 to U+001F give the 36
  // checked below.
  for (char16_t c = 0; c < 0x20; ++c) interdits += c;
  ASSERT_EQ(interdits.size(), 36u);
  for (const char16_t c : interdits) {
    // Built from a std::u16string so that U+0000 is appended as a real character rather than
    // ending the literal.
    const std::u16string piece = u"a"s + c + u"b";
    // A bad piece before a drive restart is refused all the same.
    const TypePieces pieces{u"C:\\x", piece, u"D:\\y"};
    try {
      // The bad piece comes before "D:\\y", which would otherwise discard it, so the call must
      // still throw.
      TPath::Combine(pieces);
      ADD_FAILURE() << "accepted U+" << std::hex << static_cast<int>(c);
    } catch (const EArgumentInvalide& erreur) {
      // The message quotes the whole offending piece, not just the character.
      EXPECT_EQ(erreur.Message(), piece + u" contient des caractères interdits.");
      EXPECT_EQ(erreur.NomClasse(), u"EArgumentInvalide");
    }
  }
}

TEST(Combine, LesAutresCaracteresSontAdmis) {
  // Wildcards, ':', '/', a space, DEL, U+0080, the no-break space and the replacement character
  // all lie outside the forbidden set and pass through unchanged.
  for (const char16_t c : u"*?:/ \u007F\u0080\u00A0\uFFFD") {
    if (c == 0) continue;  // the literal's terminator
    const TypePieces pieces{u"a"s + c};
    EXPECT_EQ(TPath::Combine(pieces), u"a"s + c);
  }
}

// Pads ADebut with 'x' up to exactly ALongueur characters; ALongueur must be at least the size of
// ADebut.
std::u16string DeLongueur(std::u16string_view ADebut, std::size_t ALongueur) {
  return std::u16string(ADebut) + std::u16string(ALongueur - ADebut.size(), u'x');
}

struct TypeCasPrefixe {
  std::u16string Nom;
  std::u16string Attendu;
};

class PrefixeEtendu : public testing::TestWithParam<TypeCasPrefixe> {};

TEST_P(PrefixeEtendu, SelonLaLongueurEtLaForme) {
  // With false (long paths not enabled), the prefix depends on the name's length and form; with
  // true, every name is returned unchanged.
  EXPECT_EQ(TPath::AjouterExtendedPrefix(GetParam().Nom, false), GetParam().Attendu);
  EXPECT_EQ(TPath::AjouterExtendedPrefix(GetParam().Nom, true), GetParam().Nom);
}

// Long259 stays below the prefixing threshold and Long260 reaches it: in the table, 259 characters
// are kept as they are and 260 are prefixed.
const std::u16string Long259 = DeLongueur(u"C:\\", 259);
const std::u16string Long260 = DeLongueur(u"C:\\", 260);
// A UNC name is prefixed by replacing its leading "\\\\" with "\\\\?\\UNC\\", hence the substr(2)
// in the expected values.
const std::u16string Unc260 = DeLongueur(u"\\\\serveur\\partage\\", 260);
// Wildcards in a UNC name do not stop the prefix, unlike the '|' in UncInterdit.
const std::u16string UncJokers = DeLongueur(u"\\\\serveur\\*\\?", 300);
const std::u16string DejaPrefixe = DeLongueur(u"\\\\?\\C:\\", 300);
const std::u16string DejaPrefixeUnc = DeLongueur(u"\\\\?\\UNC\\serveur\\", 300);
const std::u16string Relatif = DeLongueur(u"dossier\\", 300);
const std::u16string DepuisLaRacine = DeLongueur(u"\\dossier\\", 300);
const std::u16string RelatifAuLecteur = DeLongueur(u"C:dossier\\", 300);
const std::u16string UncInterdit = DeLongueur(u"\\\\serveur\\par|tage\\", 300);
const std::u16string Peripherique = DeLongueur(u"\\\\.\\C:\\", 300);
// 280 characters keep the normalised examples past the threshold even after ".." and doubled
// separators shorten them.
const std::u16string Queue(280, u'x');

// Names already prefixed, relative, rooted, drive-relative, device paths and names with a
// forbidden character all come back exactly as given.
INSTANTIATE_TEST_SUITE_P(
    Cas, PrefixeEtendu,
    testing::Values(
        TypeCasPrefixe{Long259, Long259}, TypeCasPrefixe{Long260, u"\\\\?\\" + Long260},
        TypeCasPrefixe{Unc260, u"\\\\?\\UNC\\" + Unc260.substr(2)},
        TypeCasPrefixe{UncJokers, u"\\\\?\\UNC\\" + UncJokers.substr(2)},
        TypeCasPrefixe{DejaPrefixe, DejaPrefixe}, TypeCasPrefixe{DejaPrefixeUnc, DejaPrefixeUnc},
        TypeCasPrefixe{DeLongueur(u"\\\\", 259), DeLongueur(u"\\\\", 259)},
        // The prefix only works on a full path: other names keep
        // their meaning by being left alone.
        TypeCasPrefixe{Relatif, Relatif}, TypeCasPrefixe{DepuisLaRacine, DepuisLaRacine},
        TypeCasPrefixe{RelatifAuLecteur, RelatifAuLecteur},
        TypeCasPrefixe{UncInterdit, UncInterdit},
        // A device path ("\\.\") is no UNC name: "\\?\UNC\.\"
        // would send it to a server called ".".
        TypeCasPrefixe{Peripherique, Peripherique},
        // The prefix turns the system's own reading of the name
        // off: the name is first read as the system would.
        TypeCasPrefixe{u"C:\\a\\..\\b\\.\\" + Queue, u"\\\\?\\C:\\b\\" + Queue},
        TypeCasPrefixe{u"C:\\..\\..\\a/" + Queue, u"\\\\?\\C:\\a\\" + Queue},
        TypeCasPrefixe{u"C:\\a\\\\b//" + Queue + u"\\", u"\\\\?\\C:\\a\\b\\" + Queue + u"\\"},
        TypeCasPrefixe{u"\\\\serveur\\partage\\x\\..\\..\\y\\" + Queue,
                       u"\\\\?\\UNC\\serveur\\partage\\y\\" + Queue}));

// This machine has no length limit and would take the prefix for part of the
// name.
TEST(PrefixeEtendu, JamaisMisSurCetteMachine) {
#ifdef _WIN32
  // On Windows the result depends on the machine's registry setting, which
  // SelonLeReglageDeLaMachine covers instead.
  GTEST_SKIP() << "Windows has the 260-character limit unless the machine's LongPathsEnabled "
                  "says otherwise (SelonLeReglageDeLaMachine)";
#endif
  // The one-argument overload follows CheminsLongsActives, which must report long paths as enabled
  // here.
  EXPECT_TRUE(TPath::CheminsLongsActives()) << "a POSIX file system has no length limit";
  EXPECT_EQ(TPath::AjouterExtendedPrefix(Long260), Long260) << "prefix put on a POSIX path";
}

#ifdef _WIN32
// The machine's own setting, read here through another call than the
// framework's: only a REG_DWORD of 1 lifts the limit.
bool ReglageCheminsLongs() {
  // Opening the key fails when it is absent or cannot be read, and the limit then counts as in
  // force.
  HKEY cle = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem", 0,
                      KEY_QUERY_VALUE, &cle) != ERROR_SUCCESS) {
    return false;
  }
  DWORD type = 0;
  DWORD valeur = 0;
  // taille goes in as the buffer size and comes back as the stored value's size, which is checked
  // below so that a wider value is not misread.
  DWORD taille = sizeof valeur;
  const LSTATUS statut = ::RegQueryValueExW(cle, L"LongPathsEnabled", nullptr, &type,
                                            reinterpret_cast<BYTE*>(&valeur), &taille);
  ::RegCloseKey(cle);
  // Any other type, size or value, or a failed query, keeps the limit in force.
  return statut == ERROR_SUCCESS && type == REG_DWORD && taille == sizeof valeur && valeur == 1;
}

TEST(PrefixeEtendu, SelonLeReglageDeLaMachine) {
  // The expectation is read from the registry on each run, so the test holds on machines with
  // either setting.
  const bool actives = ReglageCheminsLongs();
  EXPECT_EQ(TPath::CheminsLongsActives(), actives) << "LongPathsEnabled read wrongly";
  EXPECT_EQ(TPath::AjouterExtendedPrefix(Long260), actives ? Long260 : u"\\\\?\\" + Long260)
      << "the prefix does not follow the machine's setting";
  // A path below the threshold is never prefixed, whatever the setting.
  EXPECT_EQ(TPath::AjouterExtendedPrefix(Long259), Long259) << "a short path was prefixed";
}
#endif

struct TypeCasCommun {
  std::u16string Chemin1;
  std::u16string Chemin2;
  std::u16string Attendu;
};

class RepertoireCommun : public testing::TestWithParam<TypeCasCommun> {};

TEST_P(RepertoireCommun, DossierLePlusProfond) {
  EXPECT_EQ(TPath::RepertoireCommun(GetParam().Chemin1, GetParam().Chemin2), GetParam().Attendu);
}

// Case is ignored, accented letters included, yet the result keeps the first path's spelling. Only
// whole folders count: "C:\\ab" and "C:\\ac" share "C:\\", while "ab" and "ac" share nothing. The
// result ends with a backslash, so the equal names "a" and "A" give "a\\".
INSTANTIATE_TEST_SUITE_P(
    Cas, RepertoireCommun,
    testing::Values(TypeCasCommun{u"C:\\Data\\A", u"c:\\data\\B", u"C:\\Data\\"},
                    TypeCasCommun{u"c:\\data\\B", u"C:\\Data\\A", u"c:\\data\\"},
                    TypeCasCommun{u"C:\\ab", u"C:\\ac", u"C:\\"},
                    TypeCasCommun{u"C:\\x", u"D:\\x", u""},
                    TypeCasCommun{u"C:\\a\\b", u"C:\\a\\b\\", u"C:\\a\\b\\"},
                    TypeCasCommun{u"C:\\a\\b", u"C:\\a\\bc", u"C:\\a\\"},
                    TypeCasCommun{u"C:\\\u00C9T\u00C9\\x", u"c:\\\u00E9t\u00E9\\y",
                                  u"C:\\\u00C9T\u00C9\\"},
                    TypeCasCommun{u"a", u"A", u"a\\"}, TypeCasCommun{u"ab", u"ac", u""},
                    TypeCasCommun{u"\\", u"\\x", u"\\"},
                    // An empty path has no folder, not even the root.
                    TypeCasCommun{u"", u"", u""}, TypeCasCommun{u"", u"\\x", u""},
                    TypeCasCommun{u"\\x", u"", u""}));

TEST(SubstituerVariablesDEnvironnement, DevelopperEtRetirerLesNulsDeFin) {
  // The value is set as UTF-8 bytes, and the UTF-16 result expected below shows it is read back as
  // text.
  const tests::TVariableTemporaire variable("KV_TEST_CHEMIN",
                                            "C:\\donn\xC3\xA9"
                                            "es");
  // nullopt leaves the variable unset for as long as the test runs.
  const tests::TVariableTemporaire absente("KV_TEST_ABSENTE", std::nullopt);
  EXPECT_EQ(TPath::SubstituerVariablesDEnvironnement(u"%KV_TEST_CHEMIN%\\x"),
            u"C:\\donn\u00E9es\\x");
  // An unknown variable stays verbatim, percent signs included.
  EXPECT_EQ(TPath::SubstituerVariablesDEnvironnement(u"%KV_TEST_ABSENTE%\\x"),
            u"%KV_TEST_ABSENTE%\\x");
  // Trailing NULs are removed after expansion, while a NUL followed by other text stays, as the
  // next case shows.
  EXPECT_EQ(TPath::SubstituerVariablesDEnvironnement(u"%KV_TEST_CHEMIN%\0\0"s),
            u"C:\\donn\u00E9es");
  EXPECT_EQ(TPath::SubstituerVariablesDEnvironnement(u"a\0b\0"s), u"a\0b"s);
  // A string made only of NULs ends up empty.
  EXPECT_EQ(TPath::SubstituerVariablesDEnvironnement(u"\0"s), u"");
  EXPECT_EQ(TPath::SubstituerVariablesDEnvironnement(u""), u"");
}

// Search and Exists on a real folder, written in the framework's form.
class CheminsSurDisque : public testing::Test {
 protected:
  // canonical gives the folder's real path without links, and all expected values are built from
  // that path.
  CheminsSurDisque() : FRacine(fs::canonical(FDossier.Chemin())), FBase(EnCadriciel(FRacine)) {
    fs::create_directories(FRacine / "conf");
    fs::create_directories(FRacine / "autre");
  }

  // The temporary stream writes one byte and closes at the end of the statement, so the file is
  // complete before the next check.
  void CreerFichier(const std::string& ARelatif) const { std::ofstream(FRacine / ARelatif) << "x"; }
  std::u16string Cadriciel(std::u16string_view ARelatif) const {
    // The relative part is appended as given, so callers must already write it with backslashes.
    return FBase + u"\\" + std::u16string(ARelatif);
  }

  // A symbolic link at ALien to ACible, both under the folder; false where
  // none can be made.
  bool CreerLien(const std::string& ACible, const std::string& ALien) const {
    // make_preferred gives native separators for the system calls below.
    const fs::path cible = (FRacine / ACible).make_preferred();
    const fs::path lien = (FRacine / ALien).make_preferred();
#ifdef _WIN32
    // A link to a folder must be flagged as one; a missing target, as for a broken link, gets a
    // file link.
    const DWORD options = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE |
                          (fs::is_directory(cible) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    // Wine answers success and makes nothing: the link must be seen.
    if (!::CreateSymbolicLinkW(lien.c_str(), cible.c_str(), options)) return false;
    // A reparse-point attribute on the new name is the proof that the link now exists.
    const DWORD attributs = ::GetFileAttributesW(lien.c_str());
    return attributs != INVALID_FILE_ATTRIBUTES && (attributs & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
    // create_symlink throws on failure instead of returning false.
    fs::create_symlink(cible, lien);
    return true;
#endif
  }

  // Declared first: members are built in declaration order, and the constructor reads FDossier to
  // set FRacine.
  tests::TDossierTemporaire FDossier;
  fs::path FRacine;
  std::u16string FBase;
};

constexpr const char* SansLiens =
    "no symbolic link can be made here (Windows wants developer mode or a privilege; "
    "Wine's CreateSymbolicLinkW answers success and makes none)";

TEST_F(CheminsSurDisque, ExistsPourFichiersEtDossiers) {
  CreerFichier("fichier");
  EXPECT_TRUE(TPath::Exists(Cadriciel(u"fichier"))) << "a file";
  EXPECT_TRUE(TPath::Exists(Cadriciel(u"conf"))) << "a folder";
  EXPECT_TRUE(TPath::Exists(Cadriciel(u"conf\\"))) << "a folder with its backslash";
  EXPECT_FALSE(TPath::Exists(Cadriciel(u"absent")));
  // The empty path is reported as absent.
  EXPECT_FALSE(TPath::Exists(u"")) << "the empty path";
}

TEST_F(CheminsSurDisque, ExistsSuitLesLiens) {
  // Both links are needed; if either one cannot be made, the test skips.
  if (!CreerLien("conf", "lien-dossier") || !CreerLien("absent", "lien-brise")) {
    GTEST_SKIP() << SansLiens;
  }
  EXPECT_TRUE(TPath::Exists(Cadriciel(u"lien-dossier"))) << "a link to a folder";
  // Exists follows the link, so a link whose target is missing counts as absent.
  EXPECT_FALSE(TPath::Exists(Cadriciel(u"lien-brise"))) << "a link to nothing";
}

// The name a long path is given reaches it on this machine, whatever its
// setting: as it is, or through the extended-length prefix.
TEST_F(CheminsSurDisque, UnCheminLongEstAtteintParSonNomPrefixe) {
#ifdef _WIN32
  // Made and removed through the prefix, past the limit that the test is
  // about and that the temporary folder's own removal does not pass.
  struct TNiveaux {
    // Prefixed names in creation order, removed deepest first because a folder must be empty to be
    // removed. The destructor also runs when an ASSERT ends the test early.
    std::vector<std::wstring> Noms;
    ~TNiveaux() {
      for (auto nom = Noms.rbegin(); nom != Noms.rend(); ++nom) ::RemoveDirectoryW(nom->c_str());
    }
  } niveaux;
#endif
  // Three levels of 100 characters each take the path past LongueurCheminLong, which is asserted
  // below.
  fs::path dossier = FRacine;
  for (const char lettre : {'a', 'b', 'c'}) {
    dossier /= std::string(100, lettre);
#ifdef _WIN32
    // Each level is made through the prefix, since the path may already be too long without it.
    niveaux.Noms.push_back(L"\\\\?\\" + dossier.wstring());
    ASSERT_TRUE(::CreateDirectoryW(niveaux.Noms.back().c_str(), nullptr)) << ::GetLastError();
#else
    fs::create_directory(dossier);
#endif
  }
  const std::u16string chemin = EnCadriciel(dossier);
  ASSERT_GE(chemin.size(), TPath::LongueurCheminLong);
  // With the default argument, the prefix is added only where this machine needs it, so this
  // checks the name the machine itself would use.
  EXPECT_TRUE(TPath::Exists(TPath::AjouterExtendedPrefix(chemin)))
      << "the machine's name for a long path does not reach it";
#ifdef _WIN32
  // Passing false asks for the name used while the limit holds, which is prefixed at this length.
  EXPECT_TRUE(TPath::Exists(TPath::AjouterExtendedPrefix(chemin, false)))
      << "the prefixed name does not reach the folder";
  EXPECT_TRUE(TPath::Exists(TPath::AjouterExtendedPrefix(chemin + u"\\", false)))
      << "the prefixed name with its backslash does not reach the folder";
  // The ".." and "." lead back to the same folder, so the name must be normalised before the
  // prefix is added in order to still reach it.
  const std::u16string detour = chemin + u"\\..\\.\\" + std::u16string(100, u'c');
  EXPECT_TRUE(TPath::Exists(TPath::AjouterExtendedPrefix(detour, false)))
      << "the prefixed name lost the meaning of \"..\" and \".\"";
#endif
}

TEST_F(CheminsSurDisque, SearchPrendLePremierFichierDeLaListe) {
  // Blanks and tabs around entries are trimmed, empty entries are skipped, and "x\\..\\autre" is
  // normalised, as the expected result shows.
  const std::u16string liste =
      u"  ;  " + Cadriciel(u"conf") + u"  ;\t" + Cadriciel(u"x\\..\\autre") + u" ; ";
  // Neither folder holds the file yet.
  EXPECT_EQ(TPath::Search(u"app.ini", liste), u"");
  CreerFichier("autre/app.ini");
  EXPECT_EQ(TPath::Search(u"app.ini", liste), Cadriciel(u"autre\\app.ini"));
  CreerFichier("conf/app.ini");
  // Once both folders hold the file, the earlier folder in the list wins.
  EXPECT_EQ(TPath::Search(u"app.ini", liste), Cadriciel(u"conf\\app.ini"));
}

TEST_F(CheminsSurDisque, SearchNeRetientQueLesFichiers) {
  // A folder named app.ini in the first entry must not count as the file.
  fs::create_directories(FRacine / "conf/app.ini");
  const std::u16string liste = Cadriciel(u"conf") + u";" + Cadriciel(u"autre");
  EXPECT_EQ(TPath::Search(u"app.ini", liste), u"") << "a folder was taken for the file";
  CreerFichier("autre/app.ini");
  EXPECT_EQ(TPath::Search(u"app.ini", liste), Cadriciel(u"autre\\app.ini"))
      << "a folder of that name earlier in the list hides the file";
}

TEST_F(CheminsSurDisque, SearchSuitLesLiens) {
  const std::u16string liste = Cadriciel(u"conf") + u";" + Cadriciel(u"autre");
  // A broken link named app.ini is passed over, like a missing file.
  if (!CreerLien("absent", "conf/app.ini")) GTEST_SKIP() << SansLiens;
  EXPECT_EQ(TPath::Search(u"app.ini", liste), u"") << "a link to nothing was taken for a file";
  CreerFichier("vrai.ini");
  // The target file is made first, so this link points at an existing file.
  ASSERT_TRUE(CreerLien("vrai.ini", "autre/app.ini"));
  EXPECT_EQ(TPath::Search(u"app.ini", liste), Cadriciel(u"autre\\app.ini"))
      << "a link to a file was passed over";
}

TEST_F(CheminsSurDisque, SearchSansDossier) {
  CreerFichier("app.ini");
  // The file sits in the base folder, but with no usable entry in the list, nothing is found.
  EXPECT_EQ(TPath::Search(u"app.ini", u""), u"");
  EXPECT_EQ(TPath::Search(u"app.ini", u" ; ;\t"), u"");
}

}  // namespace
}  // namespace kv
