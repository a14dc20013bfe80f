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

// Shared by the bodies below, which take no arguments; each test sets it to its own temporary
// folder before any simulation runs them.
fs::path GDossier;

// Empty callables, given to the simulation as its first and third arguments where a test has
// nothing to do there.
void Rien() {}
void Accepter(const TypeExecutionSousEchec&) {}

// A call made again while interrupted.
template <class TypeAppel>
auto Repris(TypeAppel AAppel) {
  // Calls AAppel again for as long as it returns -1 with errno EINTR. Any other result, whether
  // success or another error, is returned unchanged, so the caller still sees every real failure.
  auto resultat = AAppel();
  while (resultat == -1 && errno == EINTR) resultat = AAppel();
  return resultat;
}

// One call of each kind, each failure reported as the framework's.
void ChaqueAppel() {
  const std::string dossier = (GDossier / "d").string();
  const std::string fichier = (GDossier / "f").string();
  const std::string renomme = (GDossier / "g").string();
  // The body runs once for each failure point and error, and a run that stops early can leave d, f
  // or g behind. Removing them first keeps mkdir and open from meeting an earlier run's files.
  fs::remove_all(GDossier / "d");
  fs::remove(GDossier / "f");
  fs::remove(GDossier / "g");
  // Every failure is thrown as Exception. EchecHorsCadriciel shows that the helper reports any
  // other thrown type.
  if (::mkdir(dossier.c_str(), 0777) != 0) throw Exception(u"mkdir");
  const int descripteur =
      Repris([&] { return ::open(fichier.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666); });
  if (descripteur < 0) throw Exception(u"open");
  char octet = 0;
  struct stat etat {};
  // The && chain stops at the first call that fails, so a failure at any of these eight calls goes
  // straight to the close below. The count of interrupted closes in the test relies on this.
  const bool fait = Repris([&] { return ::write(descripteur, "x", 1); }) == 1 &&
                    ::lseek(descripteur, 0, SEEK_SET) == 0 &&
                    Repris([&] { return ::read(descripteur, &octet, 1); }) == 1 &&
                    Repris([&] { return ::ftruncate(descripteur, 1); }) == 0 &&
                    Repris([&] { return ::fchmod(descripteur, 0640); }) == 0 &&
                    ::fstat(descripteur, &etat) == 0 &&
                    Repris([&] { return ::fsync(descripteur); }) == 0 &&
                    Repris([&] { return ::flock(descripteur, LOCK_EX); }) == 0;
  // Gone whatever close answers: an interrupted one is not made again.
  const bool ferme = ::close(descripteur) == 0 || errno == EINTR;
  // A failed chain and a failed close both end the run with one Exception, and the close has
  // already been made either way.
  if (!fait || !ferme) throw Exception(u"descripteur");
  // Seven path calls come after the descriptor is gone. The first failure skips the rest, and the
  // next run's clean-up removes what is left.
  if (::stat(fichier.c_str(), &etat) != 0 ||
      ::faccessat(AT_FDCWD, fichier.c_str(), R_OK, AT_EACCESS) != 0 ||
      ::fchmodat(AT_FDCWD, fichier.c_str(), 0644, 0) != 0 ||
      ::fstatat(AT_FDCWD, fichier.c_str(), &etat, 0) != 0 ||
      ::rename(fichier.c_str(), renomme.c_str()) != 0 || ::unlink(renomme.c_str()) != 0 ||
      ::unlinkat(AT_FDCWD, dossier.c_str(), AT_REMOVEDIR) != 0) {
    throw Exception(u"chemin");
  }
}

