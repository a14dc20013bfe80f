#pragma once

// Runs a program as a child process with its standard streams captured, for
// the tests that run a whole program. One form per system: fork and exec with
// poll here, CreateProcessW with a reading thread per stream and
// WaitForSingleObject on Windows. Strings are UTF-8 on both (converted to
// UTF-16 at the Windows API).
//
// Errors: a child that cannot be started, or a launch option the system has no
// form for (see each field), raises std::runtime_error; what the child does
// is reported in TypeResultat. Lancer never waits past TypeLancement::Delai
// for the child. One launch at a time per test program.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::tests {

// The account children run under when they must not have root's rights.
inline constexpr unsigned CompteSansPrivileges = 65534;

// The exit code of a child whose full output could not be put in place.
inline constexpr int CodeSansSortiePleine = 124;

// Whether the tests run as root; never on Windows, which has no such account
// switch for a child.
bool EstAdministrateur();

// The child's process id, as the system gives it.
using TypeIdProcessus = std::int64_t;

struct TypeLancement {
  std::string Executable;
  std::vector<std::string> Arguments;
  // Variables set (a value) or removed (nothing) over the tests' own environment.
  std::vector<std::pair<std::string, std::optional<std::string>>> Environnement;

  enum class TypeEntree {
    Tube,             // a pipe: TexteEntree is written, then the pipe is closed
    TubeNonBloquant,  // the same, with the child's end left non-blocking (POSIX only)
    Fermee,           // no standard input at all
    SansFin,          // bytes without a line end that never run out (zeros)
  };
  TypeEntree Entree = TypeEntree::Tube;
  std::string TexteEntree;
  // How long the pipe stays open and empty before TexteEntree is written.
  std::chrono::milliseconds DelaiAvantEntree{0};

  // When set, standard output goes to this file instead of being captured.
  std::string FichierSortie;
  // Standard output is a pipe whose reading end is closed before the child
  // starts: every write to it fails.
  bool SortieSansLecteur = false;
  // Every write to standard output fails with ENOSPC, as on a full disk,
  // through a seccomp filter in the child (POSIX only): no device file, so it
  // works in a container without /dev/full. Where the system refuses the
  // filter, the child exits with CodeSansSortiePleine before it starts.
  bool SortiePleine = false;
  // The child's umask, when it must not inherit the tests' own (POSIX only).
  std::optional<unsigned> Masque;
  // When the tests run as root, the child runs as CompteSansPrivileges.
  bool SansPrivileges = false;
  // The child is killed past this.
  std::chrono::milliseconds Delai{20000};
  // When set, TexteEntree is written only once standard output holds this text
  // (and DelaiAvantEntree has passed); Delai still bounds the wait. Output
  // sent to FichierSortie is not seen, so the two do not go together.
  std::string EntreeApres;
  // Called with the child's id just before its input is written, while the
  // child has not been reaped yet (it may have ended).
  std::function<void(TypeIdProcessus)> AvantEntree;
};

struct TypeResultat {
  int CodeSortie = -1;  // -1 when the child did not exit by itself
  int Signal = 0;
  bool DelaiDepasse = false;
  bool TermineAvantEntree = false;  // the child had ended before its input came
  std::string Sortie;
  std::string Erreur;
};

TypeResultat Lancer(const TypeLancement& ALancement);

// What a console program writes to a pipe for ATexte (UTF-8, lines ending
// with '\n'): the same here; on Windows, the text in the process's 8-bit
// code page, which must be 1252 when the text leaves ASCII (else this
// raises), each '\n' as CR LF.
std::string LignesConsole(std::string_view ATexte);

}  // namespace kv::tests
