// The core services the lifecycle registers, seen from a program's own
// phases: the global event management and its closing notification, and the
// rule that every service is registered through its base interface.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/ApplicationKorvel.h"
#include "application/I_GestionGlobaleEvenements.h"
#include "application/NotifFermetureApplication.h"
#include "commun/Exception.h"
#include "comparaison/I_GestionIcu.h"
#include "environnement/I_SurchargeRepertoiresWindows.h"
#include "objets/SingletonDictionnaireExtensions.h"
#include "outils/EnvironnementIsole.h"
#include "plateforme/Texte.h"

namespace kv {
namespace {

using TypeJournal = std::vector<std::string>;

constexpr TGUID GuidAutre = GuidLitteral("{5A0C2E8B-91F3-4D27-B6A4-0E7C3D9F1B25}");

struct TAbonne {
  TypeJournal* Journal;
  std::string Nom;
  void Fermer() { Journal->push_back(Nom); }
};

// Acts during processing as each test says, and notes the reports.
class TApplicationServices final : public TApplicationKorvel {
 public:
  using TApplicationKorvel::GetGestionGlobaleEvenements;

  enum class TypeAction { Abonner, RetirerEvenements, DoublerIcu, EnregistrerIcuAvant };
  explicit TApplicationServices(TypeAction AAction) : FAction(AAction) {}

  TypeJournal Journal;
  TAbonne Un{&Journal, "un"};
  TAbonne Deux{&Journal, "deux"};

 protected:
  void Initialiser() override {
    if (FAction == TypeAction::EnregistrerIcuAvant) {
      AjouterExtension(
          IGestionIcu::IID,
          TSingletonDictionnaireExtensions::GetNonType(ISurchargeRepertoiresWindows::IID).Get());
    }
    TApplicationKorvel::Initialiser();
  }
  void Traiter() override {
    switch (FAction) {
      case TypeAction::Abonner: {
        auto& invocateur =
            InvocateurEvenement<TNotifFermetureApplication>(*GetGestionGlobaleEvenements());
        invocateur.Abonner(EnPtrMethode(TNotifFermetureApplication::De<&TAbonne::Fermer>(&Un)),
                           false);
        invocateur.Abonner(EnPtrMethode(TNotifFermetureApplication::De<&TAbonne::Fermer>(&Deux)),
                           false);
        break;
      }
      case TypeAction::RetirerEvenements:
        SupprimerExtension(IGestionGlobaleEvenements::IID);
        break;
      case TypeAction::DoublerIcu:
        // The ICU manager, under a second GUID, through the object's own
        // IInterface: one object, two entries.
        AjouterExtension(
            GuidAutre,
            Interroger<IInterface>(TSingletonDictionnaireExtensions::GetNonType(IGestionIcu::IID))
                .Get());
        break;
      case TypeAction::EnregistrerIcuAvant:
        break;
    }
  }
  void EchecInitialisation(std::u16string_view AClasse, std::u16string_view) override {
    Journal.push_back("EI " + plateforme::VersUtf8(AClasse));
  }
  void EchecTraitement(std::u16string_view AClasse, std::u16string_view) override {
    Journal.push_back("ET " + plateforme::VersUtf8(AClasse));
  }
  void EchecFinalisation(std::u16string_view AClasse, std::u16string_view) override {
    Journal.push_back("EF " + plateforme::VersUtf8(AClasse));
  }

 private:
  TypeAction FAction;
};

using TypeAction = TApplicationServices::TypeAction;

class ServicesCoeur : public testing::Test {
 protected:
  tests::TEnvironnementIsole FEnvironnement;
};

TEST_F(ServicesCoeur, LaFermetureAtteintChaqueAbonneUneFoisDansLOrdre) {
  TApplicationServices application(TypeAction::Abonner);
  application.Execute();
  EXPECT_EQ(application.Journal, (TypeJournal{"un", "deux"}))
      << "both subscribers, once each, in subscription order";
  EXPECT_FALSE(TSingletonDictionnaireExtensions::Connait(IGestionGlobaleEvenements::IID))
      << "removed after the publication";
}

// Without the global event management, Finaliser cannot publish: that is its
// failure, and what it would have removed next stays until the destruction.
TEST_F(ServicesCoeur, SansGestionDesEvenementsLaFinalisationEchoue) {
  TApplicationServices application(TypeAction::RetirerEvenements);
  application.Execute();
  EXPECT_EQ(application.Journal, TypeJournal{"EF EExtensionNonSupportee_GraveNePasIgnorer"});
  EXPECT_TRUE(TSingletonDictionnaireExtensions::Connait(IGestionIcu::IID))
      << "Finaliser stopped before removing ICU";
  EXPECT_THROW(application.GetGestionGlobaleEvenements(), EExtensionNonSupportee_GraveNePasIgnorer)
      << "the required form raises when the service is absent";
}

// Removal goes by the object's identity: registered through its base
// interface, the ICU manager leaves every entry it stands under.
TEST_F(ServicesCoeur, LesServicesSontEnregistresParLeurInterfaceDeBase) {
  TApplicationServices application(TypeAction::DoublerIcu);
  application.Execute();
  EXPECT_EQ(application.Journal, TypeJournal{});
  EXPECT_FALSE(TSingletonDictionnaireExtensions::Connait(GuidAutre))
      << "removing IGestionIcu removes the same object under its other GUID";
}

// A descendant that registers one of the core services itself makes the
// inherited step fail with the duplicate error; Finaliser then finds no
// global event management to publish through.
TEST_F(ServicesCoeur, UnServiceDuCoeurEnregistreAvantFaitEchouerLInitialisation) {
  TApplicationServices application(TypeAction::EnregistrerIcuAvant);
  application.Execute();
  EXPECT_EQ(application.Journal,
            (TypeJournal{"EI EListError", "EF EExtensionNonSupportee_GraveNePasIgnorer"}));
  EXPECT_FALSE(TSingletonDictionnaireExtensions::Connait(IGestionGlobaleEvenements::IID))
      << "the steps after the failure did not run";
}

}  // namespace
}  // namespace kv
