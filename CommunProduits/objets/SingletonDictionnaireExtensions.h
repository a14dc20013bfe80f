#pragma once

// The process's extension dictionary (TSingletonDictionnaireExtensions
// below).
//
// Errors: every operation but DefinirFabrique and FinaliserClasse raises
// Exception ("On ne doit pas accéder aux extensions plusieurs threads.") on a
// thread other than the owner, changing nothing; otherwise as
// TDictionnaireExtensions (DictionnaireExtensions.h).
// Ownership: the class owns the dictionary, whether made by it or by the
// factory, and frees it in the early finalisation phase: the reference
// GetDictionnaireExtensions answers is valid until then.
// Threads: the first thread that reaches it is its only user for the life of
// the process; DefinirFabrique is not synchronised: set it from that thread,
// before the first access.

#include <initializer_list>

#include "objets/ClasseFinalisable.h"
#include "objets/DictionnaireExtensions.h"

namespace kv {

// The process's one extension dictionary. The first thread that reaches it
// becomes its only user for the life of the process: any other thread is
// refused, since the dictionary has no lock. The dictionary is made on first
// access and freed by the early finalisation phase; a later access makes a
// new, empty one.
class TSingletonDictionnaireExtensions : public TClasseFinalisable {
 public:
  // Raises Exception from a thread other than the owner. The caller does not
  // own the result.
  static TDictionnaireExtensions& GetDictionnaireExtensions(bool AOrdreStrictSuppressions = false);

  // What makes the dictionary on the next first access: a program that wants
  // a dictionary of its own class (one that records or checks what is
  // registered) sets it before; null gives back TDictionnaireExtensions.
  using TypeFabrique = TDictionnaireExtensions* (*)(bool AOrdreStrictSuppressions);
  static void DefinirFabrique(TypeFabrique AFabrique) noexcept;

  static bool Connait(const TGUID& AGuid);
  static void AjouterExtension(const TGUID& AGuid, IInterface* AExtension);
  static void AjouterExtensions(std::initializer_list<TGUID> AGuids, IInterface* AExtension);
  static void SupprimerExtension(const TGUID& AGuid);
  static bool TryGetNonType(const TGUID& AGuid, TRef<IInterface>& AExtension);
  static TRef<IInterface> GetNonType(const TGUID& AGuid);

  // Typed forms, for the interface that names its identifier IID.
  template <class AInterface>
  static bool TryGet(TRef<AInterface>& AExtension) {
    AExtension = nullptr;
    return TryGetExtension(GetDictionnaireExtensions(), AExtension);
  }
  template <class AInterface>
  static TRef<AInterface> Get() {
    return GetExtension<AInterface>(GetDictionnaireExtensions());
  }

  static void FinaliserClasse();
};

}  // namespace kv
