#pragma once

// Errors: making it raises only std::bad_alloc; a publication raises what its
// first failing subscriber raises, the later subscribers not called.
// Ownership: as below; the service is counted as objets/ObjetInterfacable.h.
// Threads: the main thread, as I_GestionGlobaleEvenements.h.

#include "application/I_GestionGlobaleEvenements.h"
#include "invocation/GestionnaireInvocateursMultiples.h"
#include "objets/ObjetInterfacable.h"

namespace kv {

// The global event management: a thin service around one manager of multiple
// invokers whose publications stop at the first subscriber that raises
// (geiAbandonner), the exception reaching the publisher. Made with automatic
// freeing; the manager, its invokers and their subscriptions go with it.
class TGestionGlobaleEvenements final : public TObjetInterfacable,
                                        public IGestionGlobaleEvenements {
  KV_INTERFACES(TObjetInterfacable, IGestionGlobaleEvenements)

 public:
  TGestionGlobaleEvenements() : TObjetInterfacable(true), FGestionnaire(geiAbandonner) {}

  TGestionnaireInvocateursMultiples& GetGestionnaireInvocateurs() override { return FGestionnaire; }

 private:
  TGestionnaireInvocateursMultiples FGestionnaire;
};

}  // namespace kv
