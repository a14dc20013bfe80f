#include <windows.h>

#include "plateforme/IdentificationSysteme.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

// Exported by the emulation layer's ntdll only; declared by no SDK.
using TypeVersionHote = void(CDECL*)(const char** ASysteme, const char** AVersion);

bool Exporte(HMODULE AModule, const char* ANom) {
  return AModule != nullptr && ::GetProcAddress(AModule, ANom) != nullptr;
}

}  // namespace

TypeIdentificationSysteme IdentifierSysteme() {
  TypeIdentificationSysteme identification;
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof version;
  // Without a manifest naming newer systems, Windows 8.1 and later answer 6.2:
  // the framework reads the version as the system shows it to this program.
  if (::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) {
    identification.VersionObtenue = true;
    identification.VersionMajeure = version.dwMajorVersion;
    identification.VersionMineure = version.dwMinorVersion;
    identification.NumeroBuild = version.dwBuildNumber;
  }
  if (const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll")) {
    if (const FARPROC hote = ::GetProcAddress(ntdll, "wine_get_host_version")) {
      identification.Emule = true;
      const char* systeme = nullptr;
      const char* versionHote = nullptr;
      reinterpret_cast<TypeVersionHote>(reinterpret_cast<void*>(hote))(&systeme, &versionHote);
      if (systeme != nullptr) identification.NomSystemeHote = DepuisUtf8(systeme);
    }
  }
  const HMODULE noyau = ::GetModuleHandleW(L"kernel32.dll");
  identification.LanguesPrefereesSystemePresent = Exporte(noyau, "GetSystemPreferredUILanguages");
  identification.LanguesPrefereesUtilisateurPresent = Exporte(noyau, "GetUserPreferredUILanguages");
  identification.LanguesPrefereesProcessusPresent =
      Exporte(noyau, "SetProcessPreferredUILanguages");
  return identification;
}

}  // namespace kv::plateforme
