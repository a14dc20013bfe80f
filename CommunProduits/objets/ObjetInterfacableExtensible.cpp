#include "objets/ObjetInterfacableExtensible.h"

#include <new>
#include <tuple>

namespace kv {

bool TObjetInterfacableExtensible::AjouterExtension(const TGUID& AGuid,
                                                    IAvecConteneur* AExtension) noexcept {
  void* interface = nullptr;
  if (!AExtension || AExtension->QueryInterface(AGuid, &interface) != S_OK) return false;
  // Counted on the extension for now, on this object once it is attached.
  TRef<IInterface> obtenue = TRef<IInterface>::Adopter(static_cast<IInterface*>(interface));
  // The entry is made first: making it may fail for want of memory, which
  // then changes nothing.
  TypeTableExtensions::iterator entree;
  try {
    bool nouvelle = false;
    std::tie(entree, nouvelle) =
        FTableExtensions.try_emplace(AGuid, TypeExtension{obtenue.Get(), AExtension});
    if (!nouvelle) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!AExtension->SetConteneur(InterfaceDeBase(), true)) {
    FTableExtensions.erase(entree);
    return false;
  }
  // Asked while the reference above keeps this object alive.
  if (auto partie = Interroger<IPartieDeConteneur>(AExtension)) partie->SetConteneurDeParties(this);
  return true;
}

void TObjetInterfacableExtensible::PartieLiberee(IAvecConteneur* APartie) noexcept {
  std::erase_if(FTableExtensions,
                [APartie](const auto& AEntree) { return AEntree.second.Partie == APartie; });
}

TObjetInterfacableExtensible::~TObjetInterfacableExtensible() {
  // One entry at a time, taken out of the table before its extension is
  // released: an extension that goes then may take others with it, which
  // leave the table themselves (PartieLiberee). Each is told first that this
  // object is going, so that one freed by hand later never calls it. Nothing
  // here allocates.
  while (!FTableExtensions.empty()) {
    const TypeExtension extension = FTableExtensions.begin()->second;
    FTableExtensions.erase(FTableExtensions.begin());
    // Held while it is told: dropping the reference taken to tell it would
    // free it as well.
    TRef<IInterface> reference(extension.Interface);  // released below: frees it
    if (auto partie = Interroger<IPartieDeConteneur>(extension.Partie)) {
      partie->SetConteneurDeParties(nullptr);
    }
  }
}

bool TObjetInterfacableExtensible::ObtenirInterface(const TGUID& AGuid,
                                                    void** AInterface) noexcept {
  if (detail::ChercherInterfaces<IInterfaceExtensible, IConteneurDeParties>(this, AGuid,
                                                                            AInterface) ||
      TObjetInterfacable::ObtenirInterface(AGuid, AInterface)) {
    return true;
  }
  const auto trouvee = FTableExtensions.find(AGuid);
  if (trouvee == FTableExtensions.end()) return false;
  trouvee->second.Interface->_AddRef();
  *AInterface = trouvee->second.Interface;
  return true;
}

}  // namespace kv
