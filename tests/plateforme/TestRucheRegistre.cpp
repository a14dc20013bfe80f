// The text form of a hive, without files.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "plateforme/RucheRegistre.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

using namespace std::string_literals;
using TypeNoms = std::vector<std::u16string>;

// A string value, with the number field left at 0.
TValeurRegistre Chaine(std::u16string ATexte) {
  return {TypeValeurRegistre::tvChaine, std::move(ATexte), 0};
}

// A key path of ANiveaux names of ALongueur letters, as the file writes it.
std::string CheminEcrit(std::size_t ANiveaux, std::size_t ALongueur = 1) {
  std::string chemin;
  for (std::size_t i = 0; i < ANiveaux; ++i) {
    // Inside the file's quoted strings, a backslash is written twice. CheminEcrit(3) is therefore
    // k\\k\\k in the file, read back as the path k\k\k.
    if (i > 0) chemin += "\\\\";
    chemin += std::string(ALongueur, 'k');
  }
  return chemin;
}

std::string RucheAvecCle(const std::string& ACheminEcrit) {
  return "kvr 1\n[\"" + ACheminEcrit + "\"]\n";
}

std::string RucheAvecValeur(std::size_t ALongueurNom) {
  return "kvr 1\n[\"a\"]\n\"" + std::string(ALongueurNom, 'v') + "\" = entier32 1\n";
}

// ANombre keys side by side under the root.
std::string RucheLarge(std::size_t ANombre) {
  std::string texte = "kvr 1\n";
  // Key i sits on line i + 2. For NombreMaxCles keys, the last one is on line NombreMaxCles + 1,
  // the line the error is expected on.
  for (std::size_t i = 0; i < ANombre; ++i) texte += "[\"" + std::to_string(i) + "\"]\n";
  return texte;
}

TypeNoms NomsValeurs(const TCleRuche& ACle) {
  TypeNoms noms;
  // Names are gathered in stored order, and that order is part of what the tests compare.
  for (const TValeurNommee& valeur : ACle.Valeurs) noms.push_back(valeur.Nom);
  return noms;
}

TypeNoms NomsSousCles(const TCleRuche& ACle) {
  TypeNoms noms;
  for (const TCleRuche& sousCle : ACle.SousCles) noms.push_back(sousCle.Nom);
  return noms;
}

// What a person reads in the file: a key without values has a line of its own
// only when it has no sub-keys either.
TEST(TexteRucheRegistre, UneLigneParCleEtParValeur) {
  TCleRuche racine;
  std::size_t crees = 0;
  // "Vide" is created with no values and no sub-keys, so it must still get a line of its own.
  TrouverOuCreerCle(racine, {u"Software", u"Vide"}, crees);
  TCleRuche& korvel = TrouverOuCreerCle(racine, {u"Software", u"Korvel"}, crees);
  korvel.Ecrire(u"Chemin", {TypeValeurRegistre::tvChaineExtensible, u"%HOME%\\x", 0});
  // The text is not used by a number value and must not be printed.
  korvel.Ecrire(u"Essais", {TypeValeurRegistre::tvEntier32, u"ignoré", 3});
  // The quotes in the name and the newline, control unit, lone surrogate and non-ASCII characters
  // in the value each test a different escape.
  korvel.Ecrire(u"Nom \"cité\"", Chaine(u"a\nb\x01\xD800\u00E9\U0001F600"));
  racine.Ecrire(u"", Chaine(u""));

  EXPECT_EQ(
      TexteRuche(racine),
      "kvr 1\n"
      "[\"\"]\n"
      "\"\" = chaine \"\"\n"
      "[\"Software\\\\Vide\"]\n"
      "[\"Software\\\\Korvel\"]\n"
      "\"Chemin\" = extensible \"%HOME%\\\\x\"\n"
      "\"Essais\" = entier32 3\n"
      "\"Nom \\\"cit\xC3\xA9\\\"\" = chaine \"a\\nb\\u{1}\\u{D800}\xC3\xA9\xF0\x9F\x98\x80\"\n");

  // Parsing the printed text must give back the same keys and values, in the order they were
  // created.
  const TCleRuche relue = AnalyserRuche(TexteRuche(racine), u"/r/registre.kvr");
  EXPECT_EQ(NomsSousCles(relue), TypeNoms{u"Software"});
  EXPECT_EQ(NomsSousCles(*TrouverCle(relue, {u"Software"})), (TypeNoms{u"Vide", u"Korvel"}));
  EXPECT_EQ(NomsValeurs(*TrouverCle(relue, {u"Software", u"Korvel"})),
            (TypeNoms{u"Chemin", u"Essais", u"Nom \"cit\u00E9\""}));
}

