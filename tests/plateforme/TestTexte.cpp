/*
 * These tests cover the conversions between UTF-8 and UTF-16, each with a lenient and a strict
 * form. On well-formed text, all four functions must agree in both directions. On ill-formed
 * input, the lenient forms put one U+FFFD in place of each bad sequence, while the strict forms
 * return nullopt for the whole text. A seeded random round trip covers the full range of code
 * points. A last test places one non-ASCII character at every position of texts of several
 * lengths, through both the returning form of VersUtf8 and its form that writes into a given
 * string.
 */
#include <gtest/gtest.h>

#include <random>

#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

using namespace std::string_literals;

struct TypeCasBienForme {
  std::string Utf8;
  std::u16string Utf16;
};

class TexteBienForme : public testing::TestWithParam<TypeCasBienForme> {};

TEST_P(TexteBienForme, SeConvertitDansLesDeuxSensSansPerte) {
  const auto& cas = GetParam();
  // The lenient and strict forms must give the same result whenever the input is well-formed.
  EXPECT_EQ(DepuisUtf8(cas.Utf8), cas.Utf16);
  EXPECT_EQ(DepuisUtf8Strict(cas.Utf8), cas.Utf16);
  EXPECT_EQ(VersUtf8(cas.Utf16), cas.Utf8);
  EXPECT_EQ(VersUtf8Strict(cas.Utf16), cas.Utf8);
}

