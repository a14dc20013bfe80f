/*
 * Drives the application object through its lifecycle around the process's extension dictionary.
 * The constructor takes the dictionary and registers the given information and context and a
 * folder-override list. Execute runs Initialiser, then Traiter only when Initialiser succeeded,
 * then Finaliser in every case, each through ExecuterEtape, which routes a kv::Exception to that
 * phase's reporter. Finaliser removes what Initialiser registered and publishes the closing
 * notification while the event management is still registered. Detruire removes the constructor's
 * registrations and runs the early finalisation phase, both on destruction and after a failed
 * construction.
 */
#include "application/ApplicationKorvel.h"

#include <exception>

#include "application/I_InformationApplication.h"
#include "application/ImplGestionGlobaleEvenements.h"
#include "application/NommageThread.h"
#include "application/NotifFermetureApplication.h"
#include "commun/Exception.h"
#include "comparaison/ImplGestionIcu.h"
#include "environnement/I_ContexteExecution.h"
#include "environnement/ImplDossierSpecial.h"
#include "environnement/ImplListePersistanceParametresApplicatif.h"
#include "environnement/ImplSurchargeRepertoiresWindows.h"
#include "environnement/RestrictionsApiWindows.h"
#include "objets/ClasseFinalisable.h"
#include "objets/SingletonDictionnaireExtensions.h"
#include "plateforme/Console.h"
#include "plateforme/Fichiers.h"
#include "plateforme/Processus.h"