// Written by hand: comments, blank lines, CR LF, free spacing, escapes the
// printer does not use, a key named twice and parents named after children.
TEST(AnalyserRucheRegistre, LitUneRucheEcriteALaMain) {
  const std::string texte =
      "kvr 1\r\n"
      "# commentaire\r\n"
      "\r\n"
      "   [ \"\\\\Software\\\\Korvel\\\\\" ]  \r\n"
      "\t\"A\"\t=\tchaine\t\"x\\u{41}\\u{1f600}\\u{d800}\\u{0}\"\r\n"
      "\"B\"=entier32 0042\n"
      "  # \"C\" = chaine \"commentaire\"\n"
      "[\"\"]\n"
      "\"\" = extensible \"\"\n"
      "[\"software\\\\KORVEL\\\\Sous\"]\n"
      "[\"SOFTWARE\\\\korvel\"]\n"
      "\"C\" = chaine \"apr\xC3\xA8s\"";

  const TCleRuche racine = AnalyserRuche(texte, u"/r/registre.kvr");
  // The root gets its value from the [""] block.
  EXPECT_EQ(NomsValeurs(racine), TypeNoms{u""});
  EXPECT_EQ(*racine.Valeur(u""), (TValeurRegistre{TypeValeurRegistre::tvChaineExtensible, u"", 0}));
  EXPECT_EQ(NomsSousCles(racine), TypeNoms{u"Software"});
  const TCleRuche* korvel = TrouverCle(racine, {u"software", u"korvel"});
  ASSERT_NE(korvel, nullptr);
  EXPECT_EQ(korvel->Nom, u"Korvel");
  EXPECT_EQ(NomsValeurs(*korvel), (TypeNoms{u"A", u"B", u"C"}));
  EXPECT_EQ(*korvel->Valeur(u"a"), Chaine(u"xA\U0001F600\xD800\0"s));
  // Leading zeros are accepted: 0042 reads as 42.
  EXPECT_EQ(*korvel->Valeur(u"b"), (TValeurRegistre{TypeValeurRegistre::tvEntier32, u"", 42}));
  EXPECT_EQ(*korvel->Valeur(u"c"), Chaine(u"apr\u00E8s"));
  // "Sous" was declared through a path before its parent's second naming, and still lands under
  // the one merged key.
  EXPECT_EQ(NomsSousCles(*korvel), TypeNoms{u"Sous"});
}

struct TypeCasChemin {
  std::u16string Chemin;
  // nullopt means the path must be refused.
  std::optional<TypeNoms> Attendu;
};

class CheminCleRegistre : public testing::TestWithParam<TypeCasChemin> {};

TEST_P(CheminCleRegistre, SeDecoupeAuxBarresObliquesInverses) {
  EXPECT_EQ(DecouperCheminCle(GetParam().Chemin), GetParam().Attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, CheminCleRegistre,
    testing::Values(TypeCasChemin{u"", TypeNoms{}}, TypeCasChemin{u"\\", TypeNoms{}},
                    TypeCasChemin{u"\\\\\\", TypeNoms{}}, TypeCasChemin{u"a", TypeNoms{u"a"}},
                    TypeCasChemin{u"\\Software\\Korvel\\X\\",
                                  TypeNoms{u"Software", u"Korvel", u"X"}},
                    TypeCasChemin{u"\\\\a\\b\\\\", TypeNoms{u"a", u"b"}},
                    TypeCasChemin{u"a/b\\ c.\\..", TypeNoms{u"a/b", u" c.", u".."}},
                    TypeCasChemin{u"a\\\\b", std::nullopt},
                    TypeCasChemin{u"\\a\\\\\\b\\", std::nullopt}));

struct TypeCasCorrompu {
  std::string Texte;
  // This is counted from 1 for the first line of the text.
  int Ligne;
  std::string Raison;  // a part of the reason given
};

class RucheRegistreCorrompue : public testing::TestWithParam<TypeCasCorrompu> {};

TEST_P(RucheRegistreCorrompue, NommeLeFichierEtLaLigne) {
  // A different exception type is not caught here and fails the test on its own.
  try {
    AnalyserRuche(GetParam().Texte, u"/r/registre.kvr");
    ADD_FAILURE() << "aucune erreur";
  } catch (const ERegistreCorrompu& erreur) {
    const std::string message = VersUtf8(erreur.Message());
    // The message must name the file and the line in this exact form. The reason is then only
    // looked for as a fragment, anywhere in the message.
    const std::string attendu = "\xC2\xAB /r/registre.kvr \xC2\xBB est illisible, ligne " +
                                std::to_string(GetParam().Ligne) + " : ";
    EXPECT_NE(message.find(attendu), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().Raison), std::string::npos) << message;
  }
}

