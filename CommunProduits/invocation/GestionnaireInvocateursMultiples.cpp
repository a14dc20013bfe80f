#include "invocation/GestionnaireInvocateursMultiples.h"

#include "invocation/InvocateurMultiple.h"

namespace kv {

TRef<IInterface> TGestionnaireInvocateursMultiples::GetInvocateur(const TInfoType& ATypeInfo) {
  if (const auto trouve = FDictParTypeInfo.find(&ATypeInfo); trouve != FDictParTypeInfo.end()) {
    return trouve->second;
  }
  TRef<IInterface> invocateur = TInvocateurMultiple::CreerInvocateur(ATypeInfo, FGestionException);
  FDictParTypeInfo.emplace(&ATypeInfo, invocateur);
  return invocateur;
}

}  // namespace kv
