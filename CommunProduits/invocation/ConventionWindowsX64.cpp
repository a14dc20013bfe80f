// The Windows x64 side of the concentrator: the frame is the caller's own
// stack (see ConventionWindowsX64.S), laid out by the description's numbers
// (Offset, Modes, TaillePile, MasqueSse). Every parameter kind the
// description lays out is carried; a result in XMM0 (float, double) is
// refused.

#include <cstddef>
#include <memory>
#include <vector>

#include "invocation/PlanAppel.h"
#include "serialisation/InfoMethodeServiceInvocable.h"
#include "serialisation/InfoParametreServiceInvocable.h"

namespace kv::detail {

TypePlanMethode PlanWindowsX64(TInfoMethodeServiceInvocable* AMethode,
                               std::u16string_view AService) {
  TypePlanMethode plan;
  if (!AMethode) return plan;  // the IInterface methods: three integers
  if (AMethode->GetTaillePile() < 32) {
    RefuserMethode(AService, AMethode->GetNom(), u"sa disposition n'est pas calculée.");
  }
  plan.TaillePile = AMethode->GetTaillePile();
  plan.MasqueSse = AMethode->GetMasqueSse();
  plan.MotsCadre = 3 + plan.TaillePile / 8;
  std::vector<TypeDispositionParametre> enVigueur;
  for (std::int32_t i = 0; i < AMethode->GetNombreParametres(); ++i) {
    const TInfoParametreServiceInvocable* parametre = AMethode->GetInfoParametre(i);
    enVigueur.push_back({parametre->GetOffset(), parametre->GetModes()});
  }
  plan.CopiesParValeur = CopiesParValeur(*AMethode, enVigueur);
  if (AMethode->GetAvecValeurRetour()) {
    TInfoParametreServiceInvocable* resultat = AMethode->GetInfoParametre(0);
    if (!AMethode->ResultatDansRegistre()) {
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
  appel.Resultat = resultat.get();
  kv_invoquer_windows_x64(&appel);
  AbandonnerResultat(*APlan.ResultatCache, resultat.get());
}

}  // namespace kv::detail

// Called by kv_entree_windows_x64 with the frame it built.
extern "C" void kv_appel_windows_x64(kv::TConcentrateurDInterface* AConcentrateur,
                                     std::uint32_t AIndice, std::uint64_t* ACadre) {
  kv::detail::TAccesConcentrateur::Traiter(
      *AConcentrateur, AIndice, kv::detail::TAccesConcentrateur::Plan(*AConcentrateur, AIndice),
      ACadre);
}
