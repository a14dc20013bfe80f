#include "invocation/InvocationMultiple.h"

#include <memory>

namespace kv {

TPileInvocationsMultiples::~TPileInvocationsMultiples() { Traiter(); }

void TPileInvocationsMultiples::Traiter() {
  TObjetEmpilable* objet = nullptr;
  while (TryDepiler(objet, nullptr)) {
    // Freed even when it raises; the items behind it stay queued.
    std::unique_ptr<TInvocationMultiple> invocation(static_cast<TInvocationMultiple*>(objet));
    invocation->Traiter();
  }
}

}  // namespace kv
