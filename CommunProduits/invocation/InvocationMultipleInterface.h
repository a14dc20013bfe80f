#pragma once

// The invocations of one call made through the generated interface of an
// interface invoker: each subscriber receives the same method with the
// arguments of the call's frame, re-invoked by the concentrator
// (TReinvocation), with its own copy of each argument taken by value that the
// frame holds by address.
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

class TInvocationMultipleInterface final
    : public TInvocationMultipleDe<TInvocationMultipleInterface> {
 public:
  // AAbonnes are the subscribers when the call was made; AReinvocation, the
  // call's, outlives the item, since the call waits for its queue.
  TInvocationMultipleInterface(TConcentrateurDInterface::TReinvocation& AReinvocation,
                               TypeListeAbonnesInterface AAbonnes,
                               TypePtrException APtrException) noexcept
      : TInvocationMultipleDe(static_cast<std::int32_t>(AAbonnes->size()), APtrException),
        FReinvocation(AReinvocation),
        FAbonnes(std::move(AAbonnes)),
        FPremier(FAbonnes->data()) {}

 private:
  friend class TInvocationMultipleDe<TInvocationMultipleInterface>;

  auto Preparer() {
    return [premier = FPremier, appelant = FReinvocation.Appelant()](std::int32_t AIndice) {
      appelant(premier[AIndice].Get());
    };
  }

  TConcentrateurDInterface::TReinvocation& FReinvocation;
  TypeListeAbonnesInterface FAbonnes;
  // FAbonnes' first, read once: the item keeps the list, which never changes.
  const TRef<IInterface>* FPremier;
};

}  // namespace kv
