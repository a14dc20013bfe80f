// The Windows x64 side of the concentrator: the frame is the caller's own
// stack (see ConventionWindowsX64.S). A concentrator of the host's
// convention (the Windows build) receives the compiler's virtual calls and
// follows the host layout the description keeps (GetDispositionHote);
// elsewhere its callers follow the framework's rules, the description's own
// numbers (Offset, Modes, TaillePile, MasqueSse). Every parameter kind the
// layout describes is carried; a result in XMM0 (float, double) is refused.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "invocation/PlanAppel.h"
#include "serialisation/InfoMethodeServiceInvocable.h"
#include "serialisation/InfoParametreServiceInvocable.h"

namespace kv::detail {
namespace {

// The framework's Windows x64 numbers that the description carries.
TypeDispositionMethode DispositionDecrite(TInfoMethodeServiceInvocable& AMethode) {
  TypeDispositionMethode disposition;
  for (std::int32_t i = 0; i < AMethode.GetNombreParametres(); ++i) {
    const TInfoParametreServiceInvocable* parametre = AMethode.GetInfoParametre(i);
    disposition.Parametres.push_back({parametre->GetOffset(), parametre->GetModes()});
  }
  disposition.TaillePile = AMethode.GetTaillePile();
  disposition.MasqueSse = AMethode.GetMasqueSse();
  disposition.ResultatDansRegistre = AMethode.ResultatDansRegistre();
  return disposition;
}

}  // namespace

TypePlanMethode PlanWindowsX64(TInfoMethodeServiceInvocable* AMethode,
                               std::u16string_view AService) {
  TypePlanMethode plan;
  if (!AMethode) return plan;  // the IInterface methods: three integers
  const TypeDispositionMethode disposition =
      ConventionHote == TypeConventionAppel::caWindowsX64 ? AMethode->GetDispositionHote()
                                                          : DispositionDecrite(*AMethode);
  if (disposition.TaillePile < 32) {
    RefuserMethode(AService, AMethode->GetNom(), u"sa disposition n'est pas calculée.");
  }
  plan.TaillePile = disposition.TaillePile;
  plan.MasqueSse = disposition.MasqueSse;
  plan.MotsCadre = 3 + plan.TaillePile / 8;
  plan.ResultatEnPremier =
      !disposition.Emplacements.empty() &&
      disposition.Emplacements[0] ==
          TypeEmplacement{TypeGenreEmplacement::geRegistreEntier, registres_x64::RDX};
  plan.CopiesParValeur = CopiesParValeur(*AMethode, disposition.Parametres);
  if (AMethode->GetAvecValeurRetour()) {
    TInfoParametreServiceInvocable* resultat = AMethode->GetInfoParametre(0);
    if (!disposition.ResultatDansRegistre) {
      plan.ResultatCache = resultat;
    } else if (resultat->GetEstFlottantEnRegistre()) {
      RefuserMethode(AService, AMethode->GetNom(),
                     u"son résultat revient dans un registre flottant, le concentrateur ne rend "
                     u"que RAX.");
    }
  }
  return plan;
}

void InvoquerSurWindowsX64(const TypePlanMethode& APlan, void* AFonction, IInterface* ACible,
                           const std::uint64_t* ACadre) {
  TypeAppelWindowsX64 appel{AFonction, ACadre + 3, static_cast<std::uint64_t>(APlan.TaillePile),
                            ACible, nullptr};
  if (!APlan.ResultatCache) {
    kv_invoquer_windows_x64(&appel);
    return;
  }
  // The target constructs its result at an address of our own, then it is
  // dropped: the caller's one already holds a value.
  std::unique_ptr<std::byte[]> resultat(
      new std::byte[static_cast<std::size_t>(APlan.ResultatCache->GetTaille())]);
  appel.Second = resultat.get();
  if (APlan.ResultatEnPremier) std::swap(appel.Premier, appel.Second);
  kv_invoquer_windows_x64(&appel);
  AbandonnerResultat(*APlan.ResultatCache, resultat.get());
}

}  // namespace kv::detail

// Called by kv_entree_windows_x64 with the frame it built.
extern "C" void kv_appel_windows_x64(kv::TConcentrateurDInterface* AConcentrateur,
                                     std::uint32_t AIndice, std::uint64_t* ACadre) {
  const kv::detail::TypePlanMethode& plan =
      kv::detail::TAccesConcentrateur::Plan(*AConcentrateur, AIndice);
  // The frame's shape: the interface first, then the hidden result address.
  if (plan.ResultatEnPremier) std::swap(ACadre[3], ACadre[4]);
  kv::detail::TAccesConcentrateur::Traiter(*AConcentrateur, AIndice, plan, ACadre);
}
