/*
 * Checks the platform clock. On POSIX, a parameterised suite passes strftime-style patterns to
 * PremierSeparateur and expects the first character outside a conversion. It expects the default
 * '?' when the pattern has no such character or ends in a bare '%', and also when that character
 * is an invalid byte or needs more than one UTF-16 unit. The other two tests compare
 * DateHeureLocale with std::time and CompteurMillisecondes with a sleep.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "plateforme/Horloge.h"
#ifndef _WIN32
#include "plateforme/HorlogePosix.h"
#endif

namespace kv::plateforme {
namespace {

#ifndef _WIN32

struct TypeCasModele {
  const char* Modele;
  char16_t Attendu;
};

class PremierSeparateurDuModele : public testing::TestWithParam<TypeCasModele> {};

TEST_P(PremierSeparateurDuModele, SauteLesConversions) {
  EXPECT_EQ(PremierSeparateur(GetParam().Modele, u'?'), GetParam().Attendu);
}

// Flags such as '-' and modifiers such as 'E' belong to the conversion they sit in. '%T' and '%D'
// hold no literal text, so the default comes back.
INSTANTIATE_TEST_SUITE_P(
    Cas, PremierSeparateurDuModele,
    testing::Values(TypeCasModele{"%d/%m/%Y", u'/'}, TypeCasModele{"%d.%m.%Y", u'.'},
                    TypeCasModele{"%Y-%m-%d", u'-'}, TypeCasModele{"%H:%M:%S", u':'},
                    TypeCasModele{"%Hh%M", u'h'}, TypeCasModele{"%-d/%-m/%Y", u'/'},
                    TypeCasModele{"%Ey\xE5\xB9\xB4%m", u'\u5E74'}, TypeCasModele{"%T", u'?'},
                    TypeCasModele{"%D", u'?'}, TypeCasModele{"", u'?'}, TypeCasModele{"%", u'?'},
                    TypeCasModele{"%d\xFF%m", u'?'}, TypeCasModele{"%d\xF0\x9F\x98\x80", u'?'}));
#endif

TEST(DateHeureLocale, SuitLHorlogeDuSysteme) {
  const std::time_t avant = std::time(nullptr);
  const TypeDateHeureLocale maintenant = DateHeureLocale();
  const std::time_t apres = std::time(nullptr);
  std::tm champs{};
  champs.tm_year = maintenant.Annee - 1900;
  champs.tm_mon = maintenant.Mois - 1;
  champs.tm_mday = maintenant.Jour;
  champs.tm_hour = maintenant.Heure;
  champs.tm_min = maintenant.Minute;
  champs.tm_sec = maintenant.Seconde;
  // Setting -1 lets mktime decide on daylight saving itself, so the fields read back must fall
  // between the two std::time readings.
  champs.tm_isdst = -1;
  const std::time_t lu = std::mktime(&champs);
  EXPECT_LE(avant, lu);
  EXPECT_LE(lu, apres);
  EXPECT_GE(maintenant.Milliseconde, 0);
  EXPECT_LT(maintenant.Milliseconde, 1000);
}

TEST(CompteurMillisecondes, AvanceEnMillisecondesSansReculer) {
  const std::int64_t avant = CompteurMillisecondes();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const std::int64_t apres = CompteurMillisecondes();
  EXPECT_GE(apres - avant, 30) << "a monotonic clock counts at least the time slept";
  EXPECT_LT(apres - avant, 30000) << "in milliseconds, not a finer unit";
}

}  // namespace
}  // namespace kv::plateforme
