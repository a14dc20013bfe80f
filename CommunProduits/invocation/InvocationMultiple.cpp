#include "invocation/InvocationMultiple.h"

namespace kv {

TPileInvocationsMultiples::~TPileInvocationsMultiples() { Traiter(); }

void TPileInvocationsMultiples::Traiter() noexcept {
  while (auto* invocation = static_cast<TInvocationMultiple*>(Premier())) {
    const std::int32_t indice = invocation->FSuivant++;
    if (invocation->FSuivant >= invocation->FNombre) {
      // The last subscriber: a call made by it must not find the item at the
      // head. The queue's reference passes to this run.
      TObjetEmpilable* tete = nullptr;
      (void)TryDepiler(tete, nullptr);
    } else {
      ++invocation->FReferences;
    }
    if (indice < invocation->FNombre) invocation->Traiter(indice);
    if (--invocation->FReferences == 0) delete invocation;
  }
}

}  // namespace kv
