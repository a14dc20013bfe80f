#pragma once

// The content of an XML tree in one canonical line, so that tests compare what
// a document holds rather than the text a system's DOM writes (indentation and
// declarations differ): <Nom a="v" b="w">...</Nom>, attributes in name order,
// texts as they are, CDATA marked; comments, instructions and texts of white
// space alone (layout, which one DOM drops and another keeps) left out.

#include <algorithm>
#include <string>

#include "plateforme/DocumentXml.h"
#include "plateforme/Texte.h"

namespace kv::tests {

inline std::string DescriptionXml(const plateforme::TNoeudXml& ANoeud) {
  using plateforme::TypeNoeudXml;
  const auto enfants = [&ANoeud] {
    std::string texte;
    for (auto enfant = ANoeud.PremierEnfant(); enfant; enfant = enfant.Suivant()) {
      texte += DescriptionXml(enfant);
    }
    return texte;
  };
  switch (ANoeud.Type()) {
    case TypeNoeudXml::Document:
      return enfants();
    case TypeNoeudXml::Texte: {
      const std::u16string texte = ANoeud.Texte();
      if (texte.find_first_not_of(u" \t\r\n") == std::u16string::npos) return {};
      return plateforme::VersUtf8(texte);
    }
    case TypeNoeudXml::CData:
      return "<![CDATA[" + plateforme::VersUtf8(ANoeud.Texte()) + "]]>";
    case TypeNoeudXml::Element: {
      const std::string nom = plateforme::VersUtf8(ANoeud.Nom());
      std::string texte = "<" + nom;
      auto noms = ANoeud.NomsAttributs();
      std::sort(noms.begin(), noms.end());
      for (const auto& attribut : noms) {
        texte += " " + plateforme::VersUtf8(attribut) + "=\"" +
                 plateforme::VersUtf8(ANoeud.Attribut(attribut).value_or(u"?")) + "\"";
      }
      return texte + ">" + enfants() + "</" + nom + ">";
    }
    default:
      return {};
  }
}

}  // namespace kv::tests
