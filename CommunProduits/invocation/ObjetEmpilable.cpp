/*
 * Implements the intrusive first-in first-out queue: objects are linked through their own
 * FSuivant, and head and tail pointers make appending, taking the head and splicing in a whole
 * queue constant-time.
 */
#include "invocation/ObjetEmpilable.h"

#include <utility>

namespace kv {

TPileObjetsEmpilables::~TPileObjetsEmpilables() {
  if (!EstVide()) Vider(true);
}

void TPileObjetsEmpilables::Empiler(TObjetEmpilable* AObjetEmpilable) noexcept {
  if (!AObjetEmpilable) return;
  // A link left over from a queue that forgot the object must not drag a
  // stranger's tail in behind it.
  AObjetEmpilable->FSuivant = nullptr;
  if (FDernierObjetEmpilable) {
    FDernierObjetEmpilable->FSuivant = AObjetEmpilable;
  } else {
    FPremierObjetEmpilable = AObjetEmpilable;
  }
  FDernierObjetEmpilable = AObjetEmpilable;
}

bool TPileObjetsEmpilables::TryDepiler(TObjetEmpilable*& AObjetEmpilable,
                                       const TObjetEmpilable* APasLui) noexcept {
  TObjetEmpilable* premier = FPremierObjetEmpilable;
  // APasLui lets a caller stop before a given object: with the queue A, B and APasLui equal to A,
  // nothing is taken.
  if (!premier || premier == APasLui) return false;
  // The leaving head's link is cleared. When it was the only object, the tail is reset too, so
  // head and tail are null together.
  FPremierObjetEmpilable = std::exchange(premier->FSuivant, nullptr);
  if (!FPremierObjetEmpilable) FDernierObjetEmpilable = nullptr;
  AObjetEmpilable = premier;
  return true;
}

void TPileObjetsEmpilables::Vider(bool ADetruireObjets) noexcept {
  TObjetEmpilable* objet = std::exchange(FPremierObjetEmpilable, nullptr);
  FDernierObjetEmpilable = nullptr;
  while (ADetruireObjets && objet) delete std::exchange(objet, objet->FSuivant);
}

void TPileObjetsEmpilables::TransfererDepuis(TPileObjetsEmpilables& APile) noexcept {
  // Splicing a queue into itself would link its tail to its own head and make a cycle.
  if (&APile == this || APile.EstVide()) return;
  if (FDernierObjetEmpilable) {
    FDernierObjetEmpilable->FSuivant = APile.FPremierObjetEmpilable;
  } else {
    FPremierObjetEmpilable = APile.FPremierObjetEmpilable;
  }
  FDernierObjetEmpilable = APile.FDernierObjetEmpilable;
  APile.FPremierObjetEmpilable = nullptr;
  APile.FDernierObjetEmpilable = nullptr;
}

}  // namespace kv
