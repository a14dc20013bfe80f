// The tool's cases that only this system has: the folders it takes from the
// environment (XDG_CONFIG_HOME, HOME, the account database), the hive files,
// the umask, paths longer than PATH_MAX, the process's kernel name and a full
// disk.

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <string>

#include "FixtureTalvane.h"

namespace talvane::tests {
namespace {

// The special folders persist the (empty) list of overrides while the tool
// initialises: the key is in the machine hive given to the child.
TEST_F(Talvane, LesSurchargesVontDansLaRucheDonnee) {
  EXPECT_EQ(Lancer().CodeSortie, 0);
  EXPECT_EQ(Lire(Racine() / "machine/registre.kvr"),
            "kvr 1\n[\"SOFTWARE\\\\Korvel\\\\SurchargeRepertoiresWindows\"]\n");
}

// A hive the tool may not write leaves the overrides in memory: the tool
// still runs.
TEST_F(Talvane, UneRucheInaccessibleNEmpechePasLOutil) {
  CreerFichier(Racine() / "machine");
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie, ViaDossierConnu(Racine() / "cfg/Microsoft/Spelling/", Cree));
  EXPECT_EQ(resultat.Erreur, "");
  EXPECT_EQ(resultat.CodeSortie, 0);
}

// A machine hive that another account or a damaged disk made: the overrides
// are neither read nor written, and the tool does its work all the same.
TEST_F(Talvane, UneRucheHostileNEmpechePasLOutil) {
  std::string profonde = "kvr 1\n[\"k";
  for (int i = 0; i < 1000000; ++i) profonde += "\\\\k";
  profonde += "\"]\n";
  fs::create_directories(Racine() / "machine");
  std::ofstream(Racine() / "machine/registre.kvr", std::ios::binary) << profonde;
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie, ViaDossierConnu(Racine() / "cfg/Microsoft/Spelling/", Cree))
      << resultat.Erreur;
  EXPECT_EQ(resultat.CodeSortie, 0) << "a key a million levels deep stopped the tool";
  EXPECT_EQ(Lire(Racine() / "machine/registre.kvr"), profonde) << "a damaged hive was replaced";
}

// Once the overrides' key is in the machine hive, a start writes nothing there
// and so never waits for the hive's lock, whoever holds it.
TEST_F(Talvane, UnVerrouTenuSurLaRucheNArretePasLeDemarrage) {
  ASSERT_EQ(Lancer().CodeSortie, 0);
  const fs::path verrou = Racine() / "machine/registre.kvr.verrou";
  const int tenu = ::open(verrou.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(tenu, 0);
  ASSERT_EQ(::flock(tenu, LOCK_EX), 0);
  const auto debut = std::chrono::steady_clock::now();
  const TypeResultat resultat = Lancer();
  const auto duree = std::chrono::steady_clock::now() - debut;
  ::close(tenu);
  EXPECT_EQ(resultat.Sortie, ViaDossierConnu(Racine() / "cfg/Microsoft/Spelling/", Existe));
  EXPECT_EQ(resultat.CodeSortie, 0);
  EXPECT_LT(duree, std::chrono::seconds(5)) << "the start waited for the hive's lock";
}

TEST_F(Talvane, SansXdgLaBaseEstLeDossierPersonnel) {
  Configuration(std::nullopt, Racine());
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie, ViaDossierConnu(Racine() / ".config/Microsoft/Spelling/", Cree));
  EXPECT_TRUE(fs::is_directory(Racine() / ".config/Microsoft/Spelling"));
}

TEST_F(Talvane, BaseAvecSeparateurFinalEtNomNonAscii) {
  Configuration(Racine() / "Données été/");
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie, ViaDossierConnu(Racine() / "Données été/Microsoft/Spelling/", Cree));
  EXPECT_TRUE(fs::is_directory(Racine() / "Données été/Microsoft/Spelling"));
}

// As "mkdir -p" does, the parents made on the way stay usable by their owner
// under a umask that takes the owner's write right away.
TEST_F(Talvane, CreeLeDossierSousUnMasqueStrict) {
  FLancement.Masque = 0277;
  const fs::path cible = Racine() / "cfg/Microsoft/Spelling/";
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie, ViaDossierConnu(cible, Cree)) << resultat.Erreur;
  EXPECT_EQ(resultat.CodeSortie, 0);
  EXPECT_TRUE(fs::is_directory(cible));
}

// The folder is made one level inside the other, so a base longer than the
// system's limit for whole paths is no obstacle.
TEST_F(Talvane, CreeLeDossierSousUneBasePlusLongueQuePathMax) {
  fs::path base = Racine() / "cfg";
  const std::string niveau(200, 'n');
  while (base.string().size() <= PATH_MAX) base /= niveau;
  Configuration(base);
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie, ViaDossierConnu(base / "Microsoft/Spelling/", Cree))
      << resultat.Erreur;
  EXPECT_EQ(resultat.CodeSortie, 0);
}

