#pragma once

// The process's one code heap, made at the first allocation and finalised in
// the early phase.
//
// The heap outlives every generated interface: when the early phase comes
// while arrays are still in use (a service left registered after a failed
// finalisation, or an invoker the application holds outside the extension
// dictionary, can hold a generated interface), the heap is kept until the
// last of them is released, instead of ending arrays whose owners will still
// call them and write their traps into them. A request after the finalisation
// starts a new heap, and each application of the process that ends so keeps
// its own: none ends another's.
//
// Error rule: as TInjecteurCode (InjecteurCode.h); a heap that cannot be made
// leaves nothing behind, and the next request tries again.
// Threads: one at a time.

#include <cstdint>

#include "invocation/InjecteurCode.h"
#include "objets/ClasseFinalisable.h"

namespace kv {

class TSingletonInjecteurCode : public TClasseFinalisable {
 public:
  [[nodiscard]] static TypeTableauPtrCodesInjectes AllouerMemoire(std::int32_t ANombreMethodes);
  // Hands ATableau back to the heap that made it; nothing when there is none.
  static void LibererMemoire(const TypeTableauPtrCodesInjectes& ATableau);
  // Frees the shared heap now, or when its last array in use is released.
  static void FinaliserClasse();

  // The shared heap; null before the first allocation and after finalisation.
  static TInjecteurCode* Instance() noexcept;
};

}  // namespace kv
