#pragma once

// The benchmarks that print ratios after their runs: the console report, and
// each run's time per iteration kept by name (`BM_Nom/10` for an argument;
// with --benchmark_repetitions, the median of the repetitions), so that the
// ratios come from this one run. A failed or filtered-out
// benchmark has no time, and the ratios that need it are not printed.
// Single-threaded: the library reports from the thread that runs the
// benchmarks.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kv::banc {

struct TypeTemps {
  double Reel = 0;        // wall-clock nanoseconds per iteration
  double Processeur = 0;  // processor nanoseconds per iteration
};

class TRapportTemps : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& ARuns) override {
    ConsoleReporter::ReportRuns(ARuns);
    for (const Run& run : ARuns) {
      // The median comes after the repetitions it sums up, and replaces them.
      const bool garder = run.run_type == Run::RT_Iteration || run.aggregate_name == "median";
      if (!run.error_occurred && garder) {
        FTemps[run.run_name.str()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
  }
  // The times of ANom, or nullptr when it has none.
  const TypeTemps* Temps(const std::string& ANom) const {
    const auto trouve = FTemps.find(ANom);
    return trouve == FTemps.end() ? nullptr : &trouve->second;
  }

 private:
  std::map<std::string, TypeTemps> FTemps;
};

// The body of main: runs the benchmarks the command line selects through the
// report above, then hands it to AImprimerRapports. 1 for an unknown argument.
inline int ExecuterPuisImprimer(int argc, char** argv,
                                const std::function<void(const TRapportTemps&)>& AImprimerRapports) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRapportTemps rapport;
  benchmark::RunSpecifiedBenchmarks(&rapport);
  AImprimerRapports(rapport);
  benchmark::Shutdown();
  return 0;
}

}  // namespace kv::banc