TEST(EchecsFichiers, ChaqueAppelEchoueAvecChaqueErreur) {
  const tests::TDossierTemporaire dossier;
  GDossier = dossier.Chemin();
  std::map<std::string, int> echecs;
  std::map<std::string, int> interrompus;
  const TypeBilanEchecsFichiers bilan =
      SimulerEchecsFichiers(Rien, ChaqueAppel, [&](const TypeExecutionSousEchec& AExecution) {
        // A run with an interruption is counted only in interrompus, even when it also had a
        // failure.
        if (AExecution.Interrompu) {
          ++interrompus[NomAppel(*AExecution.Interrompu)];
        } else if (AExecution.Echoue) {
          ++echecs[NomAppel(*AExecution.Echoue)];
        }
      });
  // 18 = mkdir, open, the eight calls of the chain, close, and the seven path calls.
  EXPECT_EQ(bilan.Points, 18u) << "each call of the body is a point";
  // 4 × 18 = 72 runs, one for each error at each point.
  EXPECT_EQ(bilan.Executions, 4u * 18u) << "each point under each of the four errors";
  // EINTR is planned only for the calls that a signal interrupts.
  const std::map<std::string, int> attendus = {
      {"mkdir", 3},     {"open", 4},       {"write", 4},    {"lseek", 3},     {"read", 4},
      {"ftruncate", 4}, {"fchmod", 4 + 3}, {"stat", 3 * 3}, {"fsync", 4},     {"flock", 4},
      {"close", 4},     {"faccessat", 3},  {"rename", 3},   {"unlink", 3 * 2}};
  EXPECT_EQ(echecs, attendus) << "not every call failed with every error";
  // After each failure between open and close, the close that follows is
  // interrupted: the eight calls there, under the three errors other than EINTR.
  EXPECT_EQ(interrompus, (std::map<std::string, int>{{"close", 8 * 3}}))
      << "the calls after a failure were not interrupted in turn";
  // This must agree with the observer: 8 chain calls × 3 errors = 24.
  EXPECT_EQ(bilan.Interruptions, 8u * 3u);
}

// A full disk takes half of a write, then refuses the next one.
TEST(EchecsFichiers, UnDisquePleinCoupeLEcriture) {
  const tests::TDossierTemporaire dossier;
  const fs::path fichier = dossier.Chemin() / "f";
  const auto corps = [&] {
    const int descripteur =
        Repris([&] { return ::open(fichier.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666); });
    if (descripteur < 0) throw Exception(u"open");
    const ssize_t premiers = Repris([&] { return ::write(descripteur, "abcd", 4); });
    const ssize_t suivants = Repris([&] { return ::write(descripteur, "cd", 2); });
    // Saved before close, which may change errno.
    const int erreur = errno;
    ::close(descripteur);
    // Two outcomes pass. Either the first write returns 4, or it returns 2 (only "ab" taken), the
    // write of the remaining "cd" returns -1 and errno is ENOSPC. Anything else throws.
    if (premiers != 4 && (premiers != 2 || suivants != -1 || erreur != ENOSPC))
      throw Exception(u"écriture");
  };
  std::size_t coupees = 0;
  SimulerEchecsFichiers(Rien, corps, [&](const TypeExecutionSousEchec& AExecution) {
    // Keeps only the run where the write failing with ENOSPC is the second call, the first write,
    // open being call 1, and nothing is interrupted.
    if (AExecution.Echoue != TypeAppelFichier::Ecriture || AExecution.Erreur != ENOSPC) return;
    if (AExecution.Nieme != 2 || AExecution.Interruption != 0) return;
    ++coupees;
    EXPECT_EQ(Contenu(fichier), "ab") << "the first write was not cut in half";
  });
  // Exactly one run matches the filter above.
  EXPECT_EQ(coupees, 1u);
}

