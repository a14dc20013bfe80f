// The cost of a call through a generated interface whose TraiterAppel
// returns at once, against the same virtual call to compiled code, both
// measured in this run. The report ends with their ratio (goal: at most 1.5),
// in real time and in processor time (the steadier one on a shared machine).

#include <benchmark/benchmark.h>

#include <cstdio>

#include "RapportTemps.h"
#include "invocation/ConcentrateurDInterface.h"
#include "objets/DescriptionInterface.h"
#include "serialisation/InfoServiceInvocableAuto.h"

// Not in an anonymous namespace: the optimiser would know IBanc's every
// implementation and call TBancDirect without a virtual call, or not at all.
namespace kv::banc {

class IBanc : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{6E2B9D40-1C7A-4F35-9A8E-2D5C0B7F4E91}");
  virtual std::int32_t Ajouter(std::int32_t AValeur, double AFacteur) = 0;

 protected:
  ~IBanc() = default;
};
KV_DECRIRE_INTERFACE(IBanc, IInterface, KV_METHODE(Ajouter, AValeur, AFacteur));

// Compiled code that returns at once, as the concentrator's TraiterAppel
// does; out of line, so that the call stays a call.
class TBancDirect : public TObjetInterfacable, public IBanc {
  KV_INTERFACES(TObjetInterfacable, IBanc)

 public:
  TBancDirect() : TObjetInterfacable(true) {}
  [[gnu::noinline]] std::int32_t Ajouter(std::int32_t AValeur, double) override { return AValeur; }
};

class TConcentrateurImmediat : public TConcentrateurDInterface {
 public:
  TConcentrateurImmediat() : TConcentrateurDInterface(true) {}
  void TraiterAppel(std::int32_t AIndice, void* APtrPile) override {
    if (AIndice < 3) TConcentrateurDInterface::TraiterAppel(AIndice, APtrPile);
  }
};

void Mesurer(benchmark::State& AEtat, IBanc* AInterface) {
  std::int32_t valeur = 0;
  for (auto _ : AEtat) {
    benchmark::DoNotOptimize(AInterface);  // no devirtualisation
    benchmark::DoNotOptimize(AInterface->Ajouter(valeur++, 1.5));
  }
}

void BM_AppelDirect(benchmark::State& AEtat) {
  TRef<IBanc> direct = Nouveau<TBancDirect>();
  Mesurer(AEtat, direct.Get());
}

void BM_AppelGenere(benchmark::State& AEtat) {
  TRef<TConcentrateurImmediat> concentrateur = Nouveau<TConcentrateurImmediat>();
  concentrateur->GenererInterface(InfoServiceInvocableDe<IBanc>(), typeid(IBanc));
  TRef<IBanc> genere = concentrateur->InterfaceGeneree<IBanc>();
  Mesurer(AEtat, genere.Get());
}

BENCHMARK(BM_AppelDirect);
BENCHMARK(BM_AppelGenere);

namespace {

void ImprimerRapport(const TRapportTemps& ARapport) {
  const TypeTemps* genere = ARapport.Temps("BM_AppelGenere");
  const TypeTemps* direct = ARapport.Temps("BM_AppelDirect");
  if (genere && direct && direct->Reel > 0 && direct->Processeur > 0) {
    std::printf(
        "Rapport appel généré / appel direct : %.2f en temps réel, %.2f en temps processeur "
        "(objectif : au plus 1.5)\n",
        genere->Reel / direct->Reel, genere->Processeur / direct->Processeur);
  }
}

}  // namespace
}  // namespace kv::banc

int main(int argc, char** argv) {
  return kv::banc::ExecuterPuisImprimer(argc, argv, kv::banc::ImprimerRapport);
}
