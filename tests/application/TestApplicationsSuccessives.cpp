// Applications that come and go in one process, each ending with its early
// finalisation, while an invoker made during the first one is held outside
// the extension dictionary: the code heap that the first finalisation kept
// for it must outlive every later finalisation, until its last array goes.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "application/ApplicationKorvel.h"
#include "invocation/I_InvocateurMultiple.h"
#include "invocation/InvocateurMultiple.h"
#include "objets/DescriptionInterface.h"
#include "objets/ObjetInterfacable.h"
#include "outils/EnvironnementIsole.h"
#include "outils/ProjectionsMemoire.h"
#include "serialisation/InfoServiceInvocableAuto.h"

namespace kv {

class ISignal : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{8B2F4C61-3D5A-4E97-A1C8-6F0B2D7E9A43}");
  virtual void Signaler(std::int32_t AValeur) = 0;

 protected:
  ~ISignal() = default;
};
KV_DECRIRE_INTERFACE(ISignal, IInterface, KV_METHODE(Signaler, AValeur));

namespace {

using TypeJournal = std::vector<std::string>;

class TRecepteur final : public TObjetInterfacable, public ISignal {
  KV_INTERFACES(TObjetInterfacable, ISignal)

 public:
  TRecepteur(TypeJournal& AJournal, std::string ANom)
      : TObjetInterfacable(true), FJournal(AJournal), FNom(std::move(ANom)) {}
  void Signaler(std::int32_t AValeur) override {
    FJournal.push_back(FNom + ":" + std::to_string(AValeur));
  }

 private:
  TypeJournal& FJournal;
  std::string FNom;
};

// An invoker of ISignal with one subscriber, and its generated interface.
struct TInvocateurSignal {
  TRef<IInterface> Reference =
      TInvocateurMultiple::CreerInvocateur(InfoTypeDe<TRef<ISignal>>(), geiAbandonner);
  TRef<ISignal> Generee;

  TInvocateurSignal(TypeJournal& AJournal, const std::string& ANom) {
    IInvocateurMultiple<TRef<IInterface>>* invocateur =
        CommeInvocateurMultiple<TRef<IInterface>>(Reference);
    const TRef<TRecepteur> recepteur = Nouveau<TRecepteur>(AJournal, ANom);
    invocateur->Abonner(TRef<IInterface>(static_cast<ISignal*>(recepteur.Get())), false);
    Generee =
        TRef<ISignal>::Adopter(static_cast<ISignal*>(invocateur->GetConcentrateur().Detacher()));
  }
  // The generated reference lies in the code heap's block.
  const void* Bloc() const { return Generee.Get(); }
};

// A whole lifecycle whose processing step is the test's.
class TApplicationEssai final : public TApplicationKorvel {
 public:
  explicit TApplicationEssai(std::function<void()> ATraiter) : FTraiter(std::move(ATraiter)) {}

 protected:
  void Traiter() override { FTraiter(); }
  void EchecInitialisation(std::u16string_view, std::u16string_view AMessage) override {
    ADD_FAILURE() << "initialisation: " << std::string(AMessage.begin(), AMessage.end());
  }
  void EchecTraitement(std::u16string_view, std::u16string_view) override {
    ADD_FAILURE() << "processing failed";
  }
  void EchecFinalisation(std::u16string_view, std::u16string_view) override {
    ADD_FAILURE() << "finalisation failed";
  }

 private:
  std::function<void()> FTraiter;
};

// Whether the memory behind AAdresse still holds executable code: a heap that
// is gone leaves none there, whatever mapping took its place since.
bool CodeVivant(const void* AAdresse) {
  return tests::PermissionsProjection(AAdresse).find('x') != std::string::npos;
}

void VivreUneApplication(std::function<void()> ATraiter) {
  TApplicationEssai application(std::move(ATraiter));
  application.Execute();
}  // the destructor runs the early finalisation

TEST(ApplicationsSuccessives,
     UnInvocateurTenuHorsDuDictionnaireGardeSonCodeDUneApplicationALAutre) {
  tests::TEnvironnementIsole environnement;
  TypeJournal journal;
  std::unique_ptr<TInvocateurSignal> x, y;
  VivreUneApplication([&] { x = std::make_unique<TInvocateurSignal>(journal, "X"); });
  ASSERT_TRUE(CodeVivant(x->Bloc())) << "the first finalisation keeps the heap X uses";
  // The second application's own invoker is still in use at its finalisation,
  // so that its heap is kept too.
  VivreUneApplication([&] { y = std::make_unique<TInvocateurSignal>(journal, "Y"); });
  ASSERT_TRUE(CodeVivant(x->Bloc())) << "a later finalisation must not end the heap kept for X";
  ASSERT_TRUE(CodeVivant(y->Bloc())) << "nor the one kept for Y";

  x->Generee->Signaler(1);
  y->Generee->Signaler(2);
  EXPECT_EQ(journal, (TypeJournal{"X:1", "Y:2"})) << "both invokers still run their own code";

  const void* blocX = x->Bloc();
  const void* blocY = y->Bloc();
  x.reset();
  EXPECT_TRUE(CodeVivant(blocY)) << "releasing X must leave Y's heap alone";
  y->Generee->Signaler(3);
  EXPECT_EQ(journal.back(), "Y:3") << "Y still runs once X is gone";
  y.reset();
  EXPECT_FALSE(CodeVivant(blocX)) << "X's heap goes with its last array";
  EXPECT_FALSE(CodeVivant(blocY)) << "so does Y's";
}

}  // namespace
}  // namespace kv
