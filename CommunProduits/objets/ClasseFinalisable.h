#pragma once

// Static classes whose state is released in ordered phases (TClasseFinalisable
// below).
//
// Errors: FinaliserTout raises nothing: what a finaliser raises is swallowed;
// a list that keeps regrowing is left, with what remains, after
// LimiteRecroissance regrowths. RecenserFinalisation raises std::bad_alloc,
// the class then not registered.
// Ownership: the lists keep only the finalisers' addresses; each class owns
// its state and frees it in its finaliser.
// Threads: the early and late lists are process-wide and unlocked: register in
// them and run their phases from one thread at a time (start-up and shutdown
// run on the main thread). The thread phase is the calling thread's own list.
// The run at process exit includes the main thread's list only when the main
// thread ends the process.

#include <cstdint>

#include "objets/ClasseNonInstanciable.h"

namespace kv {

enum class TypeGenreClasseFinalisable : std::uint8_t {
  cfFinalisationPrecoce = 0,  // run by the application's destructor
  cfFinalisationTardive = 1,  // run once when the process ends normally
  cfFinalisationThread = 2,   // classes whose state belongs to the registering thread
};

// A static class that holds resources and releases them in an orderly phase
// instead of relying on the order of process-exit destruction.
//
// A descendant supplies `static void FinaliserClasse()`, reachable from this
// class (public, or with this class as a friend), and calls
// `RecenserFinalisation<Descendant>(genre)` when it first creates its state.
// A phase calls the registered classes newest first, swallowing whatever they
// raise. The late phase also runs at process exit, from a static destructor:
// class state must therefore be trivially destructible (plain pointers, say),
// so that it is still there when its finaliser runs.
class TClasseFinalisable : public TClasseNonInstanciable {
 public:
  // A class reference: the class-level finaliser of the class it stands for.
  using TypeClasse = void (*)();

  // Most calls a list may regrow by during one run before the run gives up on it.
  static constexpr int LimiteRecroissance = 100;

  static void FinaliserTout(TypeGenreClasseFinalisable AGenre);

 protected:
  template <class AClasse>
  static void RecenserFinalisation(TypeGenreClasseFinalisable AGenre) {
    Recenser(AGenre, &AClasse::FinaliserClasse);
  }

 private:
  static void Recenser(TypeGenreClasseFinalisable AGenre, TypeClasse AClasse);
};

}  // namespace kv