namespace kv {

TApplicationKorvel::TApplicationKorvel(IInformationApplication* AInformationApplication,
                                       IContexteExecution* AContexteExecution,
                                       bool AOrdreStrictSuppressions) {
  // Any step that raises leads to Detruire and a rethrow. Detruire removes whatever was already
  // registered, so no partly built state stays in the process-wide dictionary.
  try {
    DefinirRestrictionsApiWindows();
    FNom = NomProgramme(plateforme::CheminModuleExecutable());
    // Until this assignment the pointer stays null, so Detruire skips the removals when
    // construction fails earlier, but it still runs the finalisation.
    FDictionnaireExtensions =
        &TSingletonDictionnaireExtensions::GetDictionnaireExtensions(AOrdreStrictSuppressions);
    if (AInformationApplication) {
      AjouterExtension(IInformationApplication::IID, AInformationApplication);
      // A context means nothing without the application it belongs to.
      if (AContexteExecution) AjouterExtension(IContexteExecution::IID, AContexteExecution);
    }
    AjouterExtension(ISurchargeRepertoiresWindows::IID,
                     Nouveau<TSurchargeRepertoireWindows>()->InterfaceDeBase());
  } catch (...) {
    Detruire();
    throw;
  }
}

TApplicationKorvel::~TApplicationKorvel() { Detruire(); }

void TApplicationKorvel::AjouterExtension(const TGUID& AGuid, IInterface* AExtension) {
  FDictionnaireExtensions->AjouterExtension(AGuid, AExtension);
}

void TApplicationKorvel::SupprimerExtension(const TGUID& AGuid) {
  FDictionnaireExtensions->SupprimerExtension(AGuid);
}

bool TApplicationKorvel::TryGetInformationApplication(
    TRef<IInformationApplication>& AInformation) const {
  return TryGetExtension(*FDictionnaireExtensions, AInformation);
}

bool TApplicationKorvel::TryGetContexteExecution(TRef<IContexteExecution>& AContexte) const {
  return TryGetExtension(*FDictionnaireExtensions, AContexte);
}

bool TApplicationKorvel::TryGetDossierSpecial(TRef<IDossierSpecial>& ADossierSpecial) const {
  return TryGetExtension(*FDictionnaireExtensions, ADossierSpecial);
}

TRef<ISurchargeRepertoiresWindows> TApplicationKorvel::GetSurchargeRepertoiresWindows() const {
  return GetExtension<ISurchargeRepertoiresWindows>(*FDictionnaireExtensions);
}

TRef<IGestionGlobaleEvenements> TApplicationKorvel::GetGestionGlobaleEvenements() const {
  return GetExtension<IGestionGlobaleEvenements>(*FDictionnaireExtensions);
}

void TApplicationKorvel::Detruire() noexcept {
  if (FDictionnaireExtensions) {
    // Removes the constructor's services in the reverse order of their registration. Each removal
    // is tried on its own, so one failure does not keep the others registered.
    for (const TGUID& guid : {ISurchargeRepertoiresWindows::IID, IContexteExecution::IID,
                              IInformationApplication::IID}) {
      try {
        SupprimerExtension(guid);
      } catch (...) {
        // The early finalisation below empties the dictionary all the same.
      }
    }
  }
  // Runs even when no dictionary was obtained, and it is the only release of the dictionary.
  TClasseFinalisable::FinaliserTout(TypeGenreClasseFinalisable::cfFinalisationPrecoce);
}

std::u16string TApplicationKorvel::NomProgramme(std::u16string_view ACheminModule) {
  // Worked example, with '/' as the separator: "/opt/bin/outil.tar.gz" gives "outil.tar.gz", then
  // "outil.tar". A path without a separator is taken whole. A name such as ".cfg", or a path
  // ending in a separator, gives an empty name.
  const std::size_t separateur = ACheminModule.rfind(plateforme::SeparateurChemin());
  std::u16string_view nom = separateur == std::u16string_view::npos
                                ? ACheminModule
                                : ACheminModule.substr(separateur + 1);
  const std::size_t point = nom.rfind(u'.');
  if (point != std::u16string_view::npos) nom = nom.substr(0, point);
  return std::u16string(nom);
}

void TApplicationKorvel::Execute() {
  std::exception_ptr enCours;
  try {
    // Traiter is skipped when Initialiser reported a failure, but Finaliser below still runs.
    if (ExecuterEtape(&TApplicationKorvel::Initialiser, &TApplicationKorvel::EchecInitialisation)) {
      ExecuterEtape(&TApplicationKorvel::Traiter, &TApplicationKorvel::EchecTraitement);
    }
  } catch (...) {
    // An exception other than kv::Exception is held here, so that Finaliser still runs before it
    // is rethrown.
    enCours = std::current_exception();
  }
  // An exception escaping here replaces the one in progress.
  ExecuterEtape(&TApplicationKorvel::Finaliser, &TApplicationKorvel::EchecFinalisation);
  if (enCours) std::rethrow_exception(enCours);
}

bool TApplicationKorvel::ExecuterEtape(TypeEtape AEtape, TypeRapport ARapport) {
  try {
    (this->*AEtape)();
    return true;
  } catch (const Exception& exception) {
    (this->*ARapport)(exception.NomClasse(), exception.Message());
    return false;
  }
}

void TApplicationKorvel::Initialiser() {
  TNommageThread::ChercherFonctionSysteme();
  TNommageThread::NommerThreadCourant(u"Thread principal");
  AllouerConsole();
  // Relies on the folder-override list that the constructor registered, and on the information
  // service when one was given.
  AjouterDossierSpecial();
  AjouterExtension(IGestionIcu::IID, Nouveau<TGestionIcu>()->InterfaceDeBase());
  AjouterExtension(IGestionGlobaleEvenements::IID,
                   Nouveau<TGestionGlobaleEvenements>()->InterfaceDeBase());
  AjouterExtension(IListePersistanceParametresApplicatif::IID,
                   Nouveau<TListePersistanceParametresApplicatif>()->InterfaceDeBase());
}

// Every program of the framework is a console program. Where the system
// gives no console services (an emulation on a Darwin host), none is asked
// for; a console already attached makes the call fail harmlessly.
void TApplicationKorvel::AllouerConsole() {
  if (!RestrictionsApiWindows.ServicesSansConsole) plateforme::AllouerConsole();
}

void TApplicationKorvel::AjouterDossierSpecial() {
  TRef<IInformationApplication> information;
  if (!TryGetInformationApplication(information)) return;
  TRef<IContexteExecution> contexte;
  // The context is optional: when it is absent, the special folders receive a null pointer.
  TryGetContexteExecution(contexte);
  // Raises when the override list was removed. This happens before the test below, so it raises
  // even when a special-folder service already exists.
  const TRef<ISurchargeRepertoiresWindows> surcharges = GetSurchargeRepertoiresWindows();
  // A special-folder service registered earlier, for example by a descendant before it calls this
  // Initialiser, is kept and not replaced.
  if (FDictionnaireExtensions->Connait(IDossierSpecial::IID)) return;
  AjouterExtension(IDossierSpecial::IID,
                   Nouveau<TDossierSpecial>(information.Get(), contexte.Get(), surcharges.Get())
                       ->InterfaceDeBase());
}

void TApplicationKorvel::Finaliser() {
  // Subscribers to the closing notification run after the parameter stores are gone and before the
  // event management, ICU and special folders are removed.
  SupprimerExtension(IListePersistanceParametresApplicatif::IID);
  NotifierFermeture();
  SupprimerExtension(IGestionGlobaleEvenements::IID);
  SupprimerExtension(IGestionIcu::IID);
  SupprimerExtension(IDossierSpecial::IID);
}

void TApplicationKorvel::NotifierFermeture() {
  const TRef<IGestionGlobaleEvenements> evenements = GetGestionGlobaleEvenements();
  // The invoker's concentrator is the single pointer through which one call reaches every
  // subscriber. It is turned back into the notification's method type and called once, with no
  // arguments.
  const TypePtrMethode concentrateur =
      InvocateurEvenement<TNotifFermetureApplication>(*evenements).GetConcentrateur();
  DepuisPtrMethode<TNotifFermetureApplication>(concentrateur)();
}

// Default help hooks: showing does nothing, and the title is empty.
void TApplicationKorvel::AfficherAide(std::u16string_view) {}

std::u16string TApplicationKorvel::TitreAide(std::u16string_view) { return {}; }

}  // namespace kv
