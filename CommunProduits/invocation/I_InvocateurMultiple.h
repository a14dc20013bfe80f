#pragma once

// A multiple invoker (multicast): any number of subscribers receive one call.
// ATypeAbonne is TypePtrMethode for a method type (subscribers are methods of
// that type, kept with EnPtrMethode) or TRef<IInterface> for an interface
// type. The interface has no GUID: it is never queried, only handed out by
// TInvocateurMultiple and TGestionnaireInvocateursMultiples, as an IInterface
// that CommeInvocateurMultiple gives back.
//
// Errors: Abonner raises EArgumentInvalide for an empty subscriber; a call
// through the concentrator raises what the invoker's policy keeps (see
// TObjInvocateurMultiple). Threads: one thread at a time.

#include <cstdint>

#include "objets/Interface.h"
#include "objets/Reference.h"

namespace kv {

template <class ATypeAbonne>
class IInvocateurMultiple : public IInterface {
 public:
  // What callers call: for a method type, a method of that type (kept as a
  // TypePtrMethode); for an interface, a generated implementation of it.
  virtual ATypeAbonne GetConcentrateur() = 0;
  virtual std::int32_t NombreAbonnes() = 0;
  // False when AAbonne is already subscribed (it keeps its place);
  // otherwise inserts it first (AEnTete) or last.
  virtual bool Abonner(const ATypeAbonne& AAbonne, bool AEnTete) = 0;
  // True when AAbonne was subscribed.
  virtual bool Desabonner(const ATypeAbonne& AAbonne) = 0;
  virtual void DesabonnerTout() = 0;
  // Calls are forwarded only while suspensions and resumptions balance.
  virtual void Suspendre() = 0;
  virtual void Reprendre() = 0;

 protected:
  ~IInvocateurMultiple() = default;
};

// The invoker behind a reference that TInvocateurMultiple or the manager
// handed out; null when it is empty or not an invoker of that kind (checked:
// the interface has no GUID to query it by).
template <class ATypeAbonne>
IInvocateurMultiple<ATypeAbonne>* CommeInvocateurMultiple(
    const TRef<IInterface>& AInvocateur) noexcept {
  return dynamic_cast<IInvocateurMultiple<ATypeAbonne>*>(AInvocateur.Get());
}

}  // namespace kv
