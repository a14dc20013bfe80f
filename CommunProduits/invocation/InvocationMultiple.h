#pragma once

// The invocation queue of the multiple invokers. A broadcast queues one item
// for its call, holding the subscribers as they were when the call was made;
// the queue calls them one at a time from its head, first in, first out. A
// call made while the queue runs (a subscriber that calls again) appends its
// item behind those still waiting, and its own run of the queue goes on with
// the subscribers left in the items ahead of it: calls never nest inside one
// another, and each subscriber is called once.
//
// Items are recycled: freeing one keeps its memory for the next call on the
// same thread, so that a call allocates nothing once the thread has served
// one.
//
// Errors: an item keeps or drops what its subscriber raises, by the policy of
// its call, so running the queue never raises.
// Threads: one thread at a time, like the invokers.

#include <cstddef>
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

// The invocations of one call, one per subscriber.
class TInvocationMultiple : public TObjetEmpilable {
 public:
  // From the thread's reserve of freed items when the size fits.
  static void* operator new(std::size_t ATaille);
  static void operator delete(void* AMemoire, std::size_t ATaille) noexcept;

 protected:
  TInvocationMultiple(std::int32_t ANombreAbonnes, TypePtrException APtrException) noexcept
      : FNombre(ANombreAbonnes), FPtrException(APtrException) {}

  // Calls subscriber AIndice of the call; may raise what the subscriber raises.
  virtual void Appeler(std::int32_t AIndice) = 0;

 private:
  friend class TPileInvocationsMultiples;

  // Subscriber AIndice, unless an earlier subscriber of the same call failed;
  // what it raises is kept in the call's slot (the first only) or dropped.
  void Traiter(std::int32_t AIndice) noexcept {
    if (FPtrException && *FPtrException) return;
    try {
      Appeler(AIndice);
    } catch (...) {
      if (FPtrException && !*FPtrException) *FPtrException = std::current_exception();
    }
  }

  std::int32_t FNombre;
  std::int32_t FSuivant = 0;
  // The queue's, while the item is queued, and one per subscriber running.
  std::int32_t FReferences = 1;
  TypePtrException FPtrException;
};

// Holds invocations only.
class TPileInvocationsMultiples : public TPileObjetsEmpilables {
 public:
  TPileInvocationsMultiples() noexcept = default;
  // Runs what is still queued.
  ~TPileInvocationsMultiples() override;

  void Empiler(TInvocationMultiple* AInvocation) noexcept {
    TPileObjetsEmpilables::Empiler(AInvocation);
  }

  // Calls the subscribers of the items from the head until the queue is
  // empty, including the items appended meanwhile; an item leaves the queue
  // as its last subscriber is called, and is freed once that call returns.
  void Traiter() noexcept;
};

}  // namespace kv
