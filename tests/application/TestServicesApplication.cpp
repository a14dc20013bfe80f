/*
 * Tests of TServicesApplication, a process-wide table of jobs grouped by trigger and by priority:
 * Ajouter registers or moves a job, Invoquer runs one trigger's jobs, Enlever and Arreter take
 * jobs out, and the early finalisation drops the whole table. TTache writes every call it receives
 * into the fixture's Journal string, so each test compares the exact call sequence. The fixture's
 * Invoquer appends the answer as "=vrai" or "=faux". TearDown runs the early finalisation so that
 * no job carries over to the next test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "application/ServicesApplication.h"
#include "commun/Exception.h"
#include "objets/ClasseFinalisable.h"
#include "objets/ObjetInterfacable.h"

namespace kv {
namespace {

using enum TypeDeclenchementServiceKorvel;
using enum TypePrioriteServiceKorvel;

// Derived from Exception, the kind that Invoquer swallows; std::runtime_error is used where an
// exception must pass through.
KV_DECLARER_EXCEPTION(EEssai, Exception);

// A job that writes each call into a shared journal: "A+" for Activer(true),
// "A?" for DebuterExecution, "A" for Executer, "A." for TerminerExecution.
class TTache final : public TObjetInterfacable, public IServiceKorvel {
  KV_INTERFACES(TObjetInterfacable, IServiceKorvel)

 public:
  // AJournal is not owned, so the fixture's Journal must outlive every call the job makes.
  TTache(std::string ANom, std::string* AJournal)
      : TObjetInterfacable(true), FNom(std::move(ANom)), FJournal(AJournal) {}

  bool Reponse = true;                       // what Executer answers
  bool Debuter = true;                       // what DebuterExecution answers
  std::function<void()> Pendant;             // run inside Executer, before it answers
  std::function<void()> ApresDesactivation;  // run inside Activer(false)
  // When set, the destructor writes true there, so a test can see the moment the last reference
  // goes.
  bool* Detruite = nullptr;

  bool EstActif() override { return FActif; }
  void Activer(bool AActif) override {
    FActif = AActif;
    Ecrire(AActif ? "+" : "-");
    // Runs after the "-" is journaled, which lets a test act on the table from inside Arreter.
    if (!AActif && ApresDesactivation) ApresDesactivation();
  }
  bool Executer() override {
    Ecrire("");
    // Runs after the bare name is journaled and before Reponse is returned: a throw here skips the
    // return, so Reponse never reaches the answer.
    if (Pendant) Pendant();
    return Reponse;
  }
  bool DebuterExecution() override {
    Ecrire("?");
    return Debuter;
  }
  void TerminerExecution() override { Ecrire("."); }

 protected:
  // Protected, so no test deletes a job directly; the job goes away with its last reference.
  ~TTache() override {
    if (Detruite) *Detruite = true;
  }

 private:
  // Each entry is the name, the suffix and a space: for one full run, job "A" gives "A? A A. ".
  void Ecrire(const char* ASuffixe) { *FJournal += FNom + ASuffixe + " "; }

  std::string FNom;
  std::string* FJournal;
  bool FActif = false;
};

class ServicesApplication : public testing::Test {
 protected:
  // Every test starts from no table, as after the application's destruction.
  void TearDown() override {
    TClasseFinalisable::FinaliserTout(TypeGenreClasseFinalisable::cfFinalisationPrecoce);
  }

  TRef<TTache> Tache(const std::string& ANom) { return Nouveau<TTache>(ANom, &Journal); }
  static bool Ajouter(const TRef<TTache>& ATache, TypeDeclenchementServiceKorvel ADeclenchement,
                      TypePrioriteServiceKorvel APriorite, bool AActiver = true) {
    // Hands over the raw pointer; the answer is true for a first registration and false for a
    // move.
    return TServicesApplication::Ajouter(ATache.Get(), ADeclenchement, APriorite, AActiver);
  }
  // The journal of one invocation of ADeclenchement, with its answer.
  std::string Invoquer(TypeDeclenchementServiceKorvel ADeclenchement = dskIdle) {
    Journal.clear();
    const bool termine = TServicesApplication::Invoquer(ADeclenchement);
    // Example: one active job A answering true gives "A? A A. =vrai"; with no job the result is
    // just "=vrai".
    return Journal + (termine ? "=vrai" : "=faux");
  }

  std::string Journal;
};

TEST_F(ServicesApplication, SansTacheRepondVrai) {
  EXPECT_EQ(Invoquer(), "=vrai") << "an empty trigger has nothing more to do";
}

TEST_F(ServicesApplication, PrioritesDansLOrdrePremierIndifferentDernier) {
  const TRef<TTache> dernier = Tache("D"), premier = Tache("P"), indifferent = Tache("I"),
                     boucle = Tache("B");
  Ajouter(dernier, dskIdle, pskEnDernier);
  Ajouter(premier, dskIdle, pskEnPremier);
  Ajouter(indifferent, dskIdle, pskIndifferent);
  Ajouter(boucle, dskBouclePrincApp, pskEnPremier);
  EXPECT_EQ(Invoquer(dskIdle), "P? P P. I? I I. D? D D. =vrai")
      << "priorities must run first, indifferent, last, and only the invoked trigger";
  EXPECT_EQ(Invoquer(dskBouclePrincApp), "B? B B. =vrai");
}

TEST_F(ServicesApplication, ChaqueTacheTourneEtLesReponsesSeCombinent) {
  const TRef<TTache> a = Tache("A"), b = Tache("B"), c = Tache("C");
  b->Reponse = false;
  // B answers false, yet C still runs, and that one false answer makes the whole answer false.
  for (const auto& tache : {a, b, c}) Ajouter(tache, dskIdle, pskIndifferent);
  EXPECT_EQ(Invoquer(), "A? A A. B? B B. C? C C. =faux")
      << "a job answering false must not stop the next ones, and makes the answer false";
}

TEST_F(ServicesApplication, TacheInactiveOuRefuseeNeTournePas) {
  const TRef<TTache> inactive = Tache("N"), refusee = Tache("R"), active = Tache("A");
  refusee->Reponse = false;
  refusee->Debuter = false;
  Ajouter(inactive, dskIdle, pskIndifferent, false);
  Ajouter(refusee, dskIdle, pskIndifferent);
  Ajouter(active, dskIdle, pskIndifferent);
  // N, added inactive, gets no call; R stops at "R?", so its false Reponse is never returned and
  // the answer stays true.
  EXPECT_EQ(Invoquer(), "R? A? A A. =vrai")
      << "an inactive job is not asked; DebuterExecution false skips Executer and "
         "TerminerExecution, and its job does not count in the answer";
}

TEST_F(ServicesApplication, ExceptionDuCadreAvaleeApresTerminerExecution) {
  const TRef<TTache> fautive = Tache("F"), suivante = Tache("S");
  // Reponse is false only to show that a throwing Executer never returns it: the expected answer
  // stays "=vrai".
  fautive->Reponse = false;
  fautive->Pendant = [] { throw EEssai(u"panne"); };
  Ajouter(fautive, dskIdle, pskEnPremier);
  Ajouter(suivante, dskIdle, pskEnDernier);
  EXPECT_EQ(Invoquer(), "F? F F. S? S S. =vrai")
      << "a kv::Exception is swallowed after TerminerExecution, leaves the answer alone, "
         "and the next jobs run";
}

TEST_F(ServicesApplication, AutreExceptionPasseApresTerminerExecution) {
  const TRef<TTache> fautive = Tache("F"), suivante = Tache("S");
  fautive->Pendant = [] { throw std::runtime_error("hors du cadre"); };
  Ajouter(fautive, dskIdle, pskEnPremier);
  Ajouter(suivante, dskIdle, pskEnDernier);
  // Cleared by hand because the helper Invoquer would not reach its own append when the call
  // throws.
  Journal.clear();
  EXPECT_THROW(TServicesApplication::Invoquer(dskIdle), std::runtime_error)
      << "an exception that is not a kv::Exception must pass on";
  // A trailing space and no answer: the exception leaves right after "F." and S never starts.
  EXPECT_EQ(Journal, "F? F F. ") << "TerminerExecution first, and no job after";
}

TEST_F(ServicesApplication, TacheQuiSEnleveEnCoursDInvocation) {
  bool detruite = false;
  {
    const TRef<TTache> a = Tache("A"), b = Tache("B");
    a->Detruite = &detruite;
    // A removes itself and the next job; the registry holds the only
    // references to both once this block ends.
    a->Pendant = [self = a.Get(), b = b.Get()] {
      // self and b are raw pointers: a TRef to a, stored in a's own Pendant, would keep a alive,
      // and detruite could not turn true.
      TServicesApplication::Enlever(self);
      TServicesApplication::Enlever(b);
    };
    Ajouter(a, dskIdle, pskIndifferent);
    Ajouter(b, dskIdle, pskIndifferent);
  }
  EXPECT_EQ(Invoquer(), "A? A A. B? B B. =vrai")
      << "jobs removed during the invocation still run this time, from the snapshot";
  EXPECT_TRUE(detruite) << "the snapshot must release the removed job at the end";
  EXPECT_EQ(Invoquer(), "=vrai") << "removed jobs must be absent from the next invocation";
}

TEST_F(ServicesApplication, AjouterUneTacheRecenseeLaDeplaceSansLaDesactiver) {
  const TRef<TTache> tache = Tache("T");
  EXPECT_TRUE(Ajouter(tache, dskBouclePrincApp, pskEnPremier, false))
      << "a first registration answers true";
  EXPECT_EQ(Journal, "") << "no activation was asked";
  tache->Activer(true);
  // Activer(true) wrote "T+ "; clearing it lets the next check see that a move writes nothing.
  Journal.clear();
  EXPECT_FALSE(Ajouter(tache, dskIdle, pskEnDernier, false))
      << "registering a registered job answers false";
  EXPECT_EQ(Journal, "") << "moving a job must not deactivate it";
  EXPECT_EQ(Invoquer(dskBouclePrincApp), "=vrai") << "the job must have left its old list";
  EXPECT_EQ(Invoquer(dskIdle), "T? T T. =vrai") << "the job must run in its new list, once";
}

// The registry may hold a job's only reference, as it does for a job made
// with Construire and handed over raw: moving it must keep it alive.
TEST_F(ServicesApplication, DeplacerUneTacheQueSeulLeRecensementTientLaGarde) {
  bool detruite = false;
  // Construire gives a raw pointer with no TRef, so once the job is registered the table's
  // reference is the only one.
  TTache* tache = Construire<TTache>("T", &Journal);
  tache->Detruite = &detruite;
  EXPECT_TRUE(TServicesApplication::Ajouter(tache, dskBouclePrincApp, pskEnPremier, false));
  EXPECT_FALSE(detruite) << "registering a job held by nobody else must not free it";
  // Moved with AActiver true; any activation entry is dropped when the fixture's Invoquer clears
  // the journal.
  EXPECT_FALSE(TServicesApplication::Ajouter(tache, dskIdle, pskEnDernier, true));
  EXPECT_FALSE(detruite) << "a job moved from its only list must survive the move";
  EXPECT_EQ(Invoquer(dskIdle), "T? T T. =vrai") << "the moved job must run in its new list";
  EXPECT_TRUE(TServicesApplication::Enlever(tache));
  EXPECT_TRUE(detruite) << "removing it releases the registry's reference, the last one";
}

TEST_F(ServicesApplication, EnleverRepondSiLaTacheEtaitRecensee) {
  const TRef<TTache> tache = Tache("T");
  EXPECT_FALSE(TServicesApplication::Enlever(tache.Get())) << "nothing registered yet";
  Ajouter(tache, dskIdle, pskIndifferent);
  EXPECT_TRUE(TServicesApplication::Enlever(tache.Get()));
  EXPECT_FALSE(TServicesApplication::Enlever(tache.Get())) << "removed twice";
  // A null pointer gets false from Enlever but is refused with EArgumentInvalide by Ajouter.
  EXPECT_FALSE(TServicesApplication::Enlever(nullptr));
  EXPECT_THROW(TServicesApplication::Ajouter(nullptr, dskIdle, pskIndifferent, true),
               EArgumentInvalide)
      << "a null job must be refused, not registered";
}

TEST_F(ServicesApplication, ArreterDesactiveEtVideToutesLesListes) {
  const TRef<TTache> a = Tache("A"), b = Tache("B"), c = Tache("C");
  Ajouter(a, dskIdle, pskEnDernier);
  Ajouter(b, dskIdle, pskEnDernier);
  Ajouter(c, dskBouclePrincApp, pskEnPremier);
  Journal.clear();
  TServicesApplication::Arreter();
  // C, added last, comes first: the dskBouclePrincApp list is walked before the dskIdle one, and A
  // comes before B within it.
  EXPECT_EQ(Journal, "C- A- B- ") << "every job deactivated, trigger by trigger in list order";
  EXPECT_EQ(Invoquer(dskIdle), "=vrai");
  EXPECT_EQ(Invoquer(dskBouclePrincApp), "=vrai");
  EXPECT_FALSE(TServicesApplication::Enlever(a.Get())) << "the lists must be empty";
}

// A job may end the application's early phase from inside a call: the table
// and every list go under the running loop, which must stop there instead of
// reading them, and must leave a table that works.
TEST_F(ServicesApplication, UneTacheQuiFinaliseLaTablePendantUnAppelNeLaisseRienDePerime) {
  struct TypeCas {
    const char* Nom;
    std::function<void()> Appeler;
    std::string Attendu;
  };
  // In the first case A finalises from Executer: B, also first priority, was already taken and
  // runs, while C, in the last-priority list, is not called. In the second case Arreter
  // deactivates D, then A, whose ApresDesactivation finalises; B is still deactivated and C is
  // not.
  const TypeCas cas[] = {
      {"Invoquer, from Executer", [] { TServicesApplication::Invoquer(dskIdle); },
       "A? A A. B? B B. "},
      {"Arreter, from Activer(false)", [] { TServicesApplication::Arreter(); }, "D- A- B- "},
  };
  const auto finaliser = [] {
    TClasseFinalisable::FinaliserTout(TypeGenreClasseFinalisable::cfFinalisationPrecoce);
  };
  for (const TypeCas& c : cas) {
    bool detruite = false;
    {
      // Named c2 so that it does not hide the loop's c.
      const TRef<TTache> a = Tache("A"), b = Tache("B"), c2 = Tache("C");
      c2->Detruite = &detruite;
      a->Pendant = finaliser;
      a->ApresDesactivation = finaliser;
      Ajouter(a, dskIdle, pskEnPremier);
      Ajouter(b, dskIdle, pskEnPremier);
      Ajouter(c2, dskIdle, pskEnDernier);
      // A temporary, so only the table keeps D.
      Ajouter(Tache("D"), dskBouclePrincApp, pskEnPremier);
    }
    Journal.clear();
    c.Appeler();
    EXPECT_EQ(Journal, c.Attendu)
        << c.Nom << ": the jobs taken before the table went are still called, no other";
    EXPECT_TRUE(detruite) << c.Nom << ": the finalisation released the jobs of the other lists";
    EXPECT_EQ(Invoquer(), "=vrai") << c.Nom << ": the next use starts from a new, empty table";
    // Empties the table again before the next case; TearDown covers the last one.
    finaliser();
  }
}

TEST_F(ServicesApplication, FinalisationPrecoceLibereLesTachesPuisLaTableRenait) {
  bool detruite = false;
  {
    const TRef<TTache> tache = Tache("T");
    tache->Detruite = &detruite;
    Ajouter(tache, dskIdle, pskIndifferent);
  }
  // The test no longer holds a reference to T, so the finalisation drops the last one.
  TClasseFinalisable::FinaliserTout(TypeGenreClasseFinalisable::cfFinalisationPrecoce);
  EXPECT_TRUE(detruite) << "the early phase must release the registered jobs";
  EXPECT_EQ(Invoquer(), "=vrai") << "the table must be made again, empty";
  const TRef<TTache> nouvelle = Tache("N");
  EXPECT_TRUE(Ajouter(nouvelle, dskIdle, pskIndifferent));
  EXPECT_EQ(Invoquer(), "N? N N. =vrai");
}

}  // namespace
}  // namespace kv
