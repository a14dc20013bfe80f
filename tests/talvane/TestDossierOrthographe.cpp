/*
 * Checks TApplicationTalvane::DossierOrthographe against a table of bases for each system. The
 * result must be the base, one separator, Microsoft, Spelling and a final separator, with exactly
 * one separator after the base whether or not the base already ends with one.
 */
#include <gtest/gtest.h>

#include "ApplicationTalvane.h"

namespace talvane {
namespace {

struct TypeCas {
  std::u16string Base;
  std::u16string Cible;
};

class DossierOrthographe : public testing::TestWithParam<TypeCas> {};

TEST_P(DossierOrthographe, UnSeulSeparateurEntreLaBaseEtLeDossier) {
  EXPECT_EQ(TApplicationTalvane::DossierOrthographe(GetParam().Base), GetParam().Cible);
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(
    Cas, DossierOrthographe,
    testing::Values(TypeCas{u"C:\\users\\u\\AppData\\Roaming",
                            u"C:\\users\\u\\AppData\\Roaming\\Microsoft\\Spelling\\"},
                    TypeCas{u"C:\\users\\u\\AppData\\Roaming\\",
                            u"C:\\users\\u\\AppData\\Roaming\\Microsoft\\Spelling\\"},
                    TypeCas{u"C:\\", u"C:\\Microsoft\\Spelling\\"},
                    TypeCas{u"", u"\\Microsoft\\Spelling\\"}));
#else
INSTANTIATE_TEST_SUITE_P(
    Cas, DossierOrthographe,
    testing::Values(TypeCas{u"/home/u/.config", u"/home/u/.config/Microsoft/Spelling/"},
                    TypeCas{u"/home/u/.config/", u"/home/u/.config/Microsoft/Spelling/"},
                    TypeCas{u"/", u"/Microsoft/Spelling/"}, TypeCas{u"", u"/Microsoft/Spelling/"}));
#endif

}  // namespace
}  // namespace talvane
