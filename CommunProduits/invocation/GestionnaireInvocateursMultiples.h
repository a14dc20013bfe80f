#pragma once

// One multiple invoker per type, made on first request with the manager's
// policy and a queue of its own, and kept while the manager lives (the global
// event management owns one). Types are told apart by their description's
// identity (InfoTypeDe<T>()); interface types of the same GUID share one
// invoker (the all-zero GUID excepted: such interfaces get one per type).
//
// Errors: GetInvocateur raises what TInvocateurMultiple::CreerInvocateur
// raises, and then keeps nothing for the type. Threads: one thread at a time.

#include <unordered_map>

#include "invocation/InvocationMultiple.h"
#include "objets/Guid.h"
#include "objets/InfoType.h"
#include "objets/Interface.h"
#include "objets/Reference.h"

namespace kv {

class TGestionnaireInvocateursMultiples {
 public:
  explicit TGestionnaireInvocateursMultiples(
      TypeGestionExceptionInvocationMultiple AGestionException) noexcept
      : FGestionException(AGestionException) {}
  TGestionnaireInvocateursMultiples(const TGestionnaireInvocateursMultiples&) = delete;
  TGestionnaireInvocateursMultiples& operator=(const TGestionnaireInvocateursMultiples&) = delete;

  // The invoker of ATypeInfo, the same at every request; an empty reference,
  // kept as well, for a kind that cannot be multicast. The caller takes it
  // with CommeInvocateurMultiple for the type's kind.
  [[nodiscard]] TRef<IInterface> GetInvocateur(const TInfoType& ATypeInfo);

 private:
  // The invoker of AInterface's GUID, made when there is none yet.
  TRef<IInterface> InvocateurInterface(const TInfoTypeInterface& AInterface);

  TypeGestionExceptionInvocationMultiple FGestionException;
  // Freed in the reverse order: by GUID, then by type.
  std::unordered_map<const TInfoType*, TRef<IInterface>> FDictParTypeInfo;
  std::unordered_map<TGUID, TRef<IInterface>, THachageGuid> FDictParGuid;
};

}  // namespace kv
