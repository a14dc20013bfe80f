/*
 * Tests the POSIX lookups of known folders: the roaming configuration folder, the shell's data
 * folder, the common data folder, the documents folder and the default temporary folder. Each case
 * sets or clears XDG_CONFIG_HOME, XDG_DATA_HOME, HOME or KV_DONNEES_COMMUNES through TVariable
 * holders before calling the function under test. Answers that depend on the account go through
 * CommeCompteOrdinaire. That helper forks a child, drops to an unprivileged account when the tests
 * run as root, and sends the answer back through a pipe. The documents cases write a
 * user-dirs.dirs file into a temporary folder that XDG_CONFIG_HOME points at.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "outils/DossierTemporaire.h"
#include "outils/ProcessusEnfant.h"
#include "outils/VariableTemporaire.h"
#include "plateforme/DossiersConnus.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

using TVariable = tests::TVariableTemporaire;

// Values for XDG_CONFIG_HOME and HOME, with nullopt clearing the variable, and the folder expected
// back, with nullopt meaning that no folder is given.
struct TypeCas {
  std::optional<std::string> ConfigurationXdg;
  std::optional<std::string> Personnel;
  std::optional<std::u16string> Attendu;
};

class DossierItinerant : public testing::TestWithParam<TypeCas> {};

TEST_P(DossierItinerant, SuitLaConventionDesDossiersDeBase) {
  const TVariable xdg("XDG_CONFIG_HOME", GetParam().ConfigurationXdg);
  const TVariable personnel("HOME", GetParam().Personnel);
  EXPECT_EQ(DossierDonneesItinerantes(), GetParam().Attendu);
}

// An absolute XDG_CONFIG_HOME is returned unchanged, trailing slash included. An empty, relative
// or non-UTF-8 value falls back to HOME plus ".config" with one separator: "/h/" gives
// "/h/.config". With no usable value in either variable there is no answer.
INSTANTIATE_TEST_SUITE_P(
    Cas, DossierItinerant,
    testing::Values(TypeCas{"/x/cfg", "/h", u"/x/cfg"}, TypeCas{"/x/cfg/", "/h", u"/x/cfg/"},
                    TypeCas{std::nullopt, "/h", u"/h/.config"}, TypeCas{"", "/h/", u"/h/.config"},
                    TypeCas{"relatif/cfg", "/h", u"/h/.config"},
                    TypeCas{"/x/\xFF", "/h", u"/h/.config"},  // not UTF-8: cannot be handed back
                    TypeCas{"/donn\xC3\xA9"
                            "es",
                            std::nullopt, u"/donn\u00E9es"},
                    TypeCas{std::nullopt, std::nullopt, std::nullopt},
                    TypeCas{std::nullopt, "", std::nullopt},
                    TypeCas{"relatif", "relatif", std::nullopt}));

// The shell folder comes from the passwd entry of the effective user, so misleading HOME and
// XDG_CONFIG_HOME values must not change it.
TEST(DossierShell, NeDependPasDeLEnvironnement) {
  const TVariable xdg("XDG_CONFIG_HOME", "/x/cfg");
  const TVariable personnel("HOME", "/ailleurs");
  const passwd* compte = ::getpwuid(::geteuid());
  ASSERT_NE(compte, nullptr);
  std::string attendu = compte->pw_dir;
  // A slash is added only when missing, so "/home/u" and "/home/u/" both lead to
  // "/home/u/.config".
  if (attendu.back() != '/') attendu += '/';
  EXPECT_EQ(DossierDonneesApplicationShell(), DepuisUtf8(attendu + ".config"));
}

// The case is run in a child as an ordinary account when the tests run as
// root, and as the tests' own account otherwise: the answer is written back
// through a pipe.
std::optional<std::u16string> CommeCompteOrdinaire(
    const std::function<std::optional<std::u16string>()>& AQuestion) {
  // The pipe is made before fork so that the child inherits the write end.
  int tube[2];
  if (::pipe(tube) != 0) throw std::runtime_error("pipe a échoué");
  const pid_t enfant = ::fork();
  if (enfant < 0) throw std::runtime_error("fork a échoué");
  if (enfant == 0) {
    ::close(tube[0]);
    // Supplementary groups and the group are dropped before the user. Once the uid is no longer
    // root, the process may no longer change its groups.
    const gid_t groupe = tests::CompteSansPrivileges;
    // Exit code 2 reports a failed drop of privileges, so the parent throws instead of reading an
    // answer given as root.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(groupe, groupe, groupe) != 0 ||
         ::setresuid(tests::CompteSansPrivileges, tests::CompteSansPrivileges,
                     tests::CompteSansPrivileges) != 0)) {
      ::_exit(2);
    }
    // "=" marks an answer and "-" marks none, so an empty folder name ("=") stays distinct from no
    // folder ("-").
    const auto reponse = AQuestion();
    const std::string texte = reponse ? "=" + VersUtf8(*reponse) : "-";
    // A short write exits with 3, which the parent treats as failure.
    const bool ecrit =
        ::write(tube[1], texte.data(), texte.size()) == static_cast<ssize_t>(texte.size());
    ::_exit(ecrit ? 0 : 3);
  }
  ::close(tube[1]);
  std::string texte;
  char tampon[256];
  // The read loop ends when read returns 0. That happens once the child exits, because the parent
  // has already closed its own write end.
  for (ssize_t lus; (lus = ::read(tube[0], tampon, sizeof tampon)) > 0;) {
    texte.append(tampon, static_cast<std::size_t>(lus));
  }
  ::close(tube[0]);
  int etat = 0;
  ::waitpid(enfant, &etat, 0);
  // A crash, a non-zero exit or no bytes at all throws rather than passing as an answer.
  if (!WIFEXITED(etat) || WEXITSTATUS(etat) != 0 || texte.empty()) {
    throw std::runtime_error("l'enfant a échoué");
  }
  if (texte == "-") return std::nullopt;
  // substr(1) drops the "=" marker before the UTF-8 is converted.
  return DepuisUtf8(texte.substr(1));
}

// Variable, DonneesXdg and Personnel give KV_DONNEES_COMMUNES, XDG_DATA_HOME and HOME; the last
// two fields give the answer expected for root and for every other account.
struct TypeCasCommunes {
  const char* Nom;
  std::optional<std::string> Variable;
  std::optional<std::string> DonneesXdg;
  std::optional<std::string> Personnel;
  std::u16string AttenduAdministrateur;
  std::u16string AttenduCompte;  // for any other account
};

class DossierCommun : public testing::TestWithParam<TypeCasCommunes> {};

// Every account can create a folder in the common data folder: /var/lib for
// the administrator only, the account's own data folder for the others.
TEST_P(DossierCommun, UnDossierOuLeCompteEcrit) {
  const TVariable variable("KV_DONNEES_COMMUNES", GetParam().Variable);
  const TVariable donnees("XDG_DATA_HOME", GetParam().DonneesXdg);
  const TVariable personnel("HOME", GetParam().Personnel);
  // The root answer can only be checked when the tests really run as root. The ordinary answer is
  // checked in every run.
  if (::geteuid() == 0) {
    EXPECT_EQ(DossierDonneesCommunes(), GetParam().AttenduAdministrateur) << "as root";
  }
  EXPECT_EQ(CommeCompteOrdinaire(&DossierDonneesCommunes), GetParam().AttenduCompte)
      << "as an ordinary account";
}

// An absolute KV_DONNEES_COMMUNES wins for everyone. Without one, root gets /var/lib and other
// accounts get an absolute XDG_DATA_HOME, else HOME plus ".local/share" ("/h/" gives
// "/h/.local/share").
INSTANTIATE_TEST_SUITE_P(Cas, DossierCommun,
                         testing::Values(TypeCasCommunes{"Variable", "/srv/communes", "/x/d", "/h",
                                                         u"/srv/communes", u"/srv/communes"},
                                         TypeCasCommunes{"SansVariable", std::nullopt, "/x/d", "/h",
                                                         u"/var/lib", u"/x/d"},
                                         TypeCasCommunes{"VariableVide", "", std::nullopt, "/h",
                                                         u"/var/lib", u"/h/.local/share"},
                                         TypeCasCommunes{"VariableRelative", "relatif", "relatif",
                                                         "/h/", u"/var/lib", u"/h/.local/share"},
                                         TypeCasCommunes{"VariableNonUtf8", "/x/\xFF", "", "/h",
                                                         u"/var/lib", u"/h/.local/share"}),
                         [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

// Fichier is the exact content written to user-dirs.dirs; Attendu is nullopt when no documents
// folder can be given.
struct TypeCasDocuments {
  const char* Nom;
  std::optional<std::string> Fichier;  // user-dirs.dirs, when there is one
  std::optional<std::string> Personnel;
  std::optional<std::u16string> Attendu;
};

// The configuration folder is a temporary one, where the case puts its
// user-dirs.dirs.
class DossierDocumentsXdg : public testing::TestWithParam<TypeCasDocuments> {};

TEST_P(DossierDocumentsXdg, LeFichierDesDossiersDeLUtilisateurPuisLeDossierPersonnel) {
  const tests::TDossierTemporaire dossier;
  const TVariable xdg("XDG_CONFIG_HOME", dossier.Chemin().string());
  const TVariable personnel("HOME", GetParam().Personnel);
  // The file is written in binary so that its bytes, including non-UTF-8 ones, reach the reader as
  // given.
  if (GetParam().Fichier) {
    std::ofstream(dossier.Chemin() / "user-dirs.dirs", std::ios::binary) << *GetParam().Fichier;
  }
  EXPECT_EQ(DossierDocuments(), GetParam().Attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, DossierDocumentsXdg,
    testing::Values(
        TypeCasDocuments{"SansFichier", std::nullopt, "/h", u"/h/Documents"},
        TypeCasDocuments{"SansFichierBarreFinale", std::nullopt, "/h/", u"/h/Documents"},
        TypeCasDocuments{"SousLeDossierPersonnel", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/h",
                         u"/h/Docs"},
        TypeCasDocuments{"Absolu", "XDG_DOCUMENTS_DIR=\"/data/docs\"\n", std::nullopt,
                         u"/data/docs"},
        TypeCasDocuments{"LaDerniereLigneCompte",
                         "XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n", "/h",
                         u"/h/b"},
        TypeCasDocuments{"CommentairesEtAutresDossiers",
                         "# XDG_DOCUMENTS_DIR=\"/commentaire\"\nXDG_MUSIC_DIR=\"/musique\"\n"
                         "  XDG_DOCUMENTS_DIR=\"$HOME/D\"\n",
                         "/h", u"/h/D"},
        TypeCasDocuments{"Echappements", "XDG_DOCUMENTS_DIR=\"$HOME/Mes \\\"docs\\\" \\\\ \"\n",
                         "/h", u"/h/Mes \"docs\" \\ "},
        TypeCasDocuments{"NonAscii", "XDG_DOCUMENTS_DIR=\"$HOME/T\xC3\xA9l\xC3\xA9\"", "/h",
                         u"/h/T\u00E9l\u00E9"},
        TypeCasDocuments{"LeDossierPersonnelLuiMeme", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/h/",
                         u"/h"},
        TypeCasDocuments{"Relatif", "XDG_DOCUMENTS_DIR=\"Docs\"\n", "/h", u"/h/Documents"},
        TypeCasDocuments{"AutreVariable", "XDG_DOCUMENTS_DIR=\"$HOMEDIR/x\"\n", "/h",
                         u"/h/Documents"},
        TypeCasDocuments{"SansGuillemets", "XDG_DOCUMENTS_DIR=/x\n", "/h", u"/h/Documents"},
        TypeCasDocuments{"GuillemetNonFerme", "XDG_DOCUMENTS_DIR=\"/x\n", "/h", u"/h/Documents"},
        TypeCasDocuments{"NonUtf8", "XDG_DOCUMENTS_DIR=\"/x\xFF\"\n", "/h", u"/h/Documents"},
        TypeCasDocuments{"SansDossierPersonnel", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", std::nullopt,
                         std::nullopt},
        TypeCasDocuments{"DossierPersonnelRelatif", std::nullopt, "h", std::nullopt}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

// What stands at user-dirs.dirs comes from the user's environment: none of
// these may hang the reader or fill its memory, and none gives a folder.
enum class TypeHostile : std::uint8_t { hTube, hZeros, hGeant, hDossier };

class UserDirsHostile : public testing::TestWithParam<TypeHostile> {};

// HOME is fixed at "/h", so each hostile file must lead to "/h/Documents".
TEST_P(UserDirsHostile, DonneLeDossierPersonnelSansAttendre) {
  const tests::TDossierTemporaire dossier;
  const TVariable xdg("XDG_CONFIG_HOME", dossier.Chemin().string());
  const TVariable personnel("HOME", "/h");
  const auto fichier = dossier.Chemin() / "user-dirs.dirs";
  switch (GetParam()) {
    case TypeHostile::hTube:
      // Opening a FIFO for reading blocks until a writer appears, so a reader that opens it
      // without checking would hang.
      ASSERT_EQ(::mkfifo(fichier.c_str(), 0600), 0);
      break;
    case TypeHostile::hZeros:
      if (!std::filesystem::is_character_file("/dev/zero")) {
        GTEST_SKIP() << "this machine has no /dev/zero (a container may lack it)";
      }
      // A symlink to /dev/zero offers endless bytes, so a reader without a size limit would fill
      // its memory.
      std::filesystem::create_symlink("/dev/zero", fichier);
      break;
    case TypeHostile::hGeant: {
      // A valid line, then more than any such file holds.
      std::ofstream sortie(fichier, std::ios::binary);
      // The 1 MiB tail comes after a valid line, yet "/geant" must not be returned: the whole file
      // is rejected for its size, not read up to its first line.
      sortie << "XDG_DOCUMENTS_DIR=\"/geant\"\n" << std::string(1 << 20, '#') << "\n";
      break;
    }
    case TypeHostile::hDossier:
      std::filesystem::create_directory(fichier);
      break;
  }
  // The two-second bound turns a blocking open into a failure instead of a test that never ends.
  const auto debut = std::chrono::steady_clock::now();
  EXPECT_EQ(DossierDocuments(), u"/h/Documents") << "what is not a small regular file is ignored";
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(2))
      << "the read waited on what is not a regular file";
}

INSTANTIATE_TEST_SUITE_P(Cas, UserDirsHostile,
                         testing::Values(TypeHostile::hTube, TypeHostile::hZeros,
                                         TypeHostile::hGeant, TypeHostile::hDossier));

TEST(DossierTemporaire, LeRepliEstTmp) { EXPECT_EQ(DossierTemporaireParDefaut(), u"/tmp"); }

}  // namespace
}  // namespace kv::plateforme
