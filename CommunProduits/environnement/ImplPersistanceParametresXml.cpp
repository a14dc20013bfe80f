/*
 * Keeps one XML parameter document in memory for a file under a special folder, with an optional
 * model consulted for nodes the file lacks. LireFichier replaces the document from disk and marks
 * it corrupt when the bytes are not a parameter document. EcrireFichier puts FVersion on the root
 * and saves atomically, but refuses while the mark stands, until EffacerCorruption or
 * ReInitialiserDocument clears it. Node paths are '/'-separated XML names checked by NomsDuChemin.
 * Each node carries a version attribute, and AjouterNoeud empties a found node whose version
 * differs. FVersionDocument tracks the version the in-memory document carries.
 */
#include "environnement/ImplPersistanceParametresXml.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "commun/Format.h"
#include "environnement/DocumentParametres.h"
#include "environnement/ImplDossierSpecial.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/Fichiers.h"
#include "plateforme/Texte.h"

namespace kv {
namespace {

namespace pf = plateforme;

using pf::TNoeudXml;
using TypeNoms = std::vector<std::u16string>;

std::string EnUtf8(std::u16string_view ATexte) { return pf::VersUtf8(ATexte); }

bool EstLettreAscii(char16_t ACaractere) {
  return (ACaractere >= u'a' && ACaractere <= u'z') || (ACaractere >= u'A' && ACaractere <= u'Z');
}

// An XML name without ':' and without a lone surrogate: the DOM writes names
// as they are, and a name it cannot read back would make the file corrupt.
bool EstNomXml(std::u16string_view ANom) {
  if (ANom.empty() || !pf::VersUtf8Strict(ANom)) return false;
  const char16_t premier = ANom.front();
  // A name starts with an ASCII letter, '_' or any non-ASCII unit; digits, '-' and '.' are allowed
  // only after the first.
  if (!EstLettreAscii(premier) && premier != u'_' && premier < 0x80) return false;
  for (const char16_t c : ANom) {
    const bool permis = EstLettreAscii(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' ||
                        c == u'.' || c >= 0x80;
    if (!permis) return false;
  }
  return true;
}

TypeNoms NomsDuChemin(std::u16string_view ANom) {
  TypeNoms noms;
  std::size_t debut = 0;
  while (true) {
    const std::size_t fin = std::min(ANom.find(u'/', debut), ANom.size());
    const std::u16string_view nom = ANom.substr(debut, fin - debut);
    // "a//b" and a trailing '/' give an empty name and are refused, as is a first level named
    // TypeVersion.
    if (!EstNomXml(nom) || (noms.empty() && nom == u"TypeVersion")) {
      throw EArgumentInvalide(Formater(u"Nom de nœud de paramètres invalide : « %0:s ».", {ANom}));
    }
    noms.emplace_back(nom);
    // Below the root, the node would make a document too deep to be read back.
    if (noms.size() >= ProfondeurMaxParametres) {
      throw EArgumentInvalide(Formater(u"Nom de nœud de paramètres de plus de %0:d niveaux.",
                                       {static_cast<long long>(ProfondeurMaxParametres - 1)}));
    }
    if (fin == ANom.size()) return noms;
    debut = fin + 1;
  }
}

TNoeudXml Chercher(TNoeudXml ANoeud, const TypeNoms& ANoms) {
  // At each level only the first element with that name is followed.
  for (const std::u16string& nom : ANoms) ANoeud = ANoeud.PremierElement(nom);
  return ANoeud;
}

std::int32_t VersionNoeud(const TNoeudXml& ANoeud) {
  const std::u16string texte =
      ANoeud.Attribut(TPersistanceParametresXml::AttributVersion).value_or(u"");
  std::string ascii;
  for (const char16_t c : texte) {
    // "12" and "-3" parse. Non-ASCII text, an empty attribute, " 12", "+12", "12a" or a value
    // beyond int32 all give 0.
    if (c > 0x7F) return 0;
    ascii += static_cast<char>(c);
  }
  std::int32_t version = 0;
  const auto [fin, erreur] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), version);
  return erreur == std::errc() && fin == ascii.data() + ascii.size() ? version : 0;
}

std::u16string EnDecimal(std::int32_t ANombre) {
  // 16 chars hold the longest int32, "-2147483648", which has 11.
  char tampon[16];
  const auto resultat = std::to_chars(tampon, tampon + sizeof tampon, ANombre);
  return std::u16string(tampon, resultat.ptr);
}

void Vider(const TNoeudXml& ANoeud) {
  while (const TNoeudXml enfant = ANoeud.PremierEnfant()) {
    // Stops if a removal fails, so the loop cannot spin on a child that stays.
    if (!ANoeud.SupprimerEnfant(enfant)) break;
  }
  for (const std::u16string& nom : ANoeud.NomsAttributs()) ANoeud.SupprimerAttribut(nom);
}

}  // namespace

