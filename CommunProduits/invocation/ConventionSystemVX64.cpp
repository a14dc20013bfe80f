// The System V x86-64 side of the concentrator: the frame is built from the
// host layout that the method descriptions keep (GetDispositionHote), one
// 8-byte position after the other, each taken from the register or the stack
// word where the caller put it; InvoquerSur puts each position back there.
//
// Every parameter kind the layout describes is carried: integers, pointers
// and addresses in the six integer registers, floating-point values in XMM0
// to XMM7 (low 64 bits), records of up to 16 bytes split across both kinds,
// and everything else on the stack. Results: one integer register (RAX), or a
// hidden address; a result in XMM0 or in two registers is refused.

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "invocation/PlanAppel.h"
#include "serialisation/InfoMethodeServiceInvocable.h"
#include "serialisation/InfoParametreServiceInvocable.h"

// Byte offset of TraiterAppel in a concentrator's method table, for the
// entry's short way; 0 until the library's initialisation set it. Hidden, so
// that the entry reaches it relative to RIP in any link.
extern "C" [[gnu::visibility("hidden")]] const std::uintptr_t kv_decalage_traiter_appel;

namespace kv::detail {
namespace {

using namespace registres_x64;

// The byte offset of TraiterAppel in the method table, from the pointer to
// it as this compiler represents a pointer to a virtual member function
// (1 + offset, then the adjustment of this); 0 if that ever differs.
std::uintptr_t DecalageTraiterAppel() {
  void (TConcentrateurDInterface::*methode)(std::int32_t, void*) =
      &TConcentrateurDInterface::TraiterAppel;
  struct {
    std::uintptr_t Pointeur;
    std::ptrdiff_t Ajustement;
  } brut;
  static_assert(sizeof methode == sizeof brut);
  std::memcpy(&brut, &methode, sizeof brut);
  if ((brut.Pointeur & 1) == 0 || brut.Ajustement != 0) return 0;
  return brut.Pointeur - 1;
}

constexpr std::array<std::int32_t, 6> OrdreEntiers = {RDI, RSI, RDX, RCX, R8, R9};

std::int32_t Source(const TypeEmplacement& AEmplacement) {
  switch (AEmplacement.Genre) {
    case TypeGenreEmplacement::geRegistreSse:
      return SourceSse + AEmplacement.Numero;
    case TypeGenreEmplacement::gePile:
      return SourcePile + AEmplacement.Numero / 8;
    case TypeGenreEmplacement::geRegistreEntier:
      break;
  }
  for (std::size_t i = 0; i < OrdreEntiers.size(); ++i) {
    if (OrdreEntiers[i] == AEmplacement.Numero) return static_cast<std::int32_t>(i);
  }
  return 0;
}

// No allocation for the usual calls of InvoquerSur.
constexpr std::size_t MotsPileLocale = 32;
constexpr std::size_t TailleResultatLocal = 128;

void Raccourcir(TypePlanMethode& APlan) {
  if (APlan.Sources.size() > APlan.SourcesCourtes.size()) return;
  for (std::size_t k = 0; k < APlan.Sources.size(); ++k) {
    if (APlan.Sources[k] > 255) return;
    APlan.SourcesCourtes[k] = static_cast<std::uint8_t>(APlan.Sources[k]);
  }
  APlan.NombreCourtes = static_cast<std::int32_t>(APlan.Sources.size());
}

// The high half of R11 in the stub of APlan (TypePlanMethode::VoieCourte).
std::uint32_t VoieCourte(const TypePlanMethode& APlan) {
  if (APlan.NombreCourtes < 1 || APlan.NombreCourtes > 9 || APlan.SourcesCourtes[0] != 0 ||
      APlan.ResultatCache || kv_decalage_traiter_appel == 0) {
    return 0;
  }
  std::uint32_t voie = 0xFFFFFFFFu;  // 15 everywhere: no register carries a position
  for (std::int32_t k = 1; k < APlan.NombreCourtes; ++k) {
    const std::int32_t source = APlan.SourcesCourtes[static_cast<std::size_t>(k)];
    std::int32_t registre;  // RSI, XMM0, RDX, XMM1, RCX, XMM2, R8, XMM3: 0 to 7
    if (source >= 1 && source <= 4) {
      registre = 2 * (source - 1);
    } else if (source >= SourceSse && source < SourceSse + 4) {
      registre = 2 * (source - SourceSse) + 1;
    } else {
      return 0;
    }
    voie &= ~(0xFu << (4 * registre));
    voie |= static_cast<std::uint32_t>(k) << (4 * registre);
  }
  return voie;
}

}  // namespace

TypePlanMethode PlanSystemVX64(TInfoMethodeServiceInvocable* AMethode,
                               std::u16string_view AService) {
  TypePlanMethode plan;
  if (!AMethode) {  // QueryInterface, _AddRef, _Release: this, then two integers
    plan.Sources = {0, 1, 2};
    plan.MotsCadre = 6;
    Raccourcir(plan);
    plan.VoieCourte = VoieCourte(plan);
    return plan;
  }
  const TypeDispositionMethode& disposition = AMethode->GetDispositionHote();
  if (disposition.Emplacements.empty()) {
    RefuserMethode(AService, AMethode->GetNom(), u"sa disposition n'est pas calculée.");
  }
  if (AMethode->GetAvecValeurRetour()) {
    if (!disposition.ResultatDansRegistre) {
      plan.ResultatCache = AMethode->GetInfoParametre(0);
    } else {
      const auto& pieces = disposition.EmplacementsResultat;
      if (pieces.size() > 1) {
        RefuserMethode(AService, AMethode->GetNom(),
                       u"son résultat revient dans deux registres, le concentrateur n'en rend "
                       u"qu'un (RAX).");
      }
      if (pieces.size() == 1 && pieces[0].Genre == TypeGenreEmplacement::geRegistreSse) {
        RefuserMethode(AService, AMethode->GetNom(),
                       u"son résultat revient dans un registre flottant, le concentrateur ne rend "
                       u"que RAX.");
      }
    }
  }
  for (const TypeEmplacement& emplacement : disposition.Emplacements) {
    plan.Sources.push_back(Source(emplacement));
  }
  plan.MotsPile = disposition.OctetsPile / 8;
  plan.MotsCadre = 3 + static_cast<std::int32_t>(plan.Sources.size());
  plan.CopiesParValeur = CopiesParValeur(*AMethode, disposition.Parametres);
  Raccourcir(plan);
  plan.VoieCourte = VoieCourte(plan);
  return plan;
}

void InvoquerSurSystemVX64(const TypePlanMethode& APlan, void* AFonction, IInterface* ACible,
                           const std::uint64_t* ACadre) {
  // Left uninitialised: the registers the method does not use are loaded
  // with whatever lies there, and the target does not read them. Zeroing
  // them costs more than the rest of a re-invocation.
  std::array<std::uint64_t, SourcePile> registres;
  // No allocation for the usual calls: a multicast re-invokes for every subscriber.
  std::array<std::uint64_t, MotsPileLocale> pileLocale;
  std::unique_ptr<std::uint64_t[]> pileGrande;
  std::uint64_t* pile = pileLocale.data();
  if (static_cast<std::size_t>(APlan.MotsPile) > pileLocale.size()) {
    pileGrande.reset(new std::uint64_t[static_cast<std::size_t>(APlan.MotsPile)]);
    pile = pileGrande.get();
  }
  // The target constructs its result at an address of our own and it is
  // dropped: the caller's one already holds a value.
  // (operator new aligns on 16 bytes, as any value needs.)
  alignas(16) std::byte resultatLocal[TailleResultatLocal];
  std::unique_ptr<std::byte[]> resultatGrand;
  std::byte* resultat = resultatLocal;
  if (APlan.ResultatCache &&
      static_cast<std::size_t>(APlan.ResultatCache->GetTaille()) > TailleResultatLocal) {
    resultatGrand.reset(new std::byte[static_cast<std::size_t>(APlan.ResultatCache->GetTaille())]);
    resultat = resultatGrand.get();
  }
  for (std::size_t k = 0; k < APlan.Sources.size(); ++k) {
    std::uint64_t mot = ACadre[3 + k];
    if (k == 0) mot = reinterpret_cast<std::uintptr_t>(ACible);
    if (k == 1 && APlan.ResultatCache) mot = reinterpret_cast<std::uintptr_t>(resultat);
    const std::int32_t source = APlan.Sources[k];
    (source < SourcePile ? registres[static_cast<std::size_t>(source)]
                         : pile[static_cast<std::size_t>(source - SourcePile)]) = mot;
  }
  kv_invoquer_systemv_x64(AFonction, registres.data(), pile,
                          static_cast<std::uint64_t>(APlan.MotsPile));
  if (APlan.ResultatCache) AbandonnerResultat(*APlan.ResultatCache, resultat);
}

}  // namespace kv::detail

