/*
 * Checks how the framework finds its bin folder. TypeNomEtPlateformeDossierBin::InitDepuisModule
 * splits a module path into the bin folder, the platform and the configuration when the path
 * follows the development layout bin\<configuration>\win64\; for any other path the module's own
 * folder is kept. Other tests check that Init leaves an already known folder alone, that failed
 * allocations while DossierBin works out its entry leave nothing behind, and that DossierBin names
 * the test executable's folder.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <new>
#include <string>

#include "environnement/KVPath.h"
#include "outils/SurveillanceAllocations.h"
#include "plateforme/Fichiers.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kv {
namespace {

namespace fs = std::filesystem;

// Module is the path given to InitDepuisModule; the other three are the expected results. Nom ends
// with a backslash, Plateforme is lowercase.
struct TypeCas {
  std::u16string Module;
  std::u16string Nom;
  std::u16string Plateforme;
  std::u16string Configuration;
};

class DispositionBin : public testing::TestWithParam<TypeCas> {};

// Fed a literal path, so the result does not depend on where the test runs.
TEST_P(DispositionBin, ReconnaitLeDossierDePlateforme) {
  TypeNomEtPlateformeDossierBin dossier;
  dossier.InitDepuisModule(GetParam().Module);
  EXPECT_EQ(dossier.Nom, GetParam().Nom);
  EXPECT_EQ(dossier.Plateforme, GetParam().Plateforme);
  EXPECT_EQ(dossier.Configuration, GetParam().Configuration);
}

// Only "bin\<configuration>\win64\" is recognised, with "BIN" and "Win64" accepted in any case and
// the platform given back as "win64". With a level missing, or with "lib", "win32" or "xbin" in
// place, the module's folder is kept with an empty platform and configuration. A bare file name
// gives an empty Nom.
INSTANTIATE_TEST_SUITE_P(
    Cas, DispositionBin,
    testing::Values(
        TypeCas{u"R:\\p\\bin\\Debug\\win64\\app.exe", u"R:\\p\\bin\\", u"win64", u"Debug"},
        TypeCas{u"R:\\p\\BIN\\Release\\Win64\\app.exe", u"R:\\p\\BIN\\", u"win64", u"Release"},
        TypeCas{u"D:\\App\\app.exe", u"D:\\App\\", u"", u""},
        TypeCas{u"R:\\p\\bin\\win64\\app.exe", u"R:\\p\\bin\\win64\\", u"", u""},
        TypeCas{u"R:\\p\\lib\\Debug\\win64\\app.exe", u"R:\\p\\lib\\Debug\\win64\\", u"", u""},
        TypeCas{u"R:\\p\\bin\\Debug\\win32\\app.exe", u"R:\\p\\bin\\Debug\\win32\\", u"", u""},
        TypeCas{u"R:\\xbin\\Debug\\win64\\app.exe", u"R:\\xbin\\Debug\\win64\\", u"", u""},
        TypeCas{u"\\bin\\Debug\\win64\\app", u"\\bin\\", u"win64", u"Debug"},
        TypeCas{u"\\win64\\app", u"\\win64\\", u"", u""}, TypeCas{u"app.exe", u"", u"", u""}));

// Nom is already set, so Init(true) must not replace it with the executable's folder.
TEST(DispositionBin, InitNeRefaitPasUnDossierConnu) {
  TypeNomEtPlateformeDossierBin dossier{u"X:\\connu\\", u"", u""};
  dossier.Init(true);
  EXPECT_EQ(dossier.Nom, u"X:\\connu\\");
}

// Each allocation of working out the module's entry failing in turn: what a
// failed try made is freed, so that in the end only the entry stays, as
// large as the main executable's worked out plainly (the test links the
// framework statically: both name the same file).
TEST(DossierBin, UnCalculEchoueNeLaissePasDEntree) {
  using test::TSurveillanceAllocations;
  // The number of live blocks the first DossierBin(true) adds is the size of the entry it keeps.
  // Zero means another test already filled it.
  const std::int64_t avantPrincipal = TSurveillanceAllocations::BlocsVivants();
  DossierBin(true);
  const std::int64_t entree = TSurveillanceAllocations::BlocsVivants() - avantPrincipal;
  if (entree == 0) GTEST_SKIP() << "the entries were worked out by an earlier test";

  const std::int64_t avant = TSurveillanceAllocations::BlocsVivants();
  std::size_t echecs = 0;
  // FaireEchouer is given 1, 2, 3… in turn and reset after each try; the loop stops at the first
  // try on which EchecSurvenu reports nothing. Because echecs is incremented after every pass, it
  // ends one past the last failing try: with three failing tries it ends at 4.
  for (bool echec = true; echec; ++echecs) {
    TSurveillanceAllocations::FaireEchouer(echecs + 1);
    try {
      DossierBin(false);
    } catch (const std::bad_alloc&) {
    }
    echec = TSurveillanceAllocations::EchecSurvenu();
    // Reset before the next pass so that nothing else in the loop, or after it, is made to fail.
    TSurveillanceAllocations::FaireEchouer(0);
  }
  EXPECT_GT(echecs, 1u) << "working out the entry allocates, so some tries must have failed";
  // After all the failed tries, only one successful entry may remain, of the same size as the main
  // executable's.
  EXPECT_EQ(TSurveillanceAllocations::BlocsVivants() - avant, entree)
      << "the entries of failed tries were leaked";
}

// The test executable's file, as the system names it to others.
fs::path ExecutableDeTest() {
#ifdef _WIN32
  // 32768 wide characters is the buffer size; longueur is read as that capacity and written back
  // as the name's length, which the resize then keeps.
  std::wstring nom(32768, L'\0');
  DWORD longueur = static_cast<DWORD>(nom.size());
  if (!::QueryFullProcessImageNameW(::GetCurrentProcess(), 0, nom.data(), &longueur)) return {};
  nom.resize(longueur);
  return nom;
#else
  // Resolves the link so that the path names the real file.
  return fs::canonical("/proc/self/exe");
#endif
}

// The test executable is not in the development layout.
TEST(DossierBin, DossierDeLExecutableDeTest) {
  const fs::path executable = ExecutableDeTest();
  ASSERT_FALSE(executable.empty()) << "the system does not name the test executable";
  // In the framework's form with a trailing backslash. Both calls and the "icu" platform
  // sub-folder must start from the executable's own folder.
  const std::u16string attendu =
      plateforme::CheminCadriciel(executable.parent_path().u16string()) + u"\\";
  EXPECT_EQ(DossierBin(true), attendu);
  EXPECT_EQ(DossierBin(false), attendu);
  EXPECT_EQ(DossierBinPlateforme(u"icu", true), attendu + u"icu\\");
}

}  // namespace
}  // namespace kv
