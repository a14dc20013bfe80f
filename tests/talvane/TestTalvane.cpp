// The built tool, run as a child process against a temporary configuration
// folder. When the tests run as root the child runs as an unprivileged account,
// so that rights are checked as they are for an ordinary user.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "outils/DossierTemporaire.h"
#include "outils/ProcessusEnfant.h"

namespace {

namespace fs = std::filesystem;
using kv::tests::TypeLancement;
using kv::tests::TypeResultat;

const std::string Cree = "Le dossier a été créé avec succès.";
const std::string Existe = "Le dossier existe déjà, opération terminée avec succès.";
const std::string Echec = "Erreur : la création du dossier a échoué.";
const std::string Invite = "Appuyez sur Entrée pour quitter...\n";

std::string Sortie(const std::string& ACible, const std::string& ABase, const std::string& AIssue) {
  return "Le dossier à créer est \"" + ACible + "\" (basé sur " + ABase + ")\n" + AIssue + "\n" +
         Invite;
}

std::string ViaDossierConnu(const fs::path& ACible, const std::string& AIssue) {
  return Sortie(ACible.string(), "FOLDERID_RoamingAppData", AIssue);
}

class Talvane : public testing::Test {
 protected:
  Talvane() {
    FLancement.Executable = TALVANE_EXECUTABLE;
    FLancement.SansPrivileges = true;
    FLancement.TexteEntree = "\n";
    Configuration(Racine() / "cfg");
  }

  const fs::path& Racine() const { return FDossier.Chemin(); }

  // Besides the configuration and home folders, everything the framework
  // takes from the environment is in the temporary folder: the tool's
  // initialisation persists the folder overrides into the machine's hive.
  void Configuration(std::optional<fs::path> AXdg, std::optional<fs::path> APersonnel = {}) {
    const auto texte = [](const std::optional<fs::path>& AChemin) -> std::optional<std::string> {
      if (!AChemin) return std::nullopt;
      return AChemin->string();
    };
    FLancement.Environnement = {{"XDG_CONFIG_HOME", texte(AXdg)},
                                {"HOME", texte(APersonnel)},
                                {"KV_REGISTRE_MACHINE", (Racine() / "machine").string()},
                                {"KV_REGISTRE_UTILISATEUR", (Racine() / "utilisateur").string()},
                                {"KV_DONNEES_COMMUNES", (Racine() / "communes").string()},
                                {"TEMP", (Racine() / "temp").string()}};
  }

  TypeResultat Lancer() {
    FDossier.DonnerAuCompteSansPrivileges();
    const TypeResultat resultat = kv::tests::Lancer(FLancement);
    EXPECT_FALSE(resultat.DelaiDepasse) << "the tool did not end";
    return resultat;
  }

  static std::string Lire(const fs::path& AChemin) {
    std::ifstream fichier(AChemin, std::ios::binary);
    std::ostringstream contenu;
    contenu << fichier.rdbuf();
    return contenu.str();
  }

  void CreerFichier(const fs::path& AChemin) const {
    fs::create_directories(AChemin.parent_path());
    std::ofstream(AChemin) << "contenu";
  }

  kv::tests::TDossierTemporaire FDossier;
  TypeLancement FLancement;
};

TEST_F(Talvane, CreeLeDossierEtSesParents) {
  const fs::path cible = Racine() / "cfg/Microsoft/Spelling/";
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie, ViaDossierConnu(cible, Cree));
  EXPECT_EQ(resultat.Erreur, "");
  EXPECT_EQ(resultat.CodeSortie, 0);
  EXPECT_TRUE(fs::is_directory(cible));
}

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

TEST_F(Talvane, DossierDejaPresent) {
  const fs::path cible = Racine() / "cfg/Microsoft/Spelling/";
  fs::create_directories(cible);
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie, ViaDossierConnu(cible, Existe));
  EXPECT_EQ(resultat.CodeSortie, 0);
  EXPECT_TRUE(fs::is_empty(cible));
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
                                         TypeObstacle{"Dossier", "cfg/Microsoft/Spelling"},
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
  EXPECT_EQ(resultat.Sortie, ViaDossierConnu(Racine() / "cfg/Microsoft/Spelling/", Cree));
  EXPECT_EQ(resultat.CodeSortie, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, FinDEntree,
    testing::Values(TypeEntree{"TubeFermeVide", TypeLancement::TypeEntree::Tube, ""},
                    TypeEntree{"LigneSansFin", TypeLancement::TypeEntree::Tube, "abc"},
                    TypeEntree{"EntreeAbsente", TypeLancement::TypeEntree::Fermee, ""},
                    TypeEntree{"NonBloquanteVide", TypeLancement::TypeEntree::TubeNonBloquant, ""},
                    // No person types a line that long: the read gives up.
                    TypeEntree{"OctetsSansFin", TypeLancement::TypeEntree::SansFin, ""}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

class AttenteEntree : public Talvane,
                      public testing::WithParamInterface<TypeLancement::TypeEntree> {};

TEST_P(AttenteEntree, LOutilAttendUneLigne) {
  FLancement.Entree = GetParam();
  FLancement.DelaiAvantEntree = std::chrono::milliseconds(500);
  const TypeResultat resultat = Lancer();
  EXPECT_FALSE(resultat.TermineAvantEntree);
  EXPECT_EQ(resultat.Sortie, ViaDossierConnu(Racine() / "cfg/Microsoft/Spelling/", Cree));
  EXPECT_EQ(resultat.CodeSortie, 0);
}

INSTANTIATE_TEST_SUITE_P(Cas, AttenteEntree,
                         testing::Values(TypeLancement::TypeEntree::Tube,
                                         TypeLancement::TypeEntree::TubeNonBloquant));

// Tools that find a process by name (ps, pgrep -x, killall) read its kernel
// name, which naming the main thread must leave alone.
TEST_F(Talvane, LeProcessusGardeSonNomPendantLAttente) {
  std::string nom;
  FLancement.EntreeApres = Invite;
  FLancement.AvantEntree = [&](pid_t AEnfant) {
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
  FLancement.FichierSortie = "/dev/full";
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Erreur,
            "Échec - [EInOutError] Échec de l'écriture sur la sortie standard : "
            "No space left on device\n");
  EXPECT_EQ(resultat.CodeSortie, 2);
}

}  // namespace
