#pragma once

// An interfaced object whose reference count is atomic, for objects that other
// threads hold references to (a wait that workers wake).
//
// Threads: references may be taken and released on any thread, and the last
// release, wherever it happens, frees the object. Nothing else of the object
// is made thread-safe by this: each descendant says which of its operations
// other threads may call.
// Lifetime: always freed with its last reference; made by Nouveau or
// Construire (ObjetInterfacable.h), like the objects counted on one thread. A
// reference taken and released inside a constructor never frees the object.
// Unlike TObjetInterfacable, it is never a part of a container nor freed by
// hand.
// Errors: none; every operation is noexcept.

#include <atomic>
#include <cstdint>

#include "objets/Interface.h"
#include "objets/ObjetInterfacable.h"

namespace kv {

class TObjetInterfacableAtomique : public IInterface {
 public:
  TObjetInterfacableAtomique() noexcept = default;
  TObjetInterfacableAtomique(const TObjetInterfacableAtomique&) = delete;
  TObjetInterfacableAtomique& operator=(const TObjetInterfacableAtomique&) = delete;

  THResult QueryInterface(const TGUID& AGuid, void** AInterface) noexcept override;
  std::int32_t _AddRef() noexcept override;
  std::int32_t _Release() noexcept override;

  // The object's own IInterface: what identifies it among references.
  IInterface* InterfaceDeBase() noexcept { return this; }

  // The count at this instant; another thread may change it right after.
  std::int32_t CompteurReferences() const noexcept;

 protected:
  virtual ~TObjetInterfacableAtomique() = default;

  // Looks AGuid up among the interfaces that the class declares (KV_INTERFACES);
  // on success stores a counted reference in *AInterface.
  virtual bool ObtenirInterface(const TGUID& AGuid, void** AInterface) noexcept;

 private:
  // Called by Construire: gives back the reference that the construction held.
  friend void ConstructionTerminee(TObjetInterfacableAtomique* AObjet) noexcept {
    AObjet->FCompteurReferences.fetch_sub(1, std::memory_order_relaxed);
  }

  // One reference for the construction itself, so that a constructor that
  // takes and releases one never reaches zero.
  std::atomic<std::int32_t> FCompteurReferences{1};
};

}  // namespace kv