TPersistanceParametresXml::TPersistanceParametresXml(IDossierSpecial* ADossiers,
                                                     TypeNiveauDossierSpecial ANiveau,
                                                     std::u16string_view ANomFichier,
                                                     TypeVersion AVersion,
                                                     std::u16string_view AModele)
    : TObjetInterfacable(true),
      FDossiers(ADossiers),
      FNiveau(ANiveau),
      FVersion(std::move(AVersion)) {
  if (!FDossiers) throw EArgumentInvalide(u"Paramètres : le service des dossiers est absent.");
  // The file name must be a single level, with no separator, and must pass DefautInstance's rules:
  // no ':', no forbidden character, not only dots and spaces.
  if (ANomFichier.empty() || ANomFichier.find_first_of(u"\\/") != ANomFichier.npos ||
      !DefautInstance(ANomFichier).empty()) {
    throw EArgumentInvalide(
        Formater(u"Nom de fichier de paramètres invalide : « %0:s ».", {ANomFichier}));
  }
  if (!AModele.empty()) {
    // The model is parsed once here; its version is only checked, not kept.
    if (!LireDocumentParametres(EnUtf8(AModele), FModele)) {
      throw EArgumentInvalide(u"Le modèle de paramètres n'est pas un document de paramètres.");
    }
  }
  // The folder is not created here (no options); Enregistrer creates it before writing.
  FFichier = FDossiers->GetDossier(TypeRacineDossierSpecial::RDS_DonneesCommunes, FNiveau, 0, u"");
  FFichier += ANomFichier;
  // The store starts with an empty document; the file is read only by LireFichier.
  NouveauDocument();
}

void TPersistanceParametresXml::NouveauDocument() {
  FDocument.Vider();
  FVersion.SerialiserDansXml(FDocument.Noeud().AjouterElement(NomRacine));
  FVersionDocument = FVersion;
}

void TPersistanceParametresXml::LireFichier() {
  const std::u16string natif = pf::CheminNatif(FFichier);
  const pf::TypeLectureFichier lecture = pf::LireFichier(natif, TailleMaxParametres);
  // A file too large to be a parameter document is a damaged one.
  const bool tropGrand = lecture.TropGrand;
  // A file too large is taken as corrupt, not as a read error.
  if (!lecture.Issue.Reussie() && !tropGrand) {
    throw ELectureParametres(Formater(u"Impossible de lire les paramètres « %0:s » : %1:s.",
                                      {natif, pf::MessageErreurSysteme(lecture.Issue.Code)}));
  }
  // A missing file gives a fresh document that is not corrupt.
  if (!lecture.Present) {
    NouveauDocument();
    FCorrompu = false;
    return;
  }
  // Parsed into its own document, so FDocument is replaced only by a whole parameter document.
  pf::TDocumentXml lu;
  std::optional<TypeVersion> version;
  if (!tropGrand) version = LireDocumentParametres(lecture.Contenu, lu);
  FCorrompu = !version;
  if (FCorrompu) {
    NouveauDocument();
    return;
  }
  FDocument = std::move(lu);
  FVersionDocument = std::move(*version);
}

bool TPersistanceParametresXml::EcrireFichier() {
  // While corrupt, nothing is written, so the damaged file stays on disk for EffacerCorruption to
  // set aside.
  if (FCorrompu) return false;
  if (!GetNodeRoot()) NouveauDocument();
  // The depth is checked before the root's version is touched, so a refusal leaves the document
  // unchanged.
  if (pf::PlusProfondQue(FDocument.Noeud(), ProfondeurMaxParametres)) {
    throw EEcritureParametres(
        Formater(u"Impossible d'enregistrer les paramètres « %0:s » : le document a plus de %1:d "
                 u"niveaux.",
                 {pf::CheminNatif(FFichier), static_cast<long long>(ProfondeurMaxParametres)}));
  }
  // FVersion goes on the root for the save; if saving raises, the old version is put back, so the
  // document matches the file again.
  FVersion.SerialiserDansXml(GetNodeRoot());
  try {
    Enregistrer();
  } catch (...) {
    // The file keeps its version: so does the document.
    FVersionDocument.SerialiserDansXml(GetNodeRoot());
    throw;
  }
  FVersionDocument = FVersion;
  return true;
}

