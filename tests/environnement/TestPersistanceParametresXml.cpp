// The XML parameter store, its file in a temporary common-data folder.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "environnement/DocumentParametres.h"
#include "environnement/ImplDossierSpecial.h"
#include "environnement/ImplPersistanceParametresXml.h"
#include "environnement/InformationEssai.h"
#include "outils/DescriptionXml.h"
#include "outils/EnvironnementIsole.h"
#include "outils/ProcessusEnfant.h"
#include "plateforme/Texte.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using plateforme::TNoeudXml;
using enum TypeNiveauDossierSpecial;

// A model document passed as AModele: lookups fall back to it when the document lacks a path.
// Defauts carries version 4 and holds Couleur, which has no version of its own. Affichage carries
// version 9, which the document's own Affichage must override.
const char16_t Modele[] =
    u"<Parametres><Defauts version=\"4\"><Couleur>bleu</Couleur></Defauts>"
    u"<Affichage version=\"9\"/></Parametres>";

// Reads the raw bytes in binary mode so that comparisons see the file exactly as written, with no
// newline translation.
std::string Lire(const fs::path& AChemin) {
  std::ifstream fichier(AChemin, std::ios::binary);
  std::ostringstream contenu;
  contenu << fichier.rdbuf();
  return contenu.str();
}

// Each test gets its own isolated environment and special folders. FEnvironnement is declared
// before FDossiers, so it is constructed first and the isolated environment exists when the
// special folders are made.
class PersistanceXml : public testing::Test {
 protected:
  // Each call makes a new store over the same Essai.xml at level NDS_Application, so a second
  // store only sees what an earlier one wrote to disk. The read-back checks rely on this.
  TRef<TPersistanceParametresXml> Persistance(TypeVersion AVersion = {2, 1},
                                              std::u16string_view AModele = {}) const {
    return Nouveau<TPersistanceParametresXml>(FDossiers.Get(), NDS_Application, u"Essai.xml",
                                              std::move(AVersion), AModele);
  }

  // The folder where the tests expect the file, built independently of the store, so a wrong path
  // in the store shows as a mismatch.
  fs::path Dossier() const { return FEnvironnement.Communes() / "Korvel/Essai/CLIENT"; }
  fs::path Fichier() const { return Dossier() / "Essai.xml"; }

  // Lists every name in the folder, so tests can prove that no temporary, .corrompu or .ancien
  // file was left. directory_iterator throws if the folder does not exist.
  std::set<std::string> Entrees() const {
    std::set<std::string> noms;
    for (const auto& entree : fs::directory_iterator(Dossier())) {
      noms.insert(entree.path().filename().string());
    }
    return noms;
  }

  // Writes bytes straight to the file, bypassing the store, to set up damaged or limit-sized
  // documents. The temporary ofstream is closed at the end of the statement, so the file is
  // complete before the next line.
  void Deposer(const std::string& AContenu) const {
    fs::create_directories(Dossier());
    std::ofstream(Fichier(), std::ios::binary) << AContenu;
  }

  tests::TEnvironnementIsole FEnvironnement;
  TRef<TDossierSpecial> FDossiers =
      Nouveau<TDossierSpecial>(tests::InformationEssai().Get(), nullptr, nullptr);
};

TEST_F(PersistanceXml, LeFichierEstDansLeDossierDeSonNiveau) {
  const auto persistance = Persistance();
  EXPECT_EQ(persistance->Fichier(), tests::TEnvironnementIsole::EnCadriciel(Fichier()));
  EXPECT_EQ(persistance->GetNiveauDossierSpecial(), NDS_Application);
  EXPECT_FALSE(fs::exists(FEnvironnement.Communes())) << "nothing touched before a write";
}

// With no file on disk, reading gives a fresh document in the store's own version {2,1}, rooted at
// Parametres and not flagged as damaged. Reading creates no file.
TEST_F(PersistanceXml, SansFichierUnDocumentNeuf) {
  const auto persistance = Persistance();
  persistance->LireFichier();
  EXPECT_FALSE(persistance->GetCorrompu());
  EXPECT_EQ(persistance->GetVersion(), (TypeVersion{2, 1}));
  EXPECT_EQ(persistance->GetNodeRoot().Nom(), u"Parametres");
  EXPECT_FALSE(fs::exists(Fichier()));
}

