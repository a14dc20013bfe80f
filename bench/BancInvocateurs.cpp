// Multicast of one call to 1 and to 10 subscribers through the method-type
// multiple invoker and through the interface multiple invoker (a generated
// interface), each against the same calls made directly one after the other,
// against the signals of two general-purpose libraries, and against a libffi
// closure that only dispatches (its handler calls the subscribers directly).
// The report ends with the cost per subscriber of each, measured as
// (time for 10 - time for 1) / 9, and their ratios, from this one run (goal
// against the first library: at most 0.8, per subscriber and for one call to
// one subscriber). Times are processor times, which other work on a shared
// machine disturbs least.

#include <benchmark/benchmark.h>
#include <ffi.h>
#include <sigc++/sigc++.h>

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "RapportTemps.h"
#include "invocation/I_InvocateurMultiple.h"
#include "invocation/InvocateurMultiple.h"
#include "objets/DescriptionInterface.h"
#include "objets/DescriptionMethode.h"
#include "objets/ObjetInterfacable.h"

namespace kv {

// The subscribers' callback as a method type with one int32 argument, used by the direct run and
// by the method-type invoker run.
KV_DECLARER_TYPE_METHODE(TNotifMesure, void(std::int32_t), AValeur);

// The same callback as an interface method; its description below lets the interface invoker
// generate an object that implements it.
class IMesure : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{0B7E5A93-4C2D-4E18-8F61-2D9A3C4B5E70}");
  virtual void Recevoir(std::int32_t AValeur) = 0;

 protected:
  ~IMesure() = default;
};
KV_DECRIRE_INTERFACE(IMesure, IInterface, KV_METHODE(Recevoir, AValeur));

namespace {

// Each subscriber adds every value it receives to Total. noinline keeps each delivery a real call
// in every benchmark, so the runs compare dispatch rather than inlined bodies.
struct TAbonne {
  std::int64_t Total = 0;
  [[gnu::noinline]] void Recevoir(std::int32_t AValeur) { Total += AValeur; }
};

// One subscriber per benchmark argument, which is 1 or 10 as registered below.
std::vector<TAbonne> Abonnes(benchmark::State& AEtat) {
  return std::vector<TAbonne>(static_cast<std::size_t>(AEtat.range(0)));
}

// The values sent start at 1 and only grow, so a Total of 0 means that subscriber was never
// called; the run is then marked as failed instead of being reported.
void Verifier(benchmark::State& AEtat, const std::vector<TAbonne>& AAbonnes) {
  for (const TAbonne& abonne : AAbonnes) {
    if (abonne.Total == 0) AEtat.SkipWithError("un abonné n'a rien reçu");
  }
}

// Baseline for BM_Invocateur: the same method pointers called one after the other.
void BM_Direct(benchmark::State& AEtat) {
  auto abonnes = Abonnes(AEtat);
  std::vector<TNotifMesure> methodes;
  for (TAbonne& abonne : abonnes) methodes.push_back(TNotifMesure::De<&TAbonne::Recevoir>(&abonne));
  std::int32_t i = 0;
  for (auto _ : AEtat) {
    ++i;
    for (const TNotifMesure& methode : methodes) methode(i);
    // ClobberMemory makes the compiler treat the writes to Total as observed on each iteration, so
    // the calls cannot be dropped or merged.
    benchmark::ClobberMemory();
  }
  Verifier(AEtat, abonnes);
}

void BM_Invocateur(benchmark::State& AEtat) {
  auto abonnes = Abonnes(AEtat);
  const TRef<IInterface> ref =
      TInvocateurMultiple::CreerInvocateur(InfoTypeDe<TNotifMesure>(), geiAbandonner);
  auto* invocateur = CommeInvocateurMultiple<TypePtrMethode>(ref);
  for (TAbonne& abonne : abonnes) {
    invocateur->Abonner(EnPtrMethode(TNotifMesure::De<&TAbonne::Recevoir>(&abonne)), false);
  }
  // The concentrator, viewed as a TNotifMesure, forwards one call to every subscriber; only this
  // call is timed.
  const auto concentrateur = DepuisPtrMethode<TNotifMesure>(invocateur->GetConcentrateur());
  std::int32_t i = 0;
  for (auto _ : AEtat) {
    concentrateur(++i);
    benchmark::ClobberMemory();
  }
  Verifier(AEtat, abonnes);
}

// The same subscribers as objects of a described interface.
class TAbonneInterface : public TObjetInterfacable, public IMesure {
  KV_INTERFACES(TObjetInterfacable, IMesure)

