#pragma once

// Makes the multiple invoker of a type, by its kind: a method type gives a
// TObjInvocateurMultiplePtrMethode, handed out as its
// IInvocateurMultiple<TypePtrMethode>; an interface type gives a
// TObjInvocateurMultipleInterface over a description built from its type
// information, handed out as its IInvocateurMultiple<TRef<IInterface>>; the
// other kinds, which cannot be multicast, give an empty reference.
//
// Errors: EInvocateurMultiple ("Erreur interne ...") for a method type that
// returns a value; for an interface, EInterfaceRTTIException when its type
// information lacks what a description needs, Exception for a parameter of a
// method type (no serializer carries one), and what GenererInterface raises
// (EInterfaceNonGenerable for a method the concentrator cannot carry).

#include <typeinfo>

#include "invocation/InvocationMultiple.h"
#include "objets/ClasseNonInstanciable.h"
#include "objets/InfoType.h"
#include "objets/Interface.h"
#include "objets/Reference.h"
#include "serialisation/I_InfoServiceInvocable.h"

namespace kv {

class TInvocateurMultiple : public TClasseNonInstanciable {
 public:
  // Without APile the invoker has a queue of its own; with it, the queue is
  // shared, and freed with the invoker when ALibererPile.
  [[nodiscard]] static TRef<IInterface> CreerInvocateur(
      const TInfoType& ATypeInfo, TypeGestionExceptionInvocationMultiple AGestionException,
      TPileInvocationsMultiples* APile = nullptr, bool ALibererPile = false);
  // The invoker of the interface AInfoService describes; AType is its C++
  // interface, typeid(IInterface) when the caller has none.
  [[nodiscard]] static TRef<IInterface> CreerInvocateurInterface(
      TRef<IInfoServiceInvocable> AInfoService,
      TypeGestionExceptionInvocationMultiple AGestionException,
      TPileInvocationsMultiples* APile = nullptr, bool ALibererPile = false,
      const std::type_info& AType = typeid(IInterface));
};

}  // namespace kv