// The inner scope destroys the first store before the read-back. The text mixes accented letters,
// a character outside the BMP (a surrogate pair in UTF-16) and the XML specials < & >, all of
// which must come back unchanged. A negative version (-2) is kept too.
TEST_F(PersistanceXml, AllerRetourParLeFichier) {
  {
    const auto persistance = Persistance();
    persistance->LireFichier();
    persistance->AjouterNoeud(u"Affichage", 3, false)
        .AjouterElement(u"Police")
        .AjouterTexte(u"Sans");
    persistance->AjouterNoeud(u"Comptes/Banque", -2, false)
        .AjouterTexte(u"Crédit € \U0001D11E <&>");
    EXPECT_TRUE(persistance->EcrireFichier());
  }
  // Only the target file exists after a successful write, so no temporary file was left.
  EXPECT_EQ(Entrees(), std::set<std::string>{"Essai.xml"});

  const auto relue = Persistance();
  relue->LireFichier();
  EXPECT_FALSE(relue->GetCorrompu());
  EXPECT_EQ(relue->GetVersion(), (TypeVersion{2, 1}));
  TNoeudXml noeud;
  // Preset to values the call must overwrite, so the expectations prove that modele and version
  // were really set.
  bool modele = true;
  std::int32_t version = 0;
  ASSERT_TRUE(relue->AtteindreNoeud(u"Comptes/Banque", noeud, modele, version));
  EXPECT_FALSE(modele);
  EXPECT_EQ(version, -2);
  EXPECT_EQ(noeud.Texte(), u"Crédit € \U0001D11E <&>");
  ASSERT_TRUE(relue->AtteindreNoeud(u"Affichage", noeud, modele, version));
  EXPECT_EQ(version, 3);
  EXPECT_EQ(noeud.PremierElement(u"Police").Texte(), u"Sans");
  // GetDocument returns the same object on each call, not a fresh copy.
  EXPECT_EQ(&relue->GetDocument(), &relue->GetDocument());
  EXPECT_EQ(tests::DescriptionXml(relue->GetDocument().Noeud()),
            tests::DescriptionXml(relue->GetNodeRoot()))
      << "the root is the document's only content";
}

// The document keeps the version of the format it was written in until this
// store writes it in its own.
TEST_F(PersistanceXml, LaVersionDuDocumentEstCelleDuFichierJusquALEcriture) {
  // Trace: a store at {1} writes the file in version 1. A store at {2,1} reads it and reports {1},
  // then reports {2,1} after its own write. A third store at {3} reads back {2,1}. Once a file
  // exists, GetVersion follows the file, not the constructor argument.
  const auto ancienne = Persistance({1});
  ancienne->LireFichier();
  ASSERT_TRUE(ancienne->EcrireFichier());
  const auto nouvelle = Persistance({2, 1});
  nouvelle->LireFichier();
  EXPECT_EQ(nouvelle->GetVersion(), TypeVersion{1});
  ASSERT_TRUE(nouvelle->EcrireFichier());
  EXPECT_EQ(nouvelle->GetVersion(), (TypeVersion{2, 1}));
  const auto relue = Persistance({3});
  relue->LireFichier();
  EXPECT_EQ(relue->GetVersion(), (TypeVersion{2, 1}));
}

// One case of a second AjouterNoeud on a path that already exists. Version and Recreer are that
// second call's arguments, and Nom names the instance.
struct TypeCasAjout {
  const char* Nom;
  std::int32_t Version;
  bool Recreer;
  bool Garde;  // the existing content is kept
};

class AjoutNoeud : public PersistanceXml, public testing::WithParamInterface<TypeCasAjout> {};

