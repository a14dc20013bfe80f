// The cost of a call through a generated interface whose TraiterAppel
// returns at once, against the same virtual call to compiled code, both
// measured in this run. The report ends with their ratio (goal: at most 3),
// in real time and in processor time (the steadier one on a shared machine).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// Keeps the time per iteration of each benchmark to print their ratio.
class TRapportAvecRapport : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& ARuns) override {
    ConsoleReporter::ReportRuns(ARuns);
    for (const Run& run : ARuns) {
      if (run.error_occurred) continue;
      FTemps[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
  }
  // Real and processor time per iteration, by benchmark.
  const std::map<std::string, std::pair<double, double>>& Temps() const { return FTemps; }

 private:
  std::map<std::string, std::pair<double, double>> FTemps;
};

}  // namespace
}  // namespace kv::banc

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  kv::banc::TRapportAvecRapport rapport;
  benchmark::RunSpecifiedBenchmarks(&rapport);
  const auto& temps = rapport.Temps();
  const auto genere = temps.find("BM_AppelGenere");
  const auto direct = temps.find("BM_AppelDirect");
  if (genere != temps.end() && direct != temps.end() && direct->second.first > 0 &&
      direct->second.second > 0) {
    std::printf(
        "Rapport appel généré / appel direct : %.2f en temps réel, %.2f en temps processeur "
        "(objectif : au plus 3)\n",
        genere->second.first / direct->second.first, genere->second.second / direct->second.second);
  }
  benchmark::Shutdown();
  return 0;
}
