/*
 * Checks that the atomic reference count of TObjetInterfacableAtomique stays exact under
 * concurrent adds and releases, and that exactly one release frees the object. It also checks that
 * the freeing thread sees writes made by other threads before they released. TAtome answers IAtome
 * and increments an atomic counter shared with each test in its destructor. TTemoin copies a
 * plain, non-atomic field into a test variable when it is destroyed. Nouveau returns a TRef that
 * holds the first reference, and the tests count from there.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "objets/ObjetInterfacableAtomique.h"

namespace kv::test {
namespace {

class IAtome : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{7A96437B-48DD-4F0B-8C98-5CC2F2F1096F}");
  virtual int Valeur() noexcept = 0;

 protected:
  ~IAtome() = default;
};

// Counts its destructions; with APrendreUneReference, its constructor takes
// and releases a reference to itself.
class TAtome : public TObjetInterfacableAtomique, public IAtome {
  // Declaring IAtome here is what lets Interroger and QueryInterface answer it in
  // RepondAuxInterfacesDeclarees.
  KV_INTERFACES(TObjetInterfacableAtomique, IAtome)

 public:
  TAtome(std::atomic<int>* ADestructions, bool APrendreUneReference = false)
      : FDestructions(ADestructions) {
    // The temporary reference raises the count and drops it again inside the constructor; the test
    // at the end checks that this drop frees nothing.
    if (APrendreUneReference) TRef<IInterface> reference(InterfaceDeBase());
  }
  int Valeur() noexcept override { return 11; }

 protected:
  // Atomic increment, since the last release can run on any worker thread.
  ~TAtome() override { ++*FDestructions; }

 private:
  std::atomic<int>* FDestructions;
};

// Its destructor tells the value of a plain field, which another thread writes.
class TTemoin : public TObjetInterfacableAtomique {
 public:
  explicit TTemoin(int* AVu) : FVu(AVu) {}
  // A plain int: only the reference count orders the worker's write before the destructor's read.
  int Valeur = 0;

 protected:
  // Runs on whichever thread releases last.
  ~TTemoin() override { *FVu = Valeur; }

 private:
  int* FVu;
};

// The last release, whichever thread makes it, must see what the others wrote
// before releasing theirs: here only the count orders the worker's write and
// the destructor's read. ThreadSanitizer (preset "concurrence") reports a race
// if the last release does not acquire.
TEST(ObjetInterfacableAtomique, LaDerniereLiberationVoitCeQueLesAutresThreadsOntEcrit) {
  int vu = 0;
  TRef<TTemoin> objet = Nouveau<TTemoin>(&vu);
  // The capture copies objet, so the count is 2 while the worker runs; mutable lets the lambda
  // drop its copy.
  std::thread ouvrier([reference = objet]() mutable {
    reference->Valeur = 42;
    reference = nullptr;
  });
  while (objet->CompteurReferences() != 1) std::this_thread::yield();
  // The loop ends only when the count is 1, after the worker has released, so this release is the
  // last one and the destructor runs on the main thread.
  objet = nullptr;
  ouvrier.join();
  EXPECT_EQ(vu, 42) << "the destruction must see the worker's write before its release";
}

TEST(ObjetInterfacableAtomique, ReferencesDePlusieursThreadsEtUneSeuleLiberation) {
  constexpr int NombreThreads = 4;
  constexpr int Tours = 20000;
  std::atomic<int> destructions = 0;
  TRef<TAtome> objet = Nouveau<TAtome>(&destructions);
  std::atomic<bool> depart = false;
  std::vector<std::thread> threads;
  for (int i = 0; i < NombreThreads; ++i) {
    // Each TRef is built before its thread starts, so the count is already 1 + 4 = 5 when it is
    // checked below.
    threads.emplace_back([reference = TRef<IAtome>(objet.Get()), &depart] {
      while (!depart) std::this_thread::yield();
      for (int tour = 0; tour < Tours; ++tour) {
        // Each round adds two references and drops both at scope end: 20000 rounds in each of 4
        // threads.
        TRef<IAtome> copie = reference;
        TRef<IInterface> base = Interroger<IInterface>(copie);
      }
    });
  }
  EXPECT_EQ(objet->CompteurReferences(), NombreThreads + 1)
      << "each thread's reference must count once";
  depart = true;
  // The main thread lets go while the others still count: one of them frees it.
  objet = nullptr;
  // The captured references go when each thread's function object is destroyed, so the final
  // release happens in a worker thread; join waits for it before the count is checked.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(destructions, 1) << "the object must be freed exactly once, by the last release";
}

TEST(ObjetInterfacableAtomique, CompteExactApresDesAjoutsSimultanes) {
  constexpr int NombreThreads = 4;
  constexpr int Tours = 20000;
  std::atomic<int> destructions = 0;
  TRef<TAtome> objet = Nouveau<TAtome>(&destructions);
  std::vector<std::thread> threads;
  for (int i = 0; i < NombreThreads; ++i) {
    threads.emplace_back([&] {
      // objet is captured by reference and stays alive; 4 × 20000 = 80000 concurrent adds, for an
      // expected count of 80001.
      for (int tour = 0; tour < Tours; ++tour) objet->_AddRef();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(objet->CompteurReferences(), 1 + NombreThreads * Tours) << "an increment was lost";
  // Releases on the main thread bring the count back to 1 and never reach zero.
  for (int i = 0; i < NombreThreads * Tours; ++i) objet->_Release();
  EXPECT_EQ(objet->CompteurReferences(), 1);
  EXPECT_EQ(destructions, 0) << "freed while a reference remained";
}

TEST(ObjetInterfacableAtomique, UneReferencePriseDansLeConstructeurNeLibereRien) {
  std::atomic<int> destructions = 0;
  TRef<TAtome> objet = Nouveau<TAtome>(&destructions, true);
  EXPECT_EQ(destructions, 0) << "the constructor's own release freed the object";
  EXPECT_EQ(objet->CompteurReferences(), 1) << "Nouveau must hold the only reference";
  objet = nullptr;
  EXPECT_EQ(destructions, 1);
}

TEST(ObjetInterfacableAtomique, RepondAuxInterfacesDeclarees) {
  std::atomic<int> destructions = 0;
  TRef<TAtome> objet = Nouveau<TAtome>(&destructions);
  const TRef<IAtome> atome = Interroger<IAtome>(objet->InterfaceDeBase());
  ASSERT_TRUE(atome) << "the declared interface must be answered";
  EXPECT_EQ(atome->Valeur(), 11);
  const TRef<IInterface> base = Interroger<IInterface>(atome);
  EXPECT_EQ(base.Get(), objet->InterfaceDeBase()) << "IInterface must give the object's identity";

  // A non-null starting value shows that a refused query overwrites it with null.
  void* autre = &destructions;
  EXPECT_EQ(objet->QueryInterface(GuidLitteral("{A7E8F7EC-6682-4114-B578-117AECDEA38D}"), &autre),
            E_NOINTERFACE);
  EXPECT_EQ(autre, nullptr) << "a refused query must store null";
  // Counted as objet, atome and base; the refused query adds nothing.
  EXPECT_EQ(objet->CompteurReferences(), 3) << "the answered queries must each count once";
}

}  // namespace
}  // namespace kv::test
