// Short lines per second to one file: the trace, next to the C library's
// fwrite of the same bytes and to a general-purpose logging library's file sink
// flushed on every line, in the same run. Buffered fwrite is the ceiling;
// fwrite followed by fflush makes one write per line, as the trace does, and
// so does the library flushed on every line, both without the trace's lock
// (lines of several processes never torn or lost) and its check that the file
// is still the one named. The report ends with the ratios of the lines per
// second, in processor time.

#include <benchmark/benchmark.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "RapportTemps.h"
#include "plateforme/Texte.h"
#include "trace/TraceSimple.h"

namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view Ligne = u"Ligne de trace courte n° 12345";

class TDossierBanc {
 public:
  TDossierBanc() {
    std::string modele = (fs::temp_directory_path() / "talvane-banc-XXXXXX").string();
    if (::mkdtemp(modele.data()) == nullptr) throw std::runtime_error("mkdtemp a échoué");
    FChemin = modele;
  }
  ~TDossierBanc() {
    std::error_code erreur;
    fs::remove_all(FChemin, erreur);
  }
  fs::path Fichier(const char* ANom) const {
    fs::remove(FChemin / ANom);
    return FChemin / ANom;
  }

 private:
  fs::path FChemin;
};

const TDossierBanc& Dossier() {
  static const TDossierBanc dossier;
  return dossier;
}

void Trace(benchmark::State& AEtat) {
  const fs::path fichier = Dossier().Fichier("trace.txt");
  kv::TTraceSimple trace(u"banc", kv::plateforme::DepuisUtf8(fichier.string()), AEtat.range(0) != 0,
                         1, false);
  trace.Activer(1);
  for (auto _ : AEtat) trace.Tracer(Ligne, 1);
  AEtat.SetItemsProcessed(AEtat.iterations());
}
BENCHMARK(Trace)->ArgName("datee")->Arg(0)->Arg(1);

void Fwrite(benchmark::State& AEtat) {
  const std::string ligne = kv::plateforme::VersUtf8(std::u16string(Ligne) + u"\r\n");
  std::FILE* fichier = std::fopen(Dossier().Fichier("fwrite.txt").c_str(), "ab");
  const bool vider = AEtat.range(0) != 0;
  for (auto _ : AEtat) {
    std::fwrite(ligne.data(), 1, ligne.size(), fichier);
    if (vider) std::fflush(fichier);
  }
  std::fclose(fichier);
  AEtat.SetItemsProcessed(AEtat.iterations());
}
BENCHMARK(Fwrite)->ArgName("fflush")->Arg(0)->Arg(1);

// The library's file sink, flushed after every line, writing the same bytes:
// the line alone, or after the trace's date and time.
void Spdlog(benchmark::State& AEtat) {
  const auto puits = std::make_shared<spdlog::sinks::basic_file_sink_mt>(
      Dossier().Fichier("spdlog.txt").string(), false);
  spdlog::logger journal("banc", puits);
  const char* modele = AEtat.range(0) != 0 ? "%d/%m/%Y %H:%M:%S:%e : %v" : "%v";
  journal.set_formatter(std::make_unique<spdlog::pattern_formatter>(
      modele, spdlog::pattern_time_type::local, std::string("\r\n")));
  journal.flush_on(spdlog::level::info);
  const std::string ligne = kv::plateforme::VersUtf8(std::u16string(Ligne));
  for (auto _ : AEtat) journal.info(ligne);
  AEtat.SetItemsProcessed(AEtat.iterations());
}
BENCHMARK(Spdlog)->ArgName("datee")->Arg(0)->Arg(1);

// Lines per second of the trace over those of APair, dated or not alike.
void ImprimerRapport(const kv::banc::TRapportTemps& ARapport) {
  for (const char* datee : {"0", "1"}) {
    const auto* trace = ARapport.Temps(std::string("Trace/datee:") + datee);
    for (const auto& pair :
         {std::string("Spdlog/datee:") + datee, std::string("Fwrite/fflush:1")}) {
      const auto* temps = ARapport.Temps(pair);
      if (!trace || !temps || trace->Processeur <= 0) continue;
      std::printf("Débit trace (datée : %s) / %s : %.2f%s\n", datee, pair.c_str(),
                  temps->Processeur / trace->Processeur,
                  pair.starts_with("Spdlog") ? " (objectif : au moins 1.0)" : "");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  return kv::banc::ExecuterPuisImprimer(argc, argv, ImprimerRapport);
}
