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
ssize_t __real_write(int ADescripteur, const void* AOctets, size_t ATaille);
int __real_fsync(int ADescripteur);
int __real_rename(const char* AAncien, const char* ANouveau);
int __real_mkdir(const char* AChemin, mode_t ADroits);
int __real_mkdirat(int ADossier, const char* AChemin, mode_t ADroits);
int __real_flock(int ADescripteur, int AOperation);
}

namespace kv::test {
namespace {

// Calls counted since the plan was made, the one to fail, and its errno.
std::atomic<bool> GArme{false};
std::atomic<std::size_t> GAppels{0};
std::atomic<std::size_t> GNieme{0};
std::atomic<int> GErreur{0};
std::atomic<bool> GAtteint{false};
std::atomic<int> GEchoue{-1};

// POSIX lets a signal interrupt these (EINTR); rename and mkdir it does not.
bool Interruptible(TypeAppelFichier AAppel) {
  return AAppel != TypeAppelFichier::Renommage && AAppel != TypeAppelFichier::CreationDossier;
}

// True, with errno set, when this call is the one planned to fail.
bool Echouer(TypeAppelFichier AAppel) {
  if (!GArme.load(std::memory_order_acquire)) return false;
  if (++GAppels != GNieme.load()) return false;
  GAtteint = true;
  const int erreur = GErreur.load();
  if (erreur == EINTR && !Interruptible(AAppel)) return false;
  GEchoue = static_cast<int>(AAppel);
  errno = erreur;
  return true;
}

void Planifier(std::size_t ANieme, int AErreur) {
  GArme = false;
  GAppels = 0;
  GNieme = ANieme;
  GErreur = AErreur;
  GAtteint = false;
  GEchoue = -1;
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
                                int AErreur) {
  TypeExecutionSousEchec execution;
  execution.Nieme = ANieme;
  execution.Erreur = AErreur;
  // A run without failure counts the calls: its failure comes after the last.
  Planifier(ANieme == 0 ? std::numeric_limits<std::size_t>::max() : ANieme, AErreur);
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
  return execution;
}

}  // namespace

const char* NomAppel(TypeAppelFichier AAppel) {
  switch (AAppel) {
    case TypeAppelFichier::Ouverture:
      return "open";
    case TypeAppelFichier::Ecriture:
      return "write";
    case TypeAppelFichier::Synchronisation:
      return "fsync";
    case TypeAppelFichier::Renommage:
      return "rename";
    case TypeAppelFichier::CreationDossier:
      return "mkdir";
    case TypeAppelFichier::Verrou:
      return "flock";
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
      EXPECT_EQ(Descripteurs(), avant) << "descriptors leaked with " << DecrireExecution(execution);
      if (execution.Echoue && erreur == EINTR) {
        EXPECT_TRUE(execution.Reussie)
            << "an interrupted call was not made again: " << DecrireExecution(execution);
      }
      AVerifier(execution);
      EXPECT_LT(nieme, Limite) << "the body never ran to its end";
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
using kv::test::TypeAppelFichier;

}  // namespace

extern "C" {

int __wrap_open(const char* AChemin, int AOptions, ...) {
  va_list arguments;
  va_start(arguments, AOptions);
  const mode_t droits = Droits(AOptions, arguments);
  va_end(arguments);
  if (Echouer(TypeAppelFichier::Ouverture)) return -1;
  return __real_open(AChemin, AOptions, droits);
}

int __wrap_openat(int ADossier, const char* AChemin, int AOptions, ...) {
  va_list arguments;
  va_start(arguments, AOptions);
  const mode_t droits = Droits(AOptions, arguments);
  va_end(arguments);
  if (Echouer(TypeAppelFichier::Ouverture)) return -1;
  return __real_openat(ADossier, AChemin, AOptions, droits);
}

ssize_t __wrap_write(int ADescripteur, const void* AOctets, size_t ATaille) {
  if (Echouer(TypeAppelFichier::Ecriture)) return -1;
  return __real_write(ADescripteur, AOctets, ATaille);
}

int __wrap_fsync(int ADescripteur) {
  if (Echouer(TypeAppelFichier::Synchronisation)) return -1;
  return __real_fsync(ADescripteur);
}

int __wrap_rename(const char* AAncien, const char* ANouveau) {
  if (Echouer(TypeAppelFichier::Renommage)) return -1;
  return __real_rename(AAncien, ANouveau);
}

int __wrap_mkdir(const char* AChemin, mode_t ADroits) {
  if (Echouer(TypeAppelFichier::CreationDossier)) return -1;
  return __real_mkdir(AChemin, ADroits);
}

int __wrap_mkdirat(int ADossier, const char* AChemin, mode_t ADroits) {
  if (Echouer(TypeAppelFichier::CreationDossier)) return -1;
  return __real_mkdirat(ADossier, AChemin, ADroits);
}

int __wrap_flock(int ADescripteur, int AOperation) {
  // Letting a lock go is not a failure point: nothing can be done about it.
  if ((AOperation & LOCK_UN) == 0 && Echouer(TypeAppelFichier::Verrou)) return -1;
  return __real_flock(ADescripteur, AOperation);
}

}  // extern "C"
