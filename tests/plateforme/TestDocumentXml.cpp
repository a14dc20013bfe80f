// The XML DOM of the platform layer: the same claims on every system, checked
// on content, never on the text a system's DOM writes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "outils/DescriptionXml.h"
#include "plateforme/DocumentXml.h"

#ifdef _WIN32
#include <objbase.h>
#endif

namespace kv::plateforme {
namespace {

using tests::DescriptionXml;

TDocumentXml Charge(std::string_view ATexte, std::size_t AProfondeurMax = 64) {
  TDocumentXml document;
  EXPECT_TRUE(document.Charger(ATexte, AProfondeurMax)) << ATexte;
  return document;
}

// ANiveaux nested elements, the deepest holding a text.
std::string Imbrique(std::size_t ANiveaux) {
  std::string texte;
  for (std::size_t i = 0; i < ANiveaux; ++i) texte += "<a>";
  texte += "t";
  for (std::size_t i = 0; i < ANiveaux; ++i) texte += "</a>";
  return texte;
}

TEST(DocumentXml, UnDocumentConstruitSeRelitALIdentique) {
  TDocumentXml document;
  const TNoeudXml racine = document.Noeud().AjouterElement(u"Racine");
  ASSERT_TRUE(racine) << "a document without root takes one";
  EXPECT_TRUE(racine.DefinirAttribut(u"v", u"<\"&'>"));
  racine.AjouterElement(u"Vide");
  racine.AjouterElement(u"Été").AjouterTexte(u"Crédit € \U0001D11E <&> ]]>");
  racine.AjouterElement(u"Deux").AjouterTexte(u"a");

  const std::string texte = document.Texte();
  EXPECT_EQ(texte.find("encoding"), std::string::npos)
      << "the text is UTF-8 and must not name another encoding: " << texte;
  const TDocumentXml relu = Charge(texte);
  const std::string attendu =
      "<Racine v=\"<\"&'>\"><Vide></Vide><Été>Crédit € \U0001D11E <&> ]]></Été><Deux>a</Deux>"
      "</Racine>";
  EXPECT_EQ(DescriptionXml(document.Noeud()), attendu) << "the document built";
  EXPECT_EQ(DescriptionXml(relu.Noeud()), attendu) << "the document read back from: " << texte;
}

// Whatever the encoding read, the saved text is UTF-8 and reads back the same:
// a declaration kept from the file would make it read as Latin-1.
TEST(DocumentXml, LEncodageLuEstCeluiDuFichierEtLeTexteEcritEstUtf8) {
  const std::string cas[] = {
      "<R>\xC3\xA9t\xC3\xA9</R>",
      "\xEF\xBB\xBF<R>\xC3\xA9t\xC3\xA9</R>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R>\xE9t\xE9</R>",
      std::string("\xFF\xFE<\0R\0>\0\xE9\0t\0\xE9\0<\0/\0R\0>\0", 22),
  };
  for (const std::string& octets : cas) {
    const TDocumentXml document = Charge(octets);
    EXPECT_EQ(DescriptionXml(document.Noeud()), "<R>été</R>") << "read from " << octets;
    const std::string texte = document.Texte();
    EXPECT_NE(texte.find("\xC3\xA9t\xC3\xA9"), std::string::npos) << "not UTF-8: " << texte;
    EXPECT_EQ(DescriptionXml(Charge(texte).Noeud()), "<R>été</R>") << "saved as " << texte;
  }
}

// A file read and saved again holds the same content: a DOM that trims
// texts, or indents them into mixed content, would change it at every save.
TEST(DocumentXml, UnDocumentLuPuisEnregistreSeRelitALIdentique) {
  for (const std::string texte :
       {"<P>\n  <T>\n    <N>2</N>C\n    <N>1</N>\n  </T>\n</P>", "<P>  a  <b/>\r\n c\r\n</P>",
        "<P a=' x\ty '>\n<b>  </b>\n</P>"}) {
    const TDocumentXml lu = Charge(texte);
    const std::string enregistre = lu.Texte();
    EXPECT_EQ(DescriptionXml(Charge(enregistre).Noeud()), DescriptionXml(lu.Noeud()))
        << texte << " saved as " << enregistre;
  }
}

// A bounded text is the usual one when it fits; otherwise no longer than the
// bound and of the same content, or nothing at all.
TEST(DocumentXml, LeTexteBorneNeDepasseJamaisLaBorne) {
  const TDocumentXml document = Charge("<R><a><b><c x='>'>t&gt;</c><d/></b></a></R>");
  const std::string entier = document.Texte();
  EXPECT_EQ(document.TexteAuPlus(entier.size()), entier) << "the usual text fits its own size";
  EXPECT_EQ(document.TexteAuPlus(std::size_t(-1)), entier);
  for (std::size_t borne = 0; borne < entier.size(); ++borne) {
    const std::optional<std::string> texte = document.TexteAuPlus(borne);
    if (!texte) continue;
    EXPECT_LE(texte->size(), borne) << "the bound was passed: " << *texte;
    EXPECT_EQ(DescriptionXml(Charge(*texte).Noeud()), DescriptionXml(document.Noeud()))
        << "the shorter text changed the content: " << *texte;
  }
  EXPECT_FALSE(document.TexteAuPlus(10)) << "no form of the document takes 10 bytes";
}

TEST(DocumentXml, CeQuiNEstPasUnDocumentEstRefuseEtLaisseLeDocumentVide) {
  for (const std::string texte : {"", "texte", "<a>", "<a></b>", "<a/><b/>", "<a b='1/>"}) {
    TDocumentXml document = Charge("<Garde/>");
    EXPECT_FALSE(document.Charger(texte, 64)) << texte;
    EXPECT_FALSE(document.Racine()) << "a refused text left a root: " << texte;
    EXPECT_FALSE(document.Noeud().PremierEnfant()) << texte;
  }
}

TEST(DocumentXml, LaProfondeurEstBorneeAuChargement) {
  TDocumentXml document;
  EXPECT_TRUE(document.Charger(Imbrique(200), 200)) << "at the limit";
  EXPECT_FALSE(document.Charger(Imbrique(201), 200)) << "one level beyond";
  EXPECT_FALSE(document.Racine());
  EXPECT_FALSE(document.Charger(Imbrique(20000), 200)) << "far beyond";
}

// Entities that expand into one another would make a small file a huge
// document: whatever the system makes of them, nothing grows past the input.
TEST(DocumentXml, LesEntitesDUnFichierNeDemultiplientPasLeTexte) {
  std::string texte = "<!DOCTYPE R [<!ENTITY e0 \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">";
  for (int i = 1; i <= 9; ++i) {
    texte += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) texte += "&e" + std::to_string(i - 1) + ";";
    texte += "\">";
  }
  texte += "]><R>&e9;</R>";
  TDocumentXml document;
  if (document.Charger(texte, 8)) {
    EXPECT_LE(document.Racine().Texte().size(), texte.size()) << "the entities were expanded";
  }
}

TEST(DocumentXml, PlusProfondQueCompteLesElementsSousLeNoeud) {
  const TDocumentXml document =
      Charge("<R><a><b><!-- c --><c>texte</c></b></a><d/><e><f/></e></R>");
  struct TypeCas {
    std::size_t Max;
    bool Attendu;
  };
  for (const TypeCas c : {TypeCas{4, false}, TypeCas{3, true}, TypeCas{0, true}}) {
    EXPECT_EQ(PlusProfondQue(document.Noeud(), c.Max), c.Attendu) << "document, max " << c.Max;
  }
  // Texts and comments are not levels; the walk stays below the node given.
  const TNoeudXml b = document.Racine().PremierElement(u"a").PremierElement(u"b");
  EXPECT_FALSE(PlusProfondQue(b, 1));
  EXPECT_TRUE(PlusProfondQue(b, 0));
  EXPECT_FALSE(PlusProfondQue(document.Racine().PremierElement(u"d"), 0));
  EXPECT_FALSE(PlusProfondQue(TNoeudXml(), 0));
}

TEST(DocumentXml, LeTexteDUnElementJointSesTextesEtCData) {
  const TDocumentXml document =
      Charge("<R><n>1<!-- c -->2<![CDATA[<3>]]><b>4</b>5</n><?Vide x?><Vide/></R>");
  const TNoeudXml n = document.Racine().PremierElement(u"n");
  EXPECT_EQ(n.Texte(), u"12<3>5") << "comments and nested elements are not the element's text";
  EXPECT_EQ(n.PremierEnfant().Texte(), u"1");
  EXPECT_EQ(n.PremierEnfant().Type(), TypeNoeudXml::Texte);
  EXPECT_EQ(document.Racine().Texte(), u"");
  EXPECT_EQ(document.Racine().PremierElement(u"Vide").Type(), TypeNoeudXml::Element)
      << "the instruction of the same name is not an element";
  EXPECT_FALSE(document.Racine().PremierElement(u"Absent"));
  EXPECT_EQ(document.Racine().DernierEnfant().Nom(), u"Vide");
  EXPECT_EQ(document.Racine().Parent().Type(), TypeNoeudXml::Document);
  EXPECT_FALSE(document.Noeud().Parent());
}

TEST(DocumentXml, LesAttributsSeLisentSeRemplacentEtSeSuppriment) {
  const TDocumentXml document = Charge("<R a='1' b='2'>t</R>");
  const TNoeudXml racine = document.Racine();
  EXPECT_EQ(racine.Attribut(u"a"), u"1");
  EXPECT_FALSE(racine.Attribut(u"c"));
  EXPECT_TRUE(racine.DefinirAttribut(u"a", u"3"));
  EXPECT_TRUE(racine.DefinirAttribut(u"c", u""));
  EXPECT_EQ(racine.Attribut(u"c"), u"") << "an empty attribute is still there";
  EXPECT_TRUE(racine.SupprimerAttribut(u"b"));
  EXPECT_FALSE(racine.SupprimerAttribut(u"b")) << "already gone";
  EXPECT_EQ(DescriptionXml(racine), "<R a=\"3\" c=\"\">t</R>");
  const TNoeudXml texte = racine.PremierEnfant();
  EXPECT_FALSE(texte.DefinirAttribut(u"a", u"1")) << "a text has no attributes";
  EXPECT_TRUE(texte.NomsAttributs().empty());
  EXPECT_FALSE(texte.Attribut(u"a"));
}

// What a DOM cannot hold is refused and changes nothing: a second root, a
// text beside the root, a child of a text, a grandchild removed as a child.
TEST(DocumentXml, CeQuiNePeutSeFaireNeChangeRien) {
  const TDocumentXml document = Charge("<R><a><b/></a>t</R>");
  const std::string avant = DescriptionXml(document.Noeud());
  EXPECT_FALSE(document.Noeud().AjouterElement(u"Autre")) << "a second root";
  EXPECT_FALSE(document.Noeud().AjouterTexte(u"x")) << "a text beside the root";
  const TNoeudXml texte = document.Racine().DernierEnfant();
  ASSERT_EQ(texte.Type(), TypeNoeudXml::Texte);
  EXPECT_FALSE(texte.AjouterElement(u"x")) << "a child of a text";
  EXPECT_FALSE(texte.AjouterTexte(u"x"));
  const TNoeudXml b = document.Racine().PremierElement(u"a").PremierElement(u"b");
  EXPECT_FALSE(document.Racine().SupprimerEnfant(b)) << "a grandchild is not a child";
  EXPECT_FALSE(document.Racine().SupprimerEnfant(TNoeudXml()));
  EXPECT_EQ(DescriptionXml(document.Noeud()), avant);

  const TNoeudXml nul;
  EXPECT_EQ(nul.Type(), TypeNoeudXml::Nul);
  EXPECT_FALSE(nul.AjouterElement(u"x"));
  EXPECT_FALSE(nul.PremierEnfant() || nul.Parent() || nul.Suivant() || nul.PremierElement(u"x"));
  EXPECT_EQ(nul.Nom(), u"");
  EXPECT_EQ(nul.Texte(), u"");
  EXPECT_FALSE(nul.DefinirAttribut(u"a", u"1"));
}

TEST(DocumentXml, SupprimerEtViderRetirentLesNoeuds) {
  TDocumentXml document = Charge("<R><a/><b>x</b><c/></R>");
  const TNoeudXml racine = document.Racine();
  EXPECT_TRUE(racine.SupprimerEnfant(racine.PremierElement(u"b")));
  EXPECT_EQ(DescriptionXml(racine), "<R><a></a><c></c></R>");
  document.Vider();
  EXPECT_FALSE(document.Racine());
  EXPECT_TRUE(document.Noeud().AjouterElement(u"Neuve")) << "an emptied document takes a root";
  EXPECT_EQ(DescriptionXml(document.Noeud()), "<Neuve></Neuve>");
}

TEST(DocumentXml, LesNoeudsSuiventLeDocumentDeplace) {
  TDocumentXml document = Charge("<R><a>1</a></R>");
  const TNoeudXml a = document.Racine().PremierElement(u"a");
  TNoeudXml copie = a;
  const TDocumentXml deplace = std::move(document);
  copie.AjouterElement(u"b");
  EXPECT_EQ(DescriptionXml(deplace.Noeud()), "<R><a>1<b></b></a></R>");
  TNoeudXml autre;
  autre = std::move(copie);
  EXPECT_EQ(autre.Nom(), u"a");
  EXPECT_FALSE(copie) << "a handle moved from is null";  // NOLINT(bugprone-use-after-move)
}

#ifdef _WIN32
// COM is entered by the first document of a thread; a thread that is already
// in a single-threaded apartment keeps it, and its documents still work.
TEST(DocumentXml, UnThreadDejaEnAppartementUniqueGardeSonModeEtSesDocuments) {
  bool lu = false;
  HRESULT mode = E_FAIL;
  std::thread([&] {
    const HRESULT entree = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
      TDocumentXml document;
      lu = document.Charger("<R><a>1</a></R>", 8) && document.Racine().Texte().empty();
    }
    // Asking again for the single-threaded apartment must still succeed.
    mode = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(mode)) ::CoUninitialize();
    if (SUCCEEDED(entree)) ::CoUninitialize();
  }).join();
  EXPECT_TRUE(lu) << "a document made in a single-threaded apartment does not work";
  EXPECT_EQ(mode, S_FALSE) << "the thread's apartment was changed";
}
#endif

TEST(DocumentXml, UnAutreThreadFaitSesPropresDocuments) {
  std::string description;
  std::thread([&] {
    TDocumentXml document;
    document.Noeud().AjouterElement(u"R").AjouterTexte(u"x");
    description = DescriptionXml(Charge(document.Texte()).Noeud());
  }).join();
  EXPECT_EQ(description, "<R>x</R>");
}

}  // namespace
}  // namespace kv::plateforme
