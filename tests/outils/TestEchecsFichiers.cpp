// The file-system failure helper on bodies that make their calls directly:
// every call is a failure point, and the faults it is meant to find are found.

#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "commun/Exception.h"
#include "outils/DossierTemporaire.h"
#include "outils/EchecsFichiers.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

fs::path GDossier;

void Rien() {}
void Accepter(const TypeExecutionSousEchec&) {}

// A call made again while interrupted.
template <class TypeAppel>
auto Repris(TypeAppel AAppel) {
  auto resultat = AAppel();
  while (resultat == -1 && errno == EINTR) resultat = AAppel();
  return resultat;
}

// One call of each kind, each failure reported as the framework's.
void ChaqueAppel() {
  const std::string dossier = (GDossier / "d").string();
  const std::string fichier = (GDossier / "f").string();
  fs::remove_all(GDossier / "d");
  fs::remove(GDossier / "g");
  if (::mkdir(dossier.c_str(), 0777) != 0) throw Exception(u"mkdir");
  const int descripteur =
      Repris([&] { return ::open(fichier.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666); });
  if (descripteur < 0) throw Exception(u"open");
  const bool ecrit = Repris([&] { return ::write(descripteur, "x", 1); }) == 1 &&
                     Repris([&] { return ::fsync(descripteur); }) == 0 &&
                     Repris([&] { return ::flock(descripteur, LOCK_EX); }) == 0;
  ::close(descripteur);
  if (!ecrit) throw Exception(u"write");
  if (::rename(fichier.c_str(), (GDossier / "g").string().c_str()) != 0) throw Exception(u"rename");
}

TEST(EchecsFichiers, ChaqueAppelEchoueAvecChaqueErreur) {
  const tests::TDossierTemporaire dossier;
  GDossier = dossier.Chemin();
  std::map<std::string, int> echecs;
  const TypeBilanEchecsFichiers bilan =
      SimulerEchecsFichiers(Rien, ChaqueAppel, [&](const TypeExecutionSousEchec& AExecution) {
        if (AExecution.Echoue) ++echecs[NomAppel(*AExecution.Echoue)];
      });
  EXPECT_EQ(bilan.Points, 6u) << "mkdir, open, write, fsync, flock and rename are the points";
  EXPECT_EQ(bilan.Executions, 4u * 6u) << "each point under each of the four errors";
  // EINTR is not planned for rename and mkdir, which a signal does not interrupt.
  const std::map<std::string, int> attendus = {{"mkdir", 3}, {"open", 4},  {"write", 4},
                                               {"fsync", 4}, {"flock", 4}, {"rename", 3}};
  EXPECT_EQ(echecs, attendus) << "not every call failed with every error";
}

// The faults the helper is there to find.
void OuvrirSansFermer() {
  const std::string fichier = (GDossier / "f").string();
  const int descripteur = ::open(fichier.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (descripteur < 0) throw Exception(u"open");
  if (::write(descripteur, "x", 1) != 1) throw Exception(u"write");  // the descriptor stays open
  ::close(descripteur);
}

void SansReprise() {
  const int descripteur = ::open((GDossier / "f").string().c_str(), O_RDONLY | O_CREAT, 0666);
  if (descripteur < 0) throw Exception(u"open");
  ::close(descripteur);
}

void EchecHorsCadriciel() {
  if (::mkdir((GDossier / "e").string().c_str(), 0777) != 0 && errno != EEXIST) throw 1;
}

// The messages of the test failures that a simulation of ACorps reports.
std::vector<std::string> Echecs(void (*ACorps)()) {
  testing::TestPartResultArray resultats;
  {
    const testing::ScopedFakeTestPartResultReporter rapporteur(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &resultats);
    SimulerEchecsFichiers(Rien, ACorps, Accepter);
  }
  std::vector<std::string> messages;
  for (int i = 0; i < resultats.size(); ++i) {
    messages.emplace_back(resultats.GetTestPartResult(i).message());
  }
  return messages;
}

bool Contient(const std::vector<std::string>& AMessages, const std::string& ATexte) {
  for (const std::string& message : AMessages) {
    if (message.find(ATexte) != std::string::npos) return true;
  }
  return false;
}

TEST(EchecsFichiers, LesFautesSontSignalees) {
  const tests::TDossierTemporaire dossier;
  GDossier = dossier.Chemin();
  EXPECT_TRUE(Contient(Echecs(OuvrirSansFermer),
                       "descriptors leaked with call 2 (write) failing with ENOSPC"))
      << "a descriptor left open on failure went unseen";
  EXPECT_TRUE(
      Contient(Echecs(SansReprise), "an interrupted call was not made again: call 1 (open)"))
      << "an interrupted open given up went unseen";
  EXPECT_TRUE(Contient(Echecs(EchecHorsCadriciel), "an exception that is not the framework's"))
      << "a failure reported other than as the framework's went unseen";
  EXPECT_TRUE(Echecs(ChaqueAppel).empty()) << "a body without fault was reported";
}

}  // namespace
}  // namespace kv::test
