#pragma once

// What the two multiple invokers share (the method-type one here, the
// interface one over the interface concentrator): the subscribers, the
// policy, the queue and the suspensions, and the broadcast of one call.
//
// A broadcast (Diffuser) queues the invocations of the whole list of
// subscribers behind those already waiting, runs the queue, and at the end
// raises the exception kept for this call under geiAbandonner: the very object
// the subscriber raised. A subscriber removed during a call still receives it;
// one added does not: the call keeps the list as it was, and a change made
// while a call holds it goes to a copy. While suspended a call does nothing.
//
// Errors: Abonner raises EArgumentInvalide for an empty subscriber; Diffuser
// raises what the policy keeps, or bad_alloc before any subscriber runs.
// Lifetime: the invoker holds a reference to itself during a broadcast, so a
// subscriber that drops the last other reference does not end it mid-call.
// Threads: one thread at a time.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "commun/Exception.h"
#include "invocation/I_InvocateurMultiple.h"
#include "invocation/InvocationMultiple.h"
#include "objets/ObjetInterfacable.h"
#include "objets/Reference.h"

namespace kv {

template <class ATypeAbonne>
class TObjInvocateurMultiple : public TObjetInterfacable, public IInvocateurMultiple<ATypeAbonne> {
  KV_METHODES_IINTERFACE(TObjetInterfacable)

 public:
  using TypeListeAbonnes = std::shared_ptr<const std::vector<ATypeAbonne>>;

  std::int32_t NombreAbonnes() override { return static_cast<std::int32_t>(FAbonnes->size()); }

  bool Abonner(const ATypeAbonne& AAbonne, bool AEnTete) override {
    if (!AAbonne) throw EArgumentInvalide(u"Un abonné vide ne peut pas être abonné.");
    if (std::find(FAbonnes->begin(), FAbonnes->end(), AAbonne) != FAbonnes->end()) return false;
    std::vector<ATypeAbonne>& abonnes = Modifiables();
    abonnes.insert(AEnTete ? abonnes.begin() : abonnes.end(), AAbonne);
    return true;
  }

  bool Desabonner(const ATypeAbonne& AAbonne) override {
    const auto trouve = std::find(FAbonnes->begin(), FAbonnes->end(), AAbonne);
    if (trouve == FAbonnes->end()) return false;
    const auto rang = trouve - FAbonnes->begin();
    std::vector<ATypeAbonne>& abonnes = Modifiables();
    abonnes.erase(abonnes.begin() + rang);
    return true;
  }

  void DesabonnerTout() override { Modifiables().clear(); }
  void Suspendre() override { ++FSuspensions; }
  void Reprendre() override { --FSuspensions; }

 protected:
  // Without APile the invoker makes and owns its own queue; with it, the
  // queue is shared and, when ALibererPile, freed once no invoker uses it.
  TObjInvocateurMultiple(TypeGestionExceptionInvocationMultiple AGestionException,
                         TPileInvocationsMultiples* APile, bool ALibererPile)
      : TObjetInterfacable(true),
        FGestionException(AGestionException),
        FPile(APile ? APile : new TPileInvocationsMultiples) {
    FPile->Attacher(APile ? ALibererPile : true);
  }

  // A run over the queue holds its invoker, so none is running when the last
  // invoker lets the queue go; freeing it runs what it still holds.
  ~TObjInvocateurMultiple() override { FPile->Detacher(); }

  // ACreerInvocation(subscribers, exception slot) makes the item of the call,
  // which keeps the list it is given.
  template <class AFabrique>
  void Diffuser(AFabrique&& ACreerInvocation) {
    if (FSuspensions != 0) return;
    const TRef<IInterface> vivant(InterfaceDeBase());
    std::exception_ptr exception;
    const TypePtrException ptrException = FGestionException == geiAbandonner ? &exception : nullptr;
    // Without subscribers the queue still runs: a call made by a subscriber
    // returns once the invocations ahead of it have run.
    if (!FAbonnes->empty()) {
      FPile->Empiler(ACreerInvocation(TypeListeAbonnes(FAbonnes), ptrException));
    }
    FPile->Traiter();
    if (exception) std::rethrow_exception(exception);
  }

 private:
  TypeGestionExceptionInvocationMultiple FGestionException;
  TPileInvocationsMultiples* FPile;
  // The list, copied first when a call holds it.
  std::vector<ATypeAbonne>& Modifiables() {
    if (FAbonnes.use_count() > 1) FAbonnes = std::make_shared<std::vector<ATypeAbonne>>(*FAbonnes);
    return *FAbonnes;
  }

  // In call order.
  std::shared_ptr<std::vector<ATypeAbonne>> FAbonnes = std::make_shared<std::vector<ATypeAbonne>>();
  std::int32_t FSuspensions = 0;
};

}  // namespace kv
