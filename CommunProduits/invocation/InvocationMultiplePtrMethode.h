#pragma once

// The invocations of one call of a method type: each subscriber is called
// with the arguments of the call's block (objets/BlocArguments.h), through
// the code made for the type's signature.
//
// Errors: Appeler raises what the subscriber raises.

#include <cstdint>
#include <memory>
#include <vector>

#include "invocation/InvocationMultiple.h"
#include "objets/InfoType.h"
#include "objets/Methode.h"

namespace kv {

using TypeRedistribuer = decltype(TInfoTypeMethode::Redistribuer);
using TypeListeAbonnesPtrMethode = std::shared_ptr<const std::vector<TypePtrMethode>>;

class TInvocationMultiplePtrMethode final
    : public TInvocationMultipleDe<TInvocationMultiplePtrMethode> {
 public:
  // AAbonnes are the subscribers when the call was made; ARedistribuer calls
  // one of them with the block APtrParametres.
  TInvocationMultiplePtrMethode(TypeListeAbonnesPtrMethode AAbonnes,
                                const std::uint64_t* APtrParametres, TypePtrException APtrException,
                                TypeRedistribuer ARedistribuer) noexcept
      : TInvocationMultipleDe(static_cast<std::int32_t>(AAbonnes->size()), APtrException),
        FAbonnes(std::move(AAbonnes)),
        FPremier(FAbonnes->data()),
        FPtrParametres(APtrParametres),
        FRedistribuer(ARedistribuer) {}

 private:
  friend class TInvocationMultipleDe<TInvocationMultiplePtrMethode>;

  auto Preparer() {
    return [this](std::int32_t AIndice) { FRedistribuer(FPremier[AIndice], FPtrParametres); };
  }

  TypeListeAbonnesPtrMethode FAbonnes;
  // FAbonnes' first, read once: the item keeps the list, which never changes.
  const TypePtrMethode* FPremier;
  const std::uint64_t* FPtrParametres;
  TypeRedistribuer FRedistribuer;
};

}  // namespace kv
