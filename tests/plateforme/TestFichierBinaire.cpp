// A file's bytes at given offsets, and what is refused at opening.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "outils/DossierTemporaire.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/FichierBinaire.h"

namespace kv::plateforme {
namespace {

namespace fs = std::filesystem;
using enum TypeOuvertureFichier;

TEST(FichierBinaire, EcritEtLitAuxPositionsDonneesEnAgrandissantLeFichier) {
  tests::TDossierTemporaire dossier;
  const std::u16string chemin = (dossier.Chemin() / "f.bin").u16string();
  TFichierBinaire fichier;
  ASSERT_TRUE(fichier.Ouvrir(chemin, ofCreation)) << DerniereErreurSysteme();
  EXPECT_EQ(fichier.Taille(), 0);
  ASSERT_TRUE(fichier.EcrireA(10, "fin", 3)) << "writing past the end grows the file";
  ASSERT_TRUE(fichier.EcrireA(0, "debut", 5));
  EXPECT_EQ(fichier.Taille(), 13);

  char lu[16] = {};
  EXPECT_EQ(fichier.LireA(0, lu, sizeof lu), 13) << "fewer bytes only at the end of the file";
  EXPECT_EQ(std::string(lu, 13), std::string("debut\0\0\0\0\0fin", 13)) << "the gap reads as zeros";
  EXPECT_EQ(fichier.LireA(13, lu, sizeof lu), 0) << "nothing past the end";
  fichier.Fermer();
  EXPECT_FALSE(fichier.EstOuvert());

  ASSERT_TRUE(fichier.Ouvrir(chemin, ofLectureEcriture));
  EXPECT_EQ(fichier.Taille(), 13) << "opening for writing keeps the bytes";
  ASSERT_TRUE(fichier.Ouvrir(chemin, ofCreation));
  EXPECT_EQ(fichier.Taille(), 0) << "creation empties an existing file";
}

// Read-only opening neither creates nor writes.
TEST(FichierBinaire, LaLectureSeuleNeCreeNiNEcrit) {
  tests::TDossierTemporaire dossier;
  const fs::path chemin = dossier.Chemin() / "f.bin";
  TFichierBinaire fichier;
  EXPECT_FALSE(fichier.Ouvrir(chemin.u16string(), ofLecture));
  EXPECT_NE(DerniereErreurSysteme(), 0) << "the reason is left as the last error";
  EXPECT_FALSE(fs::exists(chemin)) << "reading created the file";

  { std::ofstream(chemin, std::ios::binary) << "abc"; }
  ASSERT_TRUE(fichier.Ouvrir(chemin.u16string(), ofLecture));
  EXPECT_FALSE(fichier.EcrireA(0, "x", 1)) << "a read-only file took a write";
  char lu[3] = {};
  EXPECT_EQ(fichier.LireA(0, lu, 3), 3);
  EXPECT_EQ(std::memcmp(lu, "abc", 3), 0);
}

TEST(FichierBinaire, UnDossierOuUnNomInutilisableEstRefuse) {
  tests::TDossierTemporaire dossier;
  TFichierBinaire fichier;
  for (const auto ouverture : {ofLecture, ofLectureEcriture}) {
    EXPECT_FALSE(fichier.Ouvrir(dossier.Chemin().u16string(), ouverture)) << "a folder was opened";
    EXPECT_FALSE(fichier.EstOuvert());
  }
  using namespace std::string_literals;
  const std::u16string avecNul = (dossier.Chemin() / "f").u16string() + u"\0x"s;
  EXPECT_FALSE(fichier.Ouvrir(avecNul, ofCreation)) << "a name cut short at its NUL was used";
  EXPECT_TRUE(fs::is_empty(dossier.Chemin()));
}

}  // namespace
}  // namespace kv::plateforme
