// The application manifest that the build embeds in every program: this test
// program's own, the tool's, every program of the build, and the one probe
// left without it.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "plateforme/Texte.h"
#include "plateforme/TexteWindows.h"

namespace kv::plateforme {
namespace {

// Resource 1 of type RT_MANIFEST of a loaded module; nothing when it has none.
std::optional<std::string> ManifesteDuModule(HMODULE AModule) {
  // RT_MANIFEST resource 1 is where a program's manifest sits. LockResource points into the loaded
  // image, so the bytes are copied with the size SizeofResource gives rather than read up to a
  // zero.
  const HRSRC ressource = ::FindResourceW(AModule, MAKEINTRESOURCEW(1), RT_MANIFEST);
  if (ressource == nullptr) return std::nullopt;
  const HGLOBAL donnees = ::LoadResource(AModule, ressource);
  const DWORD taille = ::SizeofResource(AModule, ressource);
  const void* octets = donnees != nullptr ? ::LockResource(donnees) : nullptr;
  if (octets == nullptr) return std::nullopt;
  return std::string(static_cast<const char*>(octets), taille);
}

// A program file opened as data, never run.
class TFichierProgramme {
 public:
  // Loaded as a data file and image resource, the program is mapped only for reading its
  // resources; its code is never run and its imports are not loaded. The UTF-8 path becomes the
  // wide path the call takes, and a failure leaves FModule null, which Ouvert reports.
  explicit TFichierProgramme(const std::string& AChemin)
      : FModule(::LoadLibraryExW(windows::Large(DepuisUtf8(AChemin)).c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~TFichierProgramme() {
    if (FModule != nullptr) ::FreeLibrary(FModule);
  }
  // Not copyable: each object frees the module it holds exactly once, in its destructor.
  TFichierProgramme(const TFichierProgramme&) = delete;
  TFichierProgramme& operator=(const TFichierProgramme&) = delete;

  bool Ouvert() const { return FModule != nullptr; }
  std::optional<std::string> Manifeste() const { return ManifesteDuModule(FModule); }
  // The version resource is looked up by id 1, like the manifest.
  bool AUneVersion() const {
    return ::FindResourceW(FModule, MAKEINTRESOURCEW(1), RT_VERSION) != nullptr;
  }

 private:
  HMODULE FModule;
};

// A null module handle means the running test program. A program without a manifest gives the
// empty string, which the tests below refuse or compare against.
std::string CeManifeste() {
  const std::optional<std::string> manifeste = ManifesteDuModule(::GetModuleHandleW(nullptr));
  return manifeste.value_or("");
}

TEST(Manifeste, CeProgrammeLePorteAvecSystemesCheminsLongsEtDroitsDeLAppelant) {
  const std::string manifeste = CeManifeste();
  ASSERT_FALSE(manifeste.empty()) << "le programme doit porter un manifeste (ressource 1, RT_MANIFEST)";
  struct TypeElement {
    const char* Texte;
    const char* Regle;
  };
  // Each entry is a substring the manifest must contain, paired with the rule it stands for, which
  // is printed on failure. Matching is by exact text, so attribute order, quotes and spacing must
  // be exactly these.
  const TypeElement attendus[] = {
      {"<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>", "Windows 7 pris en charge"},
      {"<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>", "Windows 8 pris en charge"},
      {"<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>", "Windows 8.1 pris en charge"},
      {"<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
       "Windows 10 et 11 pris en charge"},
      {"<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
       "</longPathAware>",
       "chemins longs acceptés"},
      {"<requestedExecutionLevel level=\"asInvoker\"", "droits de l'appelant, sans élévation"},
  };
  for (const TypeElement& e : attendus) {
    EXPECT_NE(manifeste.find(e.Texte), std::string::npos) << e.Regle << " : " << e.Texte;
  }
  // The tool's console bytes on a pipe are those of the 8-bit code page.
  EXPECT_EQ(manifeste.find("activeCodePage"), std::string::npos)
      << "le manifeste ne doit pas changer la page de code";
}

TEST(Manifeste, LOutilPorteManifesteEtRessourceDeVersionEnsemble) {
  const TFichierProgramme talvane(KV_TALVANE);
  ASSERT_TRUE(talvane.Ouvert()) << KV_TALVANE;
  // The two manifests must match byte for byte, so the tool cannot carry a different manifest from
  // the test programs.
  EXPECT_EQ(talvane.Manifeste().value_or(""), CeManifeste())
      << "talvane.exe doit porter le manifeste de l'application";
  EXPECT_TRUE(talvane.AUneVersion())
      << "la ressource de version doit rester liée à côté du manifeste";
}

TEST(Manifeste, ChaqueProgrammeDeLaConstructionLePorte) {
  std::ifstream liste(KV_PROGRAMMES_MANIFESTE);
  ASSERT_TRUE(liste) << KV_PROGRAMMES_MANIFESTE;
  const std::string manifeste = CeManifeste();
  ASSERT_FALSE(manifeste.empty());
  std::vector<std::string> programmes;
  // The list holds one path per line; blank lines are skipped, and more than ten paths are
  // expected.
  for (std::string ligne; std::getline(liste, ligne);) {
    if (!ligne.empty()) programmes.push_back(ligne);
  }
  EXPECT_GT(programmes.size(), 10u) << "la liste des programmes de la construction semble tronquée";
  for (const std::string& programme : programmes) {
    const TFichierProgramme fichier(programme);
    // An unreadable program is recorded and the loop goes on, so a single run names every program
    // that fails.
    if (!fichier.Ouvert()) {
      ADD_FAILURE() << programme << " est introuvable ou illisible";
      continue;
    }
    EXPECT_EQ(fichier.Manifeste().value_or(""), manifeste)
        << programme << " doit porter le manifeste de l'application";
  }
}

}  // namespace
}  // namespace kv::plateforme
