// The registry redirected for one test: nothing it writes reaches the real
// hives, and each test starts from empty ones.

#include <gtest/gtest.h>

#include <string>

#include "outils/RegistreIsole.h"
#include "plateforme/Registre.h"
#include "plateforme/Texte.h"
// After the framework's headers, which its macros (S_OK) would rename.
#include <windows.h>

namespace kv::tests {
namespace {

namespace pf = plateforme;
using enum pf::TypeRacineRegistre;

class RegistreIsole : public testing::TestWithParam<pf::TypeRacineRegistre> {
 protected:
  // A name of this run's own, which the real hive does not hold.
  const std::u16string FCle =
      u"SOFTWARE\\talvane-essai-" + pf::DepuisUtf8(std::to_string(GetCurrentProcessId()));
};

TEST_P(RegistreIsole, RienNeParvientAuVraiRegistre) {
  ASSERT_FALSE(pf::TCleRegistre::Ouvrir(GetParam(), FCle)) << "left by an earlier run";
  {
    TRegistreIsole isole;
    pf::TCleRegistre::OuvrirOuCreer(GetParam(), FCle)
        .EcrireValeur(u"v", {pf::TypeValeurRegistre::tvEntier32, u"", 7});
    const auto cle = pf::TCleRegistre::Ouvrir(GetParam(), FCle);
    ASSERT_TRUE(cle) << "the redirected hive lost the key";
    EXPECT_EQ(cle->LireValeur(u"v"),
              (pf::TValeurRegistre{pf::TypeValeurRegistre::tvEntier32, u"", 7}));
  }
  EXPECT_FALSE(pf::TCleRegistre::Ouvrir(GetParam(), FCle)) << "written through to the real hive";
  TRegistreIsole suivant;
  EXPECT_FALSE(pf::TCleRegistre::Ouvrir(GetParam(), FCle))
      << "a second test saw the first one's key";
}

// Below a volatile key the system creates no lasting one: the overrides' key
// cannot be made, as in a hive this account may not write.
TEST(RegistreIsoleMachine, SansCreationAucuneCleNePeutEtreFaite) {
  TRegistreIsole isole;
  isole.MachineSansCreation();
  EXPECT_THROW(pf::TCleRegistre::OuvrirOuCreer(rrMachineLocale, u"SOFTWARE\\Korvel"),
               pf::EEcritureRegistre);
  pf::TCleRegistre::OuvrirOuCreer(rrUtilisateurCourant, u"SOFTWARE\\Korvel")
      .EcrireValeur(u"v", {pf::TypeValeurRegistre::tvChaine, u"x", 0});
  EXPECT_TRUE(pf::TCleRegistre::Ouvrir(rrUtilisateurCourant, u"SOFTWARE\\Korvel"))
      << "the user's hive is still a lasting one";
}

INSTANTIATE_TEST_SUITE_P(Ruches, RegistreIsole,
                         testing::Values(rrMachineLocale, rrUtilisateurCourant),
                         [](const auto& AInfo) {
                           return AInfo.param == rrMachineLocale ? std::string("Machine")
                                                                 : std::string("Utilisateur");
                         });

}  // namespace
}  // namespace kv::tests