INSTANTIATE_TEST_SUITE_P(Cas, TexteBienForme,
                         testing::Values(TypeCasBienForme{"", u""}, TypeCasBienForme{"abc", u"abc"},
                                         TypeCasBienForme{"a\0b"s, u"a\0b"s},
                                         TypeCasBienForme{"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
                                         TypeCasBienForme{"\xE2\x82\xAC", u"\u20AC"},
                                         TypeCasBienForme{"\xEF\xBF\xBF", u"\uFFFF"},
                                         TypeCasBienForme{"\xF0\x9F\x98\x80", u"\U0001F600"},
                                         TypeCasBienForme{"\xF4\x8F\xBF\xBF", u"\U0010FFFF"}));

struct TypeCasMalForme {
  std::string Utf8;
  std::u16string Remplace;  // one U+FFFD per maximal ill-formed subsequence
};

class Utf8MalForme : public testing::TestWithParam<TypeCasMalForme> {};

TEST_P(Utf8MalForme, EstRemplaceOuRefuse) {
  const auto& cas = GetParam();
  // The lenient form replaces the bad sequences, while the strict form refuses the whole text.
  EXPECT_EQ(DepuisUtf8(cas.Utf8), cas.Remplace);
  EXPECT_EQ(DepuisUtf8Strict(cas.Utf8), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Utf8MalForme,
    testing::Values(TypeCasMalForme{"\xC3", u"\uFFFD"},  // cut at the end
                    TypeCasMalForme{"\xE2\x82"
                                    "A",
                                    u"\uFFFD"
                                    "A"},                                    // cut before ASCII
                    TypeCasMalForme{"\xC0\xAF", u"\uFFFD\uFFFD"},            // over-long
                    TypeCasMalForme{"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},  // over-long
                    TypeCasMalForme{"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
                    TypeCasMalForme{"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // > U+10FFFF
                    TypeCasMalForme{"\x80z", u"\uFFFDz"},  // lone continuation
                    TypeCasMalForme{"\xFF\xFE", u"\uFFFD\uFFFD"},
                    TypeCasMalForme{"a\xF0\x9F\x98", u"a\uFFFD"}));

struct TypeCasSurrogat {
  std::u16string Utf16;
  std::string Remplace;
};

class Utf16MalForme : public testing::TestWithParam<TypeCasSurrogat> {};

TEST_P(Utf16MalForme, SurrogatIsoleRemplaceOuRefuse) {
  const auto& cas = GetParam();
  EXPECT_EQ(VersUtf8(cas.Utf16), cas.Remplace);
  EXPECT_EQ(VersUtf8Strict(cas.Utf16), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cas, Utf16MalForme,
                         testing::Values(TypeCasSurrogat{u"\xD800"s, "\xEF\xBF\xBD"},
                                         TypeCasSurrogat{u"\xDC00"
                                                         "a"s,
                                                         "\xEF\xBF\xBD"
                                                         "a"},
                                         TypeCasSurrogat{u"a\xD83D"s, "a\xEF\xBF\xBD"},
                                         TypeCasSurrogat{u"\xD83D\xD83D\xDE00"s,
                                                         "\xEF\xBF\xBD\xF0\x9F\x98\x80"}));

TEST(Texte, AllerRetourDePointsCodeAleatoires) {
  // The fixed seed makes every run draw the same texts.
  std::mt19937 generateur(20261210);
  // The range is shortened by 0x800, the size of the surrogate block D800 to DFFF. Values from
  // D800 up are then shifted past that block, so each non-surrogate code point can be drawn
  // equally often. For example, D800 becomes E000 and 10F7FF becomes 10FFFF.
  std::uniform_int_distribution<char32_t> point(0, 0x10FFFF - 0x800);
  for (int essai = 0; essai < 2000; ++essai) {
    std::u16string texte;
    for (int i = 0; i < 8; ++i) {
      char32_t valeur = point(generateur);
      if (valeur >= 0xD800) valeur += 0x800;  // skip the surrogate range
      if (valeur < 0x10000) {
        texte += static_cast<char16_t>(valeur);
      } else {
        // For U+1F600: 0xF600 >> 10 is 0x3D, giving D83D. 0xF600 & 0x3FF is 0x200, giving DE00.
        texte += static_cast<char16_t>(0xD800 + ((valeur - 0x10000) >> 10));
        texte += static_cast<char16_t>(0xDC00 + ((valeur - 0x10000) & 0x3FF));
      }
    }
    const auto utf8 = VersUtf8Strict(texte);
    ASSERT_TRUE(utf8.has_value());
    ASSERT_EQ(DepuisUtf8Strict(*utf8), texte);
  }
}

// Runs of ASCII are converted several units at a time: another character at
// each place of longer texts, including the first units past ASCII and one
// whose low byte alone would pass for ASCII, must come out as if alone.
TEST(Texte, UnCaractereNonAsciiAChaquePlaceDUnTexteLong) {
  struct TypeCaractere {
    std::u16string Utf16;
    std::string Utf8;
  };
  // The list includes a character whose low byte is 0 (U+0100), a 4-byte character and a lone low
  // surrogate, which must come out as U+FFFD.
  const TypeCaractere autres[] = {{u"\u0080", "\xC2\x80"},
                                  {u"\u0100", "\xC4\x80"},
                                  {u"\u00E9", "\xC3\xA9"},
                                  {u"\u20AC", "\xE2\x82\xAC"},
                                  {u"\U0001F600", "\xF0\x9F\x98\x80"},
                                  {u"\xDC00"s, "\xEF\xBF\xBD"}};
  // The buffer starts with 200 '#', longer than any result. A conversion that does not replace the
  // buffer's whole content would leave some of them behind.
  std::string tampon(200, '#');  // what a longer text left in the buffer
  // These lengths fall on both sides of 8 and 16 units.
  for (const std::size_t longueur : {7u, 8u, 9u, 16u, 17u, 31u}) {
    for (std::size_t place = 0; place < longueur; ++place) {
      for (const TypeCaractere& autre : autres) {
        std::u16string texte;
        std::string attendu;
        for (std::size_t i = 0; i < longueur; ++i) {
          if (i == place) {
            texte += autre.Utf16;
            attendu += autre.Utf8;
          } else {
            // Every fifth unit is 0x7F, the highest ASCII value.
            const char ascii = i % 5 == 0 ? '\x7F' : static_cast<char>('a' + i % 26);
            texte += static_cast<char16_t>(ascii);
            attendu += ascii;
          }
        }
        ASSERT_EQ(VersUtf8(texte), attendu) << "length " << longueur << ", place " << place;
        // This form writes into the buffer left by the previous round, which often held a longer
        // text.
        VersUtf8(texte, tampon);
        ASSERT_EQ(tampon, attendu)
            << "the buffer must hold the text alone, length " << longueur << ", place " << place;
      }
    }
  }
}

}  // namespace
}  // namespace kv::plateforme
