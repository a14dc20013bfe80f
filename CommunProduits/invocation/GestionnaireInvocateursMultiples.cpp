/*
 * Finds or makes the multiple invoker for a type description and caches it by the description's
 * address. GetInvocateur checks that cache first. Interface types then go through
 * InvocateurInterface, whose cache keyed by GUID lets separate descriptions of one interface share
 * an invoker.
 */
#include "invocation/GestionnaireInvocateursMultiples.h"

#include "invocation/InvocateurMultiple.h"

namespace kv {

TRef<IInterface> TGestionnaireInvocateursMultiples::GetInvocateur(const TInfoType& ATypeInfo) {
  if (const auto trouve = FDictParTypeInfo.find(&ATypeInfo); trouve != FDictParTypeInfo.end()) {
    return trouve->second;
  }
  TRef<IInterface> invocateur;
  if (const auto* interface = ATypeInfo.Comme<TInfoTypeInterface>()) {
    invocateur = InvocateurInterface(*interface);
  } else {
    invocateur = TInvocateurMultiple::CreerInvocateur(ATypeInfo, FGestionException);
  }
  // An interface's invoker ends up in both maps, so the next request for this same description
  // stops at the first lookup.
  FDictParTypeInfo.emplace(&ATypeInfo, invocateur);
  return invocateur;
}

TRef<IInterface> TGestionnaireInvocateursMultiples::InvocateurInterface(
    const TInfoTypeInterface& AInterface) {
  if (const auto trouve = FDictParGuid.find(AInterface.Guid); trouve != FDictParGuid.end()) {
    return trouve->second;
  }
  TRef<IInterface> invocateur = TInvocateurMultiple::CreerInvocateur(AInterface, FGestionException);
  if (AInterface.Guid != TGUID{}) FDictParGuid.emplace(AInterface.Guid, invocateur);
  return invocateur;
}

}  // namespace kv
