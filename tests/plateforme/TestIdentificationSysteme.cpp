#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/utsname.h>
#endif

#include <string>

#include "outils/ProcessusEnfant.h"
#include "plateforme/IdentificationSysteme.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

#ifdef _WIN32
// The emulation layer keeps its settings under this key of every prefix: a
// sign of it found without ntdll's export, which is what is under test.
bool SousEmulation() {
  HKEY cle = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Wine", 0, KEY_READ, &cle) != ERROR_SUCCESS) {
    return false;
  }
  ::RegCloseKey(cle);
  return true;
}

TEST(IdentificationSysteme, VersionEtEmulationTellesQueLeSystemeLesDonne) {
  const TypeIdentificationSysteme identification = IdentifierSysteme();
  ASSERT_TRUE(identification.VersionObtenue) << "GetVersionExW must answer";
  EXPECT_GE(identification.VersionMajeure, 6u) << "Vista or later";
  EXPECT_GT(identification.NumeroBuild, 0u) << "the build number must be read";
  if (SousEmulation()) {
    EXPECT_TRUE(identification.Emule) << "wine_get_host_version was not found in ntdll";
    EXPECT_EQ(identification.NomSystemeHote, u"Linux") << "the host is this Linux machine";
  } else {
    EXPECT_FALSE(identification.Emule) << "a real Windows is not emulated";
    EXPECT_EQ(identification.NomSystemeHote, u"");
  }
  // Every system since Vista exports the three.
  EXPECT_TRUE(identification.LanguesPrefereesSystemePresent);
  EXPECT_TRUE(identification.LanguesPrefereesUtilisateurPresent);
  EXPECT_TRUE(identification.LanguesPrefereesProcessusPresent);
}

// The version the system really is, which the kernel's own query gives
// whatever the program's manifest says.
std::string VersionReelle() {
  using TypeRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  const auto rtlGetVersion = reinterpret_cast<TypeRtlGetVersion>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (rtlGetVersion == nullptr || rtlGetVersion(&version) != 0) return "";
  return std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) +
         "." + std::to_string(version.dwBuildNumber);
}

// The Windows version the emulation layer plays in this prefix ("win10"),
// empty when the prefix leaves it to its default.
std::wstring VersionJoueeParLePrefixe() {
  wchar_t valeur[32] = {};
  DWORD taille = sizeof valeur - sizeof(wchar_t);
  if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine", L"Version", RRF_RT_REG_SZ, nullptr,
                     valeur, &taille) != ERROR_SUCCESS) {
    return L"";
  }
  return valeur;
}

// The tests run where the users run the tool: under emulation, in a prefix
// that plays Windows 10. There the manifest makes the system report 10.0 and
// a build that has every feature the restrictions record asks about.
TEST(IdentificationSysteme, AvecLeManifesteLeSystemeDitSaVraieVersion) {
  const TypeIdentificationSysteme identification = IdentifierSysteme();
  ASSERT_TRUE(identification.VersionObtenue);
  const std::string lue = std::to_string(identification.VersionMajeure) + "." +
                          std::to_string(identification.VersionMineure) + "." +
                          std::to_string(identification.NumeroBuild);
  EXPECT_EQ(lue, VersionReelle())
      << "le manifeste doit faire lire la version réelle du système, pas celle de Windows 8";
  if (SousEmulation()) {
    ASSERT_EQ(VersionJoueeParLePrefixe(), L"win10")
        << "les tests Windows tournent dans un préfixe qui joue Windows 10 (scripts/wine.sh "
           "demarrer)";
    EXPECT_EQ(identification.VersionMajeure, 10u) << lue;
    EXPECT_EQ(identification.VersionMineure, 0u) << lue;
    EXPECT_GE(identification.NumeroBuild, 18362u)
        << "Windows 10 doit se dire d'un build qui a TLS 1.3 et les fonctions de chiffrement";
  }
}

// A program without the manifest is told 6.2 build 9200 by every system from
// Windows 8 on: what the framework would read if the manifest were lost.
TEST(IdentificationSysteme, SansManifesteWindows8OuPlusRecentSeDit62) {
  const std::string reelle = VersionReelle();
  ASSERT_FALSE(reelle.empty());
  if (reelle.rfind("6.0.", 0) == 0 || reelle.rfind("6.1.", 0) == 0) {
    GTEST_SKIP() << "système antérieur à Windows 8 : " << reelle;
  }
  tests::TypeLancement lancement;
  lancement.Executable = KV_SONDE_IDENTIFICATION;
  const tests::TypeResultat resultat = tests::Lancer(lancement);
  ASSERT_EQ(resultat.CodeSortie, 0) << resultat.Erreur;
  EXPECT_EQ(resultat.Sortie, tests::LignesConsole("6.2.9200\n"))
      << "sans manifeste, le système réel " << reelle << " doit se dire Windows 8";
}
#else
TEST(IdentificationSysteme, CetteMachineSePresenteCommeEmuleeSurSonHote) {
  struct utsname systeme {};
  ASSERT_EQ(::uname(&systeme), 0);
  const TypeIdentificationSysteme identification = IdentifierSysteme();
  EXPECT_TRUE(identification.Emule);
  EXPECT_EQ(VersUtf8(identification.NomSystemeHote), systeme.sysname);
  EXPECT_FALSE(identification.NomSystemeHote.empty());
  EXPECT_FALSE(identification.VersionObtenue);
  EXPECT_FALSE(identification.LanguesPrefereesSystemePresent);
  EXPECT_FALSE(identification.LanguesPrefereesUtilisateurPresent);
  EXPECT_FALSE(identification.LanguesPrefereesProcessusPresent);
}
#endif

}  // namespace
}  // namespace kv::plateforme
