/*
 * Converts paths between the framework's backslash form and this machine's form by swapping
 * separator characters in a copy; nothing else in the path changes.
 */
#include "plateforme/Fichiers.h"

namespace kv::plateforme {

std::u16string CheminNatif(std::u16string_view ACheminWindows) {
  std::u16string chemin(ACheminWindows);
  for (char16_t& c : chemin) {
    if (c == u'\\') c = SeparateurChemin();
  }
  return chemin;
}

std::u16string CheminCadriciel(std::u16string_view ACheminNatif) {
  std::u16string chemin(ACheminNatif);
  for (char16_t& c : chemin) {
    if (c == SeparateurChemin()) c = u'\\';
  }
  return chemin;
}

}  // namespace kv::plateforme
