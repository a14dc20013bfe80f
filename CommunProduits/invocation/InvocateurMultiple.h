#pragma once

// Makes the multiple invoker of a type, by its kind: a method type gives a
// TObjInvocateurMultiplePtrMethode, handed out as its
// IInvocateurMultiple<TypePtrMethode>; the other kinds that cannot be
// multicast give an empty reference.
//
// Errors: EInvocateurMultiple ("Erreur interne ...") for an interface type,
// whose invoker is not available yet, and for a method type that returns a
// value.

#include "invocation/InvocationMultiple.h"
#include "objets/ClasseNonInstanciable.h"
#include "objets/InfoType.h"
#include "objets/Interface.h"
#include "objets/Reference.h"

namespace kv {

class TInvocateurMultiple : public TClasseNonInstanciable {
 public:
  // Without APile the invoker has a queue of its own; with it, the queue is
  // shared, and freed with the invoker when ALibererPile.
  [[nodiscard]] static TRef<IInterface> CreerInvocateur(
      const TInfoType& ATypeInfo, TypeGestionExceptionInvocationMultiple AGestionException,
      TPileInvocationsMultiples* APile = nullptr, bool ALibererPile = false);
};

}  // namespace kv
