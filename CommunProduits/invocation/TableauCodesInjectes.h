#pragma once

// One array of code slots, as the code heap (InjecteurCode.h) hands it out:
// 36-byte slots back to back in one executable block, followed by what a
// generated interface needs around them, in the same block so that it is
// parked and freed with the slots:
//
//   slot 0 ... slot N-1      36 bytes each; slot i at block + 36 i
//   cell                     holds the address of the table: a generated
//                            interface reference is the cell's address
//   offset to top, type      the two words a C++ method table has in front of it
//   table                    N pointers, element i pointing to slot i
//
// A call through a stale reference thus reads the cell and the table from a
// parked block, never from freed memory of its former owner.
//
// A value type: copies designate the same array. Writes into the block go
// through Ecrire, which raises the system-error exception ("Erreur interne
// (EcrireCodeExecutable, ...)") when the pages cannot be switched.

#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace kv {

class TInjecteurCode;

inline constexpr std::int32_t TailleSlotCode = 36;

class TypeTableauPtrCodesInjectes {
 public:
  TypeTableauPtrCodesInjectes() noexcept = default;

  explicit operator bool() const noexcept { return FBloc != nullptr; }
  std::int32_t Longueur() const noexcept { return FNombre; }
  // The heap that made it.
  const TInjecteurCode* Proprietaire() const noexcept { return FProprietaire; }
  // The start of the block: element 0.
  void* Bloc() const noexcept { return FBloc; }
  // The element storage: element i is the address of slot i.
  void* const* Elements() const noexcept {
    return reinterpret_cast<void* const*>(Octets() + DebutTable(FNombre));
  }
  void* operator[](std::int32_t AIndice) const noexcept { return Elements()[AIndice]; }
  // What a generated interface reference points to.
  void* Cellule() const noexcept { return Octets() + DebutTable(FNombre) - 3 * sizeof(void*); }

  // Bytes of the block of an array of ANombre slots.
  static constexpr std::size_t TailleBloc(std::int32_t ANombre) noexcept {
    return DebutTable(ANombre) + static_cast<std::size_t>(ANombre) * sizeof(void*);
  }

  // Writes slot AIndice (TailleSlotCode bytes from ACode).
  void EcrireSlot(std::int32_t AIndice, const std::uint8_t* ACode) const;
  // Writes the type information word in front of the table.
  void EcrireTypeInfo(const std::type_info* AType) const;
  // Lays out a fresh block: cell, offset to top, table.
  void Preparer() const;

  friend bool operator==(const TypeTableauPtrCodesInjectes& A,
                         const TypeTableauPtrCodesInjectes& B) noexcept {
    return A.FBloc == B.FBloc;
  }

 private:
  friend class TInjecteurCode;
  TypeTableauPtrCodesInjectes(const TInjecteurCode* AProprietaire, void* ABloc,
                              std::int32_t ANombre) noexcept
      : FProprietaire(AProprietaire), FBloc(ABloc), FNombre(ANombre) {}

  static constexpr std::size_t DebutTable(std::int32_t ANombre) noexcept {
    return (static_cast<std::size_t>(ANombre) * TailleSlotCode + 7) / 8 * 8 + 3 * sizeof(void*);
  }
  std::uint8_t* Octets() const noexcept { return static_cast<std::uint8_t*>(FBloc); }

  const TInjecteurCode* FProprietaire = nullptr;
  void* FBloc = nullptr;
  std::int32_t FNombre = 0;
};

}  // namespace kv
