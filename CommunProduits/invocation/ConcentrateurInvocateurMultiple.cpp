#include "invocation/ConcentrateurInvocateurMultiple.h"

#include "invocation/ImplInvocateurMultipleInterface.h"

namespace kv {

void TConcentrateurInvocateurMultiple::TraiterAppel(std::int32_t AIndiceMethode, void* APtrPile) {
  if (AIndiceMethode < 3) {
    TConcentrateurDInterface::TraiterAppel(AIndiceMethode, APtrPile);
    return;
  }
  // The subscribers' results are dropped: a method with a result gives its
  // type's zero value (a result at a hidden address is already constructed
  // empty), never what a register happened to hold.
  static_cast<std::uint64_t*>(APtrPile)[0] = 0;
  // The broadcast holds a reference to the invoker while it runs.
  FInvocateur.DiffuserAppel(AIndiceMethode, APtrPile);
}

}  // namespace kv