// Trace: Section/Sous is first added at version 5 with a Valeur child and an autre attribute. A
// second call at version 5 without Recreer keeps both. Recreer, or version 6, empties the node,
// leaving only its version attribute.
TEST_P(AjoutNoeud, UnNoeudPresentEstVideSiOnLeRecreeOuQueSaVersionChange) {
  const auto persistance = Persistance();
  const TNoeudXml noeud = persistance->AjouterNoeud(u"Section/Sous", 5, false);
  noeud.AjouterElement(u"Valeur").AjouterTexte(u"1");
  noeud.DefinirAttribut(u"autre", u"a");
  const TNoeudXml encore =
      persistance->AjouterNoeud(u"Section/Sous", GetParam().Version, GetParam().Recreer);
  EXPECT_EQ(static_cast<bool>(encore.PremierElement(u"Valeur")), GetParam().Garde);
  EXPECT_EQ(encore.Attribut(u"autre").has_value(), GetParam().Garde);
  // The version attribute is always rewritten as the second call's number in decimal text, e.g. 6
  // gives "6".
  EXPECT_EQ(encore.Attribut(u"version"),
            plateforme::DepuisUtf8(std::to_string(GetParam().Version)));
  EXPECT_FALSE(encore.Parent().Attribut(u"version")) << "levels on the way have no version";
  // The node already there is answered, not a second one beside it.
  const std::string attendu =
      std::string("<Section><Sous autre=\"a\" version=\"5\"><Valeur>1</Valeur>") +
      "</Sous></Section>";
  const std::string section =
      tests::DescriptionXml(persistance->GetNodeRoot().PremierElement(u"Section"));
  if (GetParam().Garde) {
    EXPECT_EQ(section, attendu);
  } else {
    EXPECT_EQ(section, "<Section><Sous version=\"" + std::to_string(GetParam().Version) +
                           "\"></Sous></Section>");
  }
  // Section has no following sibling, so AjouterNoeud walked the existing path rather than
  // appending a new one.
  EXPECT_FALSE(persistance->GetNodeRoot().PremierElement(u"Section").Suivant())
      << "a second section was made";
}

