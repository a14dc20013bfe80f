#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "commun/Exception.h"
#include "outils/EchecsFichiers.h"
#include "plateforme/Texte.h"

// The calls themselves, past the wrappers (the linker's --wrap).
extern "C" {
int __real_open(const char* AChemin, int AOptions, ...);
int __real_openat(int ADossier, const char* AChemin, int AOptions, ...);
ssize_t __real_read(int ADescripteur, void* AOctets, size_t ATaille);
ssize_t __real_write(int ADescripteur, const void* AOctets, size_t ATaille);
off_t __real_lseek(int ADescripteur, off_t APosition, int AOrigine);
int __real_ftruncate(int ADescripteur, off_t ATaille);
int __real_fsync(int ADescripteur);
int __real_close(int ADescripteur);
int __real_stat(const char* AChemin, struct stat* AEtat);
int __real_fstat(int ADescripteur, struct stat* AEtat);
int __real_fstatat(int ADossier, const char* AChemin, struct stat* AEtat, int AOptions);
int __real_faccessat(int ADossier, const char* AChemin, int AMode, int AOptions);
int __real_fchmod(int ADescripteur, mode_t ADroits);
int __real_fchmodat(int ADossier, const char* AChemin, mode_t ADroits, int AOptions);
int __real_rename(const char* AAncien, const char* ANouveau);
int __real_unlink(const char* AChemin);
int __real_unlinkat(int ADossier, const char* AChemin, int AOptions);
int __real_mkdir(const char* AChemin, mode_t ADroits);
int __real_mkdirat(int ADossier, const char* AChemin, mode_t ADroits);
int __real_flock(int ADescripteur, int AOperation);
DIR* __real_fdopendir(int ADescripteur);
}

