#pragma once

// Waiting on the main thread without freezing its background jobs, and waking
// such a wait from another thread. The implementation is ImplAttente.h.
//
// Errors: Reveiller never raises; Attendre passes on what the condition and
// the idle jobs raise. Ownership: the implementation counts its references
// atomically (objets/ObjetInterfacableAtomique.h), so another thread may hold
// one to wake it; the condition is borrowed for the call. Threads: Reveiller
// from any thread, the rest on the main thread.

#include <cstdint>
#include <functional>

#include "objets/GuidsServices.h"
#include "objets/Interface.h"

namespace kv {

class IReveilThread : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{7A54F219-AD74-47D7-8DFD-568CED38C47A}");

  // Wakes a thread that waits; may be called from any thread.
  virtual void Reveiller() noexcept = 0;

 protected:
  ~IReveilThread() = default;
};

// The condition a wait waits for.
using TypeConditionAttente = std::function<bool()>;

class IAttente : public IReveilThread {
 public:
  static constexpr TGUID IID = GUID_IAttente;

  // Returns once ACondition answers true. ADelai > 0 bounds each sleep between
  // two checks (its low 32 bits, in milliseconds), not the whole wait; 0 or
  // less sleeps until Reveiller.
  virtual void Attendre(const TypeConditionAttente& ACondition, std::int64_t ADelai) = 0;
  // At least one Attendre is running on this object.
  virtual bool AttenteEnCours() = 0;
  // Hooks for waits that handle external events.
  virtual bool VerifierEvenements() = 0;
  virtual void TraiterEvenements() = 0;

 protected:
  ~IAttente() = default;
};

}  // namespace kv
