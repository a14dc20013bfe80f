#include "invocation/ConcentrateurInvocateurMultiple.h"

#include "invocation/ImplInvocateurMultipleInterface.h"

namespace kv {

void TConcentrateurInvocateurMultiple::TraiterAppel(std::int32_t AIndiceMethode, void* APtrPile) {
  if (AIndiceMethode < 3) {
    TConcentrateurDInterface::TraiterAppel(AIndiceMethode, APtrPile);
    return;
  }
  // The broadcast holds a reference to the invoker while it runs.
  FInvocateur.DiffuserAppel(AIndiceMethode, APtrPile);
}

}  // namespace kv
