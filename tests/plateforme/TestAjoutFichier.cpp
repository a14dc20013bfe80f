// Appending under a lock that another program holds: the wait is bounded, the
// line held back is lost whole, and the lock released lets lines through again.

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "outils/DossierTemporaire.h"
#include "plateforme/AjoutFichier.h"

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

// The writers' lock taken by another program, through a handle of its own.
class TAutreEcrivain {
 public:
#ifdef _WIN32
  // Reading is all another account needs to take the lock.
  explicit TAutreEcrivain(const std::filesystem::path& AChemin)
      : FFichier(::CreateFileW(AChemin.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    OVERLAPPED position = Position();
    FTenu = FFichier != INVALID_HANDLE_VALUE &&
            ::LockFileEx(FFichier, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                         &position);
  }
  ~TAutreEcrivain() {
    if (FFichier != INVALID_HANDLE_VALUE) ::CloseHandle(FFichier);
  }
  bool Tenu() const { return FTenu; }

 private:
  static OVERLAPPED Position() {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(TAjoutFichier::PositionVerrouWindows & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(TAjoutFichier::PositionVerrouWindows >> 32);
    return position;
  }
  HANDLE FFichier;
#else
  // Reading is all another account needs to take the lock.
  explicit TAutreEcrivain(const std::filesystem::path& AChemin)
      : FFichier(::open(AChemin.c_str(), O_RDONLY | O_CLOEXEC)) {
    FTenu = FFichier >= 0 && ::flock(FFichier, LOCK_EX) == 0;
  }
  ~TAutreEcrivain() {
    if (FFichier >= 0) ::close(FFichier);
  }
  bool Tenu() const { return FTenu; }

 private:
  int FFichier;
#endif
  bool FTenu = false;
};

TEST(AjoutFichier, UnVerrouTenuAilleursCouteLaLigneEtNonLeProgramme) {
  tests::TDossierTemporaire dossier;
  const auto chemin = dossier.Chemin() / "trace.txt";
  const std::u16string nom = chemin.u16string();
  TAjoutFichier ajout;
  ASSERT_TRUE(ajout.Ajouter(nom, u"avant\n"));

  auto autre = std::make_unique<TAutreEcrivain>(chemin);
  ASSERT_TRUE(autre->Tenu()) << "the other writer could not take the lock";

  const auto debut = Horloge::now();
  EXPECT_FALSE(ajout.Ajouter(nom, u"retenue\n")) << "a line that cannot get the lock is refused";
  const auto premiere = Horloge::now() - debut;
  EXPECT_GE(premiere, TAjoutFichier::AttenteMaxVerrou) << "the holder is waited for first";
  EXPECT_LT(premiere, 4 * TAjoutFichier::AttenteMaxVerrou) << "but not for ever";

  const auto suite = Horloge::now();
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(ajout.Ajouter(nom, u"retenue\n"));
  EXPECT_LT(Horloge::now() - suite, TAjoutFichier::AttenteMaxVerrou)
      << "once the lock was found held, the next lines do not wait again";

  autre.reset();
  EXPECT_TRUE(ajout.Ajouter(nom, u"apres\n")) << "the released lock lets lines through";
  EXPECT_EQ(Contenu(chemin), "avant\napres\n") << "lines held back leave nothing in the file";
}

// The file stays open between lines; others may still read it and delete it,
// and the line after a deletion makes a new file rather than going nowhere.
TEST(AjoutFichier, LecteursEtEffaceursNeSontPasTenusALEcart) {
  tests::TDossierTemporaire dossier;
  const auto chemin = dossier.Chemin() / "trace.txt";
  TAjoutFichier ajout;
  ASSERT_TRUE(ajout.Ajouter(chemin.u16string(), u"un\n"));
  EXPECT_EQ(Contenu(chemin), "un\n") << "a reader must see the line at once";
  std::error_code erreur;
  EXPECT_TRUE(std::filesystem::remove(chemin, erreur)) << "the open trace kept a deleter out";
  std::this_thread::sleep_for(2 * TAjoutFichier::DelaiVerificationNom);
  EXPECT_TRUE(ajout.Ajouter(chemin.u16string(), u"deux\n"));
  EXPECT_EQ(Contenu(chemin), "deux\n") << "the line after the deletion must start a new file";
}

TEST(AjoutFichier, CreeLesDossiersManquantsEtRefuseUnDossierALaPlaceDuFichier) {
  tests::TDossierTemporaire dossier;
  const auto profond = dossier.Chemin() / "a" / "b" / "trace.txt";
  TAjoutFichier ajout;
  EXPECT_TRUE(ajout.Ajouter(profond.u16string(), u"x\n")) << "missing folders are made";
  EXPECT_EQ(Contenu(profond), "x\n");

  const auto occupe = dossier.Chemin() / "occupe";
  std::filesystem::create_directory(occupe);
  EXPECT_FALSE(ajout.Ajouter(occupe.u16string(), u"x\n")) << "only a regular file is written";
  EXPECT_TRUE(std::filesystem::is_empty(occupe));
}

}  // namespace
}  // namespace kv
