// The registry hive saved with each of its file-system calls failing in turn:
// the hive holds its old text or its new one whole, with its own rights, and
// nothing is left beside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "outils/EchecsFichiers.h"
#include "outils/EnvironnementIsole.h"
#include "plateforme/Registre.h"

namespace kv::plateforme {
namespace {

namespace fs = std::filesystem;
using test::Contenu;
using test::TypeExecutionSousEchec;

constexpr std::u16string_view Cle = u"SOFTWARE\\Korvel\\SurchargeRepertoiresWindows";
// Not those of a new hive, so that a replaced hive that lost its own shows.
constexpr fs::perms DroitsAnciens =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;

std::set<std::string> Entrees(const fs::path& ADossier) {
  std::set<std::string> noms;
  if (!fs::exists(ADossier)) return noms;
  for (const auto& entree : fs::directory_iterator(ADossier)) {
    noms.insert(entree.path().filename().string());
  }
  return noms;
}

class RucheSousEchecs : public testing::Test {
 protected:
  fs::path Ruche() const { return FEnvironnement.Machine() / "registre.kvr"; }

  // Runs ACorps under the simulation from the hive AAncienne (none: no hive,
  // no folder), and checks each run left the old hive or the new one whole.
  void Simuler(const char* ANom, const std::optional<std::string>& AAncienne,
               const std::function<void()>& ACorps) {
    std::optional<std::string> nouvelle;
    const auto preparer = [&] {
      fs::remove_all(FEnvironnement.Machine());
      if (!AAncienne) return;
      fs::create_directories(FEnvironnement.Machine());
      std::ofstream(Ruche(), std::ios::binary) << *AAncienne;
      fs::permissions(Ruche(), DroitsAnciens);
    };
    const auto verifier = [&](const TypeExecutionSousEchec& AExecution) {
      const std::optional<std::string> lue = Contenu(Ruche());
      if (AExecution.Nieme == 0) nouvelle = lue;
      EXPECT_TRUE(lue == AAncienne || lue == nouvelle)
          << "the hive is neither the old one nor the new one whole, "
          << test::DecrireExecution(AExecution);
      if (AExecution.Reussie) {
        EXPECT_TRUE(lue == nouvelle)
            << "a save that ended normally did not save, " << test::DecrireExecution(AExecution);
      }
      if (AAncienne) {
        EXPECT_EQ(fs::status(Ruche()).permissions(), DroitsAnciens)
            << "the hive lost its rights, " << test::DecrireExecution(AExecution);
      }
      for (const std::string& nom : Entrees(FEnvironnement.Machine())) {
        EXPECT_TRUE(nom == "registre.kvr" || nom == "registre.kvr.verrou")
            << nom << " left beside the hive, " << test::DecrireExecution(AExecution);
      }
    };
    const test::TypeBilanEchecsFichiers bilan =
        test::SimulerEchecsFichiers(preparer, ACorps, verifier);
    EXPECT_GT(bilan.Points, 0u) << "the seam saw none of the save's calls";
    EXPECT_TRUE(nouvelle && nouvelle != AAncienne) << "the save wrote nothing";
    std::cout << "[ failure points ] " << ANom << ": " << bilan.Points << " calls, "
              << bilan.Executions << " runs with a failure, " << bilan.Interruptions
              << " with a call after it interrupted\n";
  }

  tests::TEnvironnementIsole FEnvironnement;
};

TEST_F(RucheSousEchecs, UneValeurEcriteDansUneRucheExistante) {
  // The key is made beforehand, so that the body saves once.
  TCleRegistre::OuvrirOuCreer(TypeRacineRegistre::rrMachineLocale, Cle)
      .EcrireValeur(u"Ancienne", {TypeValeurRegistre::tvChaine, u"/a", 0});
  const std::optional<std::string> ancienne = Contenu(Ruche());
  ASSERT_TRUE(ancienne);
  Simuler("registry value in an existing hive", ancienne, [] {
    TCleRegistre::OuvrirOuCreer(TypeRacineRegistre::rrMachineLocale, Cle)
        .EcrireValeur(u"CSIDL_COMMON_APPDATA", {TypeValeurRegistre::tvChaine, u"/b", 0});
  });
}

TEST_F(RucheSousEchecs, UneCleCreeeSansRucheNiDossier) {
  Simuler("registry key in a new hive and folder", std::nullopt,
          [] { TCleRegistre::OuvrirOuCreer(TypeRacineRegistre::rrMachineLocale, Cle); });
}

}  // namespace
}  // namespace kv::plateforme