// The faults the helper is there to find.
void OuvrirSansFermer() {
  const std::string fichier = (GDossier / "f").string();
  const int descripteur = ::open(fichier.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (descripteur < 0) throw Exception(u"open");
  if (::write(descripteur, "x", 1) != 1) throw Exception(u"write");  // the descriptor stays open
  ::close(descripteur);
}

// open is called once. An EINTR there throws instead of being retried, and the test expects this
// to be reported for call 1.
void SansReprise() {
  const int descripteur = ::open((GDossier / "f").string().c_str(), O_RDONLY | O_CREAT, 0666);
  if (descripteur < 0) throw Exception(u"open");
  ::close(descripteur);
}

void FermerDeuxFois() {
  const int descripteur = ::open((GDossier / "f").string().c_str(), O_RDONLY | O_CREAT, 0666);
  if (descripteur < 0) throw Exception(u"open");
  // Each EINTR makes close run again on the same descriptor. The test expects the second close to
  // answer EBADF.
  while (::close(descripteur) != 0 && errno == EINTR) {
  }
}

// A failed write is forgiven once taken back, but the taking back is not made
// again when interrupted.
void ReprisePasReprise() {
  const int descripteur = ::open((GDossier / "f").string().c_str(), O_WRONLY | O_CREAT, 0666);
  if (descripteur < 0) throw Exception(u"open");
  // A failed write alone does not throw. Only when ftruncate fails too, EINTR included, does the
  // body throw, so an interruption at call 3 changes how the run ends.
  if (::write(descripteur, "x", 1) != 1 && ::ftruncate(descripteur, 0) != 0) {
    ::close(descripteur);
    throw Exception(u"ftruncate");
  }
  ::close(descripteur);
}

void EchecHorsCadriciel() {
  // EEXIST is let through because every run uses the same folder.
  if (::mkdir((GDossier / "e").string().c_str(), 0777) != 0 && errno != EEXIST) throw 1;
}

// The messages of the test failures that a simulation of ACorps reports.
std::vector<std::string> Echecs(void (*ACorps)()) {
  testing::TestPartResultArray resultats;
  {
    // On this thread, the fake reporter collects the failures the simulation reports into
    // resultats instead of failing this test. The braces end its scope before the results are
    // read.
    const testing::ScopedFakeTestPartResultReporter rapporteur(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &resultats);
    // Accepter checks nothing, so only the helper's own reports are collected.
    SimulerEchecsFichiers(Rien, ACorps, Accepter);
  }
  std::vector<std::string> messages;
  for (int i = 0; i < resultats.size(); ++i) {
    messages.emplace_back(resultats.GetTestPartResult(i).message());
  }
  return messages;
}

// Matches on a substring, since each expected text is only part of the full message.
bool Contient(const std::vector<std::string>& AMessages, const std::string& ATexte) {
  for (const std::string& message : AMessages) {
    if (message.find(ATexte) != std::string::npos) return true;
  }
  return false;
}

TEST(EchecsFichiers, LesFautesSontSignalees) {
  const tests::TDossierTemporaire dossier;
  // Must be set before Echecs runs any body that builds paths from it.
  GDossier = dossier.Chemin();
  EXPECT_TRUE(Contient(Echecs(OuvrirSansFermer),
                       "descriptors leaked with call 2 (write) failing with ENOSPC"))
      << "a descriptor left open on failure went unseen";
  EXPECT_TRUE(
      Contient(Echecs(SansReprise), "an interrupted call was not made again: call 1 (open)"))
      << "an interrupted open given up went unseen";
  EXPECT_TRUE(Contient(Echecs(FermerDeuxFois),
                       "a descriptor closed twice (close answered EBADF) with call 2 (close) "
                       "failing with EINTR"))
      << "a close made again after EINTR went unseen";
  EXPECT_TRUE(Contient(Echecs(ReprisePasReprise),
                       "an interruption after the failure changed how the body ended: call 2 "
                       "(write) failing with ENOSPC, then call 3 (ftruncate) interrupted"))
      << "an interruption while a failure was dealt with went unseen";
  EXPECT_TRUE(Contient(Echecs(EchecHorsCadriciel), "an exception that is not the framework's"))
      << "a failure reported other than as the framework's went unseen";
  // ChaqueAppel retries the calls it expects EINTR on and closes the descriptor on every path, so
  // nothing is reported for it.
  EXPECT_TRUE(Echecs(ChaqueAppel).empty()) << "a body without fault was reported";
}

}  // namespace
}  // namespace kv::test