namespace kv::detail {
namespace {

// A frame of many positions, or reaching far into the stack; rare, kept out
// of the way.
[[gnu::noinline]] std::uint64_t AppelGrandCadre(TConcentrateurDInterface& AConcentrateur,
                                                std::uint32_t AIndice, const TypePlanMethode& APlan,
                                                const std::uint64_t* AMots, std::uint64_t ARax) {
  std::unique_ptr<std::uint64_t[]> cadre(new std::uint64_t[3 + APlan.Sources.size()]);
  cadre[0] = ARax;
  cadre[1] = AMots[SourceRbp];
  cadre[2] = AMots[SourceRetour];
  for (std::size_t k = 0; k < APlan.Sources.size(); ++k) cadre[3 + k] = AMots[APlan.Sources[k]];
  return TAccesConcentrateur::Traiter(AConcentrateur, AIndice, APlan, cadre.get());
}

}  // namespace
}  // namespace kv::detail

// Called by kv_entree_systemv_x64, for calls that do not take its short way,
// with the words it laid out (PlanAppel.h: registers, saved RBP, return
// address, the caller's stack arguments) and a frame of its own, room for 32
// positions, whose first three words it has written; the entry returns the
// frame's result slot in RAX.
extern "C" void kv_appel_systemv_x64(kv::TConcentrateurDInterface* AConcentrateur,
                                     std::uint32_t AIndice, const std::uint64_t* AMots,
                                     std::uint64_t* ACadre) {
  using namespace kv::detail;
  const TypePlanMethode& plan = TAccesConcentrateur::Plan(*AConcentrateur, AIndice);
  if (plan.NombreCourtes < 0) [[unlikely]] {
    ACadre[0] = AppelGrandCadre(*AConcentrateur, AIndice, plan, AMots, ACadre[0]);
    return;
  }
  for (std::int32_t k = 0; k < plan.NombreCourtes; ++k)
    ACadre[3 + k] = AMots[plan.SourcesCourtes[k]];
  ACadre[0] = TAccesConcentrateur::Traiter(*AConcentrateur, AIndice, plan, ACadre);
}

const std::uintptr_t kv_decalage_traiter_appel = kv::detail::DecalageTraiterAppel();
