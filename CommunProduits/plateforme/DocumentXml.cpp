#include "plateforme/DocumentXml.h"

namespace kv::plateforme {

bool PlusProfondQue(const TNoeudXml& ANoeud, std::size_t AMax) {
  // Nodes are not compared: the depth alone tells when the walk is back.
  std::size_t profondeur = 1;
  TNoeudXml noeud = ANoeud.PremierEnfant();
  while (noeud) {
    if (profondeur > AMax && noeud.Type() == TypeNoeudXml::Element) return true;
    if (TNoeudXml enfant = noeud.PremierEnfant()) {
      noeud = std::move(enfant);
      ++profondeur;
      continue;
    }
    // Up to the nearest following sibling; each step may cost the system a
    // new object, so each is asked for once.
    TNoeudXml suivant = noeud.Suivant();
    while (!suivant) {
      if (profondeur == 1) return false;
      noeud = noeud.Parent();
      --profondeur;
      suivant = noeud.Suivant();
    }
    noeud = std::move(suivant);
  }
  return false;
}

}  // namespace kv::plateforme
