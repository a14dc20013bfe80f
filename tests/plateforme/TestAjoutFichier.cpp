// Appending under a lock that another program holds: the wait is bounded, the
// line held back is lost whole, and the lock released lets lines through again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "outils/DossierTemporaire.h"
#include "plateforme/AjoutFichier.h"
#include "plateforme/Texte.h"

namespace kv {
namespace {

using plateforme::TAjoutFichier;
using Horloge = std::chrono::steady_clock;

std::string Contenu(const std::filesystem::path& AChemin) {
  std::ifstream fichier(AChemin, std::ios::binary);
  std::ostringstream texte;
  texte << fichier.rdbuf();
  return texte.str();
}

TEST(AjoutFichier, UnVerrouTenuAilleursCouteLaLigneEtNonLeProgramme) {
  tests::TDossierTemporaire dossier;
  const auto chemin = dossier.Chemin() / "trace.txt";
  const std::u16string nom = plateforme::DepuisUtf8(chemin.string());
  TAjoutFichier ajout;
  ASSERT_TRUE(ajout.Ajouter(nom, u"avant\n"));

  // Reading is all another account needs to take the lock.
  const int autre = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(autre, 0);
  ASSERT_EQ(::flock(autre, LOCK_EX), 0);

  const auto debut = Horloge::now();
  EXPECT_FALSE(ajout.Ajouter(nom, u"retenue\n")) << "a line that cannot get the lock is refused";
  const auto premiere = Horloge::now() - debut;
  EXPECT_GE(premiere, TAjoutFichier::AttenteMaxVerrou) << "the holder is waited for first";
  EXPECT_LT(premiere, 4 * TAjoutFichier::AttenteMaxVerrou) << "but not for ever";

  const auto suite = Horloge::now();
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(ajout.Ajouter(nom, u"retenue\n"));
  EXPECT_LT(Horloge::now() - suite, TAjoutFichier::AttenteMaxVerrou)
      << "once the lock was found held, the next lines do not wait again";

  ::close(autre);
  EXPECT_TRUE(ajout.Ajouter(nom, u"apres\n")) << "the released lock lets lines through";
  EXPECT_EQ(Contenu(chemin), "avant\napres\n") << "lines held back leave nothing in the file";
}

}  // namespace
}  // namespace kv
