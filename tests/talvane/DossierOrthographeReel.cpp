#include "DossierOrthographeReel.h"

#include <windows.h>
// These need windows.h before them.
#include <knownfolders.h>
#include <lmcons.h>
#include <shlobj.h>

#include <stdexcept>
#include <system_error>

#include "plateforme/Texte.h"

namespace kv::tests {

namespace fs = std::filesystem;

namespace {

// A read-only entry cannot be removed until it is writable again.
void Supprimer(const fs::path& AChemin) {
  std::error_code erreur;
  fs::permissions(AChemin, fs::perms::owner_write, fs::perm_options::add, erreur);
  for (auto element = fs::recursive_directory_iterator(AChemin, erreur);
       element != fs::recursive_directory_iterator(); element.increment(erreur)) {
    fs::permissions(element->path(), fs::perms::owner_write, fs::perm_options::add, erreur);
  }
  fs::remove_all(AChemin, erreur);
}

bool Present(const fs::path& AChemin) {
  std::error_code erreur;
  return fs::symlink_status(AChemin, erreur).type() != fs::file_type::not_found;
}

}  // namespace

fs::path TDossierOrthographeReel::DossierItinerant() {
  PWSTR chemin = nullptr;
  const HRESULT resultat = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &chemin);
  const fs::path dossier = SUCCEEDED(resultat) ? fs::path(chemin) : fs::path();
  CoTaskMemFree(chemin);
  if (dossier.empty()) throw std::runtime_error("SHGetKnownFolderPath a échoué");
  return dossier;
}

std::string TDossierOrthographeReel::Compte() {
  wchar_t nom[UNLEN + 1];
  DWORD longueur = UNLEN + 1;
  if (!GetUserNameW(nom, &longueur)) throw std::runtime_error("GetUserNameW a échoué");
  return plateforme::VersUtf8(std::u16string(nom, nom + longueur - 1));
}

// An entry left aside by a run that did not end is the user's: it wins over
// whatever that run left at the folder's place.
TDossierOrthographeReel::TDossierOrthographeReel()
    : FChemin(DossierItinerant() / L"Microsoft" / L"Spelling"),
      FMisDeCote(DossierItinerant() / L"Microsoft" / L"Spelling.talvane-tests") {
  if (Present(FMisDeCote)) {
    Supprimer(FChemin);
    return;
  }
  if (!Present(FChemin)) return;
  std::error_code erreur;
  fs::rename(FChemin, FMisDeCote, erreur);
  if (erreur) throw std::runtime_error("le dossier d'orthographe ne peut être mis de côté");
}

TDossierOrthographeReel::~TDossierOrthographeReel() {
  Supprimer(FChemin);
  std::error_code erreur;
  if (Present(FMisDeCote)) fs::rename(FMisDeCote, FChemin, erreur);
}

}  // namespace kv::tests
