#pragma once

// The invocations of one call made through the generated interface of an
// interface invoker: each subscriber receives the same method with the
// arguments of the call's frame, re-invoked by the concentrator, with its own
// copy of each argument taken by value that the frame holds by address.
//
// Errors: Appeler raises what the subscriber raises.

#include <cstdint>
#include <memory>
#include <vector>

#include "invocation/ConcentrateurDInterface.h"
#include "invocation/InvocationMultiple.h"
#include "objets/Interface.h"
#include "objets/Reference.h"

namespace kv {

using TypeListeAbonnesInterface = std::shared_ptr<const std::vector<TRef<IInterface>>>;

class TInvocationMultipleInterface final : public TInvocationMultiple {
 public:
  // AAbonnes are the subscribers when the call was made; the frame APtrPile
  // outlives the item, since the call waits for its queue.
  TInvocationMultipleInterface(TConcentrateurDInterface& AConcentrateur,
                               TypeListeAbonnesInterface AAbonnes, std::int32_t AIndiceMethode,
                               void* APtrPile, TypePtrException APtrException) noexcept
      : TInvocationMultiple(static_cast<std::int32_t>(AAbonnes->size()), APtrException),
        FConcentrateur(AConcentrateur),
        FAbonnes(std::move(AAbonnes)),
        FPtrPile(APtrPile),
        FIndiceMethode(AIndiceMethode) {}

 protected:
  void Appeler(std::int32_t AIndice) override {
    FConcentrateur.InvoquerSur((*FAbonnes)[static_cast<std::size_t>(AIndice)].Get(),
                               FIndiceMethode, FPtrPile, true);
  }

 private:
  TConcentrateurDInterface& FConcentrateur;
  TypeListeAbonnesInterface FAbonnes;
  void* FPtrPile;
  std::int32_t FIndiceMethode;
};

}  // namespace kv
