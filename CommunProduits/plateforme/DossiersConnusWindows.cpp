#include <windows.h>
// After windows.h, which the shell's headers need.
#include <knownfolders.h>
#include <shlobj.h>

#include <memory>
#include <optional>
#include <string>

#include "plateforme/CheminsWindows.h"
#include "plateforme/DossiersConnus.h"

namespace kv::plateforme {
namespace {

std::optional<std::u16string> DossierShell(int ACsidl) {
  // The size the shell's contract names: MAX_PATH characters and the NUL.
  wchar_t tampon[MAX_PATH + 1] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, ACsidl, nullptr, SHGFP_TYPE_CURRENT, tampon))) {
    return std::nullopt;
  }
  return windows::DeLarge(tampon);
}

struct TypeLiberationTache {
  void operator()(wchar_t* ABloc) const noexcept { ::CoTaskMemFree(ABloc); }
};

}  // namespace

std::optional<std::u16string> DossierDonneesItinerantes() {
  PWSTR chemin = nullptr;
  const HRESULT resultat = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &chemin);
  // The buffer goes back once copied, and even when the call failed.
  const std::unique_ptr<wchar_t, TypeLiberationTache> bloc(chemin);
  if (FAILED(resultat) || chemin == nullptr) return std::nullopt;
  return windows::DeLarge(chemin);
}

std::optional<std::u16string> DossierDonneesApplicationShell() { return DossierShell(CSIDL_APPDATA); }

// The tests point KV_DONNEES_COMMUNES at a folder of their own, as they do on
// POSIX; otherwise the machine's folder, where every account may create its
// own.
std::optional<std::u16string> DossierDonneesCommunes() {
  const wchar_t* const nom = L"KV_DONNEES_COMMUNES";
  const DWORD longueur = ::GetEnvironmentVariableW(nom, nullptr, 0);
  if (longueur > 1) {
    std::wstring valeur(longueur, L'\0');
    const DWORD lue = ::GetEnvironmentVariableW(nom, valeur.data(), longueur);
    if (lue > 0 && lue < longueur) {
      valeur.resize(lue);
      const std::u16string dossier = windows::DeLarge(valeur);
      if (windows::EstAbsolu(dossier)) return dossier;
    }
  }
  return DossierShell(CSIDL_COMMON_APPDATA);
}

std::optional<std::u16string> DossierDocuments() { return DossierShell(CSIDL_PERSONAL); }

std::u16string DossierTemporaireParDefaut() { return u"C:\\TEMP"; }

}  // namespace kv::plateforme
