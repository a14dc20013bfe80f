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
// its call, so running the queue raises nothing of theirs. What C++ cannot
// keep (the C library's unwinding of a cancelled thread) goes on through it:
// the thread's calls end there, and the queue is left empty for the next.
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

class TPileInvocationsMultiples;

// The invocations of one call, one per subscriber. Each kind derives from
// TInvocationMultipleDe, which runs its subscribers with a compiled loop.
class TInvocationMultiple : public TObjetEmpilable {
 public:
  // From the thread's reserve of freed items when the size fits.
  static void* operator new(std::size_t ATaille);
  static void operator delete(void* AMemoire, std::size_t ATaille) noexcept;

 protected:
  TInvocationMultiple(std::int32_t ANombreAbonnes, TypePtrException APtrException) noexcept
      : FNombre(ANombreAbonnes), FPtrException(APtrException) {}

  // Calls the item's waiting subscribers one at a time while it is at the
  // head of APile, then frees the item if nothing else holds it.
  virtual void Executer(TPileInvocationsMultiples& APile) = 0;

  // Executer, with AAppeler(index) calling one subscriber. The item is at the
  // head exactly while subscribers wait (the head leaves only as its last
  // subscriber is taken), so after each call the count alone says whether to
  // go on: a call made by a subscriber may have run the rest. Always inlined,
  // so that what AAppeler reads stays in registers through the loop.
  template <class AAppel>
  [[gnu::always_inline]] void Parcourir(TPileInvocationsMultiples& APile, AAppel&& AAppeler) {
    ++FReferences;  // this run's, so that a run inside a subscriber cannot free the item
    if (FSuivant >= FNombre) Quitter(APile);  // an item without subscribers
    while (FSuivant < FNombre) {
      const std::int32_t indice = FSuivant++;
      // The last subscriber: a call made by it must not find the item at the head.
      if (FSuivant == FNombre) Quitter(APile);
      try {
        AAppeler(indice);
      } catch (...) {
        if (!Garder(APile)) {
          Lacher();
          throw;  // not noexcept, so that it may go on
        }
      }
    }
    Lacher();
  }

 private:
  friend class TPileInvocationsMultiples;

  // Takes the item out of APile, whose head it is, with the queue's reference.
  // (An item the queue forgot meanwhile, by Vider, takes no one else out.)
  void Quitter(TPileInvocationsMultiples& APile) noexcept;
  // The exception being handled: the call's first is kept in its slot and the
  // rest of the call skipped, or it is dropped. False for one that C++ cannot
  // hold, which must go on: every item of APile is then dropped unrun.
  [[nodiscard]] bool Garder(TPileInvocationsMultiples& APile) noexcept;
  // Ends this run's hold on the item.
  void Lacher() noexcept {
    if (--FReferences == 0) delete this;
  }

  std::int32_t FNombre;
  std::int32_t FSuivant = 0;
  // The queue's, while the item is queued, and one per run of its subscribers.
  std::int32_t FReferences = 1;
  TypePtrException FPtrException;
};

// ADerivee::Preparer() gives, once per run, appelant(index), which calls one
// subscriber (and may raise what it raises): a small value, so that the loop
// keeps what it reads in registers rather than reading the item again after
// every call.
template <class ADerivee>
class TInvocationMultipleDe : public TInvocationMultiple {
 protected:
  using TInvocationMultiple::TInvocationMultiple;

  void Executer(TPileInvocationsMultiples& APile) final {
    Parcourir(APile, static_cast<ADerivee*>(this)->Preparer());
  }
};

// Holds invocations only. The invokers that use a queue keep it: one given
// to an invoker that frees it (or made by one) goes when the last invoker
// that uses it goes, never under another's run or reference; one that no
// invoker frees is its maker's, who must keep it as long as they.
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
  void Traiter() {
    while (auto* invocation = static_cast<TInvocationMultiple*>(Premier())) {
      invocation->Executer(*this);
    }
  }

 private:
  template <class>
  friend class TObjInvocateurMultiple;

  // An invoker starts or stops using the queue; ALiberer: it frees the queue.
  void Attacher(bool ALiberer) noexcept {
    ++FUtilisateurs;
    FALiberer = FALiberer || ALiberer;
  }
  void Detacher() noexcept {
    if (--FUtilisateurs == 0 && FALiberer) delete this;
  }

  std::int32_t FUtilisateurs = 0;
  bool FALiberer = false;
};

}  // namespace kv
