#pragma once

// The invocation of one subscriber of a method type for one call: the
// subscriber is called with the arguments of the call's block
// (objets/BlocArguments.h), through the code made for the type's signature.
//
// Items are recycled: freeing one keeps its memory for the next call on the
// same thread, so that a call allocates nothing per subscriber once the
// thread has served a call of as many subscribers.
//
// Errors: Traiter never raises (TInvocationMultiple::TraiterSelonPolitique).

#include <cstddef>
#include <cstdint>

#include "invocation/InvocationMultiple.h"
#include "objets/InfoType.h"
#include "objets/Methode.h"

namespace kv {

using TypeRedistribuer = decltype(TInfoTypeMethode::Redistribuer);

class TInvocationMultiplePtrMethode final : public TInvocationMultiple {
 public:
  // AConcentrateur is the invoker's own method pointer, kept for reference
  // only; ARedistribuer calls AAbonne with the block APtrParametres.
  TInvocationMultiplePtrMethode(const TypePtrMethode& AConcentrateur, const TypePtrMethode& AAbonne,
                                const std::uint64_t* APtrParametres, std::int32_t ATaillePile,
                                TypePtrException APtrException,
                                TypeRedistribuer ARedistribuer) noexcept
      : TInvocationMultiple(APtrException),
        FConcentrateur(AConcentrateur),
        FAbonne(AAbonne),
        FPtrParametres(APtrParametres),
        FTaillePile(ATaillePile),
        FRedistribuer(ARedistribuer) {}

  void Traiter() override;

  static void* operator new(std::size_t ATaille);
  static void operator delete(void* AMemoire) noexcept;

 private:
  TypePtrMethode FConcentrateur;
  TypePtrMethode FAbonne;
  const std::uint64_t* FPtrParametres;
  std::int32_t FTaillePile;
  TypeRedistribuer FRedistribuer;
};

}  // namespace kv
