#pragma once

// The process's main-thread wake-up hook: what a worker thread calls once it
// has queued work for the main thread, so that a wait of the main thread looks
// at it. The console wait installs its own (ImplAttente.h).
//
// Threads: every operation may be called from any thread. The hook runs under
// the slot's lock, so once Retirer has returned no worker is still running it
// or will run it: its owner may then go.
// Errors: none; every operation is noexcept. The hook itself must not raise.

#include "objets/ClasseNonInstanciable.h"

namespace kv {

class TReveilThreadPrincipal : public TClasseNonInstanciable {
 public:
  // The hook: a function called with the object given with it.
  using TypeFonctionReveil = void (*)(void* AObjet) noexcept;

  // Installs AFonction on AObjet, replacing any hook installed before.
  static void Installer(TypeFonctionReveil AFonction, void* AObjet) noexcept;
  // Clears the hook when it is still the one installed for AObjet, so that an
  // owner going away leaves a later owner's hook in place; answers whether it
  // cleared it.
  static bool Retirer(const void* AObjet) noexcept;
  // Runs the hook; false when none is installed.
  static bool Reveiller() noexcept;
};

}  // namespace kv