// Each case holds one fault on the given line. They include a wrong version line, or one preceded
// by a byte-order mark or a blank line; a value before any key; unterminated or unopened strings;
// trailing text, including a bare CR before CR LF; an empty name inside a path; an unread type;
// numbers out of range, negative or missing; bad escapes and invalid UTF-8; and a value named
// twice without regard to case, reported at its second line.
INSTANTIATE_TEST_SUITE_P(
    Cas, RucheRegistreCorrompue,
    testing::Values(
        TypeCasCorrompu{"kvr 2\n", 1, "kvr 1"},
        // A byte-order mark is not part of the format.
        TypeCasCorrompu{"\xEF\xBB\xBFkvr 1\n", 1, "kvr 1"},
        // Only a file without a single byte is an empty hive.
        TypeCasCorrompu{"\n", 1, "kvr 1"},
        TypeCasCorrompu{"kvr 1\n\"v\" = chaine \"x\"\n", 2, "avant la premi"},
        TypeCasCorrompu{"kvr 1\n[\"a\"]\n\"v\" = chaine \"x\n", 3, "guillemet fermant"},
        TypeCasCorrompu{"kvr 1\n[\"a\"]\n\"v\" = chaine \"x\\\"\n", 3, "guillemet fermant"},
        TypeCasCorrompu{"kvr 1\n[\"a\"]\nv = chaine \"x\"\n", 3, "guillemet ouvrant"},
        TypeCasCorrompu{"kvr 1\n[\"a\"]\n\"v\" chaine \"x\"\n", 3, "\xC2\xAB = \xC2\xBB attendu"},
        TypeCasCorrompu{"kvr 1\n[\"a\"\n", 2, "\xC2\xAB ] \xC2\xBB attendu"},
        TypeCasCorrompu{"kvr 1\n[\"a\"] x\n", 2, "en trop"},
        TypeCasCorrompu{"kvr 1\n[\"a\"]\n\"v\" = chaine \"x\" \"y\"\n", 3, "en trop"},
        TypeCasCorrompu{"kvr 1\n[\"a\"]\r\r\n", 2, "en trop"},
        TypeCasCorrompu{"kvr 1\n[\"a\\\\\\\\b\"]\n", 2, "nom vide"},
        TypeCasCorrompu{"kvr 1\n[\"a\"]\n\"v\" = binaire \"00\"\n", 3, "binaire"},
        TypeCasCorrompu{"kvr 1\n[\"a\"]\n\"v\" = entier32 4294967296\n", 3, "4294967295"},
        TypeCasCorrompu{"kvr 1\n[\"a\"]\n\"v\" = entier32 -1\n", 3, "4294967295"},
        TypeCasCorrompu{"kvr 1\n[\"a\"]\n\"v\" = entier32\n", 3, "4294967295"},
        TypeCasCorrompu{"kvr 1\n[\"a\"]\n\"v\" = chaine \"\\q\"\n", 3, "chappement"},
        TypeCasCorrompu{"kvr 1\n[\"a\"]\n\"v\" = chaine \"\\u{110000}\"\n", 3, "10FFFF"},
        TypeCasCorrompu{"kvr 1\n[\"a\"]\n\"v\" = chaine \"\\u{}\"\n", 3, "10FFFF"},
        TypeCasCorrompu{"kvr 1\n[\"a\"]\n\"v\" = chaine \"\\u41\"\n", 3, "\xC2\xAB { \xC2\xBB"},
        TypeCasCorrompu{"kvr 1\n[\"a\"]\n\"v\" = chaine \"\xFF\"\n", 3, "UTF-8"},
        TypeCasCorrompu{"kvr 1\n[\"a\"]\n\"V\" = entier32 1\n\n\"v\" = entier32 2\n", 5,
                        "\xC2\xAB v \xC2\xBB est d\xC3\xA9j\xC3\xA0"},
        // The registry's own limits, and the count of keys of this stand-in.
        TypeCasCorrompu{RucheAvecCle(CheminEcrit(513)), 2, "512 niveaux"},
        TypeCasCorrompu{RucheAvecCle(CheminEcrit(1000000)), 2, "512 niveaux"},
        TypeCasCorrompu{RucheAvecCle(CheminEcrit(2, 256)), 2, "255 caract"},
        TypeCasCorrompu{RucheAvecValeur(16384), 3, "16383 caract"},
        TypeCasCorrompu{RucheLarge(NombreMaxCles), NombreMaxCles + 1, "65536 cl"}));

