// The tool's cases that only Windows has: the folder named after the account's
// roaming profile, which the child's environment does not move.

#include <string>

#include "DossierOrthographeReel.h"
#include "FixtureTalvane.h"

namespace talvane::tests {
namespace {

using kv::tests::TDossierOrthographeReel;

// The other tests compare the output with the written-out folder and guard the
// system's: both must be one.
TEST_F(Talvane, LeDossierConnuEstCeluiDuProfil) {
  const fs::path attendu = fs::u8path("C:\\users\\" + TDossierOrthographeReel::Compte() +
                                      "\\AppData\\Roaming\\Microsoft\\Spelling");
  EXPECT_EQ(Cible(), attendu) << "FOLDERID_RoamingAppData is not the account's roaming folder";
}

// FOLDERID_RoamingAppData comes from the profile, not from the variables that
// usually hold it: a child given other ones still makes the profile's folder.
TEST_F(Talvane, LesVariablesDuProfilNeDeplacentPasLeDossier) {
  FLancement.Environnement.push_back({"USERPROFILE", Racine().string()});
  FLancement.Environnement.push_back({"APPDATA", (Racine() / "AppData").string()});
  const TypeResultat resultat = Lancer();
  EXPECT_EQ(resultat.Sortie, Attendue(Cree));
  EXPECT_EQ(resultat.CodeSortie, 0);
  EXPECT_TRUE(fs::is_directory(Cible()));
  EXPECT_FALSE(fs::exists(Racine() / "AppData")) << "the folder went where APPDATA points";
}

}  // namespace
}  // namespace talvane::tests
