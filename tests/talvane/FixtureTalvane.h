#pragma once

// The built tool, run as a child process. Here it runs against a temporary
// configuration folder (and, when the tests run as root, as an unprivileged
// account, so that rights are checked as they are for an ordinary user). On
// Windows it runs in the profile's real roaming folder, which
// TDossierOrthographeReel keeps as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "outils/DossierTemporaire.h"
#include "outils/ProcessusEnfant.h"
#ifdef _WIN32
#include "DossierOrthographeReel.h"
#endif

namespace talvane::tests {

namespace fs = std::filesystem;
using kv::tests::TypeLancement;
using kv::tests::TypeResultat;

inline const std::string Cree = "Le dossier a été créé avec succès.";
inline const std::string Existe = "Le dossier existe déjà, opération terminée avec succès.";
inline const std::string Echec = "Erreur : la création du dossier a échoué.";
inline const std::string Invite = "Appuyez sur Entrée pour quitter...";

// The tool's whole standard output, lines ending as the system's console's.
inline std::string Sortie(const std::string& ACible, const std::string& ABase,
                          const std::string& AIssue) {
  return kv::tests::LignesConsole("Le dossier à créer est \"" + ACible + "\" (basé sur " + ABase +
                                  ")\n" + AIssue + "\n" + Invite + "\n");
}

inline std::string ViaDossierConnu(const fs::path& ACible, const std::string& AIssue) {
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

  // The folder the tool must make, without its final separator.
  fs::path Cible() const {
#ifdef _WIN32
    return FReel.Chemin();
#else
    return Racine() / "cfg/Microsoft/Spelling";
#endif
  }

  // The whole output of a run that handles Cible(), as the tool must write it.
  std::string Attendue(const std::string& AIssue) const {
#ifdef _WIN32
    // Written out, not taken from the system: the tool must name this folder.
    const std::string cible = "C:\\users\\" + kv::tests::TDossierOrthographeReel::Compte() +
                              "\\AppData\\Roaming\\Microsoft\\Spelling\\";
    return Sortie(cible, "FOLDERID_RoamingAppData", AIssue);
#else
    return ViaDossierConnu(Racine() / "cfg/Microsoft/Spelling/", AIssue);
#endif
  }

  // Besides the configuration and home folders, everything the framework
  // takes from the environment is in the temporary folder: the tool's
  // initialisation persists the folder overrides into the machine's hive.
  // (On Windows only TEMP counts among these.)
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

  static void CreerFichier(const fs::path& AChemin) {
    fs::create_directories(AChemin.parent_path());
    std::ofstream(AChemin) << "contenu";
  }

#ifdef _WIN32
  kv::tests::TDossierOrthographeReel FReel;
#endif
  kv::tests::TDossierTemporaire FDossier;
  TypeLancement FLancement;
};

}  // namespace talvane::tests
