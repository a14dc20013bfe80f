#pragma once

// Implements at run time any interface that has an invocable service
// description, with no compiled code for it. Each method of the generated
// interface is a 36-byte stub in the code heap that loads the concentrator
// and the method index (and, for Windows x64, the floating-point register
// mask) and jumps to the convention's common entry, which lays every argument
// out in one frame and calls TraiterAppel(index, frame). InvoquerSur does the
// reverse: it calls the same method of another object with a frame's
// arguments.
//
// The frame, under both conventions:
//   offset 0    result slot (8 bytes), given back to the caller in RAX
//   offset 8    the entry's saved frame pointer; offset 16: the caller's return address
//   offset 24   argument 0, the interface pointer; argument position k at 24 + 8k
// The positions follow the method's layout for the concentrator's convention:
// GetDispositionHote() of the method description when it is the host's (the
// compiler's virtual calls), the description's own Offset, Modes, TaillePile
// and MasqueSse for Windows x64 elsewhere. A result that comes back through a
// hidden address (position 1, offset 32, whichever register brought it) is
// already constructed (empty) when TraiterAppel runs, which assigns to it;
// the address goes back in RAX. A result that comes back in a floating-point
// register, or under System V in two registers, cannot travel through the
// result slot: GenererInterface refuses such an interface.
//
// Error rule: misuse and interfaces that cannot be generated raise
// EInterfaceNonGenerable ("Erreur interne ..." naming the interface and the
// method); a call through a reference that outlived its concentrator raises
// ECodeDynamiqueLibere where it was made; exceptions from TraiterAppel or from
// the target of InvoquerSur reach the caller unchanged.
//
// Lifetime: the generated interface does not own the concentrator (its
// _AddRef and _Release are the concentrator's); the code heap keeps the stubs
// of a destroyed concentrator parked, holding the trap, for ten minutes.
// Threads: calls run on the caller's thread; no locking.

#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "commun/Exception.h"
#include "invocation/TableauCodesInjectes.h"
#include "objets/ObjetInterfacable.h"
#include "objets/Reference.h"
#include "plateforme/ConventionHote.h"
#include "serialisation/I_InfoServiceInvocable.h"

// The System V re-invocation (ConventionSystemVX64.S): ARegistres as the
// entry saves them (RDI, RSI, RDX, RCX, R8, R9, XMM0 to XMM7), then AMots
// stack words from APile; calls AFonction. For calls without stack words,
// entry e of the table jumps to AFonction after loading only the words e + 1
// down to 0 (RDI and RSI at least).
extern "C" void kv_invoquer_systemv_x64(void* AFonction, const std::uint64_t* ARegistres,
                                        const std::uint64_t* APile, std::uint64_t AMots);
using TypeChargeurRegistres = void (*)(void* AFonction, const std::uint64_t* ARegistres);
extern "C" const TypeChargeurRegistres kv_chargeurs_registres_systemv_x64[13];

namespace kv {

KV_DECLARER_EXCEPTION(ECodeDynamiqueLibere, Exception);
KV_DECLARER_EXCEPTION(EInterfaceNonGenerable, Exception);

// The conventions a concentrator can be made for. Windows x64, the
// framework's own, exists in every build: where the compiler's virtual calls
// follow System V, C++ code calls it through ms_abi function pointers.
// System V exists only in the builds whose compiler follows it (not in the
// Windows build: the descriptions there lay calls out for Windows x64 alone,
// and its entry calls TraiterAppel as a System V function);
// GenererInterface refuses it elsewhere.
enum class TypeConventionAppel : std::uint8_t {
  caSystemVX64,
  caWindowsX64,
};
// The convention of this machine's virtual calls (a compiler's property, as
// the host layout of the descriptions).
inline constexpr TypeConventionAppel ConventionHote = plateforme::ConventionHoteWindowsX64
                                                         ? TypeConventionAppel::caWindowsX64
                                                         : TypeConventionAppel::caSystemVX64;
inline constexpr bool AvecConventionSystemVX64 = ConventionHote == TypeConventionAppel::caSystemVX64;

namespace detail {
struct TypePlanMethode;
struct TAccesConcentrateur;
}  // namespace detail

class TConcentrateurDInterface : public TObjetInterfacable {
 public:
  explicit TConcentrateurDInterface(bool ALiberationAutomatique,
                                    TypeConventionAppel AConvention = ConventionHote);

  // Builds the stubs, once. AType is the C++ interface callers will see (its
  // type information goes in front of the table, where the sanitizers'
  // checks of virtual calls read it). Raises EInterfaceNonGenerable for a
  // second call, a convention this build lacks or a method this convention
  // cannot carry, and the code heap's exception when it has no memory;
  // nothing is kept then.
  void GenererInterface(TRef<IInfoServiceInvocable> AInfoService,
                        const std::type_info& AType = typeid(IInterface));

