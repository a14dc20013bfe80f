#include "invocation/InjecteurCode.h"

#include <algorithm>
#include <utility>

#include "commun/Exception.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/Horloge.h"
#include "plateforme/MemoireExecutable.h"

namespace kv {
namespace {

[[noreturn]] void LeverErreurSysteme(std::u16string_view AApi) {
  throw plateforme::CreerExceptionSysteme(plateforme::FormatErreurInterneSysteme, AApi);
}

}  // namespace

TInjecteurCode::TInjecteurCode(TypeHorloge AHorloge)
    : FTas(plateforme::CreerTasExecutable()),
      FHorloge(AHorloge ? std::move(AHorloge) : TypeHorloge(&plateforme::CompteurMillisecondes)) {
  if (!FTas) LeverErreurSysteme(u"HeapCreate");
}

TInjecteurCode::~TInjecteurCode() noexcept(false) {
  try {
    while (!FTableauxARecycler.empty()) {
      LibererBloc(FTableauxARecycler.front().Tableau);
      FTableauxARecycler.erase(FTableauxARecycler.begin());
    }
  } catch (...) {
    (void)plateforme::DetruireTasExecutable(FTas);
    throw;
  }
  if (!plateforme::DetruireTasExecutable(FTas)) LeverErreurSysteme(u"HeapDestroy");
}

TypeTableauPtrCodesInjectes TInjecteurCode::AllouerMemoire(std::int32_t ANombreMethodes) {
  if (ANombreMethodes <= 0) {
    throw EArgumentInvalide(u"Erreur interne : un tableau de codes injectés a au moins un slot.");
  }
  TypeTableauPtrCodesInjectes resultat;
  const auto trouve = std::find_if(
      FTableauxARecycler.begin(), FTableauxARecycler.end(),
      [&](const TypeTableauARecycler& A) { return A.Tableau.Longueur() == ANombreMethodes; });
  if (trouve != FTableauxARecycler.end()) resultat = trouve->Tableau;
  // The array found is spared by the purge and leaves the list only after it,
  // so that a purge that fails leaves it parked rather than lost.
  Purger(FHorloge(), resultat);
  if (resultat) {
    FTableauxARecycler.erase(
        std::find_if(FTableauxARecycler.begin(), FTableauxARecycler.end(),
                     [&](const TypeTableauARecycler& A) { return A.Tableau == resultat; }));
  } else {
    void* bloc = plateforme::AllouerBlocExecutable(
        *FTas, TypeTableauPtrCodesInjectes::TailleBloc(ANombreMethodes));
    if (!bloc) LeverErreurSysteme(u"HeapAlloc");
    resultat = TypeTableauPtrCodesInjectes(this, bloc, ANombreMethodes);
    try {
      resultat.Preparer();
    } catch (...) {
      (void)plateforme::LibererBlocExecutable(*FTas, bloc);
      throw;
    }
  }
  ++FNombreEnService;
  return resultat;
}

void TInjecteurCode::LibererMemoire(const TypeTableauPtrCodesInjectes& ATableau) {
  const std::int64_t tick = FHorloge();
  // Parked before the purge, which spares it (its time is ahead), so that a
  // purge that fails leaves it parked rather than lost.
  FTableauxARecycler.push_back(TypeTableauARecycler::Create(ATableau, tick + DelaiParking));
  --FNombreEnService;
  Purger(tick);
}

void TInjecteurCode::Purger(std::int64_t ATick, const TypeTableauPtrCodesInjectes& AEpargne) {
  // Last to first: a failure leaves the failing entry and those before it.
  for (std::size_t i = FTableauxARecycler.size(); i-- > 0;) {
    const TypeTableauARecycler& entree = FTableauxARecycler[i];
    if (ATick > entree.TickcountMax && !(AEpargne && entree.Tableau == AEpargne)) {
      LibererBloc(FTableauxARecycler[i].Tableau);
      FTableauxARecycler.erase(FTableauxARecycler.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void TInjecteurCode::LibererBloc(const TypeTableauPtrCodesInjectes& ATableau) {
  if (!plateforme::LibererBlocExecutable(*FTas, ATableau.Bloc())) LeverErreurSysteme(u"HeapFree");
}

}  // namespace kv
