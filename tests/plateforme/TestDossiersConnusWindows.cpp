// Known folders on Windows: the shell's folders, whatever the environment says.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "outils/DossierTemporaire.h"
#include "plateforme/DossiersConnus.h"
#include "plateforme/Fichiers.h"

namespace kv::plateforme {
namespace {

namespace fs = std::filesystem;

// Sets a variable of this process for one test, through the wide API.
class TVariable {
 public:
  TVariable(const wchar_t* ANom, const wchar_t* AValeur) : FNom(ANom) {
    wchar_t tampon[32768];
    const DWORD longueur = ::GetEnvironmentVariableW(ANom, tampon, 32768);
    if (longueur > 0 && longueur < 32768) FAncienne = std::wstring(tampon, longueur);
    ::SetEnvironmentVariableW(ANom, AValeur);
  }
  ~TVariable() {
    ::SetEnvironmentVariableW(FNom.c_str(), FAncienne ? FAncienne->c_str() : nullptr);
  }
  TVariable(const TVariable&) = delete;
  TVariable& operator=(const TVariable&) = delete;

 private:
  std::wstring FNom;
  std::optional<std::wstring> FAncienne;
};

bool EstDossierAbsolu(const std::optional<std::u16string>& ADossier) {
  return ADossier && ADossier->size() > 3 && (*ADossier)[1] == u':' && (*ADossier)[2] == u'\\' &&
         DossierExiste(*ADossier);
}

// The tool names the known folder, or the shell folder when that fails: both
// services name the same folder of the same user.
TEST(DossiersConnusWindows, LeDossierConnuEtLeDossierDuShellSontLeMemeDossierExistant) {
  const auto connu = DossierDonneesItinerantes();
  const auto shell = DossierDonneesApplicationShell();
  EXPECT_TRUE(EstDossierAbsolu(connu)) << "the roaming folder is an absolute, existing folder";
  EXPECT_EQ(connu, shell) << "the two services disagree";
  EXPECT_TRUE(EstDossierAbsolu(DossierDocuments())) << "the documents folder";
}

// The shell reads the profile's settings, not the environment: a test that
// sets APPDATA or USERPROFILE does not move the folders.
TEST(DossiersConnusWindows, LEnvironnementNeDeplacePasLesDossiers) {
  const auto avant = DossierDonneesItinerantes();
  const auto documents = DossierDocuments();
  const TVariable donnees(L"APPDATA", L"C:\\ailleurs\\Roaming");
  const TVariable profil(L"USERPROFILE", L"C:\\ailleurs");
  EXPECT_EQ(DossierDonneesItinerantes(), avant);
  EXPECT_EQ(DossierDonneesApplicationShell(), avant);
  EXPECT_EQ(DossierDocuments(), documents);
}

// The tests point the common folder elsewhere; only an absolute folder counts.
TEST(DossiersConnusWindows, LesDonneesCommunesSuiventLaVariableDesTestsSiElleEstAbsolue) {
  const TVariable absente(L"KV_DONNEES_COMMUNES", nullptr);
  const auto machine = DossierDonneesCommunes();
  EXPECT_TRUE(EstDossierAbsolu(machine)) << "the machine's common folder";
  {
    const TVariable relative(L"KV_DONNEES_COMMUNES", L"relatif\\communes");
    EXPECT_EQ(DossierDonneesCommunes(), machine) << "a relative folder must be ignored";
  }
  {
    const TVariable vide(L"KV_DONNEES_COMMUNES", L"");
    EXPECT_EQ(DossierDonneesCommunes(), machine) << "an empty value must be ignored";
  }
  const TVariable essai(L"KV_DONNEES_COMMUNES", L"D:\\essai\\communes");
  EXPECT_EQ(DossierDonneesCommunes(), u"D:\\essai\\communes");
}

TEST(DossiersConnusWindows, LeDossierTemporaireParDefautEstCTemp) {
  EXPECT_EQ(DossierTemporaireParDefaut(), u"C:\\TEMP");
}

}  // namespace
}  // namespace kv::plateforme
