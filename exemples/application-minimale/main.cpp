// A small console application on the framework, each step of the README's
// walk-through (exemples/application-minimale/README.md) in its own place:
//  1. the application information, whose version comes from the record that
//     kv_incorporer_version put in the executable (CreerApplication);
//  2. a service of the application's own, registered in the extension
//     dictionary under its interface and found again by that interface
//     (ISalutation, Initialiser, Traiter);
//  3. a subscription to the application-closing notification (Traiter,
//     Fermeture);
//  4. one parameter read and written in an XML parameter store (Compter).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "application/ApplicationKorvelConsole.h"
#include "application/I_GestionGlobaleEvenements.h"
#include "application/ImplInformationApplication.h"
#include "application/NotifFermetureApplication.h"
#include "application/PointEntree.h"
#include "environnement/I_PersistanceParametresApplicatif.h"
#include "environnement/ImplPersistanceParametresXml.h"
#include "objets/ObjetInterfacable.h"
#include "objets/SingletonDictionnaireExtensions.h"

namespace {

using kv::TypeNiveauDossierSpecial;

// 2. The application's own service: an interface with its GUID, made once
// with a generator of new GUIDs, never reused for another interface.
class ISalutation : public kv::IInterface {
 public:
  static constexpr kv::TGUID IID = kv::GuidLitteral("{3F6B2A91-5C7E-4D08-A1B3-9E2F4C6D8A17}");
  virtual std::u16string Saluer() = 0;

 protected:
  ~ISalutation() = default;
};

class TSalutation final : public kv::TObjetInterfacable, public ISalutation {
  KV_INTERFACES(kv::TObjetInterfacable, ISalutation)

 public:
  TSalutation() : kv::TObjetInterfacable(true) {}
  std::u16string Saluer() override { return u"Bonjour depuis une application du cadriciel."; }
};

// 4. The run counter: text of decimal digits, anything else counting as 0.
std::uint32_t LireNombre(std::u16string_view ATexte) {
  std::uint32_t nombre = 0;
  for (const char16_t c : ATexte) {
    if (c < u'0' || c > u'9' || nombre > 100'000'000) return 0;
    nombre = nombre * 10 + static_cast<std::uint32_t>(c - u'0');
  }
  return nombre;
}

std::u16string EnTexte(std::uint32_t ANombre) {
  const std::string chiffres = std::to_string(ANombre);
  return {chiffres.begin(), chiffres.end()};
}

class TApplicationMinimale final : public kv::TApplicationKorvelConsole {
 public:
  using kv::TApplicationKorvelConsole::TApplicationKorvelConsole;

 protected:
  void Initialiser() override {
    kv::TApplicationKorvelConsole::Initialiser();
    // The dictionary holds the object through its base interface; the entry
    // keeps it alive until SupprimerExtension.
    AjouterExtension(ISalutation::IID, kv::Nouveau<TSalutation>()->InterfaceDeBase());
    AjouterMagasinParametres();
  }

  void Traiter() override {
    // Any code of the process finds the service by its interface alone.
    EcrireLigne(kv::TSingletonDictionnaireExtensions::Get<ISalutation>()->Saluer());
    EcrireLigne(u"Version de l'application : " + VersionApplication());
    // 3. Called once by the inherited Finaliser, before the services go.
    kv::InvocateurEvenement<kv::TNotifFermetureApplication>(*GetGestionGlobaleEvenements())
        .Abonner(kv::EnPtrMethode(
                     kv::TNotifFermetureApplication::De<&TApplicationMinimale::Fermeture>(this)),
                 false);
    EcrireLigne(u"Exécution n° " + EnTexte(Compter()) + u" d'après les paramètres.");
  }

  void Finaliser() override {
    SupprimerExtension(ISalutation::IID);
    kv::TApplicationKorvelConsole::Finaliser();
  }

 private:
  void Fermeture() { EcrireLigne(u"Notification de fermeture reçue."); }

  std::u16string VersionApplication() const {
    kv::TRef<kv::IInformationApplication> information;
    if (!TryGetInformationApplication(information)) return u"inconnue";
    return information->GetVersion().EnChaine();
  }

  // 4. One store, in the special folder of the application's level, handed to
  // the list of stores that the lifecycle created and will release.
  void AjouterMagasinParametres() {
    kv::TRef<kv::IDossierSpecial> dossiers;
    if (!TryGetDossierSpecial(dossiers)) return;
    const auto magasin = kv::Nouveau<kv::TPersistanceParametresXml>(
        dossiers.Get(), TypeNiveauDossierSpecial::NDS_Application, u"Parametres.xml",
        kv::TypeVersion{1});
    kv::TSingletonDictionnaireExtensions::Get<kv::IListePersistanceParametresApplicatif>()
        ->AjouterPersistance(magasin.Get());
  }

  // Reads the counter of runs, writes it back one higher and answers it.
  static std::uint32_t Compter() {
    const auto magasin =
        kv::TSingletonDictionnaireExtensions::Get<kv::IListePersistanceParametresApplicatif>()
            ->GetPersistance(TypeNiveauDossierSpecial::NDS_Application);
    if (!magasin) return 0;  // no special folders: the application has no information
    magasin->LireFichier();
    kv::plateforme::TNoeudXml noeud;
    bool modele = false;
    std::int32_t version = 0;
    std::uint32_t executions = 0;
    if (magasin->AtteindreNoeud(u"Compteur", noeud, modele, version)) {
      executions = LireNombre(noeud.Texte());
    }
    ++executions;
    // Recreated empty, then given its new text.
    magasin->AjouterNoeud(u"Compteur", 1, true).AjouterTexte(EnTexte(executions));
    if (!magasin->EcrireFichier()) {
      EcrireLigne(u"Paramètres illisibles : le fichier est laissé tel quel.");
    }
    return executions;
  }
};

// 1. The application information: its name, product, kind and country. Its
// version is the one the build recorded in the executable.
std::unique_ptr<kv::TApplicationKorvel> CreerApplication() {
  const auto information = kv::Nouveau<kv::TInformationApplication>(
      u"ApplicationMinimale", kv::TypeProduit::prOutils, kv::TypeGenreApplication::gaIndefini,
      kv::TypePaysDistribution::pdFrance, kv::TypeSourceEnvironnement::seAucune);
  return std::make_unique<TApplicationMinimale>(information.Get());
}

}  // namespace

int main() { return kv::TPointEntree::Executer(&CreerApplication); }
