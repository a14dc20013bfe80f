// Parameter documents read from disk by the XML store: whatever the bytes, the
// reader refuses them (the store is then corrupt) or gives a document no
// deeper than the limit, in bounded time. Saved without change, an accepted
// document is either refused with the store's write error, the file left as it
// was, or written within the size the store reads back, and reads back with
// the same content and the store's version.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "Generateur.h"
#include "Proprietes.h"
#include "environnement/DocumentParametres.h"
#include "environnement/ImplDossierSpecial.h"
#include "environnement/ImplPersistanceParametresXml.h"
#include "environnement/InformationEssai.h"
#include "outils/EnvironnementIsole.h"
#include "plateforme/Fichiers.h"
#include "plateforme/Texte.h"

namespace {

namespace fs = std::filesystem;
namespace pf = kv::plateforme;
using kv::TPersistanceParametresXml;

const kv::TypeVersion VersionMagasin{7, 3};

// Each save flushes the file to disk, which takes milliseconds there: the
// folder is in memory where the system offers one, since the store does the
// same there.
bool DossierEnMemoire() {
#ifndef _WIN32
  std::error_code erreur;
  if (fs::is_directory("/dev/shm", erreur)) ::setenv("TMPDIR", "/dev/shm", 1);
#endif
  return true;
}

// A store whose file is in a folder of its own, for the whole run.
struct TMagasin {
  bool EnMemoire = DossierEnMemoire();
  kv::tests::TEnvironnementIsole Environnement;
  kv::TRef<kv::TDossierSpecial> Dossiers =
      kv::Nouveau<kv::TDossierSpecial>(kv::tests::InformationEssai().Get(), nullptr, nullptr);

