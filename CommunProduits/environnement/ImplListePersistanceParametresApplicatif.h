#pragma once

// Errors: AjouterPersistance raises EArgumentInvalide ("Liste des paramètres :
// aucun paramétrage à ajouter.") for a null store and EListError ("Doublons non
// autorisés : le niveau N a déjà ses paramètres.") for a level already held,
// changing nothing. Ownership: as below. Threads: one thread, as
// objets/ObjetInterfacable.h.

#include <map>

#include "environnement/I_PersistanceParametresApplicatif.h"
#include "objets/ObjetInterfacable.h"

namespace kv {

// The registered stores, each held by a counted reference released with the
// list.
class TListePersistanceParametresApplicatif : public TObjetInterfacable,
                                              public IListePersistanceParametresApplicatif {
  KV_INTERFACES(TObjetInterfacable, IListePersistanceParametresApplicatif)

 public:
  TListePersistanceParametresApplicatif() : TObjetInterfacable(true) {}

  TRef<IPersistanceParametresApplicatif> GetPersistance(TypeNiveauDossierSpecial ANiveau) override;
  void AjouterPersistance(IPersistanceParametresApplicatif* APersistance) override;

 private:
  std::map<TypeNiveauDossierSpecial, TRef<IPersistanceParametresApplicatif>> FPersistances;
};

}  // namespace kv
