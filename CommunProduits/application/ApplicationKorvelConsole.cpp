/*
 * Specialises the application for console programs. It adds the console wait after the inherited
 * services and removes it before them. Each phase reporter writes one error line of the form
 * prefix, class, "] ", message, then sets that phase's exit code, 1, 2 or 3, through Rapporter.
 */
#include "application/ApplicationKorvelConsole.h"

#include <string>

#include "application/I_Attente.h"
#include "application/ImplAttente.h"
#include "application/PointEntree.h"
#include "plateforme/Console.h"

namespace kv {
namespace {

void Rapporter(std::u16string_view APrefixe, std::u16string_view AClasseException,
               std::u16string_view AMessage, int ACodeSortie) {
  std::u16string ligne(APrefixe);
  // Example: prefix "Échec - [", class "X" and message "m" give "Échec - [X] m". The closing
  // bracket comes from here, and the opening one comes from each prefix.
  ligne.append(AClasseException).append(u"] ").append(AMessage);
  plateforme::EcrireLigneErreur(ligne);
  // Called again by each later reporter, so a failing Finaliser replaces the code left by a
  // failing Traiter.
  TPointEntree::DefinirCodeSortie(ACodeSortie);
}

}  // namespace

void TApplicationKorvelConsole::EcrireLigne(std::u16string_view ALigne) {
  plateforme::EcrireLigneSortie(ALigne);
}

void TApplicationKorvelConsole::Initialiser() {
  TApplicationKorvel::Initialiser();
  // Registered only once the inherited Initialiser has returned normally, so a failure there
  // leaves no wait to remove.
  AjouterExtension(IAttente::IID, Nouveau<TAttenteApplicationConsole>()->InterfaceDeBase());
  // The deferred initialisation of the runtime comes here: on this platform it
  // has nothing to do (no component model to initialise for the XML parser).
}

void TApplicationKorvelConsole::Finaliser() {
  // Removed before the inherited removals, the reverse of Initialiser's order, so the wait goes
  // before the event management and the other core services.
  SupprimerExtension(IAttente::IID);
  TApplicationKorvel::Finaliser();
}

void TApplicationKorvelConsole::EchecInitialisation(std::u16string_view AClasseException,
                                                    std::u16string_view AMessage) {
  Rapporter(u"Échec à l'initialisation - [", AClasseException, AMessage, 1);
}

void TApplicationKorvelConsole::EchecTraitement(std::u16string_view AClasseException,
                                                std::u16string_view AMessage) {
  Rapporter(u"Échec - [", AClasseException, AMessage, 2);
}

void TApplicationKorvelConsole::EchecFinalisation(std::u16string_view AClasseException,
                                                  std::u16string_view AMessage) {
  Rapporter(u"Échec à la finalisation - [", AClasseException, AMessage, 3);
}

}  // namespace kv
