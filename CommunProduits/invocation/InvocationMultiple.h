#pragma once

// The invocation queue of the multiple invokers: one item per subscriber of
// one call, run first in, first out. A call made while the queue runs (a
// subscriber that calls again) appends its items behind those still waiting,
// so calls never nest inside one another.
//
// Errors: an item keeps or drops what its subscriber raises, by the policy of
// its call (TraiterSelonPolitique); TPileInvocationsMultiples::Traiter lets
// out what an item's Traiter raises, after freeing that item.
// Threads: one thread at a time, like the invokers.

#include <cstdint>
#include <exception>

#include "invocation/ObjetEmpilable.h"

namespace kv {

enum TypeGestionExceptionInvocationMultiple : std::uint8_t {
  geiAbandonner,  // the first exception stops the call and is raised at its end
  geiPoursuivre,  // exceptions of subscribers are discarded; every subscriber is called
};

// The slot where the first exception of one call is kept, the very object
// raised; null when the call discards exceptions.
using TypePtrException = std::exception_ptr*;

class TInvocationMultiple : public TObjetEmpilable {
 public:
  // Performs this one invocation.
  virtual void Traiter() = 0;

 protected:
  explicit TInvocationMultiple(TypePtrException APtrException) noexcept
      : FPtrException(APtrException) {}

  // Runs AAppel unless an earlier subscriber of the same call failed; what it
  // raises is kept in the call's slot (the first only) or dropped.
  template <class AAppel>
  void TraiterSelonPolitique(AAppel&& AAppelAbonne) noexcept {
    if (FPtrException && *FPtrException) return;
    try {
      AAppelAbonne();
    } catch (...) {
      if (FPtrException && !*FPtrException) *FPtrException = std::current_exception();
    }
  }

 private:
  TypePtrException FPtrException;
};

// Holds invocations only.
class TPileInvocationsMultiples : public TPileObjetsEmpilables {
 public:
  // Runs what is still queued.
  ~TPileInvocationsMultiples() override;

  void Empiler(TInvocationMultiple* AInvocation) noexcept {
    TPileObjetsEmpilables::Empiler(AInvocation);
  }

  // Runs and frees the items from the head until the queue is empty,
  // including those appended meanwhile.
  void Traiter();
};

}  // namespace kv
