// A line appended with each file-system call of the addition failing in turn:
// the file holds the line whole or not at all, never a part of it, and an
// interrupted call does not cost the line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "outils/DossierTemporaire.h"
#include "outils/EchecsFichiers.h"
#include "trace/TraceSimple.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::Contenu;
using test::DecrireExecution;
using test::TypeExecutionSousEchec;

class TraceSousEchecs : public testing::TestWithParam<bool> {
 protected:
  tests::TDossierTemporaire FDossier;
};

// Into a file that holds a line already, and into a file whose folders are
// still to be made.
TEST_P(TraceSousEchecs, LaLigneEstEntiereOuAbsente) {
  const fs::path fichier = FDossier.Chemin() / "journaux/jour/trace.txt";
  const std::string ancien = GetParam() ? "ancienne\r\n" : "";
  const auto preparer = [&] {
    fs::remove_all(FDossier.Chemin() / "journaux");
    if (GetParam()) {
      fs::create_directories(fichier.parent_path());
      std::ofstream(fichier, std::ios::binary) << ancien;
    }
  };
  const auto corps = [&] {
    TTraceSimple trace(u"SousEchecs", fichier.u16string(), false, 1, false);
    trace.Tracer(u"nouvelle", 0);
  };
  const auto verifier = [&](const TypeExecutionSousEchec& AExecution) {
    const std::optional<std::string> lu = Contenu(fichier);
    const bool ajoutee = lu == ancien + "nouvelle\r\n";
    EXPECT_TRUE(ajoutee || lu.value_or("") == ancien)
        << "the file holds a part of the line: " << lu.value_or("(none)") << ", "
        << DecrireExecution(AExecution);
    if (AExecution.Nieme == 0 || (AExecution.Echoue && AExecution.Erreur == EINTR)) {
      EXPECT_TRUE(ajoutee) << "the line was lost, " << DecrireExecution(AExecution);
    }
  };
  const auto bilan = test::SimulerEchecsFichiers(preparer, corps, verifier);
  EXPECT_GT(bilan.Points, 0u) << "the seam saw none of the addition's calls";
  std::cout << "[ failure points ] trace append" << (GetParam() ? "" : " with its folders") << ": "
            << bilan.Points << " calls, " << bilan.Executions << " runs with a failure, "
            << bilan.Interruptions << " with a call after it interrupted\n";
}

INSTANTIATE_TEST_SUITE_P(Cas, TraceSousEchecs, testing::Bool());

}  // namespace
}  // namespace kv
