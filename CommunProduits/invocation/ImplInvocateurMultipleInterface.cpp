#include "invocation/ImplInvocateurMultipleInterface.h"

#include <utility>

#include "invocation/InvocationMultipleInterface.h"

namespace kv {

TObjInvocateurMultipleInterface::TObjInvocateurMultipleInterface(
    TRef<IInfoServiceInvocable> AInfoService,
    TypeGestionExceptionInvocationMultiple AGestionException, TPileInvocationsMultiples* APile,
    bool ALibererPile)
    : TObjInvocateurMultiple(AGestionException, APile, ALibererPile),
      FInfoService(std::move(AInfoService)),
      FConcentrateur(Construire<TConcentrateurInvocateurMultiple>(*this)) {
  // Counting on the generated interface goes to the invoker; queries stay
  // with the concentrator.
  FConcentrateur->SetConteneur(InterfaceDeBase(), false);
}

TObjInvocateurMultipleInterface::~TObjInvocateurMultipleInterface() {
  try {
    FConcentrateur->Liberer();
  } catch (...) {
    // Only a reference counted on the concentrator itself would refuse; its
    // counting goes to this invoker, so none exists.
  }
}

TRef<TObjInvocateurMultipleInterface> TObjInvocateurMultipleInterface::Creer(
    TRef<IInfoServiceInvocable> AInfoService, const std::type_info& AType,
    TypeGestionExceptionInvocationMultiple AGestionException, TPileInvocationsMultiples* APile,
    bool ALibererPile) {
  TRef<TObjInvocateurMultipleInterface> invocateur(Construire<TObjInvocateurMultipleInterface>(
      AInfoService, AGestionException, APile, ALibererPile));
  // Outside the constructor, so that a refusal frees the invoker as a whole.
  invocateur->FConcentrateur->GenererInterface(std::move(AInfoService), AType);
  return invocateur;
}

void TObjInvocateurMultipleInterface::DiffuserAppel(std::int32_t AIndiceMethode, void* APtrPile) {
  // Prepared once for every subscriber; the broadcast returns once its
  // queue has run, so it outlives the item.
  TConcentrateurDInterface::TReinvocation reinvocation(*FConcentrateur, AIndiceMethode, APtrPile);
  Diffuser([&](TypeListeAbonnes AAbonnes, TypePtrException APtrException) {
    return new TInvocationMultipleInterface(reinvocation, std::move(AAbonnes), APtrException);
  });
}

}  // namespace kv
