#include "objets/ObjetInterfacableExtensible.h"

#include <vector>

namespace kv {

bool TObjetInterfacableExtensible::AjouterExtension(const TGUID& AGuid,
                                                    IAvecConteneur* AExtension) noexcept {
  void* interface = nullptr;
  if (!AExtension || AExtension->QueryInterface(AGuid, &interface) != S_OK) return false;
  // Counted on the extension for now, on this object once it is attached.
  TRef<IInterface> obtenue = TRef<IInterface>::Adopter(static_cast<IInterface*>(interface));
  if (FTableExtensions.contains(AGuid)) return false;
  if (!AExtension->SetConteneur(InterfaceDeBase(), true)) return false;
  // Asked while the reference above keeps this object alive.
  if (auto partie = Interroger<IPartieDeConteneur>(AExtension)) partie->SetConteneurDeParties(this);
  FTableExtensions.emplace(AGuid, TypeExtension{obtenue.Get(), AExtension});
  return true;
}

void TObjetInterfacableExtensible::PartieLiberee(IAvecConteneur* APartie) noexcept {
  std::erase_if(FTableExtensions,
                [APartie](const auto& AEntree) { return AEntree.second.Partie == APartie; });
}

TObjetInterfacableExtensible::~TObjetInterfacableExtensible() {
  // The table stays in place while the extensions go: each one that frees
  // itself leaves it (PartieLiberee), so that what is left afterwards are the
  // extensions freed by hand, which outlive this object.
  std::vector<IInterface*> extensions;
  for (const auto& [guid, extension] : FTableExtensions) extensions.push_back(extension.Interface);
  for (IInterface* extension : extensions) {
    TRef<IInterface> reference(extension);  // released at once: frees it
  }
  for (const auto& [guid, extension] : FTableExtensions) {
    if (auto partie = Interroger<IPartieDeConteneur>(extension.Partie)) partie->SetConteneurDeParties(nullptr);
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