  kv::TRef<TPersistanceParametresXml> Ouvrir() const {
    return kv::Nouveau<TPersistanceParametresXml>(Dossiers.Get(),
                                                  kv::TypeNiveauDossierSpecial::NDS_Application,
                                                  u"Fuzz.xml", VersionMagasin);
  }
};

fs::path Fichier(TPersistanceParametresXml& AMagasin) {
  return fs::path(pf::CheminNatif(AMagasin.Fichier()));
}

std::string Lire(const fs::path& AChemin) {
  std::ifstream flux(AChemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>()};
}

void Ecrire(const fs::path& AChemin, std::string_view AOctets) {
  fs::create_directories(AChemin.parent_path());
  std::ofstream(AChemin, std::ios::binary | std::ios::trunc)
      .write(AOctets.data(), static_cast<std::streamsize>(AOctets.size()));
}

// What an element holds, in one line: its name, its attributes in name order,
// its text as Texte() gives it (the text children joined before decoding, so
// that a character split by a comment or an instruction stays one), then its
// elements; text of white space alone is layout. The store's version at the
// root is not the document's content.
std::string Contenu(const pf::TNoeudXml& AElement, bool ARacine = false) {
  std::string texte = "<" + pf::VersUtf8(AElement.Nom());
  auto noms = AElement.NomsAttributs();
  std::sort(noms.begin(), noms.end());
  for (const std::u16string& nom : noms) {
    // A name that is not UTF-8 is listed decoded (U+FFFD), so looking it up
    // by that name finds nothing: it is shown without its value.
    const auto valeur = AElement.Attribut(nom);
    texte += " " + pf::VersUtf8(nom) + (valeur ? "=\"" + pf::VersUtf8(*valeur) + "\"" : "=?");
  }
  texte += ">";
  const std::u16string propre = AElement.Texte();
  if (propre.find_first_not_of(u" \t\r\n") != std::u16string::npos) {
    texte += "[" + pf::VersUtf8(propre) + "]";
  }
  for (auto enfant = AElement.PremierEnfant(); enfant; enfant = enfant.Suivant()) {
    if (enfant.Type() != pf::TypeNoeudXml::Element) continue;
    if (ARacine && enfant.Nom() == u"TypeVersion") continue;
    texte += Contenu(enfant);
  }
  return texte + "</>";
}

// The reader alone: bounded time and depth, a saved text linear in the input.
bool LireSeul(std::string_view ATexte) {
  pf::TDocumentXml document;
  const double debut = kv::fuzz::SecondesProcesseur();
  const auto version = kv::LireDocumentParametres(ATexte, document);
  KV_VERIFIER(kv::fuzz::SecondesProcesseur() - debut < 2);
  if (!version) return false;
  KV_VERIFIER(!pf::PlusProfondQue(document.Noeud(), kv::ProfondeurMaxParametres));
  return true;
}

// The store: it reads the file as the reader does, and saves what it accepted
// so that it reads back, or refuses to save it leaving the file whole.
void VerifierMagasin(const TMagasin& AMagasin, std::string_view ATexte, bool AAccepte) {
  const auto magasin = AMagasin.Ouvrir();
  const fs::path fichier = Fichier(*magasin);
  Ecrire(fichier, ATexte);
  magasin->LireFichier();
  KV_VERIFIER(magasin->GetCorrompu() == !AAccepte);
  if (!AAccepte) return;
  const std::string avant = Contenu(magasin->GetNodeRoot(), true);
  try {
    KV_VERIFIER(magasin->EcrireFichier());
  } catch (const kv::EEcritureParametres&) {
    KV_VERIFIER(Lire(fichier) == ATexte);
    return;
  }
  KV_VERIFIER(fs::file_size(fichier) <= kv::TailleMaxParametres);
  const auto relu = AMagasin.Ouvrir();
  relu->LireFichier();
  KV_VERIFIER(!relu->GetCorrompu());
  KV_VERIFIER(relu->GetVersion() == VersionMagasin);
  KV_VERIFIER(Contenu(relu->GetNodeRoot(), true) == avant);
}

// Elements nested to about the depth limit, holding many small elements and
// runs of what escaping or indentation inflates; the root sometimes holds two
// versions.
std::string DocumentGenere(kv::fuzz::TGenerateur& AGenerateur) {
  static constexpr std::string_view Morceaux[] = {
      "<k/>", ">>>>>>>>", "&amp;&amp;", "&lt;&lt;", "<k a=\">>>>\"/>", "<k a=\"\t\t\n\"/>",
      "<![CDATA[>>>]]>", "<!--c-->", "<?p?>", "\xC3\xA9", "<k version=\"2\">x</k>"};
  const std::size_t taille = AGenerateur.Taille();
  std::string texte = "<Parametres>";
  const std::size_t versions = AGenerateur.Tirer(4) == 0 ? 2 : 1;
  for (std::size_t i = 0; i < versions; ++i) {
    texte += AGenerateur.Tirer(2) == 0 ? "<TypeVersion><Numero>1</Numero></TypeVersion>"
                                       : "<TypeVersion><Numero>x</Numero></TypeVersion>";
  }
  const std::size_t profondeur = AGenerateur.Nombre({kv::ProfondeurMaxParametres - 1, 16});
  for (std::size_t i = 0; i < profondeur; ++i) texte += "<n>";
  const std::string_view morceau = Morceaux[AGenerateur.Tirer(std::size(Morceaux))];
  const std::size_t fermeture = 4 * profondeur + 13;
  while (texte.size() + morceau.size() + fermeture <= taille) {
    texte += AGenerateur.Tirer(8) == 0 ? Morceaux[AGenerateur.Tirer(std::size(Morceaux))]
                                       : morceau;
  }
  for (std::size_t i = 0; i < profondeur; ++i) texte += "</n>";
  return texte + "</Parametres>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AOctets, std::size_t ATaille) {
  static const auto magasin = std::make_unique<TMagasin>();
  const std::string_view texte(reinterpret_cast<const char*>(AOctets), ATaille);
  VerifierMagasin(*magasin, texte, LireSeul(texte));
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* AOctets, std::size_t ATaille,
                                               std::size_t ATailleMax, unsigned int AGraine) {
  return kv::fuzz::Generer(AOctets, ATaille, ATailleMax, AGraine, DocumentGenere);
}
