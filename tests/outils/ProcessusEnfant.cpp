#include "outils/ProcessusEnfant.h"

namespace kv::tests {

std::string LignesConsole(std::string_view ATexte) {
#ifdef _WIN32
  std::string resultat;
  for (const char c : ATexte) {
    if (c == '\n') resultat += '\r';
    resultat += c;
  }
  return resultat;
#else
  return std::string(ATexte);
#endif
}

}  // namespace kv::tests
