// Per-target copies of the arguments taken by value that a frame holds by
// address. The caller made one copy for the call; a target may move from it
// or change it, so a multicast gives each subscriber one of its own, built
// from the caller's with the parameter's description.

#include <algorithm>
#include <cstddef>
#include <memory>

#include "invocation/PlanAppel.h"
#include "serialisation/InfoMethodeServiceInvocable.h"
#include "serialisation/InfoParametreServiceInvocable.h"

namespace kv::detail {
namespace {

// No allocation for the usual calls: a multicast copies for every subscriber.
constexpr std::size_t MotsCadreLocal = 48;
constexpr std::size_t OctetsValeursLocaux = 256;

constexpr std::size_t Aligne16(std::size_t ATaille) noexcept { return (ATaille + 15) / 16 * 16; }

// A copy of a frame whose copied arguments are built in its own storage and
// destroyed with it.
class TCadreCopie {
 public:
  TCadreCopie(const TypePlanMethode& APlan, const std::uint64_t* ACadre) : FPlan(APlan) {
    const auto mots = static_cast<std::size_t>(APlan.MotsCadre);
    if (mots > MotsCadreLocal) {
      FCadreGrand.reset(new std::uint64_t[mots]);
      FCadre = FCadreGrand.get();
    }
    std::copy(ACadre, ACadre + mots, FCadre);
    std::size_t octets = 0;
    for (const TypeCopieParValeur& copie : APlan.CopiesParValeur) {
      octets += Aligne16(static_cast<std::size_t>(copie.Parametre->GetTaille()));
    }
    if (octets > OctetsValeursLocaux) {
      FValeursGrandes.reset(new std::byte[octets]);  // aligned on 16 bytes, as any value needs
      FValeurs = FValeursGrandes.get();
    }
    try {
      std::size_t offset = 0;
      for (const TypeCopieParValeur& copie : APlan.CopiesParValeur) {
        void* adresse = FValeurs + offset;
        const auto mot = static_cast<std::size_t>(3 + copie.Position);
        copie.Parametre->InitialiserValeur(adresse);
        ++FConstruites;
        copie.Parametre->CopierValeur(reinterpret_cast<const void*>(ACadre[mot]), adresse, false);
        FCadre[mot] = reinterpret_cast<std::uintptr_t>(adresse);
        offset += Aligne16(static_cast<std::size_t>(copie.Parametre->GetTaille()));
      }
    } catch (...) {
      Detruire();
      throw;
    }
  }
  TCadreCopie(const TCadreCopie&) = delete;
  TCadreCopie& operator=(const TCadreCopie&) = delete;
  ~TCadreCopie() { Detruire(); }

  const std::uint64_t* Cadre() const noexcept { return FCadre; }

 private:
  void Detruire() noexcept {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < FConstruites; ++i) {
      TInfoParametreServiceInvocable& parametre = *FPlan.CopiesParValeur[i].Parametre;
      try {
        AbandonnerResultat(parametre, FValeurs + offset);
      } catch (...) {
        // Releasing a value of a described type does not raise; nothing to
        // report it to from here.
      }
      offset += Aligne16(static_cast<std::size_t>(parametre.GetTaille()));
    }
    FConstruites = 0;
  }

  const TypePlanMethode& FPlan;
  std::uint64_t FCadreLocal[MotsCadreLocal];
  std::uint64_t* FCadre = FCadreLocal;
  std::unique_ptr<std::uint64_t[]> FCadreGrand;
  alignas(16) std::byte FValeursLocales[OctetsValeursLocaux];
  std::byte* FValeurs = FValeursLocales;
  std::unique_ptr<std::byte[]> FValeursGrandes;
  std::size_t FConstruites = 0;
};

}  // namespace

std::vector<TypeCopieParValeur> CopiesParValeur(
    const TInfoMethodeServiceInvocable& AMethode,
    const std::vector<TypeDispositionParametre>& AEnVigueur) {
  std::vector<TypeCopieParValeur> copies;
  const std::int32_t premier = AMethode.GetAvecValeurRetour() ? 1 : 0;
  for (std::int32_t i = premier; i < AMethode.GetNombreParametres(); ++i) {
    TInfoParametreServiceInvocable* parametre = AMethode.GetInfoParametre(i);
    const TypeDispositionParametre& enVigueur = AEnVigueur[static_cast<std::size_t>(i)];
    const bool parValeur = (parametre->GetModesAPriori() & ~mpsRegles32En64) == mpsEntrant;
    // An open array by address (the compiler's Windows x64 calls) is a copy
    // of its pair, which a target may change too.
    if (parValeur && ContientMode(enVigueur.Modes, TypeModeParametre::mpParReference)) {
      copies.push_back({(enVigueur.Offset - 24) / 8, parametre});
    }
  }
  return copies;
}

void InvoquerSurCopies(const TypePlanMethode& APlan, TypeConventionAppel AConvention,
                       void* AFonction, IInterface* ACible, const std::uint64_t* ACadre) {
  const TCadreCopie copie(APlan, ACadre);
  InvoquerSurConvention(APlan, AConvention, AFonction, ACible, copie.Cadre());
}

}  // namespace kv::detail
