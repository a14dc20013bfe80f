#include "objets/ObjetInterfacableAtomique.h"

namespace kv {

THResult TObjetInterfacableAtomique::QueryInterface(const TGUID& AGuid,
                                                    void** AInterface) noexcept {
  if (ObtenirInterface(AGuid, AInterface)) return S_OK;
  *AInterface = nullptr;
  return E_NOINTERFACE;
}

std::int32_t TObjetInterfacableAtomique::_AddRef() noexcept {
  return FCompteurReferences.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::int32_t TObjetInterfacableAtomique::_Release() noexcept {
  // Release, and acquire for the last one before the destruction: every
  // thread's use of the object happens before it is freed. The ordering is the
  // operation's own rather than a fence's, which ThreadSanitizer would not see.
  const std::int32_t reste = FCompteurReferences.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (reste == 0) delete this;
  return reste;
}

std::int32_t TObjetInterfacableAtomique::CompteurReferences() const noexcept {
  return FCompteurReferences.load(std::memory_order_relaxed);
}

bool TObjetInterfacableAtomique::ObtenirInterface(const TGUID& AGuid, void** AInterface) noexcept {
  if (AGuid != IInterface::IID) return false;
  _AddRef();
  *AInterface = InterfaceDeBase();
  return true;
}

}  // namespace kv