 public:
  explicit TAbonneInterface(TAbonne& AAbonne) : TObjetInterfacable(true), FAbonne(AAbonne) {}
  void Recevoir(std::int32_t AValeur) override { FAbonne.Recevoir(AValeur); }

 private:
  TAbonne& FAbonne;
};

// Each object keeps a reference to its TAbonne, so AAbonnes must outlive the returned objects;
// both live in the same benchmark function.
std::vector<TRef<IMesure>> AbonnesInterface(std::vector<TAbonne>& AAbonnes) {
  std::vector<TRef<IMesure>> objets;
  for (TAbonne& abonne : AAbonnes) objets.emplace_back(Construire<TAbonneInterface>(abonne));
  return objets;
}

// Baseline for BM_InvocateurInterface: the same interface calls made in a loop.
void BM_DirectInterface(benchmark::State& AEtat) {
  auto abonnes = Abonnes(AEtat);
  const std::vector<TRef<IMesure>> objets = AbonnesInterface(abonnes);
  std::int32_t i = 0;
  for (auto _ : AEtat) {
    ++i;
    for (const TRef<IMesure>& objet : objets) objet->Recevoir(i);
    benchmark::ClobberMemory();
  }
  Verifier(AEtat, abonnes);
}

void BM_InvocateurInterface(benchmark::State& AEtat) {
  auto abonnes = Abonnes(AEtat);
  const std::vector<TRef<IMesure>> objets = AbonnesInterface(abonnes);
  const TRef<IInterface> ref =
      TInvocateurMultiple::CreerInvocateur(InfoTypeDe<TRef<IMesure>>(), geiAbandonner);
  auto* invocateur = CommeInvocateurMultiple<TRef<IInterface>>(ref);
  for (const TRef<IMesure>& objet : objets) invocateur->Abonner(TRef<IInterface>(objet), false);
  // The reference from GetConcentrateur is detached and adopted as a TRef<IMesure>, which makes
  // the invoker's generated object callable as an IMesure.
  const auto generee =
      TRef<IMesure>::Adopter(static_cast<IMesure*>(invocateur->GetConcentrateur().Detacher()));
  std::int32_t i = 0;
  for (auto _ : AEtat) {
    generee->Recevoir(++i);
    benchmark::ClobberMemory();
  }
  Verifier(AEtat, abonnes);
}

void BM_Sigc(benchmark::State& AEtat) {
  auto abonnes = Abonnes(AEtat);
  sigc::signal<void, std::int32_t> signal;
  for (TAbonne& abonne : abonnes) signal.connect(sigc::mem_fun(abonne, &TAbonne::Recevoir));
  std::int32_t i = 0;
  for (auto _ : AEtat) {
    signal.emit(++i);
    benchmark::ClobberMemory();
  }
  Verifier(AEtat, abonnes);
}

void BM_Signals2(benchmark::State& AEtat) {
  auto abonnes = Abonnes(AEtat);
  boost::signals2::signal<void(std::int32_t)> signal;
  for (TAbonne& abonne : abonnes) {
    // The lambda captures the subscriber by reference, which stays valid because the vector is not
    // resized after this point.
    signal.connect([&abonne](std::int32_t AValeur) { abonne.Recevoir(AValeur); });
  }
  std::int32_t i = 0;
  for (auto _ : AEtat) {
    signal(++i);
    benchmark::ClobberMemory();
  }
  Verifier(AEtat, abonnes);
}

// The closure's handler: the arguments come as libffi hands them over.
void DistribuerFfi(ffi_cif*, void*, void** AArguments, void* AAbonnes) {
  // libffi passes an array of pointers to the arguments, and the first one points at the int32 the
  // caller gave. AAbonnes is the user data handed to ffi_prep_closure_loc.
  const std::int32_t valeur = *static_cast<std::int32_t*>(AArguments[0]);
  for (TAbonne& abonne : *static_cast<std::vector<TAbonne>*>(AAbonnes)) abonne.Recevoir(valeur);
}

void BM_FermetureFfi(benchmark::State& AEtat) {
  auto abonnes = Abonnes(AEtat);
  ffi_cif cif;
  ffi_type* types[] = {&ffi_type_sint32};
  void* code = nullptr;
  // ffi_closure_alloc returns the writable closure and stores the executable address to call in
  // code.
  auto* fermeture = static_cast<ffi_closure*>(ffi_closure_alloc(sizeof(ffi_closure), &code));
  // On any failure the benchmark is skipped, and the closure is freed if it was allocated.
  if (!fermeture || ffi_prep_cif(&cif, FFI_DEFAULT_ABI, 1, &ffi_type_void, types) != FFI_OK ||
      ffi_prep_closure_loc(fermeture, &cif, DistribuerFfi, &abonnes, code) != FFI_OK) {
    AEtat.SkipWithError("libffi ne prépare pas la fermeture");
    if (fermeture) ffi_closure_free(fermeture);
    return;
  }
  // The executable address is called as a plain function taking an int32, which matches the cif
  // prepared with one sint32 argument and a void result.
  auto* appel = reinterpret_cast<void (*)(std::int32_t)>(code);
  std::int32_t i = 0;
  for (auto _ : AEtat) {
    appel(++i);
    benchmark::ClobberMemory();
  }
  ffi_closure_free(fermeture);
  Verifier(AEtat, abonnes);
}

// The arguments are subscriber counts. The runs are named like BM_Direct/1 and BM_Direct/10, which
// are the names Temps looks up.
BENCHMARK(BM_Direct)->Arg(1)->Arg(10);
BENCHMARK(BM_Invocateur)->Arg(1)->Arg(10);
BENCHMARK(BM_DirectInterface)->Arg(1)->Arg(10);
BENCHMARK(BM_InvocateurInterface)->Arg(1)->Arg(10);
BENCHMARK(BM_Sigc)->Arg(1)->Arg(10);
BENCHMARK(BM_Signals2)->Arg(1)->Arg(10);
BENCHMARK(BM_FermetureFfi)->Arg(1)->Arg(10);

// Processor nanoseconds of ANom with 1 and 10 subscribers; false when either is missing.
bool Temps(const banc::TRapportTemps& ARapport, const std::string& ANom, double& AUn,
           double& ADix) {
  const banc::TypeTemps* un = ARapport.Temps(ANom + "/1");
  const banc::TypeTemps* dix = ARapport.Temps(ANom + "/10");
  if (!un || !dix) return false;
  AUn = un->Processeur;
  ADix = dix->Processeur;
  return true;
}

void ImprimerRapports(const banc::TRapportTemps& ARapport) {
  struct Invocateur {
    const char* Nom;
    const char* Direct;  // the same calls made directly
  };
  for (const Invocateur& inv : {Invocateur{"BM_Invocateur", "BM_Direct"},
                                Invocateur{"BM_InvocateurInterface", "BM_DirectInterface"}}) {
    double invocateurUn = 0, invocateurDix = 0;
    if (!Temps(ARapport, inv.Nom, invocateurUn, invocateurDix)) continue;
    // Cost per subscriber is the extra time for 9 more subscribers divided by 9: 40 ns for 10 and
    // 13 ns for 1 give 3.00 ns.
    const double parAbonne = (invocateurDix - invocateurUn) / 9;
    std::printf("%s : %.1f ns par appel à 1 abonné, %.2f ns par abonné\n", inv.Nom, invocateurUn,
                parAbonne);
    // Each compared run is printed with the invoker's time divided by its own, both for one
    // subscriber and per subscriber. A run missing from the report is skipped.
    for (const char* pair : {inv.Direct, "BM_Sigc", "BM_Signals2", "BM_FermetureFfi"}) {
      double un = 0, dix = 0;
      if (!Temps(ARapport, pair, un, dix)) continue;
      std::printf(
          "  %-18s 1 abonné : %6.1f ns (invocateur / lui %.2f) ; par abonné : %6.2f ns "
          "(invocateur / lui %.2f)\n",
          pair, un, invocateurUn / un, (dix - un) / 9, parAbonne / ((dix - un) / 9));
    }
  }
}

}  // namespace
}  // namespace kv

int main(int argc, char** argv) {
  return kv::banc::ExecuterPuisImprimer(argc, argv, kv::ImprimerRapports);
}
