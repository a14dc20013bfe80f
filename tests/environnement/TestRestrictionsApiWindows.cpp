/*
 * Checks CalculerRestrictionsApiWindows, which turns a TypeIdentificationSysteme (version, build,
 * language exports, emulation and host) into the flags of TypeRestrictionsApiWindows. It also
 * checks DefinirRestrictionsApiWindows, which fills such a record only once. Helpers build
 * identifications for native versions, an unread version, a missing export and emulation, along
 * with the records those are expected to give. Further tests run the definition on the real
 * machine, judging emulation from the registry on Windows or from uname elsewhere, and PrintTo
 * lists records flag by flag when a comparison fails.
 */
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/utsname.h>
#endif

#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "environnement/RestrictionsApiWindows.h"
#include "plateforme/IdentificationSysteme.h"
#include "plateforme/Texte.h"

namespace kv {

// Names the flags that are set, so that a failing case says which ones differ.
void PrintTo(const TypeRestrictionsApiWindows& R, std::ostream* AFlux) {
  // gtest finds this PrintTo by argument lookup, since it sits in the record type's namespace, and
  // prints its output instead of raw bytes when an EXPECT_EQ on records fails.
  const std::pair<const char*, bool> drapeaux[] = {
      {"Definies", R.Definies},
      {"UrlEscapeAnsi", R.UrlEscapeAnsi},
      {"SansPreferencesLinguistiquesSysteme", R.SansPreferencesLinguistiquesSysteme},
      {"SansPreferencesLinguistiquesUtilisateur", R.SansPreferencesLinguistiquesUtilisateur},
      {"SansPreferencesLinguistiquesProcessus", R.SansPreferencesLinguistiquesProcessus},
      {"UtiliserVersionsTLSDuSysteme", R.UtiliserVersionsTLSDuSysteme},
      {"WinhttpSansSupportTls1_3", R.WinhttpSansSupportTls1_3},
      {"ParamProxyWinhttpSelonPlateforme", R.ParamProxyWinhttpSelonPlateforme},
      {"SansThemeZoneNCFenetres", R.SansThemeZoneNCFenetres},
      {"SansSupportITaskBarList234", R.SansSupportITaskBarList234},
      {"SansSupportHttpApi", R.SansSupportHttpApi},
      {"SansSupportSni", R.SansSupportSni},
      {"SansSupportDragImageList", R.SansSupportDragImageList},
      {"ServicesSansConsole", R.ServicesSansConsole},
      {"TactilePartiel", R.TactilePartiel},
      {"BitmapScalerNonSupporte", R.BitmapScalerNonSupporte},
      {"SpellCheckerFactoryNonRecense", R.SpellCheckerFactoryNonRecense},
      {"SpellCheckerFactoryErreurCOM", R.SpellCheckerFactoryErreurCOM},
      {"SansSupportPseudoHandlesBCrypt", R.SansSupportPseudoHandlesBCrypt},
      {"SansBCryptHash", R.SansBCryptHash},
      {"SansSupportCngOuverturePfx", R.SansSupportCngOuverturePfx},
      {"SansSupportPropEtenduesOuverturePfx", R.SansSupportPropEtenduesOuverturePfx},
      {"SansSupportCertificatEcc", R.SansSupportCertificatEcc},
      {"SansSupportCertificatClientHttp", R.SansSupportCertificatClientHttp},
  };
  *AFlux << "{";
  for (const auto& [nom, actif] : drapeaux) {
    if (actif) *AFlux << " " << nom;
  }
  *AFlux << " UserAgent=\"" << plateforme::VersUtf8(R.InformationsComplementairesUserAgent)
         << "\" }";
}

namespace {

using plateforme::TypeIdentificationSysteme;

// Every language export is present, so only the version numbers decide the flags.
TypeIdentificationSysteme Natif(std::uint32_t AMajeure, std::uint32_t AMineure,
                                std::uint32_t ABuild) {
  return {.VersionObtenue = true,
          .VersionMajeure = AMajeure,
          .VersionMineure = AMineure,
          .NumeroBuild = ABuild,
          .LanguesPrefereesSystemePresent = true,
          .LanguesPrefereesUtilisateurPresent = true,
          .LanguesPrefereesProcessusPresent = true};
}

// A failed query leaves whatever numbers it had: they must not be used.
TypeIdentificationSysteme VersionInconnue() {
  // Starts from 10.0.19045, which alone gives no restriction; the case still expects
  // AvantVersion62, so an unread version counts as an old one.
  TypeIdentificationSysteme identification = Natif(10, 0, 19045);
  identification.VersionObtenue = false;
  return identification;
}

// AExport points to one of the bool members, so this one helper can clear any of the three
// exports.
TypeIdentificationSysteme SansExport(bool TypeIdentificationSysteme::*AExport) {
  TypeIdentificationSysteme identification = Natif(10, 0, 19045);
  identification.*AExport = false;
  return identification;
}

// Under emulation the version and the exports are not consulted.
TypeIdentificationSysteme Emule(std::u16string AHote, bool AVersionEtExports) {
  // Without AVersionEtExports the fields keep their defaults; the Linux and Darwin cases expect
  // the same kind of record either way.
  TypeIdentificationSysteme identification;
  if (AVersionEtExports) identification = Natif(6, 1, 7601);
  identification.Emule = true;
  identification.NomSystemeHote = std::move(AHote);
  return identification;
}

// Only AHoteDarwin varies by host; it alone sets SansSupportDragImageList and ServicesSansConsole,
// and the cases show that only the exact text "Darwin" turns it on.
TypeRestrictionsApiWindows Emulation(bool AHoteDarwin) {
  return {.Definies = true,
          .UrlEscapeAnsi = true,
          .SansPreferencesLinguistiquesSysteme = true,
          .SansPreferencesLinguistiquesUtilisateur = true,
          .SansPreferencesLinguistiquesProcessus = true,
          .UtiliserVersionsTLSDuSysteme = true,
          .InformationsComplementairesUserAgent = u"WINE",
          .SansThemeZoneNCFenetres = true,
          .SansSupportITaskBarList234 = true,
          .SansSupportHttpApi = true,
          .SansSupportDragImageList = AHoteDarwin,
          .ServicesSansConsole = AHoteDarwin,
          .BitmapScalerNonSupporte = true,
          .SpellCheckerFactoryNonRecense = true,
          .SansSupportPseudoHandlesBCrypt = true,
          .SansSupportCngOuverturePfx = true,
          .SansSupportPropEtenduesOuverturePfx = true,
          .SansSupportCertificatEcc = true,
          .SansSupportCertificatClientHttp = true};
}

// Expected for 6.1 and for an unread version; 6.2 drops the URL, proxy, SNI and touch flags,
// 10.0.17763 keeps only the TLS 1.3 one, and 10.0.18362 keeps none.
const TypeRestrictionsApiWindows AvantVersion62 = {.Definies = true,
                                                   .UrlEscapeAnsi = true,
                                                   .WinhttpSansSupportTls1_3 = true,
                                                   .ParamProxyWinhttpSelonPlateforme = true,
                                                   .SansSupportSni = true,
                                                   .TactilePartiel = true,
                                                   .SansSupportPseudoHandlesBCrypt = true,
                                                   .SansBCryptHash = true,
                                                   .SansSupportCngOuverturePfx = true};

struct TypeCas {
  const char* Nom;
  TypeIdentificationSysteme Identification;
  TypeRestrictionsApiWindows Attendu;
};

TEST(RestrictionsApiWindows, SelonLeSysteme) {
  // A major version above 10 counts as recent whatever its build (11.0 build 100), and the host
  // name is matched with its case, so "darwin" and an empty host both get the Linux record.
  const TypeCas cas[] = {
      {"6.1", Natif(6, 1, 7601), AvantVersion62},
      {"version inconnue", VersionInconnue(), AvantVersion62},
      {"6.2",
       Natif(6, 2, 9200),
       {.Definies = true,
        .WinhttpSansSupportTls1_3 = true,
        .SansSupportPseudoHandlesBCrypt = true,
        .SansBCryptHash = true,
        .SansSupportCngOuverturePfx = true}},
      {"10.0.17763", Natif(10, 0, 17763), {.Definies = true, .WinhttpSansSupportTls1_3 = true}},
      {"10.0.18362", Natif(10, 0, 18362), {.Definies = true}},
      {"11.0 build ancien", Natif(11, 0, 100), {.Definies = true}},
      {"sans langues système",
       SansExport(&TypeIdentificationSysteme::LanguesPrefereesSystemePresent),
       {.Definies = true, .SansPreferencesLinguistiquesSysteme = true}},
      {"sans langues utilisateur",
       SansExport(&TypeIdentificationSysteme::LanguesPrefereesUtilisateurPresent),
       {.Definies = true, .SansPreferencesLinguistiquesUtilisateur = true}},
      {"sans langues processus",
       SansExport(&TypeIdentificationSysteme::LanguesPrefereesProcessusPresent),
       {.Definies = true, .SansPreferencesLinguistiquesProcessus = true}},
      {"émulé sur Linux", Emule(u"Linux", true), Emulation(false)},
      {"émulé sur Darwin", Emule(u"Darwin", false), Emulation(true)},
      {"émulé sur darwin en minuscules", Emule(u"darwin", false), Emulation(false)},
      {"émulé sur un hôte inconnu", Emule(u"", false), Emulation(false)},
  };
  // Each failure carries its case name, and PrintTo lists the flags set on both sides.
  for (const TypeCas& c : cas) {
    EXPECT_EQ(CalculerRestrictionsApiWindows(c.Identification), c.Attendu) << c.Nom;
  }
}

// A version number so large that major × 10 would wrap in 32 bits is still recent.
TEST(RestrictionsApiWindows, GrandNumeroDeVersionNeBouclePas) {
  // 429496730 × 10 = 4294967300, past the 4294967295 that 32 bits hold, so a wrapped product would
  // be 4 and look like an old system.
  EXPECT_EQ(CalculerRestrictionsApiWindows(Natif(429496730, 0, 0)),
            TypeRestrictionsApiWindows{.Definies = true});
}

// Counts how often the system is queried; reset at the start of the test that reads it.
int GAppels = 0;
TypeIdentificationSysteme IdentifierAncien() {
  ++GAppels;
  return Natif(6, 1, 7601);
}
TypeIdentificationSysteme IdentifierDarwin() {
  ++GAppels;
  return Emule(u"Darwin", false);
}

TEST(RestrictionsApiWindows, UneSecondeDefinitionNeChangeRien) {
  // Starts as a default record, which the first definition fills.
  TypeRestrictionsApiWindows restrictions;
  GAppels = 0;
  DefinirRestrictionsApiWindows(restrictions, &IdentifierAncien);
  EXPECT_EQ(restrictions, AvantVersion62);
  // This source would give the Darwin emulation record, but once the record is defined it is
  // neither used nor called.
  DefinirRestrictionsApiWindows(restrictions, &IdentifierDarwin);
  EXPECT_EQ(restrictions, AvantVersion62);
  EXPECT_EQ(GAppels, 1) << "le système ne doit être interrogé qu'une fois";
}

// The host this program is emulated on; nothing on a real Windows.
std::optional<std::string> SystemeHote() {
#ifdef _WIN32
  // The emulation layer keeps its settings under this key of every prefix; the
  // tests run it on Linux.
  HKEY cle = nullptr;
  // The key's presence alone marks emulation, and the host is then always taken to be Linux.
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Wine", 0, KEY_READ, &cle) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  ::RegCloseKey(cle);
  return "Linux";
#else
  // POSIX stands for the emulated case on the host that uname names.
  struct utsname systeme {};
  // Off Windows every run counts as emulated, on the host uname names; a failed uname yields no
  // host.
  if (::uname(&systeme) != 0) return std::nullopt;
  return std::string(systeme.sysname);
#endif
}

TEST(RestrictionsApiWindows, EnregistrementDuProcessusSelonCetteMachine) {
  const std::optional<std::string> hote = SystemeHote();
  // The form without arguments fills the process-wide RestrictionsApiWindows from the real system.
  DefinirRestrictionsApiWindows();
  if (hote) {
    EXPECT_EQ(RestrictionsApiWindows, Emulation(*hote == "Darwin"));
  } else {
    // On a real Windows the version flags depend on the machine, so only the definition and the
    // empty user agent are checked.
    EXPECT_TRUE(RestrictionsApiWindows.Definies);
    EXPECT_EQ(RestrictionsApiWindows.InformationsComplementairesUserAgent, u"")
        << "a real Windows is not emulated";
  }
  // A second call must leave the record exactly as the first one left it.
  const TypeRestrictionsApiWindows premier = RestrictionsApiWindows;
  DefinirRestrictionsApiWindows();
  EXPECT_EQ(RestrictionsApiWindows, premier);
}

#ifdef _WIN32
// What this program reads of the system, with the manifest it carries, decides
// the version-dependent flags as it would on a real Windows 10 or 11: none of
// them. Without the manifest the system says 6.2 and four of them would turn
// features off on every recent machine. (Under emulation the record takes the
// emulation branch; the version is judged here as the native branch does.)
TEST(RestrictionsApiWindows, SousWindows10AucuneRestrictionLieeALaVersion) {
  // Asks the real system, which reports whatever version the manifest lets it report.
  TypeIdentificationSysteme identification = plateforme::IdentifierSysteme();
  ASSERT_TRUE(identification.VersionObtenue);
  // Skips only on a real Windows older than 10; under emulation the reported version is judged
  // however old it is.
  if (!SystemeHote() && identification.VersionMajeure < 10) {
    GTEST_SKIP() << "système antérieur à Windows 10";
  }
  // The emulation branch would ignore the version, so it is switched off to test the native
  // judgement.
  identification.Emule = false;
  const TypeRestrictionsApiWindows restrictions = CalculerRestrictionsApiWindows(identification);
  // The eight flags that AvantVersion62 and the 6.2 and 10.0.17763 cases tie to the version; the
  // language flags depend on exports instead.
  const std::pair<const char*, bool> drapeaux[] = {
      {"UrlEscapeAnsi", restrictions.UrlEscapeAnsi},
      {"WinhttpSansSupportTls1_3", restrictions.WinhttpSansSupportTls1_3},
      {"ParamProxyWinhttpSelonPlateforme", restrictions.ParamProxyWinhttpSelonPlateforme},
      {"SansSupportSni", restrictions.SansSupportSni},
      {"TactilePartiel", restrictions.TactilePartiel},
      {"SansSupportPseudoHandlesBCrypt", restrictions.SansSupportPseudoHandlesBCrypt},
      {"SansBCryptHash", restrictions.SansBCryptHash},
      {"SansSupportCngOuverturePfx", restrictions.SansSupportCngOuverturePfx},
  };
  for (const auto& [nom, actif] : drapeaux) {
    EXPECT_FALSE(actif) << nom << " ne doit pas être levé sous Windows "
                        << identification.VersionMajeure << "." << identification.VersionMineure
                        << " build " << identification.NumeroBuild;
  }
}
#endif

}  // namespace
}  // namespace kv