  // The generated interface, with one reference added (its _AddRef is the
  // concentrator's); null before GenererInterface. Only callers of
  // the concentrator's convention may call through it: when that is not
  // ConventionHote, C++ code of this machine takes the reference with
  // Detacher and gives it back through the concentrator's _Release (or slot
  // 2, called through a function pointer of that convention).
  TRef<IInterface> InterfaceGeneree();
  // The same as I, which C++ code calls through: as IInterface always;
  // as another interface only when it is the AType given to
  // GenererInterface and the concentrator follows ConventionHote, else
  // EInterfaceNonGenerable. Null before GenererInterface.
  template <class I>
  TRef<I> InterfaceGeneree() {
    static_assert(std::is_base_of_v<IInterface, I> && !std::is_base_of_v<TObjetInterfacable, I>,
                  "InterfaceGeneree<I> : I doit être une interface (dérivée de IInterface), pas "
                  "une classe d'objets");
    if constexpr (!std::is_same_v<I, IInterface>) VerifierTypeGenere(typeid(I));
    return TRef<I>::Adopter(static_cast<I*>(InterfaceGeneree().Detacher()));
  }

  // Calls method AIndiceMethode of ACible (an object of the described
  // interface) with the arguments of the frame APtrPile, ACible taking the
  // place of argument 0; the result is dropped (one returned through a
  // hidden address is destroyed). With ACopiesPropres, ACible receives its
  // own copy of each argument taken by value that the frame holds by address
  // (a string, a record holding one, a large record under Windows x64, an
  // open array's pair in the Windows build),
  // built from the frame's and destroyed after the call: what one target
  // does to its parameter never reaches the next.
  void InvoquerSur(IInterface* ACible, std::int32_t AIndiceMethode, void* APtrPile,
                   bool ACopiesPropres = false);

  // One call, method AIndiceMethode with the frame APtrPile, re-invoked on
  // many targets (a multicast), as InvoquerSur with ACopiesPropres: what
  // depends only on the method and the frame is done once, here. Lives no
  // longer than the frame and the concentrator; one thread.
  class TReinvocation {
   public:
    TReinvocation(TConcentrateurDInterface& AConcentrateur, std::int32_t AIndiceMethode,
                  void* APtrPile);
    TReinvocation(const TReinvocation&) = delete;
    TReinvocation& operator=(const TReinvocation&) = delete;

    // appelant(ACible) re-invokes the call on ACible: a small value, which a
    // loop over many targets keeps in registers; inline, since a multicast
    // calls it once per subscriber. Lives no longer than this object.
    auto Appelant() {
      return [this, chargeur = FChargeur, registres = &FRegistres[0], cible = FRegistreCible,
              indice = FIndiceMethode](IInterface* ACible) {
        if (!chargeur || !ACible) [[unlikely]] {
          FConcentrateur.InvoquerSur(ACible, indice, FPtrPile, true);
          return;
        }
        registres[cible] = reinterpret_cast<std::uintptr_t>(ACible);
        chargeur((*reinterpret_cast<void* const* const*>(ACible))[indice], registres);
      };
    }

   private:
    // Sets FChargeur and the registers for a System V call of APlan that
    // registers alone carry; nothing otherwise.
    void PreparerRegistres(const detail::TypePlanMethode& APlan);

    TConcentrateurDInterface& FConcentrateur;
    std::int32_t FIndiceMethode;
    void* FPtrPile;
    // A System V call that registers alone carry, nothing to copy: the
    // registers as the entry saves them (six integer, eight SSE), all but
    // the target's, which goes in FRegistreCible, and what loads those the
    // method uses; null for any other call.
    TypeChargeurRegistres FChargeur = nullptr;
    std::uint8_t FRegistreCible = 0;
    std::uint64_t FRegistres[16];
  };

  // Handles a call made through the generated interface. Here: the three
  // IInterface methods (QueryInterface with the GUID address at offset 32
  // and the output address at 40; the 32-bit answer, sign-extended, in the
  // result slot); other indices leave the frame as it is. Subclasses call it
  // for indices 0 to 2.
  virtual void TraiterAppel(std::int32_t AIndiceMethode, void* APtrPile);

  TypeConventionAppel GetConvention() const noexcept { return FConvention; }
  const TRef<IInfoServiceInvocable>& GetInfoService() const noexcept { return FInfoService; }
  // The code slots; empty before GenererInterface.
  const TypeTableauPtrCodesInjectes& GetTableauCodes() const noexcept { return FTableauCodes; }

 protected:
  // Writes the trap into every slot and parks them.
  ~TConcentrateurDInterface() override;

  // The concentrator's own interfaces, then the described one.
  bool ObtenirInterface(const TGUID& AGuid, void** AInterface) noexcept override;

 private:
  friend struct detail::TAccesConcentrateur;

  // Raises unless the generated interface, if any, may be called as AType.
  void VerifierTypeGenere(const std::type_info& AType) const;

  TypeConventionAppel FConvention;
  TRef<IInfoServiceInvocable> FInfoService;
  TGUID FGuidService{};
  const std::type_info* FType = nullptr;
  TypeTableauPtrCodesInjectes FTableauCodes;
  std::vector<detail::TypePlanMethode> FPlans;
};

}  // namespace kv
