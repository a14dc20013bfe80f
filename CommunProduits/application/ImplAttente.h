#pragma once

// The blocking wait, and the console application's own (registered under
// IAttente between its Initialiser and its Finaliser).
//
// Errors: the constructors raise kv::Exception when the event cannot be
// created ("Échec de la création d'un événement de synchronisation ...", with
// the system's code and text). Attendre passes on what the condition raises,
// and what TServicesApplication::Invoquer passes on.
// Threads: Reveiller, and references to the object, from any thread;
// everything else on the main thread. A TAttenteApplicationConsole is also
// the process's main-thread wake-up hook (ReveilThreadPrincipal.h) from its
// construction until its destruction has begun.

#include <cstdint>

#include "application/I_Attente.h"
#include "objets/ObjetInterfacableAtomique.h"
#include "plateforme/Evenement.h"

namespace kv {

class TAttenteBloquante : public TObjetInterfacableAtomique, public IAttente {
  KV_INTERFACES(TObjetInterfacableAtomique, IAttente, IReveilThread)

 public:
  // AExecuterServicesKorvel: the wait runs the idle jobs of
  // TServicesApplication between two checks.
  explicit TAttenteBloquante(bool AExecuterServicesKorvel);

  void Reveiller() noexcept override;
  void Attendre(const TypeConditionAttente& ACondition, std::int64_t ADelai) override;
  bool AttenteEnCours() override { return FCompteurAttentesEnCours > 0; }
  bool VerifierEvenements() override { return false; }
  void TraiterEvenements() override {}

 protected:
  ~TAttenteBloquante() override = default;

 private:
  bool FExecuterServicesKorvel;
  std::int32_t FCompteurAttentesEnCours = 0;  // main thread only: not atomic
  plateforme::TEvenement FEvenement;
};

class TAttenteApplicationConsole : public TAttenteBloquante {
 public:
  // Runs the idle jobs; installs itself as the main-thread wake-up hook.
  TAttenteApplicationConsole();

 protected:
  // Clears the hook when it is still this object's.
  ~TAttenteApplicationConsole() override;
};

}  // namespace kv
