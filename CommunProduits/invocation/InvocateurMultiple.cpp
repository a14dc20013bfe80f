/*
 * Builds a multiple invoker from type information. A method type yields one over method pointers,
 * an interface type one over a description generated from that interface, and any other kind an
 * empty reference. Each invoker is returned as an IInterface reference taken through its
 * IInvocateurMultiple base.
 */
#include "invocation/InvocateurMultiple.h"

#include <string>
#include <utility>

#include "invocation/ImplInvocateurMultipleInterface.h"
#include "invocation/ImplInvocateurMultiplePtrMethode.h"
#include "invocation/PointeurMethode.h"
#include "serialisation/InfoServiceInvocableAuto.h"

namespace kv {

TRef<IInterface> TInvocateurMultiple::CreerInvocateur(
    const TInfoType& ATypeInfo, TypeGestionExceptionInvocationMultiple AGestionException,
    TPileInvocationsMultiples* APile, bool ALibererPile) {
  if (const auto* methode = ATypeInfo.Comme<TInfoTypeMethode>()) {
    // Refused before anything is made.
    if (methode->TypeResultat()) {
      throw EInvocateurMultiple(u"Erreur interne : le type méthode " +
                                std::u16string(methode->Nom) +
                                u" rend une valeur ; seule une procédure peut être diffusée.");
    }
    auto* invocateur = Construire<TObjInvocateurMultiplePtrMethode>(*methode, AGestionException,
                                                                    APile, ALibererPile);
    // The invoker inherits both TObjetInterfacable and IInvocateurMultiple, so casting to the
    // invoker interface first fixes which base the returned IInterface reference points to.
    return TRef<IInterface>(static_cast<IInvocateurMultiple<TypePtrMethode>*>(invocateur));
  }
  if (const auto* interface = ATypeInfo.Comme<TInfoTypeInterface>()) {
    return CreerInvocateurInterface(Nouveau<TInfoServiceInvocableAuto>(*interface),
                                    AGestionException, APile, ALibererPile,
                                    interface->TypeCpp ? *interface->TypeCpp : typeid(IInterface));
  }
  // Only these two kinds can be multicast; a caller must test for the empty reference.
  return nullptr;
}

TRef<IInterface> TInvocateurMultiple::CreerInvocateurInterface(
    TRef<IInfoServiceInvocable> AInfoService,
    TypeGestionExceptionInvocationMultiple AGestionException, TPileInvocationsMultiples* APile,
    bool ALibererPile, const std::type_info& AType) {
  const TRef<TObjInvocateurMultipleInterface> invocateur = TObjInvocateurMultipleInterface::Creer(
      std::move(AInfoService), AType, AGestionException, APile, ALibererPile);
  // The same cast as for method types. The local TRef keeps the new invoker alive while the
  // returned reference is made from its raw pointer.
  return TRef<IInterface>(static_cast<IInvocateurMultiple<TRef<IInterface>>*>(invocateur.Get()));
}

}  // namespace kv