struct TypeObstacle {
  const char* Nom;
  const char* Fichier;  // a file where a folder of the target should be
};

class CreationRefusee : public Talvane, public testing::WithParamInterface<TypeObstacle> {};

TEST_P(CreationRefusee, UnFichierSurLeChemin) {
  const fs::path fichier = Racine() / GetParam().Fichier;
  CreerFichier(fichier);
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie, ViaDossierConnu(Racine() / "cfg/Microsoft/Spelling/", Echec));
  EXPECT_EQ(resultat.CodeSortie, 0) << "a failed creation is reported by message only";
  EXPECT_TRUE(fs::is_regular_file(fichier));
}

INSTANTIATE_TEST_SUITE_P(Cas, CreationRefusee,
                         testing::Values(TypeObstacle{"Parent", "cfg/Microsoft"},
                                         TypeObstacle{"Base", "cfg"}),
                         [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

TEST_F(Talvane, ParentEnLectureSeule) {
  fs::create_directories(Racine() / "cfg");
  fs::permissions(Racine() / "cfg", fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie, ViaDossierConnu(Racine() / "cfg/Microsoft/Spelling/", Echec));
  EXPECT_EQ(resultat.CodeSortie, 0);
  EXPECT_TRUE(fs::is_empty(Racine() / "cfg"));
}

// Without any configuration folder in the environment the tool falls back on
// the account database. Only an unprivileged child can be run so without
// touching a real home folder.
TEST_F(Talvane, RepliSurLeDossierDuCompte) {
  if (!kv::tests::EstAdministrateur()) GTEST_SKIP() << "needs root to run as another account";
  Configuration(std::nullopt, std::nullopt);
  const passwd* compte = ::getpwuid(kv::tests::CompteSansPrivileges);
  ASSERT_NE(compte, nullptr);
  const fs::path personnel = compte->pw_dir;
  ASSERT_FALSE(fs::exists(personnel)) << "the account's home must be absent for this case";

  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie,
            Sortie((personnel / ".config/Microsoft/Spelling/").string(), "CSIDL_APPDATA", Echec));
  EXPECT_EQ(resultat.CodeSortie, 0);
}

// A non-blocking input (which only pipes here can be) neither ends the wait
// early nor makes it spin: the tool still waits for its line.
TEST_F(Talvane, UneEntreeNonBloquanteAttendAussiUneLigne) {
  FLancement.Entree = TypeLancement::TypeEntree::TubeNonBloquant;
  FLancement.DelaiAvantEntree = std::chrono::milliseconds(500);
  const TypeResultat resultat = Lancer();
  EXPECT_FALSE(resultat.TermineAvantEntree);
  EXPECT_EQ(resultat.Sortie, Attendue(Cree));
  EXPECT_EQ(resultat.CodeSortie, 0);
}

TEST_F(Talvane, UneEntreeNonBloquanteVideTermineLAttente) {
  FLancement.Entree = TypeLancement::TypeEntree::TubeNonBloquant;
  FLancement.TexteEntree = "";
  FLancement.Delai = std::chrono::seconds(10);
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie, Attendue(Cree));
  EXPECT_EQ(resultat.CodeSortie, 0);
}

// Tools that find a process by name (ps, pgrep -x, killall) read its kernel
// name, which naming the main thread must leave alone.
TEST_F(Talvane, LeProcessusGardeSonNomPendantLAttente) {
  std::string nom;
  FLancement.EntreeApres = Invite + "\n";
  FLancement.AvantEntree = [&](kv::tests::TypeIdProcessus AEnfant) {
    nom = Lire("/proc/" + std::to_string(AEnfant) + "/comm");
  };
  const TypeResultat resultat = Lancer();
  EXPECT_FALSE(resultat.TermineAvantEntree) << "the tool must still be waiting for Enter";
  EXPECT_EQ(nom, "talvane\n") << "the waiting tool's process name was changed";
  EXPECT_EQ(resultat.CodeSortie, 0);
}

// Messages that cannot be written are not a success: the failure leaves the
// processing step and is reported with its exit code.
TEST_F(Talvane, SortieStandardPleine) {
  FLancement.SortiePleine = true;
  const TypeResultat resultat = Lancer();
  if (resultat.CodeSortie == kv::tests::CodeSansSortiePleine) {
    GTEST_SKIP() << "this system refuses the seccomp filter that fills standard output";
  }
  EXPECT_EQ(resultat.Erreur,
            "Échec - [EInOutError] Échec de l'écriture sur la sortie standard : "
            "No space left on device\n");
  EXPECT_EQ(resultat.CodeSortie, 2);
}

}  // namespace
}  // namespace talvane::tests
