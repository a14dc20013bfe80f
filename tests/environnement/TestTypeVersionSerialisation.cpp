/*
 * Tests TypeVersion's two stored forms. Through a formatter, it is a signed count followed by one
 * cardinal per number. In XML, it is a TypeVersion element holding one Numero child per number.
 * The formatter tests first use a recording formatter, which keeps each value written with its
 * kind and counts those read, then a binary formatter over a memory stream cut at every length.
 * The XML tests cover the element's shape, rewriting over old elements, how Numero text is parsed,
 * and which nodes are refused; every failing read must leave the version it was called on
 * unchanged.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FormateurEnregistreur.h"
#include "commun/Format.h"
#include "environnement/TypeVersion.h"
#include "outils/DescriptionXml.h"
#include "outils/SurveillanceAllocations.h"
#include "serialisation/FluxMemoire.h"
#include "serialisation/FormateurBinaire.h"

namespace kv {
namespace {

using tests::TFormateurEnregistreur;
using TypeGenre = TFormateurEnregistreur::TypeGenre;
using TypeNumeros = TypeVersion::TypeNumeros;
using plateforme::TDocumentXml;
using plateforme::TNoeudXml;
using tests::DescriptionXml;

// Parses ATexte into a document; a failed load is reported as a test failure naming the text, and
// the document is returned either way.
TDocumentXml Charge(const std::string& ATexte) {
  TDocumentXml document;
  EXPECT_TRUE(document.Charger(ATexte, 64)) << ATexte;
  return document;
}

TEST(TypeVersionFormateur, EcritLeNombrePuisChaqueNumero) {
  TFormateurEnregistreur formateur;
  // Three numbers give the count as Entier 3, then each number as a Cardinal, from the largest
  // 32-bit value down to zero.
  TypeVersion{7, 4294967295u, 0}.Serialiser(formateur);
  const std::vector<TFormateurEnregistreur::TypeValeur> attendues = {
      {TypeGenre::Entier, 3},
      {TypeGenre::Cardinal, 7},
      {TypeGenre::Cardinal, 4294967295u},
      {TypeGenre::Cardinal, 0}};
  EXPECT_EQ(formateur.Valeurs, attendues);
}

TEST(TypeVersionFormateur, AllerRetour) {
  for (const TypeVersion& version : {TypeVersion{}, TypeVersion{0}, TypeVersion{1, 2, 3},
                                     TypeVersion{4294967295u, 0x80000000u}}) {
    TFormateurEnregistreur formateur;
    version.Serialiser(formateur);
    // Two copies written back to back let the second read prove the first consumed exactly its own
    // values; Lues equal to the size of Valeurs then shows nothing was left over.
    version.Serialiser(formateur);
    // Both start as {9}, so a read that merged with or kept old numbers would show in the
    // comparison.
    TypeVersion premiere{9};
    TypeVersion seconde{9};
    premiere.Deserialiser(formateur);
    seconde.Deserialiser(formateur);
    EXPECT_EQ(premiere, version);
    EXPECT_EQ(seconde, version) << "the first read stops where the second version starts";
    EXPECT_EQ(formateur.Lues, formateur.Valeurs.size());
  }
}

// A count that cannot be honest is refused before anything is read or
// allocated, and any failure leaves the version as it was.
TEST(TypeVersionFormateur, NombreRefuse) {
  struct TypeCas {
    const char* Nom;
    std::int32_t Nombre;
    std::size_t NumerosPresents;
  };
  // Each case writes the count, then NumerosPresents cardinals of 1. For example, "au-delà du
  // flux" claims 4 numbers but holds 3. Every case must be refused after reading only the count,
  // so Lues stays at 1.
  const TypeCas cas[] = {
      {"négatif", -1, 0},
      {"le plus négatif", INT32_MIN, 3},
      {"au-delà du flux", 4, 3},
      {"immense", INT32_MAX, 2},
  };
  for (const TypeCas& c : cas) {
    TFormateurEnregistreur formateur;
    formateur.EcrireEntier(c.Nombre);
    for (std::size_t i = 0; i < c.NumerosPresents; ++i) formateur.EcrireCardinal(1);
    TypeVersion version{5, 6};
    try {
      version.Deserialiser(formateur);
      ADD_FAILURE() << c.Nom;
    } catch (const ENumerosVersionInvalides& e) {
      EXPECT_EQ(e.Message(), u"Numéros de version invalides.") << c.Nom;
    }
    EXPECT_EQ(formateur.Lues, 1u) << c.Nom << ": no number read";
    EXPECT_EQ(version, (TypeVersion{5, 6})) << c.Nom;
  }
}

// A stream that claims far more than it holds: the count passes the check,
// the numbers run out, the formatter's error comes through, and what was
// reserved stays small.
TEST(TypeVersionFormateur, NombreMensongerSansGrandeAllocation) {
  TFormateurEnregistreur formateur;
  // Announcing 2^40 lets a count of INT32_MAX, about 2^31, through the size check; only two
  // cardinals follow, so the failure must come from reading past them.
  formateur.TailleAnnoncee = std::int64_t{1} << 40;
  formateur.EcrireEntier(INT32_MAX);
  formateur.EcrireCardinal(1);
  formateur.EcrireCardinal(2);
  TypeVersion version{5, 6};
  std::size_t plusGrande = 0;
  {
    const test::TSurveillanceAllocations surveillance;
    EXPECT_THROW(version.Deserialiser(formateur), tests::ELectureEnregistreur);
    // Read inside the block, while the monitor still watches the deserialization and nothing else.
    plusGrande = surveillance.PlusGrande();
  }
  // A largest single allocation of at most 64 KiB shows that no storage for two billion numbers
  // was reserved up front.
  EXPECT_LE(plusGrande, 64u * 1024) << "reserved ahead of the numbers read";
  // One count plus the two numbers present: the third read is the one that fails.
  EXPECT_EQ(formateur.Lues, 3u);
  EXPECT_EQ(version, (TypeVersion{5, 6}));
}

TEST(TypeVersionFormateur, GenreInattenduLaisseLaVersion) {
  TFormateurEnregistreur formateur;
  // Count 2 and one cardinal, then an Entier where the second Cardinal should be; the recorder
  // raises ELectureEnregistreur on that mismatch.
  formateur.EcrireEntier(2);
  formateur.EcrireCardinal(1);
  formateur.EcrireEntier(2);
  TypeVersion version{5};
  EXPECT_THROW(version.Deserialiser(formateur), tests::ELectureEnregistreur);
  EXPECT_EQ(version, TypeVersion{5});
}

// The same through the framework's binary formatter over memory: versions
// written one after the other come back in order, and a stream cut anywhere
// raises the formatter's read error instead of giving a shorter version.
TEST(TypeVersionFormateur, AllerRetourParLeFormateurBinaire) {
  const std::vector<TypeVersion> versions = {TypeVersion{}, TypeVersion{2024, 1, 2, 3},
                                             TypeVersion{4294967295u}};
  TFluxMemoire flux;
  {
    // The writer lives in its own block, which ends before the stream is rewound for reading.
    const auto ecrivain = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfEcriture);
    for (const TypeVersion& version : versions) version.Serialiser(*ecrivain);
  }
  // Rewound so the reader starts at the first version written.
  flux.SetPosition(0);
  const auto lecteur = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture);
  for (const TypeVersion& attendue : versions) {
    TypeVersion lue{9, 9};
    lue.Deserialiser(*lecteur);
    EXPECT_EQ(lue, attendue);
  }
  // Nothing may remain after the three versions, so each read stopped exactly at its end.
  EXPECT_EQ(flux.Restant(), 0);

  // Every prefix from 1 byte to one short of the whole stream is copied into its own memory
  // stream. Reading the three versions from it must raise, either at the cut or on a count the
  // rest cannot hold.
  for (std::int64_t coupe = 1; coupe < flux.GetTaille(); ++coupe) {
    std::vector<std::uint8_t> octets(static_cast<std::size_t>(coupe));
    flux.SetPosition(0);
    flux.Lire(octets.data(), octets.size());
    TFluxMemoire fluxCoupe(octets);
    const auto lecteurCoupe = Nouveau<TFormateurBinaire>(fluxCoupe, TypeSensFormateur::sfLecture);
    bool echec = false;
    try {
      for (std::size_t i = 0; i < versions.size(); ++i) {
        TypeVersion lue;
        lue.Deserialiser(*lecteurCoupe);
        EXPECT_EQ(lue, versions[i]) << "cut at " << coupe;
      }
    } catch (const EReadError&) {
      echec = true;
    } catch (const ENumerosVersionInvalides&) {
      echec = true;  // a count that the rest of the stream cannot hold
    }
    EXPECT_TRUE(echec) << "cut at " << coupe;
  }
}

TEST(TypeVersionXml, Forme) {
  TDocumentXml document;
  const TNoeudXml racine = document.Noeud().AjouterElement(u"Racine");
  racine.AjouterElement(u"Avant");
  // Numbers are written as unsigned decimal text, and the returned node is the new child itself.
  const TNoeudXml element = TypeVersion{1, 4294967295u, 0}.SerialiserDansXml(racine);
  const std::string attendu =
      "<TypeVersion><Numero>1</Numero><Numero>4294967295</Numero><Numero>0</Numero>"
      "</TypeVersion>";
  EXPECT_EQ(DescriptionXml(racine), "<Racine><Avant></Avant>" + attendu + "</Racine>");
  EXPECT_EQ(DescriptionXml(element), attendu) << "the element answered is the one written";
  // An empty version still writes an element, just one with no Numero children.
  EXPECT_EQ(DescriptionXml(TypeVersion{}.SerialiserDansXml(racine)), "<TypeVersion></TypeVersion>");
}

// Writing twice leaves one child: the first one found is replaced by a new one
// at the end.
TEST(TypeVersionXml, EcrireDeuxFoisLaisseUnSeulEnfant) {
  TDocumentXml document;
  const TNoeudXml racine = document.Noeud().AjouterElement(u"Racine");
  TypeVersion{1}.SerialiserDansXml(racine);
  racine.AjouterElement(u"Apres");
  TypeVersion{2, 3}.SerialiserDansXml(racine);
  // Apres now comes before TypeVersion: the old element was removed and the new one appended after
  // the other children, not put in its place.
  EXPECT_EQ(DescriptionXml(racine),
            "<Racine><Apres></Apres><TypeVersion><Numero>2</Numero><Numero>3</Numero>"
            "</TypeVersion></Racine>");
  TypeVersion relue;
  relue.DeserialiserDepuisXml(racine);
  EXPECT_EQ(relue, (TypeVersion{2, 3}));
}

// A node may come with several: writing leaves only the new one, which is
// what reading gives back, whichever of the old ones was readable.
TEST(TypeVersionXml, EcrireRemplaceChaqueEnfantVersion) {
  // The first document's second old element holds an unreadable number. The second holds three old
  // elements, one empty and one separated from the others by another element.
  for (const char* xml :
       {"<R><TypeVersion><Numero>1</Numero></TypeVersion><TypeVersion><Numero>x</Numero>"
        "</TypeVersion></R>",
        "<R><TypeVersion><Numero>1</Numero></TypeVersion><A/><TypeVersion><Numero>2</Numero>"
        "</TypeVersion><TypeVersion/></R>"}) {
    const TDocumentXml document = Charge(xml);
    TypeVersion{7, 8}.SerialiserDansXml(document.Racine());
    TypeVersion relue;
    EXPECT_NO_THROW(relue.DeserialiserDepuisXml(document.Racine()))
        << "an old version element left in front is read instead of the new one: " << xml;
    EXPECT_EQ(relue, (TypeVersion{7, 8}))
        << "the version read back is not the one written: " << xml;
    // The first and last positions of the opening tag agree only when it appears at most once.
    EXPECT_EQ(DescriptionXml(document.Racine()).find("<TypeVersion>"),
              DescriptionXml(document.Racine()).rfind("<TypeVersion>"))
        << "more than one version element left: " << DescriptionXml(document.Racine());
  }
}

TEST(TypeVersionXml, AllerRetour) {
  for (const TypeVersion& version : {TypeVersion{}, TypeVersion{0}, TypeVersion{1, 2, 3},
                                     TypeVersion{4294967295u, 2147483648u, 2147483647u}}) {
    TDocumentXml document;
    version.SerialiserDansXml(document.Noeud().AjouterElement(u"Racine"));
    // Through the text of the document, as a file would keep it.
    const std::string texte = document.Texte();
    const TDocumentXml relu = Charge(texte);
    // Starting from {9, 9} shows that reading replaces every number rather than adding to them.
    TypeVersion lue{9, 9};
    lue.DeserialiserDepuisXml(relu.Racine());
    EXPECT_EQ(lue, version) << texte;
  }
}

TEST(TypeVersionXml, LectureDesNumeros) {
  struct TypeCas {
    const char* Texte;
    std::uint32_t Attendu;
  };
  // Signed 32-bit text is taken modulo 2^32: -1 gives 4294967295 and -2147483648 gives 2147483648.
  // Leading zeros, a plus sign, surrounding whitespace and CDATA are accepted.
  const TypeCas cas[] = {
      {"0", 0},
      {"-1", 4294967295u},
      {"-2147483648", 2147483648u},
      {"2147483647", 2147483647u},
      {"2147483648", 2147483648u},
      {"4294967295", 4294967295u},
      {"007", 7},
      {"+3", 3},
      {"-0", 0},
      {" \n 12\t", 12},
      {"<![CDATA[42]]>", 42},
  };
  for (const TypeCas& c : cas) {
    const std::string xml =
        std::string("<R><TypeVersion><Numero>") + c.Texte + "</Numero></TypeVersion></R>";
    TypeVersion version;
    version.DeserialiserDepuisXml(Charge(xml).Racine());
    EXPECT_EQ(version, TypeVersion{c.Attendu}) << xml;
  }
}

TEST(TypeVersionXml, NumeroQuiNEstPasUnEntier) {
  // Refused: empty text, letters, decimals, hex, a space after the sign, two numbers, a lone sign,
  // and values outside -2147483648 to 4294967295, such as 4294967296 or -2147483649.
  for (const char* texte : {"", "abc", "1.5", "12a", "0x10", "- 1", "1 2", "+", "4294967296",
                            "-2147483649", "99999999999999999999999"}) {
    const std::string xml = std::string("<R><TypeVersion><Numero>7</Numero><Numero>") + texte +
                            "</Numero></TypeVersion></R>";
    const TDocumentXml document = Charge(xml);
    // The first Numero, 7, is valid, yet the version must stay {5}: nothing is kept from a read
    // that fails partway.
    TypeVersion version{5};
    try {
      version.DeserialiserDepuisXml(document.Racine());
      ADD_FAILURE() << xml;
    } catch (const EConvertError& e) {
      const std::u16string attendu =
          u"'" + std::u16string(texte, texte + std::char_traits<char>::length(texte)) +
          u"' n'est pas un numéro de version valide : un entier de -2147483648 à 4294967295 est "
          u"attendu.";
      // The message quotes the text exactly as it stood in the element.
      EXPECT_EQ(e.Message(), attendu) << xml;
    }
    EXPECT_EQ(version, TypeVersion{5}) << xml;
  }
}

TEST(TypeVersionXml, ElementsConsideres) {
  struct TypeCas {
    const char* Xml;
    TypeNumeros Attendu;
  };
  const TypeCas cas[] = {
      {"<R/>", {}},
      {"<R><Autre><Numero>1</Numero></Autre></R>", {}},
      {"<R><TypeVersion/></R>", {}},
      // Only the first TypeVersion is read, and only its Numero elements.
      {"<R><TypeVersion><Numero>1</Numero></TypeVersion><TypeVersion><Numero>2</Numero>"
       "</TypeVersion></R>",
       {1}},
      {"<R><TypeVersion><!-- c --><Autre>8</Autre><Numero>3</Numero>texte<Numero>4</Numero>"
       "</TypeVersion></R>",
       {3, 4}},
      // A comment inside a number does not cut it in two.
      {"<R><TypeVersion><Numero>1<!-- c -->2</Numero></TypeVersion></R>", {12}},
      // Nested elements are not the number's own text.
      {"<R><TypeVersion><Numero>5<b>6</b></Numero></TypeVersion></R>", {5}},
  };
  for (const TypeCas& c : cas) {
    // Starting from {9} means that when no TypeVersion or no Numero is found, the numbers must end
    // up empty rather than kept.
    TypeVersion version{9};
    version.DeserialiserDepuisXml(Charge(c.Xml).Racine());
    EXPECT_EQ(version.Numeros, c.Attendu) << c.Xml;
  }
}

TEST(TypeVersionXml, NoeudsQuiNePeuventServir) {
  TypeVersion version{1};
  // A default-constructed node is refused for both writing and reading.
  EXPECT_THROW(version.SerialiserDansXml(TNoeudXml()), EArgumentInvalide);
  EXPECT_THROW(version.DeserialiserDepuisXml(TNoeudXml()), EArgumentInvalide);
  TDocumentXml document;
  const TNoeudXml texte = document.Noeud().AjouterElement(u"R").AjouterTexte(u"x");
  // A text node cannot take a child element; the refusal leaves the document as it was.
  EXPECT_THROW(version.SerialiserDansXml(texte), EArgumentInvalide);
  EXPECT_EQ(DescriptionXml(document.Noeud()), "<R>x</R>");
  // A document has one root: another cannot take its place beside it.
  EXPECT_THROW(version.SerialiserDansXml(document.Noeud()), EArgumentInvalide);
  EXPECT_EQ(DescriptionXml(document.Noeud()), "<R>x</R>");
}

}  // namespace
}  // namespace kv
