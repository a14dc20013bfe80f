#pragma once

// Inside the invocation library: what each convention's entry and
// re-invocation need of a method, prepared once by GenererInterface, and the
// pieces of each convention.
//
// Error rule: the plans raise EInterfaceNonGenerable for what a convention
// cannot carry; everything else lets through, unchanged, what TraiterAppel
// and the targets of InvoquerSur raise.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "invocation/ConcentrateurDInterface.h"
#include "serialisation/DispositionAppel.h"

namespace kv {

class TInfoMethodeServiceInvocable;
class TInfoParametreServiceInvocable;

namespace detail {

// System V: where argument position k arrives, as an index into the words
// the entry lays out from its frame pointer - 112 up: the saved registers
// (RDI, RSI, RDX, RCX, R8, R9, then XMM0 to XMM7), the saved RBP, the return
// address, then, from SourcePile on, the caller's stack words.
inline constexpr std::int32_t SourceSse = 6;
inline constexpr std::int32_t SourceRbp = 14;
inline constexpr std::int32_t SourceRetour = 15;
inline constexpr std::int32_t SourcePile = 16;

// An argument taken by value that the frame holds by address (a copy the
// caller made): argument position Position, described by Parametre.
struct TypeCopieParValeur {
  std::int32_t Position;
  TInfoParametreServiceInvocable* Parametre;
};

struct TypePlanMethode {
  std::vector<std::int32_t> Sources;  // System V, one per argument position
  // The same in the plan itself, when there are at most 32 of them below 256
  // (NombreCourtes -1 otherwise): every call then reads them one load sooner.
  std::array<std::uint8_t, 32> SourcesCourtes{};
  std::int32_t NombreCourtes = -1;
  // System V, the high half of R11 in the stub. For a call carried by RDI
  // (argument 0) and some of RSI, XMM0, RDX, XMM1, RCX, XMM2, R8, XMM3, no hidden
  // result: 4 bits per register in that order, from bit 0, the position it
  // carries (1 to 8), 15 for none; the entry then lays the frame out itself.
  // 0 sends the call through kv_appel_systemv_x64.
  std::uint32_t VoieCourte = 0;
  std::int32_t MotsPile = 0;     // System V: stack words of the call
  std::int32_t TaillePile = 32;  // Windows x64: bytes of the argument area
  std::uint8_t MasqueSse = 0;    // Windows x64
  // Windows x64 as the compiler calls: the hidden result address arrives as
  // argument 0 (RCX) and the interface as argument 1, the other way round
  // from the frame.
  bool ResultatEnPremier = false;
  // A result returned through the hidden address at offset 32; null otherwise.
  TInfoParametreServiceInvocable* ResultatCache = nullptr;
  // Words of the frame that InvoquerSur reads, from offset 0.
  std::int32_t MotsCadre = 3 + 32 / 8;
  // What InvoquerSur copies for each target when asked to.
  std::vector<TypeCopieParValeur> CopiesParValeur;
};

// The arguments of AMethode taken by value (declared mpEntrant alone; open
// arrays too) that a convention's layout AEnVigueur (one entry per
// parameter, the result first) puts in the frame by address.
std::vector<TypeCopieParValeur> CopiesParValeur(
    const TInfoMethodeServiceInvocable& AMethode,
    const std::vector<TypeDispositionParametre>& AEnVigueur);

// InvoquerSur with a frame in which every argument of APlan.CopiesParValeur
// is the target's own copy, destroyed after the call.
void InvoquerSurCopies(const TypePlanMethode& APlan, TypeConventionAppel AConvention,
                       void* AFonction, IInterface* ACible, const std::uint64_t* ACadre);

// Plans of method AIndice; AMethode is null for the three IInterface methods.
// Raise EInterfaceNonGenerable for what the convention cannot carry.
TypePlanMethode PlanSystemVX64(TInfoMethodeServiceInvocable* AMethode,
                               std::u16string_view AService);
TypePlanMethode PlanWindowsX64(TInfoMethodeServiceInvocable* AMethode,
                               std::u16string_view AService);

void InvoquerSurSystemVX64(const TypePlanMethode& APlan, void* AFonction, IInterface* ACible,
                           const std::uint64_t* ACadre);
void InvoquerSurWindowsX64(const TypePlanMethode& APlan, void* AFonction, IInterface* ACible,
                           const std::uint64_t* ACadre);

// The one of AConvention, which GenererInterface accepted in this build.
inline void InvoquerSurConvention(const TypePlanMethode& APlan, TypeConventionAppel AConvention,
                                  void* AFonction, IInterface* ACible,
                                  const std::uint64_t* ACadre) {
  if constexpr (AvecConventionSystemVX64) {
    if (AConvention == TypeConventionAppel::caSystemVX64) {
      InvoquerSurSystemVX64(APlan, AFonction, ACible, ACadre);
      return;
    }
  }
  InvoquerSurWindowsX64(APlan, AFonction, ACible, ACadre);
}

// Ends a result value that nobody will receive: releases what it holds
// (references, strings, arrays; objects are left to whoever made them), then
// its storage.
void AbandonnerResultat(TInfoParametreServiceInvocable& AResultat, void* AAdresse);

// The refusal of method AMethode of AService: "Erreur interne : ..." + ARaison.
[[noreturn]] void RefuserMethode(std::u16string_view AService, std::u16string_view AMethode,
                                 std::u16string_view ARaison);

// What the entries reach of a concentrator.
struct TAccesConcentrateur {
  static const TypePlanMethode& Plan(const TConcentrateurDInterface& AConcentrateur,
                                     std::uint32_t AIndice) noexcept {
    return AConcentrateur.FPlans[AIndice];
  }
  // Runs TraiterAppel on ACadre, a frame of method AIndice laid out by
  // APlan; answers what goes back in RAX.
  static std::uint64_t Traiter(TConcentrateurDInterface& AConcentrateur, std::uint32_t AIndice,
                               const TypePlanMethode& APlan, std::uint64_t* ACadre) {
    if (APlan.ResultatCache) return TraiterResultatCache(AConcentrateur, AIndice, APlan, ACadre);
    AConcentrateur.TraiterAppel(static_cast<std::int32_t>(AIndice), ACadre);
    return ACadre[0];
  }
  static std::uint64_t TraiterResultatCache(TConcentrateurDInterface& AConcentrateur,
                                            std::uint32_t AIndice, const TypePlanMethode& APlan,
                                            std::uint64_t* ACadre);
};

}  // namespace detail
}  // namespace kv

// The assembly routines (one source per convention, and the trap).
extern "C" {
void kv_entree_systemv_x64();
void kv_entree_windows_x64();
void kv_trappe_code_libere();

// One call of kv_invoquer_windows_x64 (the routine reads these offsets).
struct TypeAppelWindowsX64 {
  void* Fonction;
  const std::uint64_t* Arguments;  // argument 0 on
  std::uint64_t Taille;            // bytes: a multiple of 16, at least 32
  void* Premier;                   // argument 0, in RCX: the target, or a hidden result address
  void* Second;                    // when not null, argument 1
};
static_assert(sizeof(TypeAppelWindowsX64) == 40);
// Taille bytes from Arguments, Premier in RCX, Second (when not null) as
// argument 1. The copy is made here, not in C++ code: its last 8 bytes may lie
// past the arguments, in the caller's frame.
void kv_invoquer_windows_x64(const TypeAppelWindowsX64* AAppel);
}
