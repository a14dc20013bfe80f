/*
 * Windows versions of the platform's file functions: root lengths of paths, existence checks,
 * folder creation, renaming, deletion, bounded reading and atomic replacement of a file. Each
 * public function turns the framework's UTF-16 path into a wide path with CheminSysteme. A failure
 * comes back as a TypeIssueFichier carrying the system error code and the name of the step that
 * failed. An atomic write runs in a fixed order: SupprimerRestes removes leftovers of dead
 * writers, CreerTemporaire makes a new file beside the target, and EcrireEtRemplacer writes,
 * flushes, closes and moves it over the target, deleting the temporary file on any failure.
 * LongueurRacine tells where a path's root ends, so that folder creation and leftover cleanup
 * never treat the root as a name.
 */
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plateforme/CheminsWindows.h"
#include "plateforme/Fichiers.h"

namespace kv::plateforme {
namespace windows {
namespace {

// Either slash is taken as a separator, as Windows paths accept both.
bool EstSeparateur(wchar_t ACaractere) { return ACaractere == L'\\' || ACaractere == L'/'; }

// The position after the separator that ends the ANombre names from ADebut on.
std::size_t ApresNoms(std::wstring_view AChemin, std::size_t ADebut, int ANombre) {
  std::size_t position = ADebut;
  // If the path ends before ANombre names are passed, the result is the path's size. Example: for
  // "\\srv\sh\x" from 2 with 2 names, the position stops at 5 then 6, then at 11 then 12.
  for (int i = 0; i < ANombre && position < AChemin.size(); ++i) {
    while (position < AChemin.size() && !EstSeparateur(AChemin[position])) ++position;
    if (position < AChemin.size()) ++position;
  }
  return position;
}

}  // namespace

// Length of the root prefix, with its ending separator when there is one; 0 for a relative path.
// The drive-letter case gives 3 for "C:\a" but only 2 for "C:a", a path relative to that drive.
std::size_t LongueurRacine(std::wstring_view AChemin) {
  const auto commence = [&](std::wstring_view APrefixe) {
    return AChemin.substr(0, APrefixe.size()) == APrefixe;
  };
  // Extended UNC: the 8-character prefix, then server and share. Example: "\\?\UNC\srv\sh\f" gives
  // 8 + 4 + 3 = 15.
  if (commence(L"\\\\?\\UNC\\")) return ApresNoms(AChemin, 8, 2);
  if (commence(L"\\\\?\\") || commence(L"\\\\.\\")) {
    // The prefix is kept and the rest is measured on its own, so "\\?\C:\a" gives 4 + 3 = 7.
    return 4 + LongueurRacine(AChemin.substr(4));
  }
  if (AChemin.size() >= 2 && EstSeparateur(AChemin[0]) && EstSeparateur(AChemin[1])) {
    return ApresNoms(AChemin, 2, 2);
  }
  if (AChemin.size() >= 2 && AChemin[1] == L':') {
    return AChemin.size() >= 3 && EstSeparateur(AChemin[2]) ? 3 : 2;
  }
  return !AChemin.empty() && EstSeparateur(AChemin[0]) ? 1 : 0;
}

// Only two leading separators or a drive letter, colon and separator count as absolute; "\a" and
// "C:a" still depend on the current drive or its folder.
bool EstAbsolu(std::u16string_view AChemin) {
  const auto separateur = [&](std::size_t AIndex) {
    return AChemin.size() > AIndex && EstSeparateur(static_cast<wchar_t>(AChemin[AIndex]));
  };
  return (separateur(0) && separateur(1)) || (AChemin.size() > 2 && AChemin[1] == u':' &&
                                              separateur(2));
}

// The volume serial and the 64-bit index, built from its high and low halves, tell one file apart
// from another; nothing when the handle cannot be queried.
std::optional<TypeIdentiteFichier> IdentiteDe(HANDLE AFichier) {
  BY_HANDLE_FILE_INFORMATION informations{};
  if (!::GetFileInformationByHandle(AFichier, &informations)) return std::nullopt;
  return TypeIdentiteFichier{
      informations.dwVolumeSerialNumber,
      (std::uint64_t{informations.nFileIndexHigh} << 32) | informations.nFileIndexLow,
      informations.dwFileAttributes};
}

}  // namespace windows

namespace {

using windows::CheminSysteme;
using windows::PartageComplet;
using windows::TPoignee;

// Built without any system call, so it never reads a stale last error.
constexpr TypeIssueFichier NomInvalide(std::u16string_view AEtape) {
  return {ERROR_INVALID_NAME, AEtape};
}

// Must be called right after the failing call, before any other call can overwrite the thread's
// last error.
TypeIssueFichier Echec(std::u16string_view AEtape) {
  return {static_cast<int>(::GetLastError()), AEtape};
}

// The attributes of what is at the path, a link followed to its target.
std::optional<DWORD> Attributs(std::u16string_view AChemin) {
  const auto chemin = CheminSysteme(AChemin);
  if (!chemin || chemin->empty()) return std::nullopt;
  const DWORD attributs = ::GetFileAttributesW(chemin->c_str());
  if (attributs == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  // Without a reparse point, the attributes are those of the path itself.
  if ((attributs & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return attributs;
  // Opening without FILE_FLAG_OPEN_REPARSE_POINT reaches the link's target, and
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder open too. A link whose target is gone thus counts as
  // not existing.
  const TPoignee cible(::CreateFileW(chemin->c_str(), FILE_READ_ATTRIBUTES, PartageComplet, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!cible.Valide()) return std::nullopt;
  const auto identite = windows::IdentiteDe(cible.Valeur());
  if (!identite) return std::nullopt;
  return identite->Attributs;
}

bool EstDossier(const std::wstring& AChemin) {
  const auto attributs = Attributs(windows::DeLarge(AChemin));
  return attributs && (*attributs & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Makes one folder; one that is there, or appears, counts as made. A file in
// the way is ERROR_ALREADY_EXISTS.
TypeIssueFichier CreerNiveau(const std::wstring& AChemin) {
  if (::CreateDirectoryW(AChemin.c_str(), nullptr)) return {};
  // The error is captured before EstDossier, whose own system calls would replace the last error.
  const TypeIssueFichier echec = Echec(u"création du dossier");
  // An existing level may refuse creation for another reason (no right to
  // write in its parent, a drive's root).
  if (EstDossier(AChemin)) return {};
  return echec;
}

std::wstring CheminCompletSysteme(const std::wstring& AChemin) {
  // GetFullPathNameW returns the size it needs, terminator included, when the buffer is too small.
  // The buffer then grows to that size and the call is repeated. Example: a 300-character result
  // first answers 301, and the second call returns 300, below the new size.
  std::vector<wchar_t> tampon(MAX_PATH + 1);
  while (true) {
    const DWORD longueur = ::GetFullPathNameW(AChemin.c_str(), static_cast<DWORD>(tampon.size()),
                                              tampon.data(), nullptr);
    if (longueur == 0) return {};
    if (longueur < tampon.size()) return std::wstring(tampon.data(), longueur);
    tampon.resize(longueur + 1);
  }
}

// Zero, or the error of the write.
DWORD EcrireTout(HANDLE AFichier, std::string_view ADonnees) {
  while (!ADonnees.empty()) {
    // WriteFile takes a DWORD count, so each call writes at most 2^30 bytes.
    const DWORD morceau = static_cast<DWORD>(std::min<std::size_t>(ADonnees.size(), 1u << 30));
    DWORD ecrits = 0;
    if (!::WriteFile(AFichier, ADonnees.data(), morceau, &ecrits, nullptr)) return ::GetLastError();
    // Success with nothing written would loop forever; it is reported as a write fault instead.
    if (ecrits == 0) return ERROR_WRITE_FAULT;
    ADonnees.remove_prefix(ecrits);
  }
  return 0;
}

constexpr std::wstring_view MarqueTemporaire = L".tmp-";

std::wstring NomTemporaire(const std::wstring& AFichier) {
  static std::atomic<unsigned> compteur{0};
  LARGE_INTEGER instant{};
  ::QueryPerformanceCounter(&instant);
  // The process id comes first, so that SupprimerRestes can read back which writer made the file.
  // The counter separates calls within one process.
  return AFichier + std::wstring(MarqueTemporaire) + std::to_wstring(::GetCurrentProcessId()) +
         L"-" + std::to_wstring(compteur.fetch_add(1, std::memory_order_relaxed)) + L"-" +
         std::to_wstring(instant.QuadPart);
}

// The writer named by a temporary file ("<base>.tmp-<process>-..."), or 0.
DWORD EcrivainDe(std::wstring_view ANom, std::wstring_view ABase) {
  const std::wstring prefixe = std::wstring(ABase) + std::wstring(MarqueTemporaire);
  // The prefix "<base>.tmp-" is compared ordinally with case ignored, and something must follow
  // it.
  if (ANom.size() <= prefixe.size() ||
      ::CompareStringOrdinal(ANom.data(), static_cast<int>(prefixe.size()), prefixe.data(),
                             static_cast<int>(prefixe.size()), TRUE) != CSTR_EQUAL) {
    return 0;
  }
  ANom.remove_prefix(prefixe.size());
  std::uint64_t processus = 0;
  std::size_t chiffres = 0;
  // At most 10 digits, which must be followed by '-'. Example: "f.txt.tmp-4120-7-99" with base
  // "f.txt" gives 4120. A value over 32 bits gives 0.
  for (; chiffres < ANom.size() && chiffres < 10 && ANom[chiffres] >= L'0' && ANom[chiffres] <= L'9';
       ++chiffres) {
    processus = processus * 10 + static_cast<std::uint64_t>(ANom[chiffres] - L'0');
  }
  if (chiffres == 0 || chiffres == ANom.size() || ANom[chiffres] != L'-') return 0;
  return processus <= 0xFFFFFFFFu ? static_cast<DWORD>(processus) : 0;
}

bool ProcessusVivant(DWORD AProcessus) {
  const TPoignee processus(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, AProcessus));
  // Only ERROR_INVALID_PARAMETER is taken as "no such process". Any other refusal, such as a
  // denied access, counts as alive, so the file is kept.
  if (!processus.Valide()) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  // An exit code that cannot be read also counts as alive.
  return !::GetExitCodeProcess(processus.Valeur(), &code) || code == STILL_ACTIVE;
}

// Removes the temporary files of AFichier whose writer has ended: a writer
// killed between writing its file and the rename leaves it behind.
void SupprimerRestes(const std::wstring& AFichier) {
  const std::size_t racine = windows::LongueurRacine(AFichier);
  const std::size_t separateur = AFichier.find_last_of(L"\\/");
  // Example: for "C:\d\f.txt" the root is 3 and the separator is at 4, giving the folder "C:\d\"
  // and the base "f.txt". For "C:f.txt" the folder is "C:".
  const std::size_t debutNom =
      separateur == std::wstring::npos || separateur < racine ? racine : separateur + 1;
  const std::wstring dossier = AFichier.substr(0, debutNom);
  const std::wstring base = AFichier.substr(debutNom);
  WIN32_FIND_DATAW trouve{};
  const HANDLE recherche = ::FindFirstFileExW(
      (AFichier + std::wstring(MarqueTemporaire) + L"*").c_str(), FindExInfoBasic, &trouve,
      FindExSearchNameMatch, nullptr, 0);
  if (recherche == INVALID_HANDLE_VALUE) return;
  do {
    const DWORD ecrivain = EcrivainDe(trouve.cFileName, base);
    // Folders and reparse points are never deleted, even when their names match.
    if (ecrivain == 0 || ecrivain == ::GetCurrentProcessId() || ProcessusVivant(ecrivain) ||
        (trouve.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
      continue;
    }
    ::DeleteFileW((dossier + trouve.cFileName).c_str());
  } while (::FindNextFileW(recherche, &trouve));
  ::FindClose(recherche);
}

// CREATE_NEW fails on an existing file, and a sharing mode of 0 keeps anyone else from opening the
// file while it is written. A given name is deleted first and then reused. A made-up name is
// retried up to 100 times on ERROR_FILE_EXISTS only; any other failure stops at once, with the
// last error still set.
TPoignee CreerTemporaire(const std::wstring& AFichier, const std::wstring& ADonne,
                         std::wstring& ATemporaire) {
  const auto creer = [&] {
    return TPoignee(::CreateFileW(ATemporaire.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  };
  if (!ADonne.empty()) {
    ATemporaire = ADonne;
    ::DeleteFileW(ATemporaire.c_str());
    return creer();
  }
  for (int essai = 0; essai < 100; ++essai) {
    ATemporaire = NomTemporaire(AFichier);
    TPoignee fichier = creer();
    if (fichier.Valide() || ::GetLastError() != ERROR_FILE_EXISTS) return fichier;
  }
  return TPoignee();
}

TypeIssueFichier EcrireEtRemplacer(TPoignee AOuvert, const std::wstring& ATemporaire,
                                   const std::wstring& AFichier, std::string_view AContenu) {
  // Every failure path closes the handle and deletes the temporary file, so a failed write leaves
  // the target untouched.
  const auto echouer = [&](std::u16string_view AEtape, DWORD ACode) {
    AOuvert.Fermer();
    ::DeleteFileW(ATemporaire.c_str());
    return TypeIssueFichier{static_cast<int>(ACode), AEtape};
  };
  if (const DWORD erreur = EcrireTout(AOuvert.Valeur(), AContenu)) {
    return echouer(u"écriture", erreur);
  }
  // The content is flushed to disk before the move, so the target name never points at data still
  // in memory.
  if (!::FlushFileBuffers(AOuvert.Valeur())) return echouer(u"écriture sur le disque", ::GetLastError());
  // A failed close is reported rather than ignored, before the file is moved.
  if (!::CloseHandle(AOuvert.Lacher())) return echouer(u"fermeture", ::GetLastError());
  // MOVEFILE_REPLACE_EXISTING overwrites the target, and MOVEFILE_WRITE_THROUGH makes the call
  // return only once the move is on disk.
  if (!::MoveFileExW(ATemporaire.c_str(), AFichier.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return echouer(u"remplacement", ::GetLastError());
  }
  return {};
}

}  // namespace

char16_t SeparateurChemin() { return u'\\'; }

// Empty when the name is not valid or cannot be resolved.
std::u16string CheminComplet(std::u16string_view AChemin) {
  const auto chemin = CheminSysteme(AChemin);
  if (!chemin || chemin->empty()) return {};
  return windows::DeLarge(CheminCompletSysteme(*chemin));
}

bool DossierExiste(std::u16string_view AChemin) {
  const auto attributs = Attributs(AChemin);
  return attributs && (*attributs & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FichierExiste(std::u16string_view AChemin) {
  const auto attributs = Attributs(AChemin);
  return attributs && (*attributs & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool CheminExiste(std::u16string_view AChemin) { return Attributs(AChemin).has_value(); }

// The machine-wide setting; whatever cannot be read means no.
bool CheminsLongsActives() {
  DWORD valeur = 0;
  DWORD taille = sizeof valeur;
  // The value must be a DWORD equal to exactly 1; a missing key, another type or any other value
  // means no.
  return ::RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem",
                        L"LongPathsEnabled", RRF_RT_REG_DWORD, nullptr, &valeur,
                        &taille) == ERROR_SUCCESS &&
         valeur == 1;
}

TypeIssueFichier CreerDossier(std::u16string_view AChemin) {
  const auto chemin = CheminSysteme(AChemin);
  if (!chemin || chemin->empty()) return NomInvalide(u"nom du dossier");
  return CreerNiveau(*chemin);
}

// Each level from the root on is made in turn: the first one that neither is
// a folder nor can be made stops it, with its reason.
TypeIssueFichier CreerDossierEtParents(std::u16string_view AChemin) {
  const auto chemin = CheminSysteme(AChemin);
  if (!chemin || chemin->empty()) return NomInvalide(u"nom du dossier");
  std::wstring complet = CheminCompletSysteme(*chemin);
  if (complet.empty()) return Echec(u"nom du dossier");
  const std::size_t racine = windows::LongueurRacine(complet);
  while (complet.size() > racine && windows::EstSeparateur(complet.back())) complet.pop_back();
  std::size_t fin = racine;
  // Example: for "C:\a\b" with root 3, the function makes "C:\a" and then "C:\a\b". The root is
  // never created.
  while (fin < complet.size()) {
    while (fin < complet.size() && !windows::EstSeparateur(complet[fin])) ++fin;
    if (const TypeIssueFichier issue = CreerNiveau(complet.substr(0, fin)); !issue.Reussie()) {
      return issue;
    }
    while (fin < complet.size() && windows::EstSeparateur(complet[fin])) ++fin;
  }
  return {};
}

TypeIssueFichier RenommerFichier(std::u16string_view AAncien, std::u16string_view ANouveau) {
  const auto ancien = CheminSysteme(AAncien);
  const auto nouveau = CheminSysteme(ANouveau);
  if (!ancien || !nouveau || ancien->empty() || nouveau->empty()) {
    return NomInvalide(u"nom du fichier");
  }
  if (!::MoveFileExW(ancien->c_str(), nouveau->c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Echec(u"renommage");
  }
  return {};
}

TypeIssueFichier EcrireFichierAtomique(std::u16string_view AChemin, std::string_view AContenu,
                                       std::uint32_t /*ADroitsNouveau*/,
                                       std::u16string_view ATemporaire) {
  const auto fichier = CheminSysteme(AChemin);
  const auto temporaireDonne = CheminSysteme(ATemporaire);
  if (!fichier || fichier->empty() || !temporaireDonne) return NomInvalide(u"nom du fichier");
  // Leftovers are cleaned only for generated names. A given temporary name is deleted and reused
  // by CreerTemporaire instead.
  if (temporaireDonne->empty()) SupprimerRestes(*fichier);
  std::wstring temporaire;
  TPoignee ouvert = CreerTemporaire(*fichier, *temporaireDonne, temporaire);
  if (!ouvert.Valide()) return Echec(u"création du fichier temporaire");
  return EcrireEtRemplacer(std::move(ouvert), temporaire, *fichier, AContenu);
}

TypeIssueFichier SupprimerFichier(std::u16string_view AChemin) {
  const auto chemin = CheminSysteme(AChemin);
  if (!chemin || chemin->empty()) return NomInvalide(u"nom du fichier");
  if (!::DeleteFileW(chemin->c_str())) return Echec(u"suppression");
  return {};
}

TypeLectureFichier LireFichier(std::u16string_view AChemin, std::size_t ATailleMax) {
  TypeLectureFichier lecture;
  const auto chemin = CheminSysteme(AChemin);
  if (!chemin || chemin->empty()) {
    lecture.Issue = NomInvalide(u"nom du fichier");
    return lecture;
  }
  // Folders open too, so that one is told from a file that cannot be opened.
  const TPoignee fichier(::CreateFileW(chemin->c_str(), GENERIC_READ, PartageComplet, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!fichier.Valide()) {
    const DWORD erreur = ::GetLastError();
    // A missing file or folder is not an error: the result stays with Present false and an empty
    // issue.
    if (erreur != ERROR_FILE_NOT_FOUND && erreur != ERROR_PATH_NOT_FOUND) {
      lecture.Issue = {static_cast<int>(erreur), u"ouverture"};
    }
    return lecture;
  }
  const auto identite = windows::IdentiteDe(fichier.Valeur());
  if (!identite) {
    lecture.Issue = Echec(u"ouverture");
    return lecture;
  }
  // Folders, and handles that are not disk files such as pipes or devices, are refused. Folders
  // report access denied, and anything else reports an invalid parameter.
  if ((identite->Attributs & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      ::GetFileType(fichier.Valeur()) != FILE_TYPE_DISK) {
    const bool dossier = (identite->Attributs & FILE_ATTRIBUTE_DIRECTORY) != 0;
    lecture.Issue = {dossier ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER, u"ouverture"};
    return lecture;
  }
  lecture.Present = true;
  LARGE_INTEGER taille{};
  if (!::GetFileSizeEx(fichier.Valeur(), &taille)) {
    lecture.Issue = Echec(u"taille");
    return lecture;
  }
  // A size over the limit is refused before any byte is read, with TropGrand set.
  if (taille.QuadPart < 0 || static_cast<std::uint64_t>(taille.QuadPart) > ATailleMax) {
    lecture.Issue = {ERROR_FILE_TOO_LARGE, u"taille"};
    lecture.TropGrand = true;
    return lecture;
  }
  lecture.Contenu.reserve(static_cast<std::size_t>(taille.QuadPart));
  // The size may change as the file is read: the limit holds for what is read.
  char tampon[65536];
  while (true) {
    DWORD lus = 0;
    if (!::ReadFile(fichier.Valeur(), tampon, sizeof tampon, &lus, nullptr)) {
      lecture.Issue = Echec(u"lecture");
      // Content is cleared on every failure, so a partial read is never returned.
      lecture.Contenu.clear();
      return lecture;
    }
    if (lus == 0) return lecture;
    if (lecture.Contenu.size() + lus > ATailleMax) {
      lecture.Issue = {ERROR_FILE_TOO_LARGE, u"taille"};
      lecture.TropGrand = true;
      lecture.Contenu.clear();
      return lecture;
    }
    lecture.Contenu.append(tampon, lus);
  }
}

}  // namespace kv::plateforme
