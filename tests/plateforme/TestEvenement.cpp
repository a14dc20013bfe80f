#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "plateforme/ErreurSysteme.h"
#include "plateforme/Evenement.h"

namespace kv::plateforme {
namespace {

using Horloge = std::chrono::steady_clock;
using std::chrono::milliseconds;

#ifndef _WIN32
// Every new descriptor fails with EMFILE while it lives: the soft limit is
// lowered to the lowest free descriptor, below which all are in use.
class TLimiteDescripteurs {
 public:
  TLimiteDescripteurs() {
    getrlimit(RLIMIT_NOFILE, &FAvant);
    const int libre = fcntl(0, F_DUPFD, 0);
    close(libre);
    rlimit limite = FAvant;
    limite.rlim_cur = static_cast<rlim_t>(libre);
    setrlimit(RLIMIT_NOFILE, &limite);
  }
  ~TLimiteDescripteurs() { setrlimit(RLIMIT_NOFILE, &FAvant); }
  TLimiteDescripteurs(const TLimiteDescripteurs&) = delete;
  TLimiteDescripteurs& operator=(const TLimiteDescripteurs&) = delete;

 private:
  rlimit FAvant{};
};
#endif

TEvenement NouvelEvenement() {
  std::optional<TEvenement> evenement = TEvenement::Creer();
  if (!evenement) throw std::runtime_error("l'événement n'a pu être créé");
  return std::move(*evenement);
}

TEST(Evenement, CreeNonSignale) {
  TEvenement evenement = NouvelEvenement();
  EXPECT_FALSE(evenement.Attendre(0)) << "a new event must not be set";
}

TEST(Evenement, UneAttenteQuiLeVoitLeRemetAZero) {
  TEvenement evenement = NouvelEvenement();
  evenement.Signaler();
  evenement.Signaler();  // setting a set event counts once
  EXPECT_TRUE(evenement.Attendre(0)) << "a set event must end the wait";
  EXPECT_FALSE(evenement.Attendre(0)) << "automatic reset: the wait must consume the setting";
}

TEST(Evenement, DelaiEcouleRepondFauxApresLeDelai) {
  TEvenement evenement = NouvelEvenement();
  const auto debut = Horloge::now();
  EXPECT_FALSE(evenement.Attendre(60));
  const auto duree = Horloge::now() - debut;
  EXPECT_GE(duree, milliseconds(60)) << "the wait ended before its delay";
  EXPECT_LT(duree, milliseconds(5000)) << "the wait outlasted its delay by far";
}

// A signal handled during the wait (no automatic restart) interrupts poll;
// the wait must go on to its deadline.
TEST(Evenement, UnSignalNAbregePasLAttente) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no POSIX signal to interrupt a wait with";
#else
  struct sigaction action {};
  struct sigaction avant {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &avant), 0);
  TEvenement evenement = NouvelEvenement();
  const pthread_t attendant = pthread_self();
  std::thread signaleur([attendant] {
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(milliseconds(20));
      pthread_kill(attendant, SIGUSR1);
    }
  });
  const auto debut = Horloge::now();
  const bool signale = evenement.Attendre(300);
  const auto duree = Horloge::now() - debut;
  signaleur.join();
  sigaction(SIGUSR1, &avant, nullptr);
  EXPECT_FALSE(signale) << "a signal is not the event";
  EXPECT_GE(duree, milliseconds(300)) << "a signal cut the wait short";
  EXPECT_LT(duree, milliseconds(5000)) << "the signals stretched the wait";
#endif
}

TEST(Evenement, UnAutreThreadReveilleUneAttenteInfinie) {
  TEvenement evenement = NouvelEvenement();
  std::thread reveil([&] {
    std::this_thread::sleep_for(milliseconds(50));
    evenement.Signaler();
  });
  const auto debut = Horloge::now();
  const bool signale = evenement.Attendre(TEvenement::DelaiInfini);
  const auto duree = Horloge::now() - debut;
  reveil.join();
  EXPECT_TRUE(signale) << "an infinite wait ends only when set";
  EXPECT_LT(duree, milliseconds(5000)) << "the wake-up from the other thread came late";
}

TEST(Evenement, DeplaceGardeLEvenementOuvert) {
  TEvenement premier = NouvelEvenement();
  TEvenement second = std::move(premier);
  second.Signaler();
  EXPECT_TRUE(second.Attendre(0)) << "the moved event must still work";
  premier = std::move(second);
  premier.Signaler();
  EXPECT_TRUE(premier.Attendre(0)) << "an event moved back must still work";
}

TEST(Evenement, CreationImpossibleLaisseLaRaisonDansLErreurSysteme) {
#ifdef _WIN32
  GTEST_SKIP() << "no per-process handle limit can be lowered on Windows to make the creation fail";
#else
  std::optional<TEvenement> evenement;
  int erreur = 0;
  {
    const TLimiteDescripteurs limite;
    errno = 0;
    evenement = TEvenement::Creer();
    erreur = DerniereErreurSysteme();
  }
  EXPECT_FALSE(evenement.has_value()) << "no descriptor left, yet an event was made";
  EXPECT_EQ(erreur, EMFILE) << "the reason must stay in the last system error";
#endif
}

}  // namespace
}  // namespace kv::plateforme