// Exactly at the limits, a hive reads and writes back unchanged.
TEST(AnalyserRucheRegistre, UneRucheAuxLimitesSeLitEtSEcrit) {
  // These texts sit exactly at the limits. They are also chosen so the printer's output equals the
  // input: only the deepest key of the chain gets a line, since its parents have sub-keys and no
  // values.
  for (const std::string& texte : {RucheAvecCle(CheminEcrit(512, 255)), RucheAvecValeur(16383),
                                   RucheLarge(NombreMaxCles - 1)}) {
    const TCleRuche racine = AnalyserRuche(texte, u"/r/registre.kvr");
    EXPECT_EQ(TexteRuche(racine), texte) << "a hive within the limits was changed";
  }
}

// Names are lower-cased once and found through an index: before, each lookup
// lower-cased every name it passed, and 20,000 values took seconds.
TEST(AnalyserRucheRegistre, DesMilliersDeValeursSeLisentEnTempsLineaire) {
  constexpr std::size_t Nombre = 20000;
  std::string texte = "kvr 1\n[\"a\"]\n";
  for (std::size_t i = 0; i < Nombre; ++i) {
    texte += "\"Valeur" + std::to_string(i) + "\" = entier32 " + std::to_string(i) + "\n";
  }
  const auto debut = std::chrono::steady_clock::now();
  // The timing covers both the parsing and the 20000 lookups below.
  const TCleRuche racine = AnalyserRuche(texte, u"/r/registre.kvr");
  const TCleRuche* cle = TrouverCle(racine, {u"A"});
  ASSERT_NE(cle, nullptr);
  for (std::size_t i = 0; i < Nombre; ++i) {
    // The name is looked up in upper case, while the file writes it as "Valeur".
    const TValeurRegistre* valeur = cle->Valeur(u"VALEUR" + DepuisUtf8(std::to_string(i)));
    ASSERT_NE(valeur, nullptr) << "value " << i << " not found without regard to case";
    // Each value was written with its own index as its number. A match here shows the lookup found
    // the right entry, not just some entry.
    EXPECT_EQ(valeur->Nombre, i) << "value " << i << " found at the wrong place";
  }
  // Three seconds leaves room for linear work on 20000 values. Work that grows with the square of
  // the count would not fit.
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(3))
      << "reading and looking up the values grew faster than their number";
}

// Removing a value renumbers the ones after it: lookups still find each one.
TEST(AnalyserRucheRegistre, UneValeurSupprimeeNeDecalePasLesAutres) {
  TCleRuche cle;
  for (const char16_t* nom : {u"a", u"B", u"c"}) cle.Ecrire(nom, Chaine(nom));
  // The name is removed under another case. Lookups for the values after it must still land on the
  // right entries.
  EXPECT_TRUE(cle.Supprimer(u"A"));
  EXPECT_EQ(cle.Valeur(u"a"), nullptr) << "the removed value is still found";
  ASSERT_NE(cle.Valeur(u"b"), nullptr);
  EXPECT_EQ(*cle.Valeur(u"b"), Chaine(u"B")) << "the index was not renumbered";
  EXPECT_EQ(*cle.Valeur(u"C"), Chaine(u"c")) << "the index was not renumbered";
  cle.Ecrire(u"A", Chaine(u"neuf"));
  // A name added back is appended at the end, with the case of its new write.
  EXPECT_EQ(NomsValeurs(cle), (TypeNoms{u"B", u"c", u"A"}));
}

}  // namespace
}  // namespace kv::plateforme
