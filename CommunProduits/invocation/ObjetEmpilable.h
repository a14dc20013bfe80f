#pragma once

// An intrusive first-in first-out queue of plain objects, on which the
// invocation queue of the multiple invokers is built. Each object carries the
// link to the next one, so queueing never allocates.
//
// Errors: nothing here raises. An object is in at most one queue at a time;
// the queue owns its objects only for Vider(true) and its destructor.
// Threads: one thread at a time.

namespace kv {

class TObjetEmpilable {
 public:
  TObjetEmpilable() noexcept = default;
  TObjetEmpilable(const TObjetEmpilable&) = delete;
  TObjetEmpilable& operator=(const TObjetEmpilable&) = delete;
  virtual ~TObjetEmpilable() = default;

 private:
  friend class TPileObjetsEmpilables;
  TObjetEmpilable* FSuivant = nullptr;
};

// Despite its name, first in, first out.
class TPileObjetsEmpilables {
 public:
  TPileObjetsEmpilables() noexcept = default;
  TPileObjetsEmpilables(const TPileObjetsEmpilables&) = delete;
  TPileObjetsEmpilables& operator=(const TPileObjetsEmpilables&) = delete;
  // Frees the objects still queued.
  virtual ~TPileObjetsEmpilables();

  // Appends AObjetEmpilable at the tail; null is ignored.
  void Empiler(TObjetEmpilable* AObjetEmpilable) noexcept;
  // False when the queue is empty or its head is APasLui; otherwise removes
  // the head and yields it, unlinked.
  [[nodiscard]] bool TryDepiler(TObjetEmpilable*& AObjetEmpilable,
                                const TObjetEmpilable* APasLui) noexcept;
  // Empties the queue, freeing the objects when ADetruireObjets; otherwise
  // they are only forgotten.
  void Vider(bool ADetruireObjets) noexcept;
  bool EstVide() const noexcept { return FPremierObjetEmpilable == nullptr; }
  // The head, left in the queue; null when empty.
  TObjetEmpilable* Premier() const noexcept { return FPremierObjetEmpilable; }
  // Appends all of APile's objects, in order, and leaves APile empty.
  void TransfererDepuis(TPileObjetsEmpilables& APile) noexcept;

 private:
  TObjetEmpilable* FPremierObjetEmpilable = nullptr;  // next to leave
  TObjetEmpilable* FDernierObjetEmpilable = nullptr;  // last entered
};

}  // namespace kv
