#pragma once

// Private to the POSIX source of dynamic libraries (and its tests): how this
// machine's loader finds the system's shared libraries.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::plateforme::posix {

// The folders named by the loader's configuration file AFichier, in its
// order: one folder a line, '#' comments, "include <pattern>" lines naming
// further files (a relative pattern from AFichier's folder). Each file is read
// once, so that files that include one another end. Folders that are not
// absolute are skipped, as the loader skips them.
std::vector<std::u16string> DossiersConfigurationChargeur(std::u16string_view AFichier);

// A pair of system libraries of the same major version.
struct TypePaireBibliotheques {
  std::u16string Dossier;  // with a trailing separator
  unsigned Version = 0;    // N of "<name>.so.N"
};

// The first folder where the loader looks for the system's libraries
// (LD_LIBRARY_PATH's, the configuration's, then the usual ones) holding both "<ANom1>.so.N" and "<ANom2>.so.N" for
// some N, with the highest such N there; nothing when no folder has a pair.
std::optional<TypePaireBibliotheques> ChercherPaireBibliotheques(std::string_view ANom1,
                                                                  std::string_view ANom2);

}  // namespace kv::plateforme::posix
