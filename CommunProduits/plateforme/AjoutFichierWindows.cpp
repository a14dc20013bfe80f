#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "plateforme/AjoutFichier.h"
#include "plateforme/CheminsWindows.h"
#include "plateforme/Fichiers.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

using windows::TPoignee;

OVERLAPPED PositionVerrou() {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(TAjoutFichier::PositionVerrouWindows & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(TAjoutFichier::PositionVerrouWindows >> 32);
  return position;
}

// Write rights for cutting a failed line back; every sharing right, so that
// other writers append at the same time and readers and deleters are not
// kept out.
HANDLE OuvrirEnAjout(const std::wstring& AChemin) {
  return ::CreateFileW(AChemin.c_str(),
                       FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                       windows::PartageComplet, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

std::u16string_view Dossier(std::u16string_view AChemin) {
  const std::size_t fin = AChemin.find_last_of(u"\\/");
  if (fin == std::u16string_view::npos || fin == 0) return {};
  return AChemin.substr(0, fin);
}

// Zero, or ERROR_LOCK_VIOLATION when another writer held the lock all along,
// or the system's error.
DWORD VerrouillerAuPlus(HANDLE AFichier, std::chrono::milliseconds AAttenteMax) {
  const auto limite = std::chrono::steady_clock::now() + AAttenteMax;
  while (true) {
    OVERLAPPED position = PositionVerrou();
    if (::LockFileEx(AFichier, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                     &position)) {
      return 0;
    }
    const DWORD erreur = ::GetLastError();
    if (erreur != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= limite) return erreur;
    ::Sleep(1);
  }
}

void Deverrouiller(HANDLE AFichier) {
  OVERLAPPED position = PositionVerrou();
  ::UnlockFileEx(AFichier, 0, 1, 0, &position);
}

// One write at the end of the file, whoever else appends; a failed write
// takes back what it had written: the lock keeps the other writers of traces
// out, so that part is still the end of the file.
bool EcrireALaFin(HANDLE AFichier, std::string_view ADonnees) {
  if (ADonnees.size() > 0xFFFFFFFFu) {
    ::SetLastError(ERROR_ARITHMETIC_OVERFLOW);
    return false;
  }
  OVERLAPPED fin{};
  fin.Offset = 0xFFFFFFFFu;
  fin.OffsetHigh = 0xFFFFFFFFu;
  DWORD ecrits = 0;
  if (::WriteFile(AFichier, ADonnees.data(), static_cast<DWORD>(ADonnees.size()), &ecrits, &fin) &&
      ecrits == ADonnees.size()) {
    return true;
  }
  const DWORD erreur = ecrits == 0 ? ::GetLastError() : ERROR_WRITE_FAULT;
  LARGE_INTEGER taille{};
  if (ecrits > 0 && ::GetFileSizeEx(AFichier, &taille) && taille.QuadPart >= ecrits) {
    FILE_END_OF_FILE_INFO nouvelleFin{};
    nouvelleFin.EndOfFile.QuadPart = taille.QuadPart - ecrits;
    ::SetFileInformationByHandle(AFichier, FileEndOfFileInfo, &nouvelleFin, sizeof nouvelleFin);
  }
  ::SetLastError(erreur);
  return false;
}

}  // namespace

TAjoutFichier::~TAjoutFichier() { Fermer(); }

void TAjoutFichier::Fermer() {
  if (FPoignee != -1) ::CloseHandle(reinterpret_cast<HANDLE>(FPoignee));
  FPoignee = -1;
  FChemin.clear();
}

bool TAjoutFichier::Ouvrir(std::u16string_view AChemin) {
  const auto chemin = windows::CheminSysteme(AChemin);
  if (!chemin || chemin->empty()) {
    ::SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  TPoignee fichier(OuvrirEnAjout(*chemin));
  if (!fichier.Valide() && ::GetLastError() == ERROR_PATH_NOT_FOUND) {
    const std::u16string_view dossier = Dossier(AChemin);
    if (!dossier.empty() && CreerDossierEtParents(dossier).Reussie()) {
      fichier = TPoignee(OuvrirEnAjout(*chemin));
    }
  }
  if (!fichier.Valide()) return false;
  // A folder does not open without backup rights; a device or a pipe does.
  const auto identite = windows::IdentiteDe(fichier.Valeur());
  if (!identite || ::GetFileType(fichier.Valeur()) != FILE_TYPE_DISK ||
      (identite->Attributs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  FPoignee = reinterpret_cast<std::intptr_t>(fichier.Lacher());
  FChemin = AChemin;
  return true;
}

// Opened for each addition, so always the file that the name gives.
bool TAjoutFichier::ToujoursEnPlace() { return true; }

// A file held open here cannot be replaced, and its deletion would wait for
// the last handle, taking the lines written meanwhile with it: each addition
// opens the file and lets it go.
bool TAjoutFichier::Ajouter(std::u16string_view AChemin, std::u16string_view ATexte) {
  if (!std::ranges::equal(AChemin, FChemin)) FVerrouRetenu = false;
  VersUtf8(ATexte, FDonnees);
  if (!Ouvrir(AChemin)) return false;
  const TPoignee fichier(reinterpret_cast<HANDLE>(std::exchange(FPoignee, -1)));
  FVerrouRetenu = VerrouillerAuPlus(fichier.Valeur(), FVerrouRetenu ? std::chrono::milliseconds(0)
                                                                     : AttenteMaxVerrou) != 0;
  if (FVerrouRetenu) return false;
  const bool ecrit = ToujoursEnPlace() && EcrireALaFin(fichier.Valeur(), FDonnees);
  Deverrouiller(fichier.Valeur());
  return ecrit;
}

}  // namespace kv::plateforme
