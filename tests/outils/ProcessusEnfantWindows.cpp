#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "outils/ProcessusEnfant.h"
#include "plateforme/Texte.h"
#include "plateforme/TexteWindows.h"

namespace kv::tests {
namespace {

using Horloge = std::chrono::steady_clock;

std::wstring Large(std::string_view AUtf8) {
  return plateforme::windows::Large(plateforme::DepuisUtf8(AUtf8));
}

[[noreturn]] void Echouer(const char* AAppel) {
  throw std::runtime_error(std::string(AAppel) + " a échoué (" + std::to_string(GetLastError()) +
                           ")");
}

class THandle {
 public:
  THandle() = default;
  explicit THandle(HANDLE AHandle) : FHandle(AHandle) {}
  ~THandle() { Fermer(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE& Ref() { return FHandle; }
  HANDLE Get() const { return FHandle; }
  bool Ouvert() const { return FHandle != nullptr && FHandle != INVALID_HANDLE_VALUE; }
  void Fermer() {
    if (Ouvert()) CloseHandle(FHandle);
    FHandle = nullptr;
  }

 private:
  HANDLE FHandle = nullptr;
};

// A pipe whose child end (AEnfantLit: the reading one) alone is inherited.
void CreerTube(THandle& ALecture, THandle& AEcriture, bool AEnfantLit) {
  SECURITY_ATTRIBUTES attributs{sizeof attributs, nullptr, TRUE};
  if (!CreatePipe(&ALecture.Ref(), &AEcriture.Ref(), &attributs, 0)) Echouer("CreatePipe");
  if (!SetHandleInformation(AEnfantLit ? AEcriture.Get() : ALecture.Get(), HANDLE_FLAG_INHERIT,
                            0)) {
    Echouer("SetHandleInformation");
  }
}

// The child inherits its three streams and nothing else: not the test
// program's own streams (CTest's pipes, which a process the child leaves
// behind would keep open), nor another launch's pipes.
class TListeHeritage {
 public:
  explicit TListeHeritage(std::initializer_list<HANDLE> AHandles) {
    for (const HANDLE handle : AHandles) {
      if (handle != nullptr && handle != INVALID_HANDLE_VALUE) FHandles.push_back(handle);
    }
    SIZE_T taille = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &taille);
    FTampon.resize(taille);
    if (!InitializeProcThreadAttributeList(Liste(), 1, 0, &taille)) {
      Echouer("InitializeProcThreadAttributeList");
    }
    if (!UpdateProcThreadAttribute(Liste(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, FHandles.data(),
                                   FHandles.size() * sizeof(HANDLE), nullptr, nullptr)) {
      DeleteProcThreadAttributeList(Liste());
      Echouer("UpdateProcThreadAttribute");
    }
  }
  ~TListeHeritage() { DeleteProcThreadAttributeList(Liste()); }
  TListeHeritage(const TListeHeritage&) = delete;
  TListeHeritage& operator=(const TListeHeritage&) = delete;

  LPPROC_THREAD_ATTRIBUTE_LIST Liste() const {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(const_cast<char*>(FTampon.data()));
  }

 private:
  std::vector<HANDLE> FHandles;
  std::vector<char> FTampon;
};

// Names compare without regard to case, and the block must be sorted so.
struct TypeOrdreNoms {
  bool operator()(const std::wstring& AGauche, const std::wstring& ADroite) const {
    return CompareStringOrdinal(AGauche.c_str(), -1, ADroite.c_str(), -1, TRUE) == CSTR_LESS_THAN;
  }
};

std::wstring BlocEnvironnement(const TypeLancement& ALancement) {
  std::map<std::wstring, std::wstring, TypeOrdreNoms> variables;
  wchar_t* bloc = GetEnvironmentStringsW();
  if (bloc == nullptr) Echouer("GetEnvironmentStringsW");
  for (const wchar_t* entree = bloc; *entree != L'\0'; entree += wcslen(entree) + 1) {
    const std::wstring texte(entree);
    // "=C:=C:\dir": the name of a drive's current folder starts with '='.
    const std::size_t egal = texte.find(L'=', 1);
    if (egal != std::wstring::npos) variables[texte.substr(0, egal)] = texte.substr(egal + 1);
  }
  FreeEnvironmentStringsW(bloc);
  for (const auto& [nom, valeur] : ALancement.Environnement) {
    if (valeur) {
      variables[Large(nom)] = Large(*valeur);
    } else {
      variables.erase(Large(nom));
    }
  }
  std::wstring resultat;
  for (const auto& [nom, valeur] : variables) {
    resultat += nom + L'=' + valeur;
    resultat += L'\0';
  }
  resultat += L'\0';
  return resultat;
}

// A path of the machine that runs Wine ("/home/...") as Windows names it;
// other paths are left as they are.
std::wstring CheminExecutable(const std::string& AChemin) {
  if (AChemin.empty() || AChemin.front() != '/') return Large(AChemin);
  using TypeConversion = wchar_t* (*)(const char*);
  const auto convertir = reinterpret_cast<TypeConversion>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (convertir == nullptr) return Large(AChemin);
  wchar_t* dos = convertir(AChemin.c_str());
  if (dos == nullptr) return Large(AChemin);
  std::wstring resultat(dos);
  HeapFree(GetProcessHeap(), 0, dos);
  return resultat;
}

// Reads one of the child's streams to its end on a thread of its own.
class TLecteur {
 public:
  TLecteur(HANDLE ATube, std::string& ADestination, std::mutex& AVerrou)
      : FTube(ATube), FDestination(ADestination), FVerrou(AVerrou) {
    FThread = CreateThread(nullptr, 0, &TLecteur::Lire, this, 0, nullptr);
    if (FThread == nullptr) Echouer("CreateThread");
  }
  ~TLecteur() {
    // Lancer has waited for the child already; what is left in the pipe comes
    // at once. A process that the child started may still hold the pipe: the
    // read is cancelled rather than waited for (again, should the thread have
    // been between two reads).
    if (WaitForSingleObject(FThread, 200) == WAIT_TIMEOUT) {
      FAnnule = true;
      do {
        CancelSynchronousIo(FThread);
      } while (WaitForSingleObject(FThread, 50) == WAIT_TIMEOUT);
    }
    CloseHandle(FThread);
  }
  TLecteur(const TLecteur&) = delete;
  TLecteur& operator=(const TLecteur&) = delete;

  bool Fini() const { return FFini; }

 private:
  static DWORD WINAPI Lire(void* AParametre) {
    auto& lecteur = *static_cast<TLecteur*>(AParametre);
    char tampon[4096];
    DWORD lus = 0;
    while (!lecteur.FAnnule && ReadFile(lecteur.FTube, tampon, sizeof tampon, &lus, nullptr)) {
      const std::lock_guard verrou(lecteur.FVerrou);
      lecteur.FDestination.append(tampon, lus);
    }
    lecteur.FFini = true;
    return 0;
  }

  HANDLE FTube;
  std::string& FDestination;
  std::mutex& FVerrou;
  std::atomic<bool> FFini = false;
  std::atomic<bool> FAnnule = false;
  HANDLE FThread;
};

// Zeros written until the child's end goes away.
DWORD WINAPI EcrireSansFin(void* ATube) {
  static const char zeros[65536] = {};
  DWORD ecrits = 0;
  while (WriteFile(ATube, zeros, sizeof zeros, &ecrits, nullptr)) {
  }
  return 0;
}

void EcrireTout(HANDLE ATube, const std::string& ATexte) {
  std::size_t fait = 0;
  DWORD ecrits = 0;
  while (fait < ATexte.size() &&
         WriteFile(ATube, ATexte.data() + fait, static_cast<DWORD>(ATexte.size() - fait), &ecrits,
                   nullptr)) {
    fait += ecrits;
  }
}

void Verifier(const TypeLancement& ALancement) {
  if (ALancement.Masque) throw std::runtime_error("pas de masque de création sous Windows");
  if (ALancement.SortiePleine) throw std::runtime_error("pas de sortie pleine simulée sous Windows");
  if (ALancement.Entree == TypeLancement::TypeEntree::TubeNonBloquant) {
    throw std::runtime_error("pas de tube anonyme non bloquant sous Windows");
  }
}

// The command line that CommandLineToArgvW splits back into exactly
// AArguments (the program's own path first).
std::wstring LigneDeCommande(const std::vector<std::wstring>& AArguments) {
  std::wstring ligne;
  for (const std::wstring& argument : AArguments) {
    if (!ligne.empty()) ligne += L' ';
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
      ligne += argument;
      continue;
    }
    // Backslashes are literal unless they come before a quote: then each is
    // doubled, as are those before the closing quote.
    ligne += L'"';
    std::size_t barres = 0;
    for (const wchar_t c : argument) {
      if (c == L'\\') {
        ++barres;
        continue;
      }
      ligne.append(c == L'"' ? 2 * barres + 1 : barres, L'\\');
      ligne += c;
      barres = 0;
    }
    ligne.append(2 * barres, L'\\');
    ligne += L'"';
  }
  return ligne;
}

}  // namespace

bool EstAdministrateur() { return false; }

TypeResultat Lancer(const TypeLancement& ALancement) {
  Verifier(ALancement);
  const std::wstring executable = CheminExecutable(ALancement.Executable);
  std::vector<std::wstring> arguments{executable};
  for (const std::string& argument : ALancement.Arguments) arguments.push_back(Large(argument));
  std::wstring ligne = LigneDeCommande(arguments);
  std::wstring environnement = BlocEnvironnement(ALancement);

  THandle entreeLecture, entreeEcriture, sortieLecture, sortieEcriture, erreurLecture,
      erreurEcriture;
  if (ALancement.Entree != TypeLancement::TypeEntree::Fermee) {
    CreerTube(entreeLecture, entreeEcriture, true);
  }
  if (ALancement.FichierSortie.empty()) {
    CreerTube(sortieLecture, sortieEcriture, false);
    if (ALancement.SortieSansLecteur) sortieLecture.Fermer();
  } else {
    SECURITY_ATTRIBUTES heritable{sizeof heritable, nullptr, TRUE};
    sortieEcriture.Ref() = CreateFileW(Large(ALancement.FichierSortie).c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, &heritable,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!sortieEcriture.Ouvert()) Echouer("CreateFileW");
  }
  CreerTube(erreurLecture, erreurEcriture, false);

  STARTUPINFOEXW demarrage{};
  demarrage.StartupInfo.cb = sizeof demarrage;
  demarrage.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  demarrage.StartupInfo.hStdInput = entreeLecture.Get();
  demarrage.StartupInfo.hStdOutput = sortieEcriture.Get();
  demarrage.StartupInfo.hStdError = erreurEcriture.Get();
  const TListeHeritage heritage({entreeLecture.Get(), sortieEcriture.Get(), erreurEcriture.Get()});
  demarrage.lpAttributeList = heritage.Liste();
  PROCESS_INFORMATION processus{};
  // No console at all, so the child's streams are the pipes alone: under Wine
  // a child given a hidden console (CREATE_NO_WINDOW) gets that console's
  // input in place of a missing standard input, and waits on it for ever.
  if (!CreateProcessW(executable.c_str(), ligne.data(), nullptr, nullptr, TRUE,
                      CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS | EXTENDED_STARTUPINFO_PRESENT,
                      environnement.data(), nullptr, &demarrage.StartupInfo, &processus)) {
    Echouer("CreateProcessW");
  }
  const THandle enfant(processus.hProcess);
  CloseHandle(processus.hThread);
  entreeLecture.Fermer();
  sortieEcriture.Fermer();
  erreurEcriture.Fermer();

  TypeResultat resultat;
  std::mutex verrou;
  {
    std::optional<TLecteur> sortie;
    if (sortieLecture.Ouvert()) sortie.emplace(sortieLecture.Get(), resultat.Sortie, verrou);
    const TLecteur erreur(erreurLecture.Get(), resultat.Erreur, verrou);
    THandle zeros;
    if (ALancement.Entree == TypeLancement::TypeEntree::SansFin) {
      zeros.Ref() = CreateThread(nullptr, 0, &EcrireSansFin, entreeEcriture.Get(), 0, nullptr);
      if (!zeros.Ouvert()) Echouer("CreateThread");
    }
    const auto termine = [&] { return WaitForSingleObject(enfant.Get(), 0) == WAIT_OBJECT_0; };
    const auto sortieContient = [&](const std::string& ATexte) {
      const std::lock_guard garde(verrou);
      return resultat.Sortie.find(ATexte) != std::string::npos;
    };
    const auto debut = Horloge::now();
    const auto limite = debut + ALancement.Delai;
    const auto momentEntree = debut + ALancement.DelaiAvantEntree;
    const bool entreeAEcrire = ALancement.Entree == TypeLancement::TypeEntree::Tube;
    bool entreeEcrite = !entreeAEcrire;
    std::optional<Horloge::time_point> fin;
    for (;;) {
      const auto maintenant = Horloge::now();
      if (!entreeEcrite && maintenant >= momentEntree && sortieContient(ALancement.EntreeApres)) {
        if (ALancement.AvantEntree) ALancement.AvantEntree(processus.dwProcessId);
        resultat.TermineAvantEntree = termine();
        EcrireTout(entreeEcriture.Get(), ALancement.TexteEntree);
        entreeEcriture.Fermer();
        entreeEcrite = true;
      }
      if (maintenant >= limite) {
        if (!termine()) {
          TerminateProcess(enfant.Get(), 1);
          WaitForSingleObject(enfant.Get(), INFINITE);
          resultat.DelaiDepasse = true;
        }
        break;
      }
      if (termine()) {
        // A process the child started may keep its streams open after it
        // ended: they are read for a short while more, not until the deadline.
        if (!fin) fin = maintenant;
        if (((!sortie || sortie->Fini()) && erreur.Fini()) ||
            maintenant - *fin > std::chrono::seconds(2)) {
          break;
        }
      }
      WaitForSingleObject(enfant.Get(), 5);
    }
    // A child that ended on its own before its input was due never got it.
    if (!entreeEcrite && !resultat.DelaiDepasse) resultat.TermineAvantEntree = true;
    // The child is gone, so the endless writer's next write fails.
    if (zeros.Ouvert()) WaitForSingleObject(zeros.Get(), INFINITE);
    entreeEcriture.Fermer();
  }
  DWORD code = 0;
  if (!resultat.DelaiDepasse && GetExitCodeProcess(enfant.Get(), &code)) {
    resultat.CodeSortie = static_cast<int>(code);
  }
  return resultat;
}

}  // namespace kv::tests
