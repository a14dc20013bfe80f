// The folder overrides: in memory, persisted into the local machine's hive and
// read back. The hives are in a temporary folder (keys of the test's own on
// Windows).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "environnement/ImplSurchargeRepertoiresWindows.h"
#include "outils/EnvironnementIsole.h"
#include "outils/ProcessusEnfant.h"
#include "plateforme/Registre.h"
#include "plateforme/Texte.h"
#ifdef _WIN32
// After the framework's headers, which its macros (S_OK) would rename.
#include <windows.h>
#endif

namespace kv {
namespace {

namespace fs = std::filesystem;
namespace pf = plateforme;
using TypeNoms = std::vector<std::u16string>;

constexpr pf::TypeRacineRegistre Machine = pf::TypeRacineRegistre::rrMachineLocale;

pf::TValeurRegistre Chaine(std::u16string ATexte) {
  return {pf::TypeValeurRegistre::tvChaine, std::move(ATexte), 0};
}

// Names listed in an order the registry may choose: the order they were
// created in here, and on Windows one that is not promised (Wine sorts them).
TypeNoms OrdreDuRegistre(TypeNoms ANoms) {
#ifdef _WIN32
  std::ranges::sort(ANoms);
#endif
  return ANoms;
}

std::optional<pf::TCleRegistre> Cle() {
  return pf::TCleRegistre::Ouvrir(Machine, CleSurchargeRepertoiresWindows);
}

TEST(Surcharges, UnNomDejaPresentGardeSonPremierDossier) {
  const auto surcharges = Nouveau<TSurchargeRepertoireWindows>();
  EXPECT_TRUE(surcharges->AjouterSurcharge(u"CSIDL_COMMON_APPDATA", u"/premier"));
  EXPECT_FALSE(surcharges->AjouterSurcharge(u"CSIDL_COMMON_APPDATA", u"/second"));
  EXPECT_EQ(surcharges->GetSurcharge(u"CSIDL_COMMON_APPDATA"), u"/premier");
  EXPECT_EQ(surcharges->GetNomsSurcharges(), TypeNoms{u"CSIDL_COMMON_APPDATA"});
}

TEST(Surcharges, LesNomsDiffererantParLaCasseSontDeuxEntrees) {
  const auto surcharges = Nouveau<TSurchargeRepertoireWindows>();
  EXPECT_TRUE(surcharges->AjouterSurcharge(u"Nom", u"/a"));
  EXPECT_TRUE(surcharges->AjouterSurcharge(u"NOM", u"/b"));
  EXPECT_EQ(surcharges->GetNomsSurcharges(), (TypeNoms{u"NOM", u"Nom"}));
  EXPECT_EQ(surcharges->GetSurcharge(u"Nom"), u"/a");
  EXPECT_EQ(surcharges->GetSurcharge(u"NOM"), u"/b");
}

TEST(Surcharges, UnNomAbsentEstUneErreur) {
  const auto surcharges = Nouveau<TSurchargeRepertoireWindows>();
  surcharges->AjouterSurcharge(u"Nom", u"/a");
  EXPECT_THROW(surcharges->GetSurcharge(u"nom"), EListError);
  EXPECT_THROW(surcharges->GetSurcharge(u""), EListError);
}

// The program's own path, as the system gives it.
fs::path CeProgramme() {
#ifdef _WIN32
  std::wstring chemin(32768, L'\0');
  chemin.resize(GetModuleFileNameW(nullptr, chemin.data(), static_cast<DWORD>(chemin.size())));
  return chemin;
#else
  return fs::read_symlink("/proc/self/exe");
#endif
}

// The folder holding the code, which is this test program.
TEST(Surcharges, LeNomDeLInstallationEstLeDossierDuProgramme) {
  EXPECT_EQ(NomSurchargeInstallation(), CeProgramme().parent_path().u16string());
}

#ifdef _WIN32
// A program at the root of a drive: the root keeps its backslash, since "C:"
// alone would name the drive's current folder. The probe is copied to the root
// of the temporary folder's drive (under Wine, the prefix's own).
TEST(Surcharges, ALaRacineDUnLecteurLeNomGardeSaBarre) {
  const fs::path racine = fs::temp_directory_path().root_path();
  const fs::path copie =
      racine / ("talvane-sonde-" + std::to_string(GetCurrentProcessId()) + ".exe");
  std::error_code erreur;
  fs::copy_file(CeProgramme().parent_path() / "sonde_dossiers.exe", copie,
                fs::copy_options::overwrite_existing, erreur);
  if (erreur) GTEST_SKIP() << "this account may not write " << racine;
  tests::TypeLancement lancement;
  lancement.Executable = plateforme::VersUtf8(copie.u16string());
  lancement.Arguments = {"installation"};
  const tests::TypeResultat resultat = tests::Lancer(lancement);
  fs::remove(copie, erreur);
  EXPECT_EQ(resultat.CodeSortie, 0) << resultat.Erreur;
  EXPECT_EQ(resultat.Sortie, plateforme::VersUtf8(racine.u16string()) + "\n")
      << "the drive's root lost its backslash";
}
#endif

class SurchargesRegistre : public testing::Test {
 protected:
  void Stocker(std::u16string_view ANom, const pf::TValeurRegistre& AValeur) const {
    pf::TCleRegistre::OuvrirOuCreer(Machine, CleSurchargeRepertoiresWindows)
        .EcrireValeur(ANom, AValeur);
  }

