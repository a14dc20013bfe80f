/*
 * Tests the locale layer: locale names and numeric identifiers convert both ways, and the user's
 * locale comes from LC_ALL, LC_COLLATE and LANG on POSIX or from the system setting on Windows.
 * Each failure must set the system's last error without writing to the caller's buffer.
 * TypeEnvironnementLocale sets the three variables for one case, and Nom turns an identifier into
 * its name through a fixed buffer. The expected error codes, and the identifiers and names each
 * platform refuses, differ by platform.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "outils/VariableTemporaire.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/Locales.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

using TVariable = tests::TVariableTemporaire;
using TValeur = std::optional<std::string>;

// The variables that name the user's locale, set for one test.
struct TypeEnvironnementLocale {
  TVariable Tout;
  TVariable Collation;
  TVariable Langue;
  // An empty optional stands for a variable left unset, which is not the same as one set to the
  // empty string.
  TypeEnvironnementLocale(TValeur ATout, TValeur ACollation, TValeur ALangue)
      : Tout("LC_ALL", ATout), Collation("LC_COLLATE", ACollation), Langue("LANG", ALangue) {}
};

// Only ASCII letters change, which is enough for tags such as "fr-FR" to be compared without
// regard to case.
std::u16string EnMajusculesAscii(std::u16string ATexte) {
  for (char16_t& c : ATexte) {
    if (c >= u'a' && c <= u'z') c -= u'a' - u'A';
  }
  return ATexte;
}

std::u16string Nom(std::uint32_t ALcid) {
  char16_t tampon[LongueurMaxNomLocale];
  const int longueur = NomLocaleDepuisIdentifiant(ALcid, tampon);
  // The count returned includes the terminating zero, so "fr-FR" gives 6 and a string of 5 units;
  // 0 means failure and shows as "<echec>".
  return longueur > 0 ? std::u16string(tampon, longueur - 1) : u"<echec>";
}

TEST(Locales, NomUtilisateurDepuisLEnvironnement) {
#ifdef _WIN32
  GTEST_SKIP() << "the user's locale is the system's setting, not LC_ALL, LC_COLLATE or LANG";
#endif
  const TValeur absent;
  // LC_ALL wins over LC_COLLATE, which wins over LANG, and an empty value counts as unset, so {"",
  // "", "nb_NO.UTF-8"} gives nb-NO. The codeset and the '@' part are dropped, and '_' becomes '-'
  // with the case kept, so "FR_fr.utf8" gives "FR-fr" yet 0x040C. C, POSIX and C.UTF-8 mean the
  // invariant locale even from LC_ALL, and a valid name with no identifier, such as "ja", reports
  // IdLocalePersonnalisee.
  struct TypeCas {
    TValeur Tout, Collation, Langue;
    std::u16string Nom;
    std::uint32_t Identifiant;
  } const cas[] = {
      {absent, absent, absent, u"", IdLocaleInvariante},
      {absent, absent, "fr_FR.UTF-8@euro", u"fr-FR", 0x040C},
      {absent, absent, "de_CH", u"de-CH", 0x0807},
      {"it_IT.UTF-8", "pt_BR.UTF-8", "fr_FR.UTF-8", u"it-IT", 0x0410},
      {absent, "pt_BR.UTF-8", "fr_FR.UTF-8", u"pt-BR", 0x0416},
      {"", "", "nb_NO.UTF-8", u"nb-NO", 0x0414},
      {"", absent, "", u"", IdLocaleInvariante},
      {absent, absent, "C", u"", IdLocaleInvariante},
      {absent, absent, "POSIX", u"", IdLocaleInvariante},
      {absent, absent, "C.UTF-8", u"", IdLocaleInvariante},
      {"C.UTF-8", absent, "fr_FR.UTF-8", u"", IdLocaleInvariante},
      {absent, absent, "sr_RS@latin", u"sr-RS", IdLocalePersonnalisee},
      {absent, absent, "FR_fr.utf8", u"FR-fr", 0x040C},
      {absent, absent, "ja", u"ja", IdLocalePersonnalisee},
      // Not a locale name: a path, a non-ASCII byte, a name too long to hold.
      {absent, absent, "/usr/lib/locale/x", u"", IdLocaleInvariante},
      {absent, absent, "fr_FR\xC3\xA9", u"", IdLocaleInvariante},
      {absent, absent, std::string(LongueurMaxNomLocale, 'a'), u"", IdLocaleInvariante},
  };
  for (const TypeCas& c : cas) {
    SCOPED_TRACE(c.Tout.value_or("-") + " " + c.Collation.value_or("-") + " " +
                 c.Langue.value_or("-"));
    const TypeEnvironnementLocale environnement(c.Tout, c.Collation, c.Langue);
    EXPECT_EQ(NomLocaleUtilisateur(), c.Nom);
    EXPECT_EQ(IdLocaleUtilisateur(), c.Identifiant);
    // The defaults all name the user's locale.
    for (const std::uint32_t defaut :
         {IdLocaleUtilisateurParDefaut, IdLocaleSystemeParDefaut, IdLocalePersonnalisee}) {
      // Under every environment the three default identifiers resolve to the user's name, which is
      // the empty one when it is invariant.
      EXPECT_EQ(Nom(defaut), c.Nom);
    }
  }
}

// Walks the whole table of known locales: no identifier or name appears twice, with names compared
// in upper case. Each name has the five-unit language-dash-territory shape and converts to its
// identifier and back, and the lookup ignores case.
TEST(Locales, ChaqueNomRameneASonIdentifiant) {
  std::set<std::uint32_t> identifiants;
  std::set<std::u16string> noms;
  ASSERT_GE(LocalesConnues().size(), 25u);
  for (const TypeLocaleConnue& locale : LocalesConnues()) {
    const std::u16string nom(locale.Nom);
    SCOPED_TRACE(VersUtf8(nom));
    EXPECT_TRUE(identifiants.insert(locale.Identifiant).second) << "identifier listed twice";
    EXPECT_TRUE(noms.insert(EnMajusculesAscii(nom)).second) << "name listed twice";
    // Language and territory, as the user's tag is written.
    ASSERT_EQ(nom.size(), 5u);
    EXPECT_TRUE(nom[0] >= u'a' && nom[0] <= u'z' && nom[2] == u'-' && nom[3] >= u'A' &&
                nom[3] <= u'Z');
    EXPECT_EQ(Nom(locale.Identifiant), nom);
    EXPECT_EQ(IdentifiantDepuisNomLocale(nom), locale.Identifiant);
    EXPECT_EQ(IdentifiantDepuisNomLocale(EnMajusculesAscii(nom)), locale.Identifiant);
  }
}

TEST(Locales, IdentifiantsBienConnus) {
  struct TypeCas {
    std::uint32_t Identifiant;
    std::u16string_view Nom;
  } const cas[] = {
      {0x040C, u"fr-FR"}, {0x080C, u"fr-BE"}, {0x0C0C, u"fr-CA"}, {0x100C, u"fr-CH"},
      {0x0407, u"de-DE"}, {0x0807, u"de-CH"}, {0x0C07, u"de-AT"}, {0x0409, u"en-US"},
      {0x0809, u"en-GB"}, {0x0C0A, u"es-ES"}, {0x0410, u"it-IT"}, {0x0413, u"nl-NL"},
      {0x0816, u"pt-PT"}, {0x0416, u"pt-BR"}, {0x041D, u"sv-SE"}, {0x0406, u"da-DK"},
      {0x0414, u"nb-NO"}, {0x040B, u"fi-FI"}, {0x0415, u"pl-PL"}, {0x0405, u"cs-CZ"},
      {0x0419, u"ru-RU"}, {0x0411, u"ja-JP"}, {0x0804, u"zh-CN"}, {0x0412, u"ko-KR"},
      {0x041F, u"tr-TR"},
  };
  for (const TypeCas& c : cas) {
    EXPECT_EQ(Nom(c.Identifiant), c.Nom) << std::hex << c.Identifiant;
  }
  // Name lookup ignores case, and the empty name and the invariant identifier map onto each other.
  EXPECT_EQ(IdentifiantDepuisNomLocale(u"FR-fr"), 0x040Cu);
  EXPECT_EQ(IdentifiantDepuisNomLocale(u""), IdLocaleInvariante);
  EXPECT_EQ(Nom(IdLocaleInvariante), u"");
}

// The system's codes for an unknown locale and for a buffer too small.
#ifdef _WIN32
constexpr int ErreurInconnue = 87;    // ERROR_INVALID_PARAMETER
constexpr int ErreurTampon = 122;     // ERROR_INSUFFICIENT_BUFFER
// Windows has identifiers for neutral names and for the zero identifier.
constexpr std::uint32_t IdentifiantsInconnus[] = {0x1234u, 0x040Cu | 0x10000u, 0xFFFFFFFFu};
constexpr const char16_t* NomsInconnus[] = {u"xx-XX", u"fr-FR-x", u"fr-FR.UTF-8"};
#else
constexpr int ErreurInconnue = EINVAL;
constexpr int ErreurTampon = ERANGE;
// On POSIX the zero identifier, 0x0001 and a language without territory such as "fr" are unknown.
// On both platforms a known identifier with a bit above the low 16 set is refused, as are names
// with an extra part or a codeset.
constexpr std::uint32_t IdentifiantsInconnus[] = {0x0000u, 0x0001u, 0x1234u, 0x040Cu | 0x10000u,
                                                  0xFFFFFFFFu};
constexpr const char16_t* NomsInconnus[] = {u"xx-XX", u"fr", u"fr-FR-x", u"fr-FR.UTF-8"};
#endif

TEST(Locales, EchecsPosentLErreurSysteme) {
#ifndef _WIN32
  // LANG alone fixes the user's name to "fr-FR", five units plus the terminating zero, which the
  // buffer-size cases rely on.
  const TypeEnvironnementLocale environnement(std::nullopt, std::nullopt, "fr_FR.UTF-8");
#endif
  char16_t tampon[LongueurMaxNomLocale];
  for (const std::uint32_t inconnu : IdentifiantsInconnus) {
    DefinirDerniereErreurSysteme(0);
    EXPECT_EQ(NomLocaleDepuisIdentifiant(inconnu, tampon), 0) << std::hex << inconnu << " known";
    EXPECT_EQ(DerniereErreurSysteme(), ErreurInconnue) << std::hex << inconnu;
  }
  for (const char16_t* inconnu : NomsInconnus) {
    DefinirDerniereErreurSysteme(0);
    EXPECT_EQ(IdentifiantDepuisNomLocale(inconnu), 0u) << VersUtf8(inconnu) << " known";
    EXPECT_EQ(DerniereErreurSysteme(), ErreurInconnue) << VersUtf8(inconnu);
  }
  // "fr-FR" needs six units with its zero, the invariant name one; so does
  // the user's ("fr-FR" here, language and territory on Windows).
  struct TypeCas {
    std::uint32_t Identifiant;
    std::size_t Taille;
    int Resultat;
  } const cas[] = {
      {0x040C, 6, 6},
      {0x040C, 5, 0},
      {0x040C, 0, 0},
      {IdLocaleUtilisateurParDefaut, 5, 0},
      {IdLocaleInvariante, 1, 1},
      {IdLocaleInvariante, 0, 0},
  };
  for (const TypeCas& c : cas) {
    SCOPED_TRACE(testing::Message() << std::hex << c.Identifiant << " in " << c.Taille);
    // The buffer is filled with '?' so that any write made before a failure shows in the check
    // below.
    std::fill(std::begin(tampon), std::end(tampon), u'?');
    DefinirDerniereErreurSysteme(0);
    // The span hands over only the first Taille units, so "fr-FR" in 5 fails for want of room for
    // its zero, while the invariant name fits in 1.
    EXPECT_EQ(NomLocaleDepuisIdentifiant(c.Identifiant, std::span(tampon, c.Taille)), c.Resultat);
    if (c.Resultat == 0) {
      EXPECT_EQ(DerniereErreurSysteme(), ErreurTampon) << "error of a buffer too small";
      EXPECT_TRUE(std::ranges::all_of(tampon, [](char16_t u) { return u == u'?'; }))
          << "written on failure";
    } else {
      EXPECT_EQ(tampon[c.Resultat - 1], u'\0') << "no terminating zero";
    }
  }
}

#ifdef _WIN32
// The user's locale is the system's: the defaults and the identifier of a
// locale without one of its own name it, and it names itself back.
TEST(Locales, LocaleUtilisateurDuSysteme) {
  const std::u16string nom = NomLocaleUtilisateur();
  EXPECT_TRUE(EstNomLocaleValide(nom)) << VersUtf8(nom);
  EXPECT_EQ(Nom(IdLocaleUtilisateurParDefaut), nom) << "user default";
  EXPECT_EQ(Nom(IdLocalePersonnalisee), nom) << "custom locale";
  // When the user's locale has no identifier of its own, IdLocaleUtilisateur is
  // IdLocalePersonnalisee, which is already checked above.
  if (IdLocaleUtilisateur() != IdLocalePersonnalisee) {
    EXPECT_EQ(Nom(IdLocaleUtilisateur()), nom) << "user's identifier";
  }
  EXPECT_NE(IdentifiantDepuisNomLocale(u"fr"), 0u) << "neutral French has an identifier";
}
#endif

// Validity depends only on the characters and the length. The empty name and a '_' suffix pass,
// while '.', '@', '/', a space and a non-ASCII letter are refused. A name must leave room for its
// zero, so LongueurMaxNomLocale - 1 units is the longest allowed.
TEST(Locales, NomsValides) {
  EXPECT_TRUE(EstNomLocaleValide(u""));
  EXPECT_TRUE(EstNomLocaleValide(u"es-ES_tradnl"));
  EXPECT_TRUE(EstNomLocaleValide(std::u16string(LongueurMaxNomLocale - 1, u'a')));
  EXPECT_FALSE(EstNomLocaleValide(std::u16string(LongueurMaxNomLocale, u'a')));
  for (const char16_t* refuse : {u"fr_FR.UTF-8", u"sr@latin", u"../fr", u"fr FR", u"fr-\u00C9"}) {
    EXPECT_FALSE(EstNomLocaleValide(refuse)) << VersUtf8(refuse);
  }
}

}  // namespace
}  // namespace kv::plateforme
