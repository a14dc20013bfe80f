#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <system_error>

#include "outils/DossierTemporaire.h"

namespace kv::tests {

namespace fs = std::filesystem;

// GetTempPathW and a name of this process's own; the wide API throughout, so
// that a profile folder with letters beyond ASCII stays as it is.
TDossierTemporaire::TDossierTemporaire() {
  wchar_t racine[MAX_PATH + 1];
  const DWORD longueur = GetTempPathW(MAX_PATH + 1, racine);
  if (longueur == 0 || longueur > MAX_PATH) throw std::runtime_error("GetTempPathW a échoué");
  static std::atomic<unsigned> compteur = 0;
  for (int essai = 0; essai < 100; ++essai) {
    const std::wstring nom = std::wstring(racine, longueur) + L"talvane-tests-" +
                             std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(++compteur) + L"-" + std::to_wstring(GetTickCount64());
    if (CreateDirectoryW(nom.c_str(), nullptr)) {
      FChemin = nom;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("CreateDirectoryW a échoué : " + std::to_string(GetLastError()));
}

// A read-only file or folder cannot be removed until it is writable again.
TDossierTemporaire::~TDossierTemporaire() {
  std::error_code erreur;
  fs::permissions(FChemin, fs::perms::owner_write, fs::perm_options::add, erreur);
  for (auto element = fs::recursive_directory_iterator(FChemin, erreur);
       element != fs::recursive_directory_iterator(); element.increment(erreur)) {
    fs::permissions(element->path(), fs::perms::owner_write, fs::perm_options::add, erreur);
  }
  fs::remove_all(FChemin, erreur);
}

// No account switch for a child on Windows (see EstAdministrateur).
void TDossierTemporaire::DonnerAuCompteSansPrivileges() const {}

}  // namespace kv::tests