  tests::TEnvironnementIsole FEnvironnement;
};

TEST_F(SurchargesRegistre, SansCleLesDeuxDossiersSontVides) {
  std::u16string communes = u"avant";
  std::u16string documents = u"avant";
  LireSurcharges(communes, documents);
  EXPECT_EQ(communes, u"");
  EXPECT_EQ(documents, u"");
  EXPECT_FALSE(fs::exists(FEnvironnement.Machine())) << "reading creates nothing";
}

struct TypeCasLecture {
  const char* Nom;
  std::optional<pf::TValeurRegistre> Installation;
  std::optional<pf::TValeurRegistre> Communes;
  std::optional<pf::TValeurRegistre> Documents;
  std::u16string AttenduCommunes;
  std::u16string AttenduDocuments;
};

class LectureSurcharges : public SurchargesRegistre,
                          public testing::WithParamInterface<TypeCasLecture> {};

TEST_P(LectureSurcharges, PrecedenceEtValeursTellesQuEnregistrees) {
  Stocker(u"Autre", Chaine(u"/ignore"));
  if (GetParam().Installation) Stocker(NomSurchargeInstallation(), *GetParam().Installation);
  if (GetParam().Communes) Stocker(SurchargeDonneesCommunes, *GetParam().Communes);
  if (GetParam().Documents) Stocker(SurchargeDocuments, *GetParam().Documents);
  std::u16string communes;
  std::u16string documents;
  LireSurcharges(communes, documents);
  EXPECT_EQ(communes, GetParam().AttenduCommunes);
  EXPECT_EQ(documents, GetParam().AttenduDocuments);
}

const pf::TValeurRegistre Entier{pf::TypeValeurRegistre::tvEntier32, u"", 7};

INSTANTIATE_TEST_SUITE_P(
    Cas, LectureSurcharges,
    testing::Values(TypeCasLecture{"CleVide", {}, {}, {}, u"", u""},
                    TypeCasLecture{"InstallationAvantMachine", Chaine(u"/inst"),
                                   Chaine(u"/machine"), Chaine(u"/docs"), u"/inst", u"/docs"},
                    TypeCasLecture{"InstallationVideLaisseLaMachine",
                                   Chaine(u""),
                                   Chaine(u"/machine"),
                                   {},
                                   u"/machine",
                                   u""},
                    TypeCasLecture{"MachineSeule", {}, Chaine(u"/machine"), {}, u"/machine", u""},
                    TypeCasLecture{"DocumentsSeuls", {}, {}, Chaine(u"/docs"), u"", u"/docs"},
                    TypeCasLecture{"ValeursVides", Chaine(u""), Chaine(u""), Chaine(u""), u"", u""},
                    TypeCasLecture{"PourcentsEtEspacesGardes",
                                   {},
                                   Chaine(u"%PROGRAMDATA%\\X"),
                                   pf::TValeurRegistre{pf::TypeValeurRegistre::tvChaineExtensible,
                                                       u" %HOME%/docs ", 0},
                                   u"%PROGRAMDATA%\\X",
                                   u" %HOME%/docs "},
                    // A value that is not a string stops the reading; what came before stays.
                    TypeCasLecture{"InstallationNonChaine", Entier, Chaine(u"/machine"),
                                   Chaine(u"/docs"), u"", u""},
                    TypeCasLecture{
                        "DocumentsNonChaine", {}, Chaine(u"/machine"), Entier, u"/machine", u""}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

TEST_F(SurchargesRegistre, UneListeVideLaisseUneCleVide) {
  EnregistrerSurcharges(*Nouveau<TSurchargeRepertoireWindows>());
  const auto cle = Cle();
  ASSERT_TRUE(cle);
  EXPECT_EQ(cle->NomsValeurs(), TypeNoms{});
}

TEST_F(SurchargesRegistre, LesSurchargesRemplacentSansRienEffacer) {
  Stocker(SurchargeDonneesCommunes, Chaine(u"/ancien"));
  Stocker(u"Gardee", Chaine(u"/gardee"));
  const auto surcharges = Nouveau<TSurchargeRepertoireWindows>();
  surcharges->AjouterSurcharge(SurchargeDonneesCommunes, u"%TEMP%\\communes");
  surcharges->AjouterSurcharge(SurchargeDocuments, u"");
  EnregistrerSurcharges(*surcharges);
  const auto cle = Cle();
  ASSERT_TRUE(cle);
  EXPECT_EQ(OrdreDuRegistre(cle->NomsValeurs()),
            OrdreDuRegistre({std::u16string(SurchargeDonneesCommunes), u"Gardee",
                             std::u16string(SurchargeDocuments)}));
  EXPECT_EQ(cle->LireValeur(SurchargeDonneesCommunes), Chaine(u"%TEMP%\\communes"));
  EXPECT_EQ(cle->LireValeur(SurchargeDocuments), Chaine(u""));
  EXPECT_EQ(cle->LireValeur(u"Gardee"), Chaine(u"/gardee"));
}

// The registry matches names without regard to case: the two entries become
// one value, named as the first written, holding the last.
TEST_F(SurchargesRegistre, DeuxNomsDifferantParLaCasseDonnentUneValeur) {
  const auto surcharges = Nouveau<TSurchargeRepertoireWindows>();
  surcharges->AjouterSurcharge(u"csidl_mydocuments", u"/minuscules");
  surcharges->AjouterSurcharge(u"CSIDL_MYDOCUMENTS", u"/majuscules");
  EnregistrerSurcharges(*surcharges);
  EXPECT_EQ(Cle()->NomsValeurs(), TypeNoms{u"CSIDL_MYDOCUMENTS"});
  std::u16string communes;
  std::u16string documents;
  LireSurcharges(communes, documents);
  EXPECT_EQ(documents, u"/minuscules");
}

// A hive that cannot hold the key: nothing written, nothing raised.
TEST_F(SurchargesRegistre, SansCleOuvrableRienNEstEcrit) {
#ifdef _WIN32
  FEnvironnement.Registre().MachineSansCreation();
#else
  std::ofstream(FEnvironnement.Racine() / "fichier") << "x";
  const tests::TVariableTemporaire machine("KV_REGISTRE_MACHINE",
                                           (FEnvironnement.Racine() / "fichier/ruche").string());
#endif
  const auto surcharges = Nouveau<TSurchargeRepertoireWindows>();
  surcharges->AjouterSurcharge(SurchargeDonneesCommunes, u"/x");
  EXPECT_NO_THROW(EnregistrerSurcharges(*surcharges));
  EXPECT_FALSE(Cle());
}

// The key exists, but this account may not write the machine hive: silence, as
// when the key cannot be created, and the hive stays as it was.
TEST_F(SurchargesRegistre, UnCompteQuiNePeutEcrireLaRucheEnregistreEnSilence) {
#ifdef _WIN32
  GTEST_SKIP() << "no account without write access to the registry to run a child as";
#endif
  if (!tests::EstAdministrateur()) GTEST_SKIP() << "needs root to run as another account";
  Stocker(SurchargeDonneesCommunes, Chaine(u"/avant"));
  fs::permissions(FEnvironnement.Racine(), fs::perms(0755));
  const fs::path ruche = FEnvironnement.Machine() / "registre.kvr";
  const auto lire = [&] {
    std::ifstream fichier(ruche, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(fichier), {});
  };
  const std::string avant = lire();

  tests::TypeLancement lancement;
  lancement.Executable = SONDE_DOSSIERS;
  lancement.Arguments = {"enregistrer", "CSIDL_COMMON_APPDATA", "/apres"};
  lancement.SansPrivileges = true;
  const tests::TypeResultat resultat = tests::Lancer(lancement);
  EXPECT_EQ(resultat.CodeSortie, 0) << resultat.Sortie << resultat.Erreur;
  EXPECT_EQ(resultat.Sortie, "enregistr\xC3\xA9\n") << "the failure to write was not silent";
  EXPECT_EQ(lire(), avant);
}

// A failure that is not one of the framework's, here memory running out while
// a large value is read, is forgiven like any other: both folders stay empty
// and nothing escapes. Run in a fresh process whose address space is limited.
TEST_F(SurchargesRegistre, LaLecturePardonneAussiLesEchecsHorsCadriciel) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#elif defined(_WIN32)
  GTEST_SKIP() << "Windows has no per-process address-space limit for the probe to run under";
#else
  Stocker(SurchargeDocuments, Chaine(std::u16string(3500000, u'd')));
  tests::TypeLancement lancement;
  lancement.Executable = SONDE_DOSSIERS;
  lancement.Arguments = {"surcharges-memoire-limitee", std::to_string(8 << 20)};
  const tests::TypeResultat resultat = tests::Lancer(lancement);
  EXPECT_EQ(resultat.CodeSortie, 0)
      << "a failure escaped the forgiving read: " << resultat.Sortie << resultat.Erreur;
  EXPECT_EQ(resultat.Sortie, "communes=\ndocuments=\n")
      << "the value was read: memory did not run out";
#endif
}

// What one process persists, a fresh one reads from the hive. The probe is
// built beside this program, so it has the same installation name.
TEST_F(SurchargesRegistre, UnAutreProcessusLitCeQuiAEteEnregistre) {
  const auto surcharges = Nouveau<TSurchargeRepertoireWindows>();
  surcharges->AjouterSurcharge(NomSurchargeInstallation(), u"/installation/données");
  surcharges->AjouterSurcharge(SurchargeDonneesCommunes, u"/machine");
  surcharges->AjouterSurcharge(SurchargeDocuments, u"%USERPROFILE%\\Documents");
  EnregistrerSurcharges(*surcharges);

  tests::TypeLancement lancement;
  lancement.Executable = SONDE_DOSSIERS;
  lancement.Arguments = {"surcharges"};
  const tests::TypeResultat resultat = tests::Lancer(lancement);
  EXPECT_EQ(resultat.CodeSortie, 0) << resultat.Sortie << resultat.Erreur;
  EXPECT_EQ(resultat.Sortie,
            "communes=/installation/donn\xC3\xA9"
            "es\ndocuments=%USERPROFILE%\\Documents\n");
}

}  // namespace
}  // namespace kv
