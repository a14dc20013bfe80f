/*
 * Helpers for tests of multiple invokers. TInvocateurEssai creates an invoker for a method type
 * and converts between that type and TypePtrMethode on each call. TAbonneEntier is a subscriber
 * that appends "name:value" to a journal shared by reference, then runs its optional action. A
 * test makes several subscribers on one journal, binds each with Methode, subscribes them, and
 * compares the journal after a call.
 */
#pragma once

// An invoker of a method type made for a test, and subscribers that write what
// they receive in a shared journal.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "invocation/I_InvocateurMultiple.h"
#include "invocation/InvocateurMultiple.h"
#include "objets/DescriptionType.h"

namespace kv::test {

template <class AMethode>
struct TInvocateurEssai {
  // Declared before Invocateur, which is derived from it in the initialiser list. Member order
  // ensures it is set first.
  TRef<IInterface> Reference;
  IInvocateurMultiple<TypePtrMethode>* Invocateur = nullptr;

  explicit TInvocateurEssai(TypeGestionExceptionInvocationMultiple AGestion = geiAbandonner,
                            TPileInvocationsMultiples* APile = nullptr, bool ALibererPile = false)
      : Reference(TInvocateurMultiple::CreerInvocateur(InfoTypeDe<AMethode>(), AGestion, APile,
                                                       ALibererPile)),
        Invocateur(CommeInvocateurMultiple<TypePtrMethode>(Reference)) {}

  AMethode Concentrateur() const {
    return DepuisPtrMethode<AMethode>(Invocateur->GetConcentrateur());
  }
  bool Abonner(const AMethode& AAbonne, bool AEnTete = false) const {
    return Invocateur->Abonner(EnPtrMethode(AAbonne), AEnTete);
  }
  bool Desabonner(const AMethode& AAbonne) const {
    return Invocateur->Desabonner(EnPtrMethode(AAbonne));
  }
};

using TypeJournal = std::vector<std::string>;

// Writes "<name>:<value>" for each call, then runs its action, if any.
class TAbonneEntier {
 public:
  TAbonneEntier(TypeJournal& AJournal, std::string ANom)
      : FJournal(AJournal), FNom(std::move(ANom)) {}

  std::function<void(std::int32_t)> Action;

  void Recevoir(std::int32_t AValeur) {
    // The entry is written before the action runs, so it is in the journal even when the action
    // raises.
    FJournal.push_back(FNom + ":" + std::to_string(AValeur));
    if (Action) Action(AValeur);
  }
  template <class AMethode>
  AMethode Methode() {
    // The method value binds Recevoir to this object, so the subscriber must outlive its
    // subscription.
    return AMethode::template De<&TAbonneEntier::Recevoir>(this);
  }

 private:
  // Only a reference: the journal belongs to the test and must outlive every subscriber writing to
  // it.
  TypeJournal& FJournal;
  std::string FNom;
};

}  // namespace kv::test