void TPersistanceParametresXml::Enregistrer() {
  const std::u16string natif = pf::CheminNatif(FFichier);
  // Escapes and indentation make the text longer than the file it was read
  // from: a text past what LireFichier takes would read back as damaged.
  const std::optional<std::string> texte = FDocument.TexteAuPlus(TailleMaxParametres);
  if (!texte) {
    throw EEcritureParametres(Formater(
        u"Impossible d'enregistrer les paramètres « %0:s » : le document écrit dépasserait "
        u"%1:d octets, la taille la plus grande qui en soit relue.",
        {natif, static_cast<long long>(TailleMaxParametres)}));
  }
  // A document with a root always has a text: none means the DOM failed, and
  // an empty file would replace the settings.
  if (texte->empty()) {
    throw EEcritureParametres(Formater(
        u"Impossible d'enregistrer les paramètres « %0:s » : le document XML n'a pu être écrit.",
        {natif}));
  }
  // Creates the level's folder with its parents; ECreationDossier goes through before any file is
  // written.
  FDossiers->GetDossier(TypeRacineDossierSpecial::RDS_DonneesCommunes, FNiveau, ODS_Creer, u"");
  if (const auto issue = pf::EcrireFichierAtomique(natif, *texte); !issue.Reussie()) {
    throw EEcritureParametres(
        Formater(u"Impossible d'enregistrer les paramètres « %0:s » (%1:s) : %2:s.",
                 {natif, issue.Etape, pf::MessageErreurSysteme(issue.Code)}));
  }
}

bool TPersistanceParametresXml::AtteindreNoeud(std::u16string_view aNom, TNoeudXml& aNoeud,
                                               bool& aModele, std::int32_t& aVersion) {
  const TypeNoms noms = NomsDuChemin(aNom);
  // The file's document is searched first, then the model; aModele tells which one answered.
  aNoeud = Chercher(GetNodeRoot(), noms);
  aModele = false;
  if (!aNoeud) {
    aNoeud = Chercher(FModele.Racine(), noms);
    aModele = static_cast<bool>(aNoeud);
  }
  // 0 when no node is found or its version cannot be read.
  aVersion = aNoeud ? VersionNoeud(aNoeud) : 0;
  return static_cast<bool>(aNoeud);
}

TNoeudXml TPersistanceParametresXml::AjouterNoeud(std::u16string_view aNom, std::int32_t aVersion,
                                                  bool aRecreer) {
  const TypeNoms noms = NomsDuChemin(aNom);
  if (!GetNodeRoot()) NouveauDocument();
  TNoeudXml noeud = GetNodeRoot();
  bool cree = false;
  for (const std::u16string& nom : noms) {
    TNoeudXml enfant = noeud.PremierElement(nom);
    // Only the last level counts. A node found whole is emptied when aRecreer is set or its
    // version differs; for example, version 3 asked as 4 loses its children and attributes, then
    // gets 4. A node just created is already empty.
    cree = !enfant;
    noeud = cree ? noeud.AjouterElement(nom) : std::move(enfant);
  }
  if (!cree && (aRecreer || VersionNoeud(noeud) != aVersion)) Vider(noeud);
  noeud.DefinirAttribut(AttributVersion, EnDecimal(aVersion));
  return noeud;
}

void TPersistanceParametresXml::MettreDeCote(std::u16string_view ASuffixe) {
  const std::u16string natif = pf::CheminNatif(FFichier);
  // No file, nothing to set aside.
  if (!pf::CheminExiste(natif)) return;
  // The suffix follows the whole file name, for example "x.xml" becomes "x.xml.ancien".
  const std::u16string cible = natif + std::u16string(ASuffixe);
  if (const auto issue = pf::RenommerFichier(natif, cible); !issue.Reussie()) {
    throw EEcritureParametres(
        Formater(u"Impossible de mettre les paramètres « %0:s » de côté sous « %1:s » : %2:s.",
                 {natif, cible, pf::MessageErreurSysteme(issue.Code)}));
  }
}

void TPersistanceParametresXml::ReInitialiserDocument(bool AConserverAncienFichier) {
  // Set aside first: if the rename raises, the document and the corruption mark stay as they were.
  if (AConserverAncienFichier) MettreDeCote(u".ancien");
  NouveauDocument();
  FCorrompu = false;
}

void TPersistanceParametresXml::EffacerCorruption() {
  if (!FCorrompu) return;
  // The mark is cleared only once the file has been moved.
  MettreDeCote(u".corrompu");
  FCorrompu = false;
}

}  // namespace kv
