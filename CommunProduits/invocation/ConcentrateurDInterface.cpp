/*
 * Builds machine-code stubs at run time for one invocable service description, one stub per
 * method. Each stub loads this concentrator and the method's index into R10 and R11 and jumps to
 * the convention's common entry. GenererInterface computes every method's plan first, then
 * allocates the slots and writes the stubs. The destructor overwrites every slot with a trap
 * before giving the slots back. InvoquerSur and TReinvocation work the other way: they re-issue
 * one frame's call on another object, using the same plans that the entries reach through
 * TAccesConcentrateur.
 */
#include "invocation/ConcentrateurDInterface.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "commun/Format.h"
#include "invocation/PlanAppel.h"
#include "invocation/SingletonInjecteurCode.h"
#include "serialisation/InfoMethodeServiceInvocable.h"
#include "serialisation/InfoParametreServiceInvocable.h"

namespace kv {
namespace {

using TypeSlot = std::array<std::uint8_t, TailleSlotCode>;

void Poser(TypeSlot& ASlot, std::size_t AOffset, std::uint64_t AValeur, std::size_t ATaille) {
  // Copies the low ATaille bytes of AValeur. On a little-endian processor those are the least
  // significant ones, so 0xBA49 with size 2 writes 49 and then BA.
  std::memcpy(ASlot.data() + AOffset, &AValeur, ATaille);  // little-endian, as the processor
}

// mov $concentrateur, %r10; mov $(masque << 32 | indice), %r11; jmp *entree(%rip); int3
// (System V puts the short way's registers where Windows x64 has the mask)
TypeSlot Stub(const void* AConcentrateur, std::uint32_t AIndice, std::uint32_t AMasque,
              const void* AEntree) {
  TypeSlot slot;
  // Every byte the stub does not overwrite stays int3, so a jump into the unused tail stops at
  // once.
  slot.fill(0xCC);
  Poser(slot, 0, 0xBA49, 2);
  Poser(slot, 2, reinterpret_cast<std::uintptr_t>(AConcentrateur), 8);
  Poser(slot, 10, 0xBB49, 2);
  // Bytes 12 to 19 form R11's 64-bit immediate: the index in its low half, the mask or System V
  // short way in its high half.
  Poser(slot, 12, AIndice, 4);
  Poser(slot, 16, AMasque, 4);
  // A zero displacement makes the jump read its target from the eight bytes right after it, which
  // are written next at offset 27.
  Poser(slot, 20, 0x25FF48, 7);  // 48 FF 25 00 00 00 00
  Poser(slot, 27, reinterpret_cast<std::uintptr_t>(AEntree), 8);
  return slot;
}

// jmp *trappe(%rip), the rest int3
TypeSlot StubLibere() {
  TypeSlot slot;
  slot.fill(0xCC);
  Poser(slot, 0, 0x25FF48, 7);
  // The trap replaces the whole stub, so a call through a kept reference no longer touches the
  // destroyed concentrator.
  Poser(slot, 7, reinterpret_cast<std::uintptr_t>(&kv_trappe_code_libere), 8);
  return slot;
}

// The System V pieces are named only in the builds that have them: a
// discarded branch of if constexpr needs no definition at link time.
const void* PointEntree(TypeConventionAppel AConvention) {
  if constexpr (AvecConventionSystemVX64) {
    if (AConvention == TypeConventionAppel::caSystemVX64) {
      return reinterpret_cast<const void*>(&kv_entree_systemv_x64);
    }
  }
  return reinterpret_cast<const void*>(&kv_entree_windows_x64);
}

detail::TypePlanMethode Plan(TypeConventionAppel AConvention, TInfoMethodeServiceInvocable* AMethode,
                             std::u16string_view AService) {
  if constexpr (AvecConventionSystemVX64) {
    if (AConvention == TypeConventionAppel::caSystemVX64) {
      return detail::PlanSystemVX64(AMethode, AService);
    }
  }
  return detail::PlanWindowsX64(AMethode, AService);
}

}  // namespace

namespace detail {

void RefuserMethode(std::u16string_view AService, std::u16string_view AMethode,
                    std::u16string_view ARaison) {
  throw EInterfaceNonGenerable(
      Formater(u"Erreur interne : la méthode %1:s de l'interface %0:s ne peut pas être générée : "
               u"%2:s",
               {AService, AMethode, ARaison}));
}

void AbandonnerResultat(TInfoParametreServiceInvocable& AResultat, void* AAdresse) {
  AResultat.LibererValeur(AAdresse, false);
  AResultat.DetruireValeur(AAdresse);
}

std::uint64_t TAccesConcentrateur::TraiterResultatCache(TConcentrateurDInterface& AConcentrateur,
                                                        std::uint32_t AIndice,
                                                        const TypePlanMethode& APlan,
                                                        std::uint64_t* ACadre) {
  TInfoParametreServiceInvocable* resultat = APlan.ResultatCache;
  // The call may drop the concentrator's last reference (a subscriber that
  // lets its invoker go) and then raise: the description that ends the value
  // must outlive the handler below.
  const TRef<IInterface> vivant(AConcentrateur.InterfaceDeBase());
  // The caller expects a constructed value at the hidden address.
  void* adresse = reinterpret_cast<void*>(ACadre[4]);
  // The value is constructed before TraiterAppel runs, so the handler can assign to it as to any
  // live value.
  resultat->InitialiserValeur(adresse);
  try {
    AConcentrateur.TraiterAppel(static_cast<std::int32_t>(AIndice), ACadre);
  } catch (...) {
    // On failure the constructed value is ended before the exception goes on, since the caller
    // never takes it.
    AbandonnerResultat(*resultat, adresse);
    throw;
  }
  // The hidden address also goes back as the result, in the slot the entry returns in RAX.
  ACadre[0] = reinterpret_cast<std::uintptr_t>(adresse);
  return ACadre[0];
}

}  // namespace detail

extern "C" [[noreturn]] void kv_lever_code_libere() {
  throw ECodeDynamiqueLibere(u"Tentative d'accès à du code dynamique libéré.");
}

TConcentrateurDInterface::TConcentrateurDInterface(bool ALiberationAutomatique,
                                                   TypeConventionAppel AConvention)
    : TObjetInterfacable(ALiberationAutomatique), FConvention(AConvention) {}

TConcentrateurDInterface::~TConcentrateurDInterface() {
  // Nothing was generated, so there is no slot to trap or give back.
  if (!FTableauCodes) return;
  const TypeSlot libere = StubLibere();
  try {
    for (std::int32_t i = 0; i < FTableauCodes.Longueur(); ++i) {
      // Every slot gets the trap before LibererMemoire. A stale call that lands while the slots
      // are parked then raises instead of reaching this destroyed object.
      FTableauCodes.EcrireSlot(i, libere.data());
    }
    TSingletonInjecteurCode::LibererMemoire(FTableauCodes);
  } catch (...) {
    // A destructor cannot raise; slots that kept their stub would call a
    // destroyed object, so the array is never given back to be reused.
  }
}

void TConcentrateurDInterface::GenererInterface(TRef<IInfoServiceInvocable> AInfoService,
                                                const std::type_info& AType) {
  // A null description, or a table already generated, is refused before anything is computed.
  if (!AInfoService || FTableauCodes) {
    throw EInterfaceNonGenerable(
        u"Erreur interne : un concentrateur génère une seule interface, d'après une description.");
  }
  const std::u16string service = AInfoService->GetNomService();
  if (!AvecConventionSystemVX64 && FConvention == TypeConventionAppel::caSystemVX64) {
    throw EInterfaceNonGenerable(Formater(
        u"Erreur interne : l'interface %0:s ne peut pas être générée : la convention System V "
        u"n'existe pas dans cette version.",
        {service}));
  }
  const std::int32_t nombre = AInfoService->GetNombreMethodes();
  std::vector<detail::TypePlanMethode> plans;
  plans.reserve(static_cast<std::size_t>(nombre));
  // All plans are made before any code memory is taken, so a method the convention cannot carry
  // raises through RefuserMethode with nothing to undo. Positions 0 to 2 (QueryInterface, _AddRef,
  // _Release) are planned with a null method.
  for (std::int32_t i = 0; i < nombre; ++i) {
    TInfoMethodeServiceInvocable* methode = i < 3 ? nullptr : AInfoService->GetMethode(i);
    plans.push_back(Plan(FConvention, methode, service));
  }
  const TypeTableauPtrCodesInjectes tableau = TSingletonInjecteurCode::AllouerMemoire(nombre);
  try {
    for (std::int32_t i = 0; i < nombre; ++i) {
      const detail::TypePlanMethode& plan = plans[static_cast<std::size_t>(i)];
      // Under System V the stub carries the plan's short way in R11's high half; under Windows x64
      // it carries the floating-point register mask.
      const TypeSlot stub =
          Stub(this, static_cast<std::uint32_t>(i),
               FConvention == TypeConventionAppel::caSystemVX64 ? plan.VoieCourte : plan.MasqueSse,
               PointEntree(FConvention));
      tableau.EcrireSlot(i, stub.data());
    }
    tableau.EcrireTypeInfo(&AType);
  } catch (...) {
    // On failure the slots written so far are trapped, and the whole array is given back before
    // rethrowing.
    const TypeSlot libere = StubLibere();
    for (std::int32_t i = 0; i < nombre; ++i) tableau.EcrireSlot(i, libere.data());
    TSingletonInjecteurCode::LibererMemoire(tableau);
    throw;
  }
  // Members are set only once every step has succeeded. A failed call therefore leaves the
  // concentrator empty, and a later GenererInterface may still run.
  FPlans = std::move(plans);
  FGuidService = AInfoService->GetGuidService();
  FType = &AType;
  FInfoService = std::move(AInfoService);
  FTableauCodes = tableau;
}

TRef<IInterface> TConcentrateurDInterface::InterfaceGeneree() {
  if (!FTableauCodes) return nullptr;
  // The generated _AddRef is this object's; called here directly, since a
  // call through the interface from this code would follow this machine's
  // convention, which a Windows x64 interface does not take.
  _AddRef();
  // Adopter takes over the reference added just above without adding another.
  return TRef<IInterface>::Adopter(static_cast<IInterface*>(FTableauCodes.Cellule()));
}

void TConcentrateurDInterface::VerifierTypeGenere(const std::type_info& AType) const {
  if (!FTableauCodes) return;
  // The C++ type must be exactly the one given to GenererInterface; a type derived from it, or a
  // base of it, is refused too.
  if (*FType != AType) {
    throw EInterfaceNonGenerable(
        Formater(u"Erreur interne : l'interface générée %0:s n'est pas du type C++ demandé.",
                 {FInfoService->GetNomService()}));
  }
  if (FConvention != ConventionHote) {
    throw EInterfaceNonGenerable(Formater(
        u"Erreur interne : l'interface générée %0:s suit une autre convention d'appel que le "
        u"code C++ de cette machine ; prenez-la comme IInterface.",
        {FInfoService->GetNomService()}));
  }
}

void TConcentrateurDInterface::InvoquerSur(IInterface* ACible, std::int32_t AIndiceMethode,
                                           void* APtrPile, bool ACopiesPropres) {
  // A null target or an index outside the plans is refused before any frame word is read.
  if (!ACible || AIndiceMethode < 0 || static_cast<std::size_t>(AIndiceMethode) >= FPlans.size()) {
    throw EInterfaceNonGenerable(Formater(
        u"Erreur interne : pas de méthode %0:d à invoquer sur cette cible.", {AIndiceMethode}));
  }
  const detail::TypePlanMethode& plan = FPlans[static_cast<std::size_t>(AIndiceMethode)];
  // The object's first word points at its method table, and entry AIndiceMethode of that table is
  // the function to call.
  void* fonction = (*reinterpret_cast<void* const* const*>(ACible))[AIndiceMethode];
  const auto* cadre = static_cast<const std::uint64_t*>(APtrPile);
  // The copying way is taken only when asked for and when the plan names parameters held by
  // address; otherwise the frame's words go as they are.
  if (ACopiesPropres && !plan.CopiesParValeur.empty()) {
    detail::InvoquerSurCopies(plan, FConvention, fonction, ACible, cadre);
  } else {
    detail::InvoquerSurConvention(plan, FConvention, fonction, ACible, cadre);
  }
}

TConcentrateurDInterface::TReinvocation::TReinvocation(TConcentrateurDInterface& AConcentrateur,
                                                       std::int32_t AIndiceMethode, void* APtrPile)
    : FConcentrateur(AConcentrateur), FIndiceMethode(AIndiceMethode), FPtrPile(APtrPile) {
  // Out-of-range indices and Windows x64 concentrators leave FChargeur null, so Appelant falls
  // back to InvoquerSur for each target.
  if (AIndiceMethode < 0 ||
      static_cast<std::size_t>(AIndiceMethode) >= AConcentrateur.FPlans.size() ||
      AConcentrateur.FConvention != TypeConventionAppel::caSystemVX64) {
    return;  // InvoquerSur raises or takes the general way
  }
  PreparerRegistres(AConcentrateur.FPlans[static_cast<std::size_t>(AIndiceMethode)]);
}

void TConcentrateurDInterface::TReinvocation::PreparerRegistres(
    const detail::TypePlanMethode& APlan) {
  if constexpr (AvecConventionSystemVX64) {
    // Only calls carried by registers alone qualify: no stack words, no hidden result, nothing to
    // copy, and a short plan.
    if (APlan.MotsPile != 0 || APlan.ResultatCache || !APlan.CopiesParValeur.empty() ||
        APlan.NombreCourtes <= 0) {
      return;
    }
    static_assert(std::size(decltype(FRegistres){}) == detail::SourcePile);
    const auto* cadre = static_cast<const std::uint64_t*>(FPtrPile);
    std::size_t plusHaut = 1;  // the loaders take RDI and RSI at least
    for (std::int32_t k = 0; k < APlan.NombreCourtes; ++k) {
      const std::uint8_t source = APlan.SourcesCourtes[static_cast<std::size_t>(k)];
      if (source >= detail::SourceRbp) return;  // not a register: the general way
      // Position 0 is the target, which Appelant writes for each subscriber; the other positions
      // are copied once from the frame, position k from word 3 + k. A return at a later position
      // leaves FChargeur null, so the partly filled registers are never used.
      if (k > 0) FRegistres[source] = cadre[3 + k];
      plusHaut = std::max<std::size_t>(plusHaut, source);
    }
    FRegistreCible = APlan.SourcesCourtes[0];
    static_assert(std::size(kv_chargeurs_registres_systemv_x64) == detail::SourceRbp - 1);
    // The highest register used picks the loader. For example, sources 0, 1 and 2 give plusHaut 2
    // and loader 1, which loads RDI, RSI and RDX.
    FChargeur = kv_chargeurs_registres_systemv_x64[plusHaut - 1];
  }
}

void TConcentrateurDInterface::TraiterAppel(std::int32_t AIndiceMethode, void* APtrPile) {
  auto* cadre = static_cast<std::uint64_t*>(APtrPile);
  std::int32_t resultat;
  switch (AIndiceMethode) {
    case 0:
      // The GUID's address is at position 1 (offset 32), and the output's address is at position 2
      // (offset 40).
      resultat = QueryInterface(*reinterpret_cast<const TGUID*>(cadre[4]),
                                reinterpret_cast<void**>(cadre[5]));
      break;
    case 1:
      resultat = _AddRef();
      break;
    case 2:
      resultat = _Release();
      break;
    default:
      return;
  }
  // The 32-bit answer is sign-extended into the result slot, so -1 becomes 0xFFFFFFFFFFFFFFFF.
  cadre[0] = static_cast<std::uint64_t>(static_cast<std::int64_t>(resultat));
}

bool TConcentrateurDInterface::ObtenirInterface(const TGUID& AGuid, void** AInterface) noexcept {
  if (TObjetInterfacable::ObtenirInterface(AGuid, AInterface)) return true;
  // The described GUID is answered only after an interface was generated, since FInfoService is
  // set only on success.
  if (!FInfoService || AGuid != FGuidService) return false;
  *AInterface = InterfaceGeneree().Detacher();
  return true;
}

}  // namespace kv

