#pragma once

// Fails the file-system calls of a test program on demand, so that a test can
// rerun a body with each of them failing in turn, as SimulerEchecsAllocation
// does with allocations. POSIX only.
//
// The seam is the linker's: the programs that link kv_tests_echecs_fichiers
// are linked with --wrap for the calls that writing files makes (open,
// openat, read, write, lseek, ftruncate, fsync, close, stat, fstat, fstatat,
// faccessat, fchmod, fchmodat, rename, unlink, unlinkat, mkdir, mkdirat,
// flock and fdopendir), so the calls that their own objects make (the framework's
// static libraries among them) reach the wrappers of EchecsFichiersPosix.cpp,
// which hand each call on unchanged unless its failure is planned. The
// product is built and linked as it always is: no table, no hook, no cost.
// Calls made inside other shared libraries (the C++ library's streams,
// std::filesystem) are not seen, so a test may use those to set the scene.
//
// Errors: nothing here raises; SimulerEchecsFichiers reports what goes wrong
// as test failures. Threads: the counters are shared by the whole process;
// plan failures from one thread, while no other one touches files.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kv::test {

enum class TypeAppelFichier {
  Ouverture,        // open, openat
  Lecture,          // read
  Ecriture,         // write
  Positionnement,   // lseek
  Troncature,       // ftruncate
  Synchronisation,  // fsync
  Fermeture,        // close
  Etat,             // stat, fstat, fstatat
  Acces,            // faccessat
  Droits,           // fchmod, fchmodat
  Renommage,        // rename
  Suppression,      // unlink, unlinkat
  CreationDossier,  // mkdir, mkdirat
  Verrou,           // flock
  Listage           // fdopendir
};

// How one run of the body went.
struct TypeExecutionSousEchec {
  std::size_t Nieme = 0;  // the call planned to fail, from 1; 0 for the run without failure
  int Erreur = 0;         // the errno it was to give (ENOSPC, EIO, EACCES or EINTR)
  // The call that failed; none when no call did (the run without failure, or
  // EINTR planned for a call that POSIX does not let a signal interrupt).
  std::optional<TypeAppelFichier> Echoue;
  // A signal that came while the failure was being dealt with: the call so
  // many calls after the failing one, interrupted (EINTR); 0 for none.
  std::size_t Interruption = 0;
  std::optional<TypeAppelFichier> Interrompu;  // that call, when it could be interrupted
  bool Reussie = false;                        // the body ended normally, not by an exception
  std::u16string Exception;                    // the exception's class and message, when it did not
};

// What a simulation went through.
struct TypeBilanEchecsFichiers {
  std::size_t Points = 0;      // the body's file-system calls, each a failure point
  std::size_t Executions = 0;  // the runs that reached their planned failure
  // Of those, the runs where a call after the failure was interrupted too.
  std::size_t Interruptions = 0;
};

// Runs APreparer, then ACorps, once as they are (what the body makes once for
// good is then made), then again with ACorps's 1st
// file-system call failing, its 2nd, and so on, until a run ends without
// reaching the failure; that for each error ENOSPC, EIO, EACCES and EINTR.
// A write failing with ENOSPC writes half of its bytes first, as one that
// fills the disk does, and fails at the write after. After a failure other
// than EINTR, the body is run again for each call that follows the failing
// one, with a signal interrupting that call as well (EINTR, where POSIX lets
// one): dealing with a failure must survive a signal too.
// APreparer sets the scene again before every run, without failures. A run
// must end normally or by an exception of the framework (kv::Exception) with a
// message, must leave as many descriptors open as it found, must close none
// twice, must end normally after EINTR (an interrupted call is made again, or
// for close, whose descriptor is gone whatever it answers, taken as done), and
// must end as it would without an interruption after the failure; AVerifier
// then checks what the run left on disk. Any breach is a test failure, named
// with the call that failed.
TypeBilanEchecsFichiers SimulerEchecsFichiers(
    const std::function<void()>& APreparer, const std::function<void()>& ACorps,
    const std::function<void(const TypeExecutionSousEchec&)>& AVerifier);

// "open", "write"... for messages.
const char* NomAppel(TypeAppelFichier AAppel);
// For a test's messages: the planned failure of a run, in words.
std::string DecrireExecution(const TypeExecutionSousEchec& AExecution);
// A file's bytes as a check reads them after a run; nothing when there is no
// file. Read through the C++ library's streams, which the wrappers do not see.
std::optional<std::string> Contenu(const std::filesystem::path& AChemin);

}  // namespace kv::test
