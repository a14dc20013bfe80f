/*
 * Checks whether bytes, or an XML document already loaded, form a parameter document, and answers
 * the version read from its root element, or nothing.
 */
#include "environnement/DocumentParametres.h"

#include "environnement/ImplPersistanceParametresXml.h"

namespace kv {

std::optional<TypeVersion> VersionDocumentParametres(const plateforme::TDocumentXml& ADocument) {
  if (ADocument.Racine().Nom() != TPersistanceParametresXml::NomRacine) return std::nullopt;
  try {
    TypeVersion version;
    version.DeserialiserDepuisXml(ADocument.Racine());
    return version;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

std::optional<TypeVersion> LireDocumentParametres(std::string_view AOctets,
                                                  plateforme::TDocumentXml& ADocument) {
  // The size test comes first, so oversized input never reaches the parser.
  if (AOctets.size() > TailleMaxParametres ||
      !ADocument.Charger(AOctets, ProfondeurMaxParametres)) {
    return std::nullopt;
  }
  return VersionDocumentParametres(ADocument);
}

}  // namespace kv
