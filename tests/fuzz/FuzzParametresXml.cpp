// Parameter documents read from disk: whatever the bytes, the reader refuses
// them or gives a document no deeper than the limit, in bounded time; what the
// store would save of it is bounded by its size times the depth limit, and
// reads back as the same document with the same version.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "Proprietes.h"
#include "environnement/DocumentParametres.h"
#include "outils/DescriptionXml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AOctets, std::size_t ATaille) {
  const std::string_view texte(reinterpret_cast<const char*>(AOctets), ATaille);
  kv::plateforme::TDocumentXml document;
  const auto debut = std::chrono::steady_clock::now();
  const auto version = kv::LireDocumentParametres(texte, document);
  KV_VERIFIER(std::chrono::steady_clock::now() - debut < std::chrono::seconds(2));
  if (!version) return 0;
  KV_VERIFIER(!kv::plateforme::PlusProfondQue(document.Noeud(), kv::ProfondeurMaxParametres));

  // Each line is indented by its depth, and escaping a character takes at most
  // six: the saved text grows linearly with the document.
  const std::string ecrit = document.Texte();
  KV_VERIFIER(ecrit.size() <= (ATaille + 64) * (2 * kv::ProfondeurMaxParametres + 8));

  kv::plateforme::TDocumentXml relu;
  const auto versionRelue = kv::LireDocumentParametres(ecrit, relu);
  KV_VERIFIER(versionRelue && *versionRelue == *version);
  KV_VERIFIER(kv::tests::DescriptionXml(relu.Noeud()) ==
              kv::tests::DescriptionXml(document.Noeud()));
  return 0;
}
