#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv::tests {

// The account children run under when they must not have root's rights.
inline constexpr uid_t CompteSansPrivileges = 65534;

bool EstAdministrateur();

struct TypeLancement {
  std::string Executable;
  std::vector<std::string> Arguments;
  // Variables set (a value) or removed (nothing) over the tests' own environment.
  std::vector<std::pair<std::string, std::optional<std::string>>> Environnement;

  enum class TypeEntree {
    Tube,             // a pipe: TexteEntree is written, then the pipe is closed
    TubeNonBloquant,  // the same, with the child's end left non-blocking
    Fermee,           // no standard input at all
    SansFin,          // /dev/zero: bytes without a line end that never run out
  };
  TypeEntree Entree = TypeEntree::Tube;
  std::string TexteEntree;
  // How long the pipe stays open and empty before TexteEntree is written.
  std::chrono::milliseconds DelaiAvantEntree{0};

  // When set, standard output goes to this file instead of being captured.
  std::string FichierSortie;
  // The child's umask, when it must not inherit the tests' own.
  std::optional<mode_t> Masque;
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
  std::function<void(pid_t)> AvantEntree;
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

}  // namespace kv::tests
