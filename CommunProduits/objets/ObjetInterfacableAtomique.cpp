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
  // Release, then acquire before the destruction: every thread's use of the
  // object happens before it is freed.
  const std::int32_t reste = FCompteurReferences.fetch_sub(1, std::memory_order_release) - 1;
  if (reste == 0) {
    std::atomic_thread_fence(std::memory_order_acquire);
    delete this;
  }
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
