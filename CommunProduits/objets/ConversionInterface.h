#pragma once

// Interface conversions that must succeed.
//
// Errors: Convertir raises EIntfCastError ("Interface non supportée : {GUID}.")
// when there is no object or it lacks the interface; nothing changes.
// Ownership: the object is borrowed for the call; the answer is a new counted
// reference. Threads: as the object queried (ObjetInterfacable.h).

#include "commun/Exception.h"
#include "objets/Guid.h"
#include "objets/Interface.h"
#include "objets/Reference.h"

namespace kv {

// An object asked for an interface it does not implement, where the caller
// relies on it.
KV_DECLARER_EXCEPTION(EIntfCastError, Exception);

namespace detail {
[[noreturn]] void LeverConversionInterface(const TGUID& AGuid);
}  // namespace detail

// The interface AInterface of the object behind AObjet; raises EIntfCastError
// when there is no object or it lacks the interface.
template <class AInterface, class ASource>
TRef<AInterface> Convertir(ASource* AObjet) {
  TRef<AInterface> interface = Interroger<AInterface>(AObjet);
  if (!interface) detail::LeverConversionInterface(AInterface::IID);
  return interface;
}

}  // namespace kv