namespace kv::test {
namespace {

// Calls counted since the plan was made, the one to fail, and its errno; the
// one after it to interrupt (counted from it, 0 for none).
std::atomic<bool> GArme{false};
std::atomic<std::size_t> GAppels{0};
std::atomic<std::size_t> GNieme{0};
std::atomic<int> GErreur{0};
std::atomic<std::size_t> GSuivant{0};
std::atomic<bool> GAtteint{false};
std::atomic<bool> GSuivantAtteint{false};
std::atomic<int> GEchoue{-1};
std::atomic<int> GInterrompu{-1};
// A write cut short by a full disk: the next one fails.
std::atomic<bool> GEcritureCoupee{false};
// Closes of a descriptor that was not open: one closed twice.
std::atomic<std::size_t> GFermeturesInvalides{0};

// True, with errno set, when this call is the one planned to fail, or the one
// planned to be interrupted after it. AInterruptible: POSIX lets a signal
// interrupt this call (EINTR).
bool Echouer(TypeAppelFichier AAppel, bool AInterruptible) {
  if (!GArme.load(std::memory_order_acquire)) return false;
  const std::size_t appel = ++GAppels;
  const std::size_t nieme = GNieme.load();
  const std::size_t suivant = GSuivant.load();
  if (appel == nieme) {
    GAtteint = true;
    const int erreur = GErreur.load();
    if (erreur == EINTR && !AInterruptible) return false;
    GEchoue = static_cast<int>(AAppel);
    errno = erreur;
    return true;
  }
  if (suivant == 0 || appel != nieme + suivant) return false;
  GSuivantAtteint = true;
  if (!AInterruptible) return false;
  GInterrompu = static_cast<int>(AAppel);
  errno = EINTR;
  return true;
}

void Planifier(std::size_t ANieme, int AErreur, std::size_t ASuivant) {
  GArme = false;
  GAppels = 0;
  GNieme = ANieme;
  GErreur = AErreur;
  GSuivant = ASuivant;
  GAtteint = false;
  GSuivantAtteint = false;
  GEchoue = -1;
  GInterrompu = -1;
  GEcritureCoupee = false;
  GFermeturesInvalides = 0;
  GArme = ANieme != 0;
}

// The descriptors open in the process (the one that lists them counts in
// every listing alike).
std::size_t Descripteurs() {
  std::size_t nombre = 0;
  for ([[maybe_unused]] const auto& entree : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++nombre;
  }
  return nombre;
}

TypeExecutionSousEchec Executer(const std::function<void()>& ACorps, std::size_t ANieme,
                                int AErreur, std::size_t ASuivant = 0) {
  TypeExecutionSousEchec execution;
  execution.Nieme = ANieme;
  execution.Erreur = AErreur;
  execution.Interruption = ASuivant;
  // A run without failure counts the calls: its failure comes after the last.
  Planifier(ANieme == 0 ? std::numeric_limits<std::size_t>::max() : ANieme, AErreur, ASuivant);
  try {
    ACorps();
    execution.Reussie = true;
  } catch (const Exception& e) {
    execution.Exception = std::u16string(e.NomClasse()) + u": " + e.Message();
    if (e.Message().empty())
      ADD_FAILURE() << "an exception without message: " << DecrireExecution(execution);
  } catch (...) {
    ADD_FAILURE() << "an exception that is not the framework's: " << DecrireExecution(execution);
  }
  GArme = false;
  if (GEchoue >= 0) execution.Echoue = static_cast<TypeAppelFichier>(GEchoue.load());
  if (GInterrompu >= 0) execution.Interrompu = static_cast<TypeAppelFichier>(GInterrompu.load());
  EXPECT_EQ(GFermeturesInvalides.load(), 0u)
      << "a descriptor closed twice (close answered EBADF) with " << DecrireExecution(execution);
  return execution;
}

// What every run that reached its failure must respect, AAvant being the
// descriptors open before it.
void Controler(const TypeExecutionSousEchec& AExecution, std::size_t AAvant) {
  EXPECT_EQ(Descripteurs(), AAvant) << "descriptors leaked with " << DecrireExecution(AExecution);
  if (AExecution.Echoue && AExecution.Erreur == EINTR) {
    EXPECT_TRUE(AExecution.Reussie)
        << "an interrupted call was not made again: " << DecrireExecution(AExecution);
  }
}

// The run AEchec again, with each call after its failure interrupted in turn:
// it must end as AEchec did.
void Interrompre(const std::function<void()>& APreparer, const std::function<void()>& ACorps,
                 const std::function<void(const TypeExecutionSousEchec&)>& AVerifier,
                 const TypeExecutionSousEchec& AEchec, std::size_t ALimite,
                 TypeBilanEchecsFichiers& ABilan) {
  for (std::size_t suivant = 1; suivant <= ALimite; ++suivant) {
    APreparer();
    const std::size_t avant = Descripteurs();
    const TypeExecutionSousEchec execution = Executer(ACorps, AEchec.Nieme, AEchec.Erreur, suivant);
    if (!GSuivantAtteint) return;
    if (!execution.Interrompu) continue;  // a call that no signal interrupts: the run is AEchec's
    ++ABilan.Interruptions;
    Controler(execution, avant);
    EXPECT_EQ(execution.Reussie, AEchec.Reussie)
        << "an interruption after the failure changed how the body ended: "
        << DecrireExecution(execution);
    AVerifier(execution);
  }
  ADD_FAILURE() << "the body never ran to its end: " << DecrireExecution(AEchec);
}

}  // namespace

const char* NomAppel(TypeAppelFichier AAppel) {
  switch (AAppel) {
    case TypeAppelFichier::Ouverture:
      return "open";
    case TypeAppelFichier::Lecture:
      return "read";
    case TypeAppelFichier::Ecriture:
      return "write";
    case TypeAppelFichier::Positionnement:
      return "lseek";
    case TypeAppelFichier::Troncature:
      return "ftruncate";
    case TypeAppelFichier::Synchronisation:
      return "fsync";
    case TypeAppelFichier::Fermeture:
      return "close";
    case TypeAppelFichier::Etat:
      return "stat";
    case TypeAppelFichier::Acces:
      return "faccessat";
    case TypeAppelFichier::Droits:
      return "fchmod";
    case TypeAppelFichier::Renommage:
      return "rename";
    case TypeAppelFichier::Suppression:
      return "unlink";
    case TypeAppelFichier::CreationDossier:
      return "mkdir";
    case TypeAppelFichier::Verrou:
      return "flock";
    case TypeAppelFichier::Listage:
      return "fdopendir";
  }
  return "?";
}

std::optional<std::string> Contenu(const std::filesystem::path& AChemin) {
  std::ifstream fichier(AChemin, std::ios::binary);
  if (!fichier) return std::nullopt;
  std::ostringstream contenu;
  contenu << fichier.rdbuf();
  return contenu.str();
}

std::string DecrireExecution(const TypeExecutionSousEchec& AExecution) {
  if (AExecution.Nieme == 0) return "no call failing";
  std::string texte = "call " + std::to_string(AExecution.Nieme) + " (" +
                      (AExecution.Echoue ? NomAppel(*AExecution.Echoue) : "not failed") +
                      ") failing with " + strerrorname_np(AExecution.Erreur);
  if (AExecution.Interruption != 0) {
    texte += ", then call " + std::to_string(AExecution.Nieme + AExecution.Interruption) + " (" +
             (AExecution.Interrompu ? NomAppel(*AExecution.Interrompu) : "not failed") +
             ") interrupted";
  }
  if (!AExecution.Exception.empty())
    texte += ", ended by " + plateforme::VersUtf8(AExecution.Exception);
  return texte;
}

TypeBilanEchecsFichiers SimulerEchecsFichiers(
    const std::function<void()>& APreparer, const std::function<void()>& ACorps,
    const std::function<void(const TypeExecutionSousEchec&)>& AVerifier) {
  TypeBilanEchecsFichiers bilan;
  APreparer();
  // Once as it is, so that what the body makes once for good (a cache filled
  // on first use) is made: the calls of the runs after it are the same.
  const TypeExecutionSousEchec premiere = Executer(ACorps, 0, 0);
  EXPECT_TRUE(premiere.Reussie) << "the body fails with no call failing: "
                                << DecrireExecution(premiere);
  AVerifier(premiere);
  // Bounded all the same: a body that retries without end is a fault too.
  constexpr std::size_t Limite = 10000;
  for (const int erreur : {ENOSPC, EIO, EACCES, EINTR}) {
    for (std::size_t nieme = 1; nieme <= Limite; ++nieme) {
      APreparer();
      const std::size_t avant = Descripteurs();
      const TypeExecutionSousEchec execution = Executer(ACorps, nieme, erreur);
      if (!GAtteint) break;
      ++bilan.Executions;
      // A run fails its Nth call only when the body makes N calls: the last
      // one reached is the body's count.
      bilan.Points = std::max(bilan.Points, nieme);
      Controler(execution, avant);
      AVerifier(execution);
      EXPECT_LT(nieme, Limite) << "the body never ran to its end";
      if (erreur != EINTR && execution.Echoue) {
        Interrompre(APreparer, ACorps, AVerifier, execution, Limite, bilan);
      }
    }
  }
  return bilan;
}

}  // namespace kv::test

