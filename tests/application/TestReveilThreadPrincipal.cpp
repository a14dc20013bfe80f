/*
 * Tests of a single process-wide wake-up hook: Installer sets a callback with an owner pointer,
 * Reveiller calls the current callback and answers whether one was set, and Retirer clears it only
 * for the owner that installed it. The fixture's two counters serve both as Compter's targets and
 * as owner keys.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "application/ReveilThreadPrincipal.h"

namespace kv {
namespace {

// Counts the calls it receives in *AObjet.
void Compter(void* AObjet) noexcept { ++*static_cast<std::atomic<int>*>(AObjet); }

class ReveilThreadPrincipal : public testing::Test {
 protected:
  void TearDown() override {
    // Clears whatever hook a test left, by either owner; Retirer from a non-owner leaves the hook
    // in place, so calling it for both owners removes only this test's hook.
    TReveilThreadPrincipal::Retirer(&Premier);
    TReveilThreadPrincipal::Retirer(&Second);
  }
  std::atomic<int> Premier = 0, Second = 0;
};

TEST_F(ReveilThreadPrincipal, SansCrochetRepondFaux) {
  EXPECT_FALSE(TReveilThreadPrincipal::Reveiller()) << "no hook is installed";
}

TEST_F(ReveilThreadPrincipal, LeDernierInstalleRemplaceEtResteQuandLAncienSeRetire) {
  TReveilThreadPrincipal::Installer(&Compter, &Premier);
  TReveilThreadPrincipal::Installer(&Compter, &Second);
  EXPECT_TRUE(TReveilThreadPrincipal::Reveiller());
  EXPECT_EQ(Premier, 0) << "the hook installed first must have been replaced";
  EXPECT_EQ(Second, 1);

  EXPECT_FALSE(TReveilThreadPrincipal::Retirer(&Premier))
      << "an owner whose hook was replaced must not clear the newer one";
  EXPECT_TRUE(TReveilThreadPrincipal::Reveiller());
  EXPECT_EQ(Second, 2);

  EXPECT_TRUE(TReveilThreadPrincipal::Retirer(&Second));
  EXPECT_FALSE(TReveilThreadPrincipal::Reveiller()) << "the hook was cleared";
  EXPECT_EQ(Second, 2);
}

// The hook's owner may go as soon as Retirer returns: a worker still in the
// hook must have left it by then.
TEST_F(ReveilThreadPrincipal, RetirerAttendLaFinDUnAppelEnCours) {
  struct TypeEtat {
    std::atomic<bool> Entre = false, Sorti = false;
  } etat;
  TReveilThreadPrincipal::Installer(
      [](void* AEtat) noexcept {
        auto& e = *static_cast<TypeEtat*>(AEtat);
        e.Entre = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        e.Sorti = true;
      },
      &etat);
  // The worker calls the hook while the main thread spins until the hook has been entered, so
  // Retirer runs during the 100 ms sleep.
  std::thread travailleur([] { TReveilThreadPrincipal::Reveiller(); });
  while (!etat.Entre) std::this_thread::yield();
  const bool retire = TReveilThreadPrincipal::Retirer(&etat);
  // Sorti is read before join, because after join it would be true whatever Retirer did.
  const bool sortiAvant = etat.Sorti;
  travailleur.join();
  EXPECT_TRUE(retire);
  EXPECT_TRUE(sortiAvant) << "Retirer returned while a worker was still in the hook";
}

}  // namespace
}  // namespace kv
