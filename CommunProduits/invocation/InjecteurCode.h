#pragma once

// The allocator of generated code: arrays of 36-byte executable slots, one
// heap block per array. A released array is parked for ten minutes, during
// which a request for the same number of slots takes it back (oldest first),
// so that a call through a stale reference meets the trap written into its
// slots rather than freed or reused memory; after that it is freed by the next
// allocation or release.
//
// Error rule: failures of the system raise the system-error exception
// ("Erreur interne (%2:s, 0x%0:.8x) : %1:s") naming HeapCreate, HeapAlloc,
// HeapFree or HeapDestroy, as the framework has always named them. A purge
// that fails on the way loses no array: the one being taken or released stays
// parked, with the entries the purge had not reached yet.
// Threads: none of it is synchronised; one thread at a time.

#include <cstdint>
#include <functional>
#include <vector>

#include "invocation/TableauCodesInjectes.h"

namespace kv {

namespace plateforme {
struct TTasExecutable;
}

// A parked array and the tick after which it goes.
struct TypeTableauARecycler {
  TypeTableauPtrCodesInjectes Tableau;
  std::int64_t TickcountMax = 0;

  static TypeTableauARecycler Create(TypeTableauPtrCodesInjectes ATableau,
                                     std::int64_t ATickcountMax) noexcept {
    return {ATableau, ATickcountMax};
  }
};
using TypeTableauxARecycler = std::vector<TypeTableauARecycler>;

class TInjecteurCode {
 public:
  // Milliseconds since the system started; injectable for tests.
  using TypeHorloge = std::function<std::int64_t()>;
  static constexpr std::int64_t DelaiParking = 600000;

  // The platform's tick counter unless AHorloge is given.
  explicit TInjecteurCode(TypeHorloge AHorloge = {});
  TInjecteurCode(const TInjecteurCode&) = delete;
  TInjecteurCode& operator=(const TInjecteurCode&) = delete;
  // Frees every parked block, first to last, then the heap, which ends the
  // arrays still in use too. Raises when the system refuses (the heap is
  // gone all the same).
  ~TInjecteurCode() noexcept(false);

  // ANombreMethodes (at least 1) slots: a parked array of exactly that
  // length, the oldest, or a new block. The caller fills every slot.
  [[nodiscard]] TypeTableauPtrCodesInjectes AllouerMemoire(std::int32_t ANombreMethodes);
  // Parks ATableau, whose slots the caller has made harmless, for
  // DelaiParking milliseconds. The caller must not use it afterwards.
  void LibererMemoire(const TypeTableauPtrCodesInjectes& ATableau);

  // The parked arrays, oldest first.
  const TypeTableauxARecycler& TableauxARecycler() const noexcept { return FTableauxARecycler; }
  // Arrays handed out and not released.
  std::int32_t NombreEnService() const noexcept { return FNombreEnService; }

 private:
  // Frees the entries past ATick, all but AEpargne's.
  void Purger(std::int64_t ATick, const TypeTableauPtrCodesInjectes& AEpargne = {});
  void LibererBloc(const TypeTableauPtrCodesInjectes& ATableau);

  plateforme::TTasExecutable* FTas = nullptr;
  TypeTableauxARecycler FTableauxARecycler;
  TypeHorloge FHorloge;
  std::int32_t FNombreEnService = 0;
};

}  // namespace kv
