/*
 * Tests the blocking wait and the console wait. A wait checks its condition, may run the idle jobs
 * registered with the application services between checks, and otherwise sleeps until Reveiller or
 * until the delay runs out; it also counts nested waits. Tests that build the wait with true
 * register jobs through TacheRecensee, and the TearDown runs the early finalisation after every
 * test. TReveilDiffere is a watchdog thread: it wakes a wait late, so a test that fails hits its
 * timing bound instead of hanging.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "application/ImplAttente.h"
#include "application/ReveilThreadPrincipal.h"
#include "application/ServicesApplication.h"
#include "commun/Exception.h"
#include "objets/ClasseFinalisable.h"
#include "objets/ObjetInterfacable.h"
#include "outils/RefusEvenements.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/Texte.h"

namespace kv {
namespace {

using Horloge = std::chrono::steady_clock;
using std::chrono::milliseconds;

// An idle job that counts its passes and answers AReponse.
class TTacheComptee final : public TObjetInterfacable, public IServiceKorvel {
  KV_INTERFACES(TObjetInterfacable, IServiceKorvel)

 public:
  explicit TTacheComptee(bool AReponse) : TObjetInterfacable(true), FReponse(AReponse) {}
  int Passes = 0;
  bool EstActif() override { return true; }
  void Activer(bool) override {}
  // Passes counts each call, which lets a test tell a wait that spins from one that sleeps. The
  // tests read a false return as "this job has more to do", which must keep the wait from
  // sleeping.
  bool Executer() override {
    ++Passes;
    return FReponse;
  }
  bool DebuterExecution() override { return true; }
  void TerminerExecution() override {}

 private:
  bool FReponse;
};

// Calls Reveiller on AAttente after ADelai, unless stopped first.
class TReveilDiffere {
 public:
  // The thread holds its own counted reference, so the wait outlives it. It polls FArret every 5
  // ms, so the destructor's join returns within a few milliseconds instead of after the full
  // delay.
  TReveilDiffere(IReveilThread* AAttente, milliseconds ADelai)
      : FThread([this, reveil = TRef<IReveilThread>(AAttente), ADelai] {
          const auto echeance = Horloge::now() + ADelai;
          while (!FArret && Horloge::now() < echeance) std::this_thread::sleep_for(milliseconds(5));
          if (!FArret) reveil->Reveiller();
        }) {}
  // Sets the stop flag before the join, so a watchdog destroyed before its deadline never calls
  // Reveiller on a wait that has already ended.
  ~TReveilDiffere() {
    FArret = true;
    FThread.join();
  }

 private:
  // Declared before FThread, so the flag is initialised before the thread that reads it starts.
  std::atomic<bool> FArret = false;
  std::thread FThread;
};

class Attente : public testing::Test {
 protected:
  // Runs the early finalisation after every test, so that the idle jobs registered by one test do
  // not carry into the next.
  void TearDown() override {
    TClasseFinalisable::FinaliserTout(TypeGenreClasseFinalisable::cfFinalisationPrecoce);
  }
  static TRef<TTacheComptee> TacheRecensee(bool AReponse) {
    TRef<TTacheComptee> tache = Nouveau<TTacheComptee>(AReponse);
    TServicesApplication::Ajouter(tache.Get(), TypeDeclenchementServiceKorvel::dskIdle,
                                  TypePrioriteServiceKorvel::pskIndifferent, true);
    return tache;
  }
};

TEST_F(Attente, ConditionDejaVraieRevientSansTravail) {
  const TRef<TTacheComptee> tache = TacheRecensee(true);
  const TRef<TAttenteBloquante> attente = Nouveau<TAttenteBloquante>(true);
  int evaluations = 0;
  // The condition is already true at its first check, so the count shows how many times it was
  // evaluated.
  attente->Attendre([&] { return ++evaluations > 0; }, 0);
  EXPECT_EQ(evaluations, 1) << "a true condition is checked once";
  EXPECT_EQ(tache->Passes, 0) << "no idle job runs when nothing has to be waited for";
}

// Were the wait to sleep, only the watchdog's late wake-up would end it.
TEST_F(Attente, TachesAyantEncoreDuTravailNeDormentJamais) {
  const TRef<TTacheComptee> tache = TacheRecensee(false);
  const TRef<TAttenteBloquante> attente = Nouveau<TAttenteBloquante>(true);
  const TReveilDiffere chien(attente.Get(), milliseconds(3000));
  const auto debut = Horloge::now();
  // The job returns false on every pass and the condition turns true at pass 50. Expecting exactly
  // 50 passes means one job pass runs between two checks.
  attente->Attendre([&] { return tache->Passes >= 50; }, 0);
  EXPECT_LT(Horloge::now() - debut, milliseconds(1500))
      << "the wait slept although a job had more to do";
  EXPECT_EQ(tache->Passes, 50);
}

TEST_F(Attente, TachesSansTravailDormentJusquAuReveil) {
  const TRef<TTacheComptee> tache = TacheRecensee(true);
  const TRef<TAttenteBloquante> attente = Nouveau<TAttenteBloquante>(true);
  std::atomic<bool> pret = false;
  // pret is set before Reveiller, so when the wait wakes its next check already finds the
  // condition true.
  std::thread autre([&, reveil = TRef<IAttente>(attente.Get())] {
    std::this_thread::sleep_for(milliseconds(200));
    pret = true;
    reveil->Reveiller();
  });
  attente->Attendre([&] { return pret.load(); }, 0);
  autre.join();
  // One pass before the sleep and at most one after the wake-up; a busy loop over 200 ms would run
  // many more.
  EXPECT_LE(tache->Passes, 2) << "with nothing more to do, the wait must sleep, not spin";
}

class AttenteInfinie : public Attente, public testing::WithParamInterface<std::int64_t> {};

TEST_P(AttenteInfinie, ReveilleeParUnAutreThreadSansServices) {
  // Built with false, so no idle job runs. Only the other thread's Reveiller can end the sleep.
  const TRef<TAttenteBloquante> attente = Nouveau<TAttenteBloquante>(false);
  std::atomic<bool> pret = false;
  int evaluations = 0;
  std::thread autre([&, reveil = TRef<IReveilThread>(attente.Get())] {
    std::this_thread::sleep_for(milliseconds(100));
    pret = true;
    reveil->Reveiller();
  });
  const auto debut = Horloge::now();
  attente->Attendre(
      [&] {
        ++evaluations;
        return pret.load();
      },
      GetParam());
  const auto duree = Horloge::now() - debut;
  autre.join();
  EXPECT_LT(duree, milliseconds(5000)) << "Reveiller must end the sleep promptly";
  EXPECT_LE(evaluations, 3) << "a delay of 0 or less must sleep until Reveiller, not poll";
}

// Covers zero, a negative delay, and the most negative 64-bit value, where a careless conversion
// could overflow.
INSTANTIATE_TEST_SUITE_P(DelaiNulOuNegatif, AttenteInfinie, testing::Values(0, -1, INT64_MIN));

class AttenteBornee : public Attente, public testing::WithParamInterface<std::int64_t> {};

// Each sleep ends at the delay, and the wait goes on until the condition.
TEST_P(AttenteBornee, LeDelaiBorneChaqueSommeilPasLAttente) {
  const TRef<TAttenteBloquante> attente = Nouveau<TAttenteBloquante>(false);
  const TReveilDiffere chien(attente.Get(), milliseconds(20000));
  int evaluations = 0;
  const auto debut = Horloge::now();
  // The fifth evaluation is the first to return true, so four sleeps of 40 ms come first, which
  // gives the 160 ms lower bound.
  attente->Attendre([&] { return ++evaluations == 5; }, GetParam());
  const auto duree = Horloge::now() - debut;
  EXPECT_GE(duree, milliseconds(4 * 40)) << "four sleeps of the delay came before the condition";
  EXPECT_LT(duree, milliseconds(10000)) << "a sleep was not bounded by the delay";
}

// The sleeps use the low 32 bits of the delay.
INSTANTIATE_TEST_SUITE_P(Delais, AttenteBornee, testing::Values(40, (std::int64_t{1} << 32) + 40));

TEST_F(Attente, AttentesImbriqueesComptees) {
  const TRef<TAttenteBloquante> attente = Nouveau<TAttenteBloquante>(false);
  EXPECT_FALSE(attente->AttenteEnCours());
  bool pendantExterieure = false, apresInterieure = false, pendantInterieure = false;
  attente->Attendre(
      [&] {
        pendantExterieure = attente->AttenteEnCours();
        // The inner wait runs inside the outer wait's condition. Its condition returns the value
        // it assigns, so it ends at its first check.
        attente->Attendre([&] { return pendantInterieure = attente->AttenteEnCours(); }, 0);
        apresInterieure = attente->AttenteEnCours();
        return true;
      },
      0);
  EXPECT_TRUE(pendantExterieure);
  EXPECT_TRUE(pendantInterieure);
  EXPECT_TRUE(apresInterieure) << "the inner wait's end must not end the outer one's count";
  EXPECT_FALSE(attente->AttenteEnCours()) << "every wait has ended";
}

TEST_F(Attente, ConditionQuiLeveTermineLAttente) {
  const TRef<TAttenteBloquante> attente = Nouveau<TAttenteBloquante>(false);
  // The exception must leave the wait and undo the in-progress count, just as a normal return
  // would.
  EXPECT_THROW(attente->Attendre([]() -> bool { throw Exception(u"panne"); }, 0), Exception);
  EXPECT_FALSE(attente->AttenteEnCours()) << "a wait that raised is still counted as running";
}

// In a child process: the system refuses the event there for good.
TEST_F(Attente, CreationImpossibleDeLEvenement) {
  const int code = tests::CodeRefusEvenements;
  const std::string raison = plateforme::VersUtf8(plateforme::MessageErreurSysteme(code));
  char hexadecimal[16];
  // For example, code 5 gives "0x00000005"; the 16-byte buffer holds the 10 characters and the
  // terminator.
  std::snprintf(hexadecimal, sizeof hexadecimal, "0x%08X", static_cast<unsigned>(code));
  // The block runs in a child process, so only that process has system events refused. The child
  // exits with 0 only if the Exception was caught, after printing its message in brackets on
  // stderr for the pattern. It exits with 1 if the creation succeeded.
  EXPECT_EXIT(
      {
        tests::RefuserEvenementsSysteme();
        try {
          Nouveau<TAttenteBloquante>(true);
        } catch (const Exception& e) {
          std::fprintf(stderr, "[%s]\n", plateforme::VersUtf8(e.Message()).c_str());
          std::_Exit(0);
        }
        std::_Exit(1);
      },
      testing::ExitedWithCode(0),
      "\\[Échec de la création d'un événement de synchronisation \\(CreateEvent, " +
          std::string(hexadecimal) + "\\) : " + raison + "\\]")
      << "the message names the call, the system's code in hexadecimal and its reason";
}

TEST_F(Attente, AttenteConsoleEstLeCrochetDuThreadPrincipal) {
  // While it lives, the console wait is the hook that TReveilThreadPrincipal::Reveiller reaches;
  // Reveiller returns whether a hook was there.
  TRef<TAttenteApplicationConsole> attente = Nouveau<TAttenteApplicationConsole>();
  std::atomic<bool> pret = false, reveille = false;
  std::thread travailleur([&] {
    std::this_thread::sleep_for(milliseconds(100));
    pret = true;
    reveille = TReveilThreadPrincipal::Reveiller();
  });
  const auto debut = Horloge::now();
  attente->Attendre([&] { return pret.load(); }, 0);
  travailleur.join();
  EXPECT_TRUE(reveille) << "the console wait must install itself as the hook";
  EXPECT_LT(Horloge::now() - debut, milliseconds(5000)) << "the hook must wake the wait";

  // Dropping the last reference destroys the wait, and its hook must go with it.
  attente = nullptr;
  bool apres = true;
  std::thread([&] { apres = TReveilThreadPrincipal::Reveiller(); }).join();
  EXPECT_FALSE(apres) << "the destroyed wait must have cleared its hook";
}

TEST_F(Attente, UneAttenteConsoleQuiPartLaisseLeCrochetDeLaSuivante) {
  TRef<TAttenteApplicationConsole> premiere = Nouveau<TAttenteApplicationConsole>();
  TRef<TAttenteApplicationConsole> seconde = Nouveau<TAttenteApplicationConsole>();
  // Destroying the first wait must not clear the hook that the second wait installed later.
  premiere = nullptr;
  EXPECT_TRUE(TReveilThreadPrincipal::Reveiller()) << "the second wait's hook must stay";
  {
    // The hook set the second wait's event: its first sleep ends at once.
    const TReveilDiffere chien(seconde.Get(), milliseconds(5000));
    const auto debut = Horloge::now();
    int evaluations = 0;
    // The first check is false, so the wait sleeps once; the second check ends it.
    seconde->Attendre([&] { return ++evaluations == 2; }, 0);
    EXPECT_LT(Horloge::now() - debut, milliseconds(2500))
        << "the hook did not reach the second wait";
  }
  seconde = nullptr;
  // With both waits destroyed, no hook remains.
  EXPECT_FALSE(TReveilThreadPrincipal::Reveiller());
}

}  // namespace
}  // namespace kv
