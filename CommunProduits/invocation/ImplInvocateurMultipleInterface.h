#pragma once

// The multiple invoker of an interface: its concentrator is a generated
// implementation of the described interface (TConcentrateurInvocateurMultiple)
// whose calls are broadcast to the subscribed objects, each receiving the same
// method with the same arguments and its own copy of those taken by value.
// A subscriber is given as a reference of the described interface itself:
// its method table is the one called by method index; another interface of
// the same object would be called at the wrong methods.
//
// Errors: as TObjInvocateurMultiple; Creer raises what GenererInterface
// raises (EInterfaceNonGenerable, the code heap's exception) and then keeps
// nothing.
// Lifetime: counting on the generated interface counts on the invoker, so
// the invoker lives while its generated interface is held; QueryInterface on
// the generated interface is answered by the concentrator (the described
// GUID, the concentrator's own IInterface).

#include <cstdint>
#include <typeinfo>

#include "invocation/ConcentrateurInvocateurMultiple.h"
#include "invocation/ObjInvocateurMultiple.h"
#include "objets/Reference.h"
#include "serialisation/I_AvecInfoServiceInvocable.h"
#include "serialisation/I_InfoServiceInvocable.h"

namespace kv {

class TObjInvocateurMultipleInterface final : public TObjInvocateurMultiple<TRef<IInterface>>,
                                              public IAvecInfoServiceInvocable {
  KV_INTERFACES(TObjInvocateurMultiple<TRef<IInterface>>, IAvecInfoServiceInvocable)

 public:
  // A new invoker of the interface AInfoService describes; AType is its C++
  // interface (typeid(IInterface) when there is none), put in front of the
  // generated table for the sanitizers' checks.
  [[nodiscard]] static TRef<TObjInvocateurMultipleInterface> Creer(
      TRef<IInfoServiceInvocable> AInfoService, const std::type_info& AType,
      TypeGestionExceptionInvocationMultiple AGestionException, TPileInvocationsMultiples* APile,
      bool ALibererPile);

  TRef<IInterface> GetConcentrateur() override { return FConcentrateur->InterfaceGeneree(); }
  TRef<IInfoServiceInvocable> GetInfoServiceInvocable() override { return FInfoService; }

  // Broadcasts the call of method AIndiceMethode whose arguments lie in the
  // frame APtrPile; called by the concentrator.
  void DiffuserAppel(std::int32_t AIndiceMethode, void* APtrPile);

 protected:
  // Frees the concentrator: its stubs become traps.
  ~TObjInvocateurMultipleInterface() override;

 private:
  template <class AClasse, class... AArguments>
  friend AClasse* Construire(AArguments&&... AArgs);

  TObjInvocateurMultipleInterface(TRef<IInfoServiceInvocable> AInfoService,
                                  TypeGestionExceptionInvocationMultiple AGestionException,
                                  TPileInvocationsMultiples* APile, bool ALibererPile);

  TRef<IInfoServiceInvocable> FInfoService;
  TConcentrateurInvocateurMultiple* FConcentrateur;
};

}  // namespace kv