// The fourth argument names each instance after Nom, e.g. Cas/AjoutNoeud.UnNoeud…/AutreVersion.
INSTANTIATE_TEST_SUITE_P(Cas, AjoutNoeud,
                         testing::Values(TypeCasAjout{"MemeVersion", 5, false, true},
                                         TypeCasAjout{"Recreer", 5, true, false},
                                         TypeCasAjout{"AutreVersion", 6, false, false}),
                         [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

// Trace: an absent path returns false, clears noeud, and resets modele and version from true and 7
// to false and 0. Defauts/Couleur exists only in the model, so it is found with modele true. Its
// version is 0, while Defauts reads its own 4. After Affichage is added at version 1, the
// document's node wins over the model's version 9.
TEST_F(PersistanceXml, UnNoeudAbsentSeCherchePuisDansLeModele) {
  const auto persistance = Persistance({2, 1}, Modele);
  TNoeudXml noeud;
  bool modele = true;
  std::int32_t version = 7;
  EXPECT_FALSE(persistance->AtteindreNoeud(u"Absent/Ici", noeud, modele, version));
  EXPECT_FALSE(noeud);
  EXPECT_FALSE(modele);
  EXPECT_EQ(version, 0);

  ASSERT_TRUE(persistance->AtteindreNoeud(u"Defauts/Couleur", noeud, modele, version));
  EXPECT_TRUE(modele);
  EXPECT_EQ(noeud.Texte(), u"bleu");
  EXPECT_EQ(version, 0) << "no version attribute";
  ASSERT_TRUE(persistance->AtteindreNoeud(u"Defauts", noeud, modele, version));
  EXPECT_EQ(version, 4);

  persistance->AjouterNoeud(u"Affichage", 1, false);
  ASSERT_TRUE(persistance->AtteindreNoeud(u"Affichage", noeud, modele, version));
  EXPECT_FALSE(modele) << "the document's own node comes first";
  EXPECT_EQ(version, 1);

  ASSERT_TRUE(persistance->EcrireFichier());
  // The saved bytes contain no Defauts, so model nodes are never copied into the written file.
  EXPECT_EQ(Lire(Fichier()).find("Defauts"), std::string::npos) << "the model is never written";
}

// "12abc" is not read as its leading 12: the whole attribute must be a number, otherwise the
// version is 0. It overwrites the 1 set by AjouterNoeud.
TEST_F(PersistanceXml, UneVersionIllisibleVautZero) {
  const auto persistance = Persistance();
  persistance->AjouterNoeud(u"A", 1, false).DefinirAttribut(u"version", u"12abc");
  TNoeudXml noeud;
  bool modele = false;
  std::int32_t version = 7;
  ASSERT_TRUE(persistance->AtteindreNoeud(u"A", noeud, modele, version));
  EXPECT_EQ(version, 0);
}

// Each parameter is a node path that both AtteindreNoeud and AjouterNoeud must reject with
// EArgumentInvalide.
class NomInvalide : public PersistanceXml, public testing::WithParamInterface<std::u16string> {};

TEST_P(NomInvalide, EstRefuse) {
  const auto persistance = Persistance();
  TNoeudXml noeud;
  bool modele = false;
  std::int32_t version = 0;
  EXPECT_THROW(persistance->AtteindreNoeud(GetParam(), noeud, modele, version), EArgumentInvalide);
  EXPECT_THROW(persistance->AjouterNoeud(GetParam(), 1, false), EArgumentInvalide);
  // Writing and re-reading after the rejected calls shows that they left nothing in the document.
  ASSERT_TRUE(persistance->EcrireFichier());
  const auto relue = Persistance();
  relue->LireFichier();
  EXPECT_FALSE(relue->GetCorrompu()) << "nothing unreadable was written";
}

// The cases are: an empty path, an empty segment, a leading or trailing slash, and TypeVersion as
// the first segment (the element Imbrique uses for the file's version). Then come segments that
// are not XML names: a leading digit or hyphen, a space, colon, <, ", &, backslash, or a lone
// UTF-16 high surrogate.
INSTANTIATE_TEST_SUITE_P(Cas, NomInvalide,
                         testing::Values(u"", u"a//b", u"/a", u"a/", u"TypeVersion",
                                         u"TypeVersion/Numero", u"1a", u"-a", u"a b", u"a:b",
                                         u"a<b", u"a\"b", u"a&b", u"a\\b", u"\xD800",
                                         // 256 levels below the root: too deep to read back.
                                         [] {
                                           // "a" followed by 255 "/a" gives 256 segments. The
                                           // lambda is invoked at once so that Values receives a
                                           // string.
                                           std::u16string nom = u"a";
                                           for (int i = 1; i < 256; ++i) nom += u"/a";
                                           return nom;
                                         }()));

// Non-ASCII letters are accepted, as are underscore, hyphen, dot and digit after the first
// character. TypeVersion is accepted below the first level: only the top-level name is reserved.
TEST_F(PersistanceXml, LesNomsXmlSontAdmis) {
  const auto persistance = Persistance();
  for (const std::u16string nom : {u"Été", u"_a-b.c9", u"a/TypeVersion"}) {
    persistance->AjouterNoeud(nom, 1, false);
  }
  ASSERT_TRUE(persistance->EcrireFichier());
  const auto relue = Persistance();
  relue->LireFichier();
  TNoeudXml noeud;
  bool modele = false;
  std::int32_t version = 0;
  EXPECT_TRUE(relue->AtteindreNoeud(u"Été", noeud, modele, version));
  EXPECT_TRUE(relue->AtteindreNoeud(u"a/TypeVersion", noeud, modele, version));
}

// A parameter document whose root holds ANiveaux nested elements, the deepest
// with a text.
std::string Imbrique(std::size_t ANiveaux) {
  // A single Numero holds the file's version. For example, Imbrique(3) gives
  // <a><a><a>texte</a></a></a> inside the root, after TypeVersion.
  std::string texte = "<Parametres><TypeVersion><Numero>2</Numero></TypeVersion>";
  for (std::size_t i = 0; i < ANiveaux; ++i) texte += "<a>";
  texte += "texte";
  for (std::size_t i = 0; i < ANiveaux; ++i) texte += "</a>";
  return texte + "</Parametres>";
}

class FichierCorrompu : public PersistanceXml, public testing::WithParamInterface<std::string> {};

// Trace: the damaged file is flagged on reading, and the store holds a new document in its own
// version whose root has a single child. A write returns false and leaves the damaged bytes.
// EffacerCorruption moves them to Essai.xml.corrompu and clears the flag, after which the write
// succeeds and Neuf reads back.
TEST_P(FichierCorrompu, ResteIntactJusquAEffacerLaCorruption) {
  Deposer(GetParam());
  const auto persistance = Persistance();
  persistance->LireFichier();
  EXPECT_TRUE(persistance->GetCorrompu());
  EXPECT_EQ(persistance->GetVersion(), (TypeVersion{2, 1})) << "a new document in memory";
  EXPECT_FALSE(persistance->GetNodeRoot().PremierEnfant().Suivant());
  persistance->AjouterNoeud(u"Neuf", 1, false);
  EXPECT_FALSE(persistance->EcrireFichier());
  EXPECT_EQ(Lire(Fichier()), GetParam());

  persistance->EffacerCorruption();
  EXPECT_FALSE(persistance->GetCorrompu());
  EXPECT_EQ(Lire(Dossier() / "Essai.xml.corrompu"), GetParam());
  EXPECT_TRUE(persistance->EcrireFichier());
  const auto relue = Persistance();
  relue->LireFichier();
  EXPECT_FALSE(relue->GetCorrompu());
  TNoeudXml noeud;
  bool modele = false;
  std::int32_t version = 0;
  EXPECT_TRUE(relue->AtteindreNoeud(u"Neuf", noeud, modele, version));
}

// The cases are: an empty file, text that is not XML, an unclosed root and a wrong root name. Then
// a non-numeric version, and 4294967296, which is 2^32 and one past the largest 32-bit unsigned
// value. Last, nesting of 256 and 20000 levels.
INSTANTIATE_TEST_SUITE_P(
    Cas, FichierCorrompu,
    testing::Values("", "pas du XML", "<Parametres>", "<Autre/>",
                    "<Parametres><TypeVersion><Numero>x</Numero></TypeVersion></Parametres>",
                    "<Parametres><TypeVersion><Numero>4294967296</Numero></TypeVersion>"
                    "</Parametres>",
                    // Deeper than settings nest: 256 levels below the root at most.
                    Imbrique(256), Imbrique(20000)));

// At the limit a document reads and saves, one line per element: the file
// grows with the document, not with the square of its depth.
TEST_F(PersistanceXml, UnDocumentALaLimiteDeProfondeurSeLitEtSEnregistre) {
  Deposer(Imbrique(255));
  const auto persistance = Persistance();
  persistance->LireFichier();
  ASSERT_FALSE(persistance->GetCorrompu()) << "a document at the limit was taken as damaged";
  ASSERT_TRUE(persistance->EcrireFichier());
  const auto relue = Persistance();
  relue->LireFichier();
  EXPECT_FALSE(relue->GetCorrompu()) << "the saved document reads back as damaged";
  EXPECT_LT(fs::file_size(Fichier()), 256u * 1024)
      << "the saved file outgrew what the depth limit allows";
}

// A document made deeper through the DOM would be saved at the cost of its
// depth on every line, and read back as damaged: it is refused, and the file
// stays as it was.
TEST_F(PersistanceXml, UnDocumentTropProfondNEstPasEnregistre) {
  // The DOM is grown to 256 levels below the root, one past the accepted depth. The write throws
  // EEcritureParametres instead of returning false, and the bytes saved earlier remain.
  const auto persistance = Persistance();
  persistance->AjouterNoeud(u"Garde", 1, false);
  ASSERT_TRUE(persistance->EcrireFichier());
  const std::string avant = Lire(Fichier());
  TNoeudXml noeud = persistance->GetNodeRoot();
  for (int i = 0; i < 256; ++i) noeud = noeud.AjouterElement(u"a");
  EXPECT_THROW(persistance->EcrireFichier(), EEcritureParametres);
  EXPECT_EQ(Lire(Fichier()), avant);
}

// A document with two version elements is read by its first; once saved it
// must read back, in the version just written, with its settings.
TEST_F(PersistanceXml, DeuxVersionsDansLeFichierSEnregistrentEnUneSeule) {
  // Two runs: the second TypeVersion is either unreadable ("x") or readable (7). The first one (1)
  // is used on reading. After the write, a store at {5} must read {2,1}, so a single version
  // element was written and Reglage survived.
  for (const char* seconde : {"<Numero>x</Numero>", "<Numero>7</Numero>"}) {
    Deposer(std::string("<Parametres><TypeVersion><Numero>1</Numero></TypeVersion>"
                        "<Reglage version=\"3\">vert</Reglage><TypeVersion>") +
            seconde + "</TypeVersion></Parametres>");
    const auto persistance = Persistance();
    persistance->LireFichier();
    ASSERT_FALSE(persistance->GetCorrompu()) << "the first version element is readable";
    ASSERT_TRUE(persistance->EcrireFichier());

    const auto relue = Persistance({5});
    relue->LireFichier();
    EXPECT_FALSE(relue->GetCorrompu())
        << "the saved file reads back as damaged: " << Lire(Fichier());
    EXPECT_EQ(relue->GetVersion(), (TypeVersion{2, 1}))
        << "the version read back is not the one written: " << Lire(Fichier());
    TNoeudXml noeud;
    bool modele = false;
    std::int32_t version = 0;
    EXPECT_TRUE(relue->AtteindreNoeud(u"Reglage", noeud, modele, version) &&
                noeud.Texte() == u"vert")
        << "the settings were lost";
  }
}

// A document within the limits whose indented text would pass the size the
// store reads: 254 levels, then leaves that would each take a line of 510
// spaces. It saves without indentation, and reads back the same.
TEST_F(PersistanceXml, UnDocumentAccepteEtEnregistreSansChangementSeRelitPareil) {
  // 254 nested a, then 17000 empty b leaves one level deeper. With 510 spaces per leaf line,
  // indentation alone would take 17000 × 510 = 8,670,000 bytes.
  std::string texte = "<Parametres><TypeVersion><Numero>2</Numero><Numero>1</Numero></TypeVersion>";
  for (int i = 0; i < 254; ++i) texte += "<a>";
  for (int i = 0; i < 17000; ++i) texte += "<b/>";
  for (int i = 0; i < 254; ++i) texte += "</a>";
  Deposer(texte + "</Parametres>");
  const auto persistance = Persistance();
  persistance->LireFichier();
  ASSERT_FALSE(persistance->GetCorrompu()) << "the document is within the limits";
  ASSERT_TRUE(persistance->EcrireFichier());

  // The unindented save fits the size the store reads. Its re-read DOM serializes exactly like the
  // one in memory.
  EXPECT_LE(fs::file_size(Fichier()), TailleMaxParametres)
      << "the store wrote a file longer than it reads";
  const auto relue = Persistance();
  relue->LireFichier();
  ASSERT_FALSE(relue->GetCorrompu()) << "the saved document reads back as damaged";
  EXPECT_EQ(tests::DescriptionXml(relue->GetDocument().Noeud()),
            tests::DescriptionXml(persistance->GetDocument().Noeud()))
      << "the document saved unchanged reads back different";
}

// Escaping makes each '>' of a text four bytes: 2.2 MB of them would be saved
// as 8.8 MB, which the store would then read as damaged. The save is refused
// and the file left as it was.
TEST_F(PersistanceXml, UnDocumentQuiSEcriraitTropLongNEstPasEnregistre) {
  // The '>' characters are stored raw in the file, which XML allows in text. Escaped on saving,
  // 2,200,000 of them become 8,800,000 bytes.
  const std::string texte =
      "<Parametres><TypeVersion><Numero>2</Numero><Numero>1</Numero>"
      "</TypeVersion><Chevrons>" +
      std::string(2'200'000, '>') + "</Chevrons></Parametres>";
  Deposer(texte);
  const auto persistance = Persistance();
  persistance->LireFichier();
  ASSERT_FALSE(persistance->GetCorrompu()) << "the document is within the limits";
  EXPECT_THROW(persistance->EcrireFichier(), EEcritureParametres)
      << "a file longer than the store reads was written";
  // EXPECT_TRUE on the comparison keeps a failure from printing both multi-megabyte strings.
  EXPECT_TRUE(Lire(Fichier()) == texte) << "the file was changed by a refused save";
  EXPECT_EQ(Entrees(), std::set<std::string>{"Essai.xml"}) << "a file was left beside it";
}

// A save refused before the file is touched leaves the document in the
// version of the file it was read from.
struct TypeCasRefus {
  // Abimer runs after the read. For TropLong it does nothing, since the file already holds text
  // that becomes too long once escaped.
  const char* Nom;
  std::string Fichier;                                     // read, in version 1
  std::function<void(TPersistanceParametresXml&)> Abimer;  // then made unsavable
};

class RefusDEnregistrement : public PersistanceXml,
                             public testing::WithParamInterface<TypeCasRefus> {};

TEST_P(RefusDEnregistrement, LaVersionResteCelleDuFichier) {
  Deposer(GetParam().Fichier);
  const auto persistance = Persistance({2, 1});
  persistance->LireFichier();
  ASSERT_EQ(persistance->GetVersion(), TypeVersion{1});
  GetParam().Abimer(*persistance);
  EXPECT_THROW(persistance->EcrireFichier(), EEcritureParametres);
  EXPECT_EQ(persistance->GetVersion(), TypeVersion{1})
      << "a refused save changed the version of the document";
  EXPECT_EQ(Lire(Fichier()), GetParam().Fichier) << "a refused save changed the file";
}

INSTANTIATE_TEST_SUITE_P(
    Cas, RefusDEnregistrement,
    testing::Values(
        TypeCasRefus{"TropProfond",
                     "<Parametres><TypeVersion><Numero>1</Numero></TypeVersion></Parametres>",
                     [](TPersistanceParametresXml& APersistance) {
                       TNoeudXml noeud = APersistance.GetNodeRoot();
                       for (int i = 0; i < 256; ++i) noeud = noeud.AjouterElement(u"a");
                     }},
        TypeCasRefus{"TropLong",
                     "<Parametres><TypeVersion><Numero>1</Numero></TypeVersion><Chevrons>" +
                         std::string(2'200'000, '>') + "</Chevrons></Parametres>",
                     [](TPersistanceParametresXml&) {}}),
    [](const testing::TestParamInfo<TypeCasRefus>& AInfo) { return AInfo.param.Nom; });

// With false, the in-memory document is emptied (A is no longer found) but the file is untouched.
// With true, the file is renamed to Essai.xml.ancien and the folder holds only that, until the
// next write puts Essai.xml beside it.
TEST_F(PersistanceXml, ReInitialiserPeutGarderLAncienFichier) {
  Deposer("<Parametres><A/></Parametres>");
  const auto persistance = Persistance();
  persistance->LireFichier();
  persistance->ReInitialiserDocument(false);
  EXPECT_EQ(Lire(Fichier()), "<Parametres><A/></Parametres>") << "left until the next write";
  TNoeudXml noeud;
  bool modele = false;
  std::int32_t version = 0;
  EXPECT_FALSE(persistance->AtteindreNoeud(u"A", noeud, modele, version));

  persistance->ReInitialiserDocument(true);
  EXPECT_EQ(Entrees(), std::set<std::string>{"Essai.xml.ancien"});
  EXPECT_EQ(Lire(Dossier() / "Essai.xml.ancien"), "<Parametres><A/></Parametres>");
  EXPECT_TRUE(persistance->EcrireFichier());
  EXPECT_EQ(Entrees(), (std::set<std::string>{"Essai.xml", "Essai.xml.ancien"}));
}

// Reinitialising also clears the damaged flag, so the write succeeds without EffacerCorruption.
// The damaged bytes end up in .ancien, not .corrompu.
TEST_F(PersistanceXml, ReInitialiserEffaceLaCorruption) {
  Deposer("illisible");
  const auto persistance = Persistance();
  persistance->LireFichier();
  ASSERT_TRUE(persistance->GetCorrompu());
  persistance->ReInitialiserDocument(true);
  EXPECT_FALSE(persistance->GetCorrompu());
  EXPECT_TRUE(persistance->EcrireFichier());
  EXPECT_EQ(Lire(Dossier() / "Essai.xml.ancien"), "illisible");
}

// A folder in place of the file is a read failure, not damage: LireFichier throws
// ELectureParametres, keeps the in-memory document (Garde is still found) and leaves the
// corruption flag off. The write throws, and the folder is still there afterwards.
TEST_F(PersistanceXml, UnFichierIllisibleEstUneErreurDeLecture) {
  fs::create_directories(Fichier());
  const auto persistance = Persistance();
  persistance->AjouterNoeud(u"Garde", 1, false);
  EXPECT_THROW(persistance->LireFichier(), ELectureParametres);
  EXPECT_FALSE(persistance->GetCorrompu());
  TNoeudXml noeud;
  bool modele = false;
  std::int32_t version = 0;
  EXPECT_TRUE(persistance->AtteindreNoeud(u"Garde", noeud, modele, version)) << "unchanged";
  EXPECT_THROW(persistance->EcrireFichier(), EEcritureParametres);
  EXPECT_TRUE(fs::is_directory(Fichier()));
}

// The common data root is pointed at a regular file, so no folder can be made beneath it. The
// special folders are built after the variable is set, and the write throws ECreationDossier.
TEST_F(PersistanceXml, UnDossierImpossibleEmpecheLEcriture) {
  std::ofstream(FEnvironnement.Racine() / "fichier") << "x";
  const tests::TVariableTemporaire communes("KV_DONNEES_COMMUNES",
                                            (FEnvironnement.Racine() / "fichier").string());
  const auto dossiers = Nouveau<TDossierSpecial>(tests::InformationEssai().Get(), nullptr, nullptr);
  const auto persistance =
      Nouveau<TPersistanceParametresXml>(dossiers.Get(), NDS_Produit, u"Essai.xml", TypeVersion{1});
  EXPECT_THROW(persistance->EcrireFichier(), ECreationDossier);
}

// The disk fills up in the middle of the new document: the child's file size
// is limited, so that its write really fails.
TEST_F(PersistanceXml, UneEcritureInterrompueLaisseLAncienDocument) {
#ifdef _WIN32
  // GTEST_SKIP returns from the test, so nothing below it runs on Windows.
  GTEST_SKIP() << "Windows has no per-process file size limit to make the write fail";
#endif
  const auto persistance = Persistance();
  persistance->AjouterNoeud(u"Garde", 1, false).AjouterTexte(u"ancien");
  ASSERT_TRUE(persistance->EcrireFichier());
  const std::string avant = Lire(Fichier());

  // The child process is launched with "ecriture-limitee" and 4096. It must exit with code 1 and
  // print the framework's write error carrying strerror(EFBIG), the file-too-large error. The old
  // bytes must stay and no temporary file may be left.
  tests::TypeLancement lancement;
  lancement.Executable = SONDE_DOSSIERS;
  lancement.Arguments = {"ecriture-limitee", "4096"};
  const tests::TypeResultat resultat = tests::Lancer(lancement);

  EXPECT_EQ(resultat.CodeSortie, 1) << resultat.Sortie << resultat.Erreur;
  EXPECT_EQ(resultat.Sortie, "EEcritureParametres: Impossible d'enregistrer les paramètres « " +
                                 Fichier().string() + " » (écriture) : " + std::strerror(EFBIG) +
                                 ".\n");
  EXPECT_EQ(Lire(Fichier()), avant);
  EXPECT_EQ(Entrees(), std::set<std::string>{"Essai.xml"}) << "no temporary file left";
}

// Rejected file names are: empty, containing a path separator, "..", or one of the characters : *
// <. A model whose root is not Parametres, or that is not well formed, is refused, and so is a
// null special-folder object.
TEST_F(PersistanceXml, NomDeFichierEtModeleInvalidesSontRefuses) {
  for (const std::u16string nom : {u"", u"a/b", u"a\\b", u"..", u"a:b", u"a*", u"a<b"}) {
    EXPECT_THROW(
        Nouveau<TPersistanceParametresXml>(FDossiers.Get(), NDS_Produit, nom, TypeVersion{1}),
        EArgumentInvalide)
        << plateforme::VersUtf8(nom);
  }
  EXPECT_THROW(Persistance({1}, u"<Autre/>"), EArgumentInvalide);
  EXPECT_THROW(Persistance({1}, u"<Parametres>"), EArgumentInvalide);
  EXPECT_THROW(Nouveau<TPersistanceParametresXml>(nullptr, NDS_Produit, u"a.xml", TypeVersion{1}),
               EArgumentInvalide);
}

}  // namespace
}  // namespace kv
