#include <gtest/gtest.h>

#include "plateforme/Casse.h"

namespace kv::plateforme {
namespace {

TEST(Casse, MinusculesDeToutUnicode) {
  EXPECT_EQ(EnMinuscules(u"C:\\DONN\u00C9ES\\\u00C9t\u00E9 AZaz09"),
            u"c:\\donn\u00E9es\\\u00E9t\u00E9 azaz09");
  EXPECT_EQ(EnMinuscules(u"\u0391\u03A9\u0410\u042F\u0178"), u"\u03B1\u03C9\u0430\u044F\u00FF");
  // Without a simple lower case, or not a whole character: unchanged.
  EXPECT_EQ(EnMinuscules(u"\u00DF\u20AC?*\U0001F600\xD800"), u"\u00DF\u20AC?*\U0001F600\xD800");
  EXPECT_EQ(EnMinuscules(u""), u"");
}

struct TypeCasMajuscules {
  const char* Nom;
  std::u16string_view Texte;
  std::u16string_view Attendu;
  // Windows's invariant case table has no simple mapping for some forms that
  // Unicode maps, so they are kept there.
  bool HorsTableWindows = false;
};

class Majuscules : public testing::TestWithParam<TypeCasMajuscules> {};

TEST_P(Majuscules, FormeSimpleQuelleQueSoitLaLangue) {
#ifdef _WIN32
  if (GetParam().HorsTableWindows) {
    GTEST_SKIP() << "forms the system's invariant case table does not map";
  }
#endif
  EXPECT_EQ(EnMajuscules(GetParam().Texte), GetParam().Attendu) << "upper case of " << GetParam().Nom;
}

INSTANTIATE_TEST_SUITE_P(
    Casse, Majuscules,
    testing::Values(
        TypeCasMajuscules{"Ascii", u"ifsTout azAZ09_{}", u"IFSTOUT AZAZ09_{}"},
        TypeCasMajuscules{"Latin", u"\u00E9t\u00E9 \u00FF \u00E6", u"\u00C9T\u00C9 \u0178 \u00C6"},
        TypeCasMajuscules{"GrecCyrillique", u"\u03B1\u03C9\u0430\u044F",
                          u"\u0391\u03A9\u0410\u042F"},
        // The dotted i is "I" whatever the language, never U+0130.
        TypeCasMajuscules{"SansLangue", u"i", u"I"},
        // The final sigma, the Turkish dotless i, the long s and the micro
        // sign have simple upper cases.
        TypeCasMajuscules{"FormesParticulieres", u"\u03C2\u0131\u017F\u00B5", u"\u03A3IS\u039C",
                          true},
        // The title-case digraph goes to its upper case.
        TypeCasMajuscules{"Digramme", u"\u01C5\u01C6", u"\u01C4\u01C4", true},
        // No simple upper case: unchanged.
        TypeCasMajuscules{"Inchanges", u"\u00DF\u0149\u20AC?*", u"\u00DF\u0149\u20AC?*"},
        // A character beyond U+FFFF is two units, each kept, even when the
        // character has an upper case (U+10428).
        TypeCasMajuscules{"Substituts", u"\U0001F600a\xD801\xDC28\xDC00",
                          u"\U0001F600A\xD801\xDC28\xDC00"},
        TypeCasMajuscules{"Vide", u"", u""}),
    [](const testing::TestParamInfo<TypeCasMajuscules>& AInfo) { return AInfo.param.Nom; });

}  // namespace
}  // namespace kv::plateforme