// The wrappers. open and openat take the rights only with O_CREAT or
// O_TMPFILE.
namespace {

mode_t Droits(int AOptions, va_list AArguments) {
  const bool creation = (AOptions & O_CREAT) != 0 || (AOptions & O_TMPFILE) == O_TMPFILE;
  return creation ? static_cast<mode_t>(va_arg(AArguments, unsigned)) : 0;
}

using kv::test::Echouer;
using kv::test::GArme;
using kv::test::GEcritureCoupee;
using kv::test::GFermeturesInvalides;
using kv::test::TypeAppelFichier;

}  // namespace

extern "C" {

int __wrap_open(const char* AChemin, int AOptions, ...) {
  va_list arguments;
  va_start(arguments, AOptions);
  const mode_t droits = Droits(AOptions, arguments);
  va_end(arguments);
  if (Echouer(TypeAppelFichier::Ouverture, true)) return -1;
  return __real_open(AChemin, AOptions, droits);
}

int __wrap_openat(int ADossier, const char* AChemin, int AOptions, ...) {
  va_list arguments;
  va_start(arguments, AOptions);
  const mode_t droits = Droits(AOptions, arguments);
  va_end(arguments);
  if (Echouer(TypeAppelFichier::Ouverture, true)) return -1;
  return __real_openat(ADossier, AChemin, AOptions, droits);
}

ssize_t __wrap_read(int ADescripteur, void* AOctets, size_t ATaille) {
  if (Echouer(TypeAppelFichier::Lecture, true)) return -1;
  return __real_read(ADescripteur, AOctets, ATaille);
}

// A full disk takes part of a write and refuses the next one, as a disk that
// fills up does.
ssize_t __wrap_write(int ADescripteur, const void* AOctets, size_t ATaille) {
  if (GArme && GEcritureCoupee.exchange(false)) {
    errno = ENOSPC;
    return -1;
  }
  if (!Echouer(TypeAppelFichier::Ecriture, true))
    return __real_write(ADescripteur, AOctets, ATaille);
  if (errno != ENOSPC || ATaille < 2) return -1;
  const ssize_t ecrits = __real_write(ADescripteur, AOctets, ATaille / 2);
  GEcritureCoupee = ecrits > 0;
  return ecrits;
}

off_t __wrap_lseek(int ADescripteur, off_t APosition, int AOrigine) {
  if (Echouer(TypeAppelFichier::Positionnement, false)) return -1;
  return __real_lseek(ADescripteur, APosition, AOrigine);
}

int __wrap_ftruncate(int ADescripteur, off_t ATaille) {
  if (Echouer(TypeAppelFichier::Troncature, true)) return -1;
  return __real_ftruncate(ADescripteur, ATaille);
}

int __wrap_fsync(int ADescripteur) {
  if (Echouer(TypeAppelFichier::Synchronisation, true)) return -1;
  return __real_fsync(ADescripteur);
}

// Linux lets the descriptor go whatever close answers, EINTR included: so does
// a failure here. A descriptor closed again is then counted as a fault.
int __wrap_close(int ADescripteur) {
  const bool echec = Echouer(TypeAppelFichier::Fermeture, true);
  const int erreur = errno;
  const int resultat = __real_close(ADescripteur);
  if (resultat != 0 && errno == EBADF && GArme) ++GFermeturesInvalides;
  if (!echec) return resultat;
  errno = erreur;
  return -1;
}

int __wrap_stat(const char* AChemin, struct stat* AEtat) {
  if (Echouer(TypeAppelFichier::Etat, false)) return -1;
  return __real_stat(AChemin, AEtat);
}

int __wrap_fstat(int ADescripteur, struct stat* AEtat) {
  if (Echouer(TypeAppelFichier::Etat, false)) return -1;
  return __real_fstat(ADescripteur, AEtat);
}

int __wrap_fstatat(int ADossier, const char* AChemin, struct stat* AEtat, int AOptions) {
  if (Echouer(TypeAppelFichier::Etat, false)) return -1;
  return __real_fstatat(ADossier, AChemin, AEtat, AOptions);
}

int __wrap_faccessat(int ADossier, const char* AChemin, int AMode, int AOptions) {
  if (Echouer(TypeAppelFichier::Acces, false)) return -1;
  return __real_faccessat(ADossier, AChemin, AMode, AOptions);
}

// POSIX lets a signal interrupt fchmod, not chmod and fchmodat.
int __wrap_fchmod(int ADescripteur, mode_t ADroits) {
  if (Echouer(TypeAppelFichier::Droits, true)) return -1;
  return __real_fchmod(ADescripteur, ADroits);
}

int __wrap_fchmodat(int ADossier, const char* AChemin, mode_t ADroits, int AOptions) {
  if (Echouer(TypeAppelFichier::Droits, false)) return -1;
  return __real_fchmodat(ADossier, AChemin, ADroits, AOptions);
}

int __wrap_rename(const char* AAncien, const char* ANouveau) {
  if (Echouer(TypeAppelFichier::Renommage, false)) return -1;
  return __real_rename(AAncien, ANouveau);
}

int __wrap_unlink(const char* AChemin) {
  if (Echouer(TypeAppelFichier::Suppression, false)) return -1;
  return __real_unlink(AChemin);
}

int __wrap_unlinkat(int ADossier, const char* AChemin, int AOptions) {
  if (Echouer(TypeAppelFichier::Suppression, false)) return -1;
  return __real_unlinkat(ADossier, AChemin, AOptions);
}

int __wrap_mkdir(const char* AChemin, mode_t ADroits) {
  if (Echouer(TypeAppelFichier::CreationDossier, false)) return -1;
  return __real_mkdir(AChemin, ADroits);
}

int __wrap_mkdirat(int ADossier, const char* AChemin, mode_t ADroits) {
  if (Echouer(TypeAppelFichier::CreationDossier, false)) return -1;
  return __real_mkdirat(ADossier, AChemin, ADroits);
}

int __wrap_flock(int ADescripteur, int AOperation) {
  // Letting a lock go is not a failure point: nothing can be done about it.
  if ((AOperation & LOCK_UN) == 0 && Echouer(TypeAppelFichier::Verrou, true)) return -1;
  return __real_flock(ADescripteur, AOperation);
}

DIR* __wrap_fdopendir(int ADescripteur) {
  if (Echouer(TypeAppelFichier::Listage, false)) return nullptr;
  return __real_fdopendir(ADescripteur);
}

}  // extern "C"
