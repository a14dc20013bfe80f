/*
 * Tests two queues. TPileObjetsEmpilables is a first-in first-out queue of TObjetEmpilable
 * pointers whose objects carry their own link: Empiler appends, TryDepiler takes the head,
 * TransfererDepuis appends a whole other queue, and Vider frees or forgets the contents.
 * TPileInvocationsMultiples is a queue of multicast calls that Traiter runs. TObjetCompte counts
 * destructions to check who frees what. TInvocationEssai logs each subscriber call and its own
 * destruction, and it can queue and run another call from inside a subscriber, so the journal
 * shows both the order of execution and the moment each item is freed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "invocation/InvocationMultiple.h"
#include "invocation/ObjetEmpilable.h"

namespace kv::test {
namespace {

// Counts its destructions in a shared counter.
class TObjetCompte : public TObjetEmpilable {
 public:
  TObjetCompte(int ANumero, int* ADetruits) : Numero(ANumero), FDetruits(ADetruits) {}
  ~TObjetCompte() override { ++*FDetruits; }
  const int Numero;

 private:
  int* FDetruits;
};

// Takes items from the head until the queue is empty, recording each number and deleting each
// object, since the test owns what TryDepiler returns; a nullptr second argument means no object
// stops it.
std::vector<int> Depiler(TPileObjetsEmpilables& APile) {
  std::vector<int> numeros;
  TObjetEmpilable* objet = nullptr;
  while (APile.TryDepiler(objet, nullptr)) {
    numeros.push_back(static_cast<TObjetCompte*>(objet)->Numero);
    delete objet;
  }
  return numeros;
}

TEST(PileObjetsEmpilables, PremierEntrePremierSorti) {
  int detruits = 0;
  TPileObjetsEmpilables pile;
  EXPECT_TRUE(pile.EstVide());
  pile.Empiler(new TObjetCompte(1, &detruits));
  // A null pointer adds nothing: only 1 and 2 come back.
  pile.Empiler(nullptr);
  pile.Empiler(new TObjetCompte(2, &detruits));
  EXPECT_FALSE(pile.EstVide());
  EXPECT_EQ(Depiler(pile), (std::vector<int>{1, 2})) << "ordre d'entrée ; null ignoré";
  EXPECT_TRUE(pile.EstVide());
  pile.Empiler(new TObjetCompte(3, &detruits));
  EXPECT_EQ(Depiler(pile), (std::vector<int>{3})) << "la pile vidée reprend comme neuve";
}

TEST(PileObjetsEmpilables, TryDepilerSArreteDevantAPasLui) {
  int detruits = 0;
  TPileObjetsEmpilables pile;
  auto* premier = new TObjetCompte(1, &detruits);
  pile.Empiler(premier);
  pile.Empiler(new TObjetCompte(2, &detruits));
  TObjetEmpilable* objet = nullptr;
  // TryDepiler refuses when the head equals its second argument; it leaves objet as it was and the
  // queue unchanged.
  EXPECT_FALSE(pile.TryDepiler(objet, premier)) << "la tête est APasLui";
  EXPECT_EQ(objet, nullptr) << "rien n'est rendu";
  EXPECT_TRUE(pile.TryDepiler(objet, nullptr));
  EXPECT_EQ(objet, premier) << "la pile n'avait pas changé";
  delete objet;
  EXPECT_FALSE(pile.TryDepiler(objet, nullptr) && static_cast<TObjetCompte*>(objet)->Numero != 2);
  delete objet;
  EXPECT_FALSE(pile.TryDepiler(objet, nullptr)) << "pile vide";
}

TEST(PileObjetsEmpilables, TransfererDepuisAjouteToutALaFinEtVideLaSource) {
  int detruits = 0;
  TPileObjetsEmpilables cible, source, vide;
  cible.Empiler(new TObjetCompte(1, &detruits));
  source.Empiler(new TObjetCompte(2, &detruits));
  source.Empiler(new TObjetCompte(3, &detruits));
  // The items of source go after those of cible in their own order, and source ends up empty.
  cible.TransfererDepuis(source);
  cible.TransfererDepuis(vide);
  EXPECT_TRUE(source.EstVide());
  // Object 4 must come after 3, so the target's tail has become the end of the transferred chain.
  cible.Empiler(new TObjetCompte(4, &detruits));
  EXPECT_EQ(Depiler(cible), (std::vector<int>{1, 2, 3, 4}))
      << "la queue transférée devient celle de la cible";

  vide.TransfererDepuis(source);
  EXPECT_TRUE(vide.EstVide()) << "transférer une pile vide ne change rien";
  source.Empiler(new TObjetCompte(5, &detruits));
  vide.TransfererDepuis(source);
  EXPECT_EQ(Depiler(vide), (std::vector<int>{5})) << "dans une pile vide";
}

TEST(PileObjetsEmpilables, ViderLibereOuOublieEtLeDestructeurLibere) {
  int detruits = 0;
  // Keeps the objects that Vider(false) drops, so the test can push one of them again and free
  // them itself.
  TObjetCompte* oublies[2];
  {
    TPileObjetsEmpilables pile;
    pile.Empiler(new TObjetCompte(1, &detruits));
    pile.Empiler(new TObjetCompte(2, &detruits));
    pile.Vider(true);
    EXPECT_EQ(detruits, 2) << "Vider(true) libère";
    EXPECT_TRUE(pile.EstVide());

    oublies[0] = new TObjetCompte(3, &detruits);
    oublies[1] = new TObjetCompte(4, &detruits);
    pile.Empiler(oublies[0]);
    pile.Empiler(oublies[1]);
    pile.Vider(false);
    EXPECT_EQ(detruits, 2) << "Vider(false) ne libère rien";
    EXPECT_TRUE(pile.EstVide());

    // An object forgotten with its link comes back alone.
    pile.Empiler(oublies[0]);
    pile.Empiler(new TObjetCompte(5, &detruits));
    EXPECT_EQ(Depiler(pile), (std::vector<int>{3, 5}))
        << "le lien d'une file oubliée ne ramène pas les objets qui suivaient";
    pile.Empiler(new TObjetCompte(6, &detruits));
  }
  // Counting: 1 and 2 are freed by Vider(true), 3 and 5 by Depiler, and 6 by the destructor, which
  // makes 5; object 4 is only deleted after this check.
  EXPECT_EQ(detruits, 5) << "le destructeur libère ce qui reste";
  delete oublies[1];
}

// One call whose subscribers write their names, each "<call>.<rank>"; the
// subscriber given by AAppelant appends the call AAjout to the queue and runs it.
class TInvocationEssai final : public TInvocationMultipleDe<TInvocationEssai> {
 public:
  // ANombre, the number of subscribers, and the optional exception slot go to the CRTP base;
  // Leveur and Appelant start at -1, which matches no rank.
  TInvocationEssai(std::vector<std::string>& AJournal, std::string ANom, std::int32_t ANombre,
                   std::exception_ptr* APtrException = nullptr)
      : TInvocationMultipleDe(ANombre, APtrException), FJournal(AJournal), FNom(std::move(ANom)) {}
  ~TInvocationEssai() override { FJournal.push_back("~" + FNom); }

  std::int32_t Leveur = -1;
  std::int32_t Appelant = -1;
  TPileInvocationsMultiples* Pile = nullptr;
  TInvocationEssai* Ajout = nullptr;

 private:
  // Gives the base access to the private Preparer and Appeler.
  friend class TInvocationMultipleDe<TInvocationEssai>;

  // Returns the per-subscriber callable, which takes the subscriber's rank.
  auto Preparer() {
    return [this](std::int32_t AIndice) { Appeler(AIndice); };
  }

  void Appeler(std::int32_t AIndice) {
    FJournal.push_back(FNom + "." + std::to_string(AIndice));
    // At rank Appelant, this subscriber queues Ajout, runs the queue from inside its own call, and
    // logs "revient" once Traiter returns.
    if (AIndice == Appelant) {
      Pile->Empiler(Ajout);
      Pile->Traiter();
      FJournal.push_back(FNom + "." + std::to_string(AIndice) + " revient");
    }
    // Throws after logging, so the journal still records the subscriber that failed.
    if (AIndice == Leveur) throw std::runtime_error(FNom);
  }

  std::vector<std::string>& FJournal;
  std::string FNom;
};

// The queue on its own: a call appended by a subscriber runs after the
// subscribers still waiting, and its item is freed once its last subscriber
// has returned, wherever that happens.
TEST(PileInvocationsMultiples, UnAppelAjouteParUnAbonnePasseApresCeuxQuiAttendent) {
  std::vector<std::string> journal;
  TPileInvocationsMultiples pile;
  // x has three subscribers and y two; x.0 queues y and calls Traiter, and y only runs after x.1
  // and x.2.
  auto* x = new TInvocationEssai(journal, "x", 3);
  auto* y = new TInvocationEssai(journal, "y", 2);
  x->Appelant = 0;
  x->Pile = &pile;
  x->Ajout = y;
  pile.Empiler(x);
  pile.Traiter();
  EXPECT_EQ(journal, (std::vector<std::string>{"x.0", "x.1", "x.2", "y.0", "y.1", "~y",
                                               "x.0 revient", "~x"}))
      << "x finit avant y ; x n'est libéré qu'au retour de son abonné";
  EXPECT_TRUE(pile.EstVide());
}

// Each item keeps the first exception of its call and skips the rest of it;
// without a slot, exceptions are dropped; the queue itself never raises.
TEST(PileInvocationsMultiples, LExceptionDUnAbonneResteDansLAppelQuiLaFait) {
  std::vector<std::string> journal;
  std::exception_ptr exception;
  {
    TPileInvocationsMultiples pile;
    // a has a slot and p has none. a.0 throws, so a keeps the exception, skips a.1 and a.2, and is
    // freed; p.0's exception is dropped and p.1 still runs.
    auto* abandon = new TInvocationEssai(journal, "a", 3, &exception);
    abandon->Leveur = 0;
    auto* poursuite = new TInvocationEssai(journal, "p", 2);
    poursuite->Leveur = 0;
    pile.Empiler(abandon);
    pile.Empiler(poursuite);
    pile.Traiter();
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"a.0", "~a", "p.0", "p.1", "~p"}))
      << "a s'arrête à son premier échec ; p continue";
  ASSERT_TRUE(exception);
  EXPECT_THROW(std::rethrow_exception(exception), std::runtime_error);
}

// An item without subscribers leaves the queue rather than holding its head
// for ever.
TEST(PileInvocationsMultiples, UnAppelSansAbonnesNArretePasLaFile) {
  std::vector<std::string> journal;
  TPileInvocationsMultiples pile;
  // With zero subscribers, v is freed without any call (~v), and w follows.
  pile.Empiler(new TInvocationEssai(journal, "v", 0));
  pile.Empiler(new TInvocationEssai(journal, "w", 1));
  pile.Traiter();
  EXPECT_EQ(journal, (std::vector<std::string>{"~v", "w.0", "~w"}))
      << "v est libéré sans appel, w passe ensuite";
  EXPECT_TRUE(pile.EstVide());
}

TEST(PileInvocationsMultiples, LeDestructeurTraiteCeQuiReste) {
  std::vector<std::string> journal;
  {
    TPileInvocationsMultiples pile;
    // Traiter is never called, so the destructor runs r.0 and r.1 and frees r.
    pile.Empiler(new TInvocationEssai(journal, "r", 2));
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"r.0", "r.1", "~r"}));
}

}  // namespace
}  // namespace kv::test
