#include "environnement/DocumentParametres.h"

#include <sstream>

#include "environnement/ImplPersistanceParametresXml.h"
#include "plateforme/Texte.h"

namespace kv {

bool PlusProfondQue(pugi::xml_node ARacine, std::size_t AMax) {
  std::size_t profondeur = 1;
  pugi::xml_node noeud = ARacine.first_child();
  while (noeud && noeud != ARacine) {
    if (profondeur > AMax && noeud.type() == pugi::node_element) return true;
    if (noeud.first_child()) {
      noeud = noeud.first_child();
      ++profondeur;
      continue;
    }
    while (noeud != ARacine && !noeud.next_sibling()) {
      noeud = noeud.parent();
      --profondeur;
    }
    if (noeud != ARacine) noeud = noeud.next_sibling();
  }
  return false;
}

std::optional<TypeVersion> VersionDocumentParametres(const pugi::xml_document& ADocument) {
  if (std::string_view(ADocument.document_element().name()) !=
          plateforme::VersUtf8(TPersistanceParametresXml::NomRacine) ||
      PlusProfondQue(ADocument, ProfondeurMaxParametres)) {
    return std::nullopt;
  }
  try {
    TypeVersion version;
    version.DeserialiserDepuisXml(ADocument.document_element());
    return version;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

std::optional<TypeVersion> LireDocumentParametres(std::string_view AOctets,
                                                  pugi::xml_document& ADocument) {
  if (AOctets.size() > TailleMaxParametres ||
      !ADocument.load_buffer(AOctets.data(), AOctets.size(), pugi::parse_default,
                             pugi::encoding_auto)) {
    return std::nullopt;
  }
  return VersionDocumentParametres(ADocument);
}

std::string TexteDocumentParametres(const pugi::xml_document& ADocument) {
  std::ostringstream texte;
  ADocument.save(texte, "  ", pugi::format_default, pugi::encoding_utf8);
  return texte.str();
}

}  // namespace kv
