// The special folders, with every root in a temporary folder. Cases with the
// option "instance" run the probe, whose command line can hold it.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "environnement/ImplDossierSpecial.h"
#include "environnement/ImplSurchargeRepertoiresWindows.h"
#include "environnement/InformationEssai.h"
#include "environnement/KVPath.h"
#include "outils/EnvironnementIsole.h"
#include "outils/ProcessusEnfant.h"
#include "plateforme/DossiersConnus.h"
#include "plateforme/Processus.h"
#include "plateforme/Texte.h"
#ifdef _WIN32
#include "plateforme/ErreurSysteme.h"
// After the framework's headers, which its macros (S_OK) would rename.
#include <windows.h>
#endif

namespace kv {
namespace {

namespace fs = std::filesystem;
using tests::TEnvironnementIsole;
using enum TypeNiveauDossierSpecial;

using enum TypeRacineDossierSpecial;

// The framework writes paths with backslashes; off Windows they are turned into '/' so that
// std::filesystem can check the folder on disk.
fs::path Natif(std::u16string ADossier) {
#ifndef _WIN32
  for (char16_t& c : ADossier) {
    if (c == u'\\') c = u'/';
  }
#endif
  return fs::path(ADossier);
}

#ifdef _WIN32
// Windows names the documents folder from the profile's settings, which the
// isolated environment does not move.
fs::path DossierDocumentsDuShell() {
  // An empty path when the shell names no documents folder.
  return fs::path(plateforme::DossierDocuments().value_or(u""));
}
#endif

// The running executable's folder, where roots fall back when they are missing.
fs::path DossierExecutable() {
  return fs::path(plateforme::CheminModuleExecutable()).parent_path();
}

bool Contient(const std::string& ATexte, const std::string& AMorceau) {
  return ATexte.find(AMorceau) != std::string::npos;
}

// A context of the host application.
class TContexteEssai : public TObjetInterfacable, public IContexteExecution {
  KV_INTERFACES(TObjetInterfacable, IContexteExecution)

 public:
  // Name and kind are fixed at construction; GetDossierContexte places the context's folder
  // according to the kind, as the DossierContexte cases show.
  TContexteEssai(std::u16string ANom, std::uint8_t AGenre)
      : TObjetInterfacable(true), FNom(std::move(ANom)), FGenre(AGenre) {}
  std::u16string GetNomContexte() override { return FNom; }
  std::u16string GetLibelleContexte() override { return u"Contexte " + FNom; }
  std::u16string GetParametresContexte() override { return {}; }
  std::uint8_t GetGenreContexte() override { return FGenre; }

 private:
  std::u16string FNom;
  std::uint8_t FGenre;
};

// Code stays -1 until a probe's exit code is stored in it.
struct TypeSortieSonde {
  int Code = -1;
  std::string Sortie;
};

class DossierSpecial : public testing::Test {
 protected:
  // Every object shares FInformation; the overrides and the context are optional.
  TRef<TDossierSpecial> Creer(ISurchargeRepertoiresWindows* ASurcharges = nullptr,
                              IContexteExecution* AContexte = nullptr) {
    return Nouveau<TDossierSpecial>(FInformation.Get(), AContexte, ASurcharges);
  }

  // Converts a host path to the framework's form, for comparison with GetDossier's answers.
  std::u16string Cadre(const fs::path& AChemin) const {
    return TEnvironnementIsole::EnCadriciel(AChemin);
  }

  // GetDossier in a fresh process started with "-instance AInstance".
  static TypeSortieSonde Sonde(TypeRacineDossierSpecial ARacine, TypeNiveauDossierSpecial ANiveau,
                               TypeOptionsDossierSpecial AOptions,
                               const std::u16string& ASousDossier, const std::string& AInstance) {
    // The same order the probe's "dossier" command reads: the enum values are passed as integers,
    // then the sub-folder in UTF-8, then "-instance" with its value.
    tests::TypeLancement lancement;
    lancement.Executable = SONDE_DOSSIERS;
    lancement.Arguments = {"dossier",
                           std::to_string(static_cast<int>(ARacine)),
                           std::to_string(static_cast<int>(ANiveau)),
                           std::to_string(static_cast<int>(AOptions)),
                           plateforme::VersUtf8(ASousDossier),
                           "-instance",
                           AInstance};
    const tests::TypeResultat resultat = tests::Lancer(lancement);
    // The probe must write nothing to its error stream. Its output is returned with the trailing
    // newline it prints.
    EXPECT_EQ(resultat.Erreur, "");
    return {resultat.CodeSortie, resultat.Sortie};
  }

  // Members are built in declaration order, so the isolated environment exists before
  // InformationEssai is called and before any test creates its folders.
  TEnvironnementIsole FEnvironnement;
  TRef<TInformationApplication> FInformation = tests::InformationEssai();
};

// ---- Every root and level ----

enum class TypeBase : std::uint8_t {
  // Each value names where a case's expected path starts; Dossiers::Base turns it into a real
  // folder.
  Communes,
  SurchargeCommunes,
  Installation,
  Documents,
  SurchargeDocuments,
  Temporaire,
  Bin,
  // What comes before a sub-folder with a drive part: nothing on Windows; here,
  // where a drive means nothing, the current folder.
  AvantLecteur,
};

// Racine is a raw byte, not the enum, so that a case can give 3, which names no root.
struct TypeCasDossier {
  const char* Nom;
  std::uint8_t Racine;
  TypeNiveauDossierSpecial Niveau;
  TypeOptionsDossierSpecial Options;
  std::u16string SousDossier;
  TypeBase Base;
  std::u16string Suite;  // after the base, with its trailing backslash
};

class Dossiers : public DossierSpecial,
                 public testing::WithParamInterface<std::tuple<TypeCasDossier, bool>> {
 protected:
  // All bases lie in the isolated environment except Documents on Windows, Bin, and AvantLecteur
  // off Windows.
  fs::path Base(TypeBase ABase) const {
    switch (ABase) {
      case TypeBase::Communes:
        return FEnvironnement.Communes();
      case TypeBase::SurchargeCommunes:
        return FEnvironnement.Racine() / "surcharge-communes";
      case TypeBase::Installation:
        return FEnvironnement.Racine() / "installation";
      case TypeBase::Documents:
#ifdef _WIN32
        return DossierDocumentsDuShell();
#else
        return FEnvironnement.Personnel() / "Documents";
#endif
      case TypeBase::SurchargeDocuments:
        return FEnvironnement.Racine() / "surcharge-docs";
      case TypeBase::Temporaire:
        return FEnvironnement.Temporaire();
      case TypeBase::Bin:
        return DossierExecutable();
      case TypeBase::AvantLecteur:
#ifdef _WIN32
        return {};
#else
        return fs::current_path();
#endif
    }
    // Reached only for a value the switch does not list; such a value gives an empty base.
    return {};
  }

  // The overrides the case needs, given in code as the application would.
  TRef<TSurchargeRepertoireWindows> Surcharges(TypeBase ABase) const {
    // Overrides are added only for the bases that need them. The installation case also gets the
    // common-data override, yet it expects the installation folder, so the installation override
    // must take precedence.
    auto surcharges = Nouveau<TSurchargeRepertoireWindows>();
    const auto ajouter = [&](std::u16string_view ANom, TypeBase AVers) {
      surcharges->AjouterSurcharge(ANom, Base(AVers).u16string());
    };
    if (ABase == TypeBase::SurchargeCommunes || ABase == TypeBase::Installation) {
      ajouter(SurchargeDonneesCommunes, TypeBase::SurchargeCommunes);
    }
    if (ABase == TypeBase::Installation) ajouter(NomSurchargeInstallation(), ABase);
    if (ABase == TypeBase::SurchargeDocuments) ajouter(SurchargeDocuments, ABase);
    return surcharges;
  }
};

TEST_P(Dossiers, SuiventLeSchemaDeLaRacineALInstance) {
  // Every case runs twice: once in this process, and once through the probe with "-instance Test".
  const auto& [cas, instance] = GetParam();
  const auto dossiers = Creer(Surcharges(cas.Base).Get());
  const auto racine = static_cast<TypeRacineDossierSpecial>(cas.Racine);
  const fs::path base = Base(cas.Base);
  // The expected path is the base in the framework's form, a backslash, then Suite. An empty base
  // gives Suite alone: "D:\\x\\" for SousDossierAvecLecteur on Windows.
  std::u16string attendu = (base.empty() ? u"" : Cadre(base) + u"\\") + cas.Suite;
  std::u16string obtenu;
  if (instance) {
    // The instance level comes after the whole path, sub-folder included. The probe also prints a
    // newline, which the expected text must end with as well.
    attendu += u"Test\\";
    const TypeSortieSonde sonde = Sonde(racine, cas.Niveau, cas.Options, cas.SousDossier, "Test");
    EXPECT_EQ(sonde.Code, 0) << sonde.Sortie;
    obtenu = plateforme::DepuisUtf8(sonde.Sortie);
    attendu += u"\n";
  } else {
    obtenu = dossiers->GetDossier(racine, cas.Niveau, cas.Options, cas.SousDossier);
  }
  EXPECT_EQ(plateforme::VersUtf8(obtenu), plateforme::VersUtf8(attendu));
  // Only the text before the newline is the folder. It must exist exactly when ODS_Creer was
  // asked, so folders are created only on request.
  const fs::path natif = Natif(attendu.substr(0, attendu.find(u'\n')));
  EXPECT_EQ(fs::is_directory(natif), (cas.Options & ODS_Creer) != 0) << natif;
}

// The levels add "Korvel", then "Essai", then "CLIENT", then "TOUTES VERSIONS" or the version
// folder. ODS_PaysDistribution adds "IT" after the level and before the sub-folder, as in
// "…\\VERSION 2024-1\\IT\\Journaux\\Jour\\".
const TypeCasDossier CasDossiers[] = {
    {"Societe", 0, NDS_Societe, 0, u"", TypeBase::Communes, u"Korvel\\"},
    {"Produit", 0, NDS_Produit, 0, u"", TypeBase::Communes, u"Korvel\\Essai\\"},
    {"Application", 0, NDS_Application, 0, u"", TypeBase::Communes, u"Korvel\\Essai\\CLIENT\\"},
    {"ApplicationCommun", 0, NDS_ApplicationCommun, 0, u"", TypeBase::Communes,
     u"Korvel\\Essai\\CLIENT\\TOUTES VERSIONS\\"},
    {"AppliVersionnee", 0, NDS_AppliVersionnee, 0, u"", TypeBase::Communes,
     u"Korvel\\Essai\\CLIENT\\VERSION 2024-1\\"},
    {"PaysEtSousDossier", 0, NDS_AppliVersionnee, ODS_PaysDistribution, u"Journaux\\Jour",
     TypeBase::Communes, u"Korvel\\Essai\\CLIENT\\VERSION 2024-1\\IT\\Journaux\\Jour\\"},
    {"Creation", 0, NDS_Application, ODS_Creer | ODS_PaysDistribution, u"", TypeBase::Communes,
     u"Korvel\\Essai\\CLIENT\\IT\\"},
    {"SurchargeCommunes", 0, NDS_Produit, 0, u"", TypeBase::SurchargeCommunes, u"Korvel\\Essai\\"},
    {"SurchargeInstallation", 0, NDS_Societe, ODS_Creer, u"", TypeBase::Installation, u"Korvel\\"},
    {"Documents", 1, NDS_Application, 0, u"", TypeBase::Documents, u"Korvel\\Essai\\CLIENT\\"},
    {"SurchargeDocuments", 1, NDS_AppliVersionnee, ODS_Creer, u"", TypeBase::SurchargeDocuments,
     u"Korvel\\Essai\\CLIENT\\VERSION 2024-1\\"},
    {"Temporaire", 2, NDS_Produit, 0, u"", TypeBase::Temporaire, u"Korvel\\Essai\\"},
    {"TemporaireCreation", 2, NDS_Societe, ODS_Creer, u"", TypeBase::Temporaire, u"Korvel\\"},
    // No such root: the levels give way to the executable's bin folder.
    {"RacineInconnue", 3, NDS_AppliVersionnee, ODS_PaysDistribution, u"Sous", TypeBase::Bin,
     u"IT\\Sous\\"},
    // A sub-folder given by code is taken as a path: a drive part starts
    // again, ".." goes up.
    {"SousDossierAvecLecteur", 0, NDS_Application, 0, u"D:\\x", TypeBase::AvantLecteur, u"D:\\x\\"},
    {"SousDossierQuiRemonte", 0, NDS_Application, 0, u"..\\Autre", TypeBase::Communes,
     u"Korvel\\Essai\\Autre\\"},
};

// Names each case after its Nom, with "_Instance" appended for the runs through the probe.
INSTANTIATE_TEST_SUITE_P(Cas, Dossiers,
                         testing::Combine(testing::ValuesIn(CasDossiers), testing::Bool()),
                         [](const auto& AInfo) {
                           return std::string(std::get<0>(AInfo.param).Nom) +
                                  (std::get<1>(AInfo.param) ? "_Instance" : "");
                         });

// ---- The version folder ----

class TInformationMillesime : public TInformationApplication {
 public:
  // Everything but the version and the millesime is fixed, so the version folder is the only thing
  // that varies between cases.
  TInformationMillesime(TypeVersion AVersion, std::u16string AMillesime)
      : TInformationApplication(u"Essai", TypeProduit::prStocks, TypeGenreApplication::gaClient,
                                std::move(AVersion), 1, TypePaysDistribution::pdItalie,
                                TypeSourceEnvironnement::seAucune),
        FMillesimeEssai(std::move(AMillesime)) {}
  std::u16string GetMillesime() override { return FMillesimeEssai; }

 private:
  std::u16string FMillesimeEssai;
};

struct TypeCasVersion {
  TypeVersion Version;
  std::u16string Millesime;
  std::u16string Dossier;
};

class DossierVersion : public DossierSpecial, public testing::WithParamInterface<TypeCasVersion> {};

// The folder is "VERSION <first>-<second>", with " (<millesime>)" added when the millesime is not
// empty and differs from the first number written out: "07" differs from "7". A version with one
// number, or none, gives 0 for the missing ones.
TEST_P(DossierVersion, DeuxNumerosEtLeMillesimeQuandIlDiffere) {
  const auto information = Nouveau<TInformationMillesime>(GetParam().Version, GetParam().Millesime);
  const auto dossiers = Nouveau<TDossierSpecial>(information.Get(), nullptr, nullptr);
  EXPECT_EQ(
      dossiers->GetDossier(RDS_DonneesCommunes, NDS_AppliVersionnee, 0, u""),
      Cadre(FEnvironnement.Communes()) + u"\\Korvel\\Essai\\CLIENT\\" + GetParam().Dossier + u"\\");
}

INSTANTIATE_TEST_SUITE_P(Cas, DossierVersion,
                         testing::Values(TypeCasVersion{{2024, 1, 3}, u"2024", u"VERSION 2024-1"},
                                         TypeCasVersion{
                                             {2024, 1, 3}, u"2023", u"VERSION 2024-1 (2023)"},
                                         TypeCasVersion{{2024, 1, 3}, u"", u"VERSION 2024-1"},
                                         TypeCasVersion{{7}, u"7", u"VERSION 7-0"},
                                         TypeCasVersion{{7}, u"07", u"VERSION 7-0 (07)"},
                                         TypeCasVersion{{}, u"", u"VERSION 0-0"}));

// ---- Roots that the environment does not give ----

TEST_F(DossierSpecial, SansTempLaRacineTemporaireEstTmp) {
  // TEMP is first removed, then set empty; both times the temporary root falls back to a fixed
  // folder.
  for (const std::optional<std::string>& valeur :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    const tests::TVariableTemporaire temp("TEMP", valeur);
#ifdef _WIN32
    EXPECT_EQ(Creer()->GetDossier(RDS_Temporaire, NDS_Societe, 0, u""), u"C:\\TEMP\\Korvel\\");
#else
    EXPECT_EQ(Creer()->GetDossier(RDS_Temporaire, NDS_Societe, 0, u""), u"\\tmp\\Korvel\\");
#endif
  }
}

TEST_F(DossierSpecial, SansDossierDocumentsLaRacineEstLeDossierBin) {
#ifdef _WIN32
  GTEST_SKIP() << "the shell always names a documents folder, which the environment does not move";
#else
  // Without HOME there is no documents folder, so the executable's folder takes its place before
  // the sub-folder.
  const tests::TVariableTemporaire personnel("HOME", std::nullopt);
  EXPECT_EQ(Creer()->GetDossier(RDS_Documents, NDS_Application, 0, u"Sous"),
            Cadre(DossierExecutable()) + u"\\Sous\\");
#endif
}

// The roots are fixed when the object is built.
TEST_F(DossierSpecial, LesRacinesNeSuiventPasLesChangementsUlterieurs) {
  // Built before the variable changes; the value is checked for being absolute on this platform so
  // that the override would otherwise take effect.
  const auto dossiers = Creer();
  // Absolute, so that it would count.
  const tests::TVariableTemporaire communes(
      "KV_DONNEES_COMMUNES", fs::path("/ailleurs").is_absolute() ? "/ailleurs" : "C:\\ailleurs");
  EXPECT_EQ(dossiers->GetDossier(RDS_DonneesCommunes, NDS_Societe, 0, u""),
            Cadre(FEnvironnement.Communes()) + u"\\Korvel\\");
}

// ---- Working folder ----

TEST_F(DossierSpecial, LOutilTravailleDansLeDossierDeLApplication) {
  // A prOutils product works in Korvel\<application name> directly, with no product, kind, version
  // or country level, and the folder is created.
  const auto information = Nouveau<TInformationApplication>(
      u"Talvane", TypeProduit::prOutils, TypeGenreApplication::gaIndefini, TypeVersion{1, 2},
      std::uint8_t{1}, TypePaysDistribution::pdFrance, TypeSourceEnvironnement::seAucune);
  const auto dossiers = Nouveau<TDossierSpecial>(information.Get(), nullptr, nullptr);
  const std::u16string attendu = Cadre(FEnvironnement.Communes()) + u"\\Korvel\\Talvane\\";
  EXPECT_EQ(dossiers->GetDossierTravail(), attendu);
  EXPECT_TRUE(fs::is_directory(Natif(attendu)));
}

TEST_F(DossierSpecial, LesAutresProduitsTravaillentDansLaVersionEtLePays) {
  // The first call creates the folder and keeps its path. The second call, after the folder has
  // been removed, returns the kept path without creating it again.
  const auto dossiers = Creer();
  const std::u16string attendu =
      Cadre(FEnvironnement.Communes()) + u"\\Korvel\\Essai\\CLIENT\\VERSION 2024-1\\IT\\";
  EXPECT_EQ(dossiers->GetDossierTravail(), attendu);
  EXPECT_TRUE(fs::is_directory(Natif(attendu)));
  fs::remove(Natif(attendu));
  EXPECT_EQ(dossiers->GetDossierTravail(), attendu) << "computed once";
  EXPECT_FALSE(fs::exists(Natif(attendu)));
}

TEST_F(DossierSpecial, SetDossierTravailGardeLeDossierTelQuelEtLeCree) {
  const auto dossiers = Creer();
  // SetDossierTravail stores the path as given and creates it. Below a file the creation fails and
  // it returns false, yet the path is still stored.
  const std::u16string dossier = Cadre(FEnvironnement.Racine() / "travail/ici");
  EXPECT_TRUE(dossiers->SetDossierTravail(dossier));
  EXPECT_EQ(dossiers->GetDossierTravail(), dossier);
  EXPECT_TRUE(fs::is_directory(FEnvironnement.Racine() / "travail/ici"));

  std::ofstream(FEnvironnement.Racine() / "fichier") << "x";
  const std::u16string impossible = Cadre(FEnvironnement.Racine() / "fichier/travail");
  EXPECT_FALSE(dossiers->SetDossierTravail(impossible));
  EXPECT_EQ(dossiers->GetDossierTravail(), impossible);
}

// ---- Contexts ----

struct TypeCasContexte {
  // Kind is the value the context reports; Suite follows the versioned folder unless DepuisCourant
  // makes it follow the current folder.
  std::uint8_t Genre;
  std::u16string Suite;  // after the versioned folder, or the current one
  bool DepuisCourant = false;
};

class DossierContexte : public DossierSpecial,
                        public testing::WithParamInterface<TypeCasContexte> {};

TEST_P(DossierContexte, SelonLeGenre) {
  // The expected path is built from the versioned folder, or from the current folder when
  // DepuisCourant is set.
  const auto contexte = Nouveau<TContexteEssai>(u"Alpha", GetParam().Genre);
  const auto dossiers = Creer();
  const std::u16string versionnee =
      Cadre(FEnvironnement.Communes()) + u"\\Korvel\\Essai\\CLIENT\\VERSION 2024-1\\";
  const std::u16string attendu = GetParam().DepuisCourant
                                     ? Cadre(fs::current_path()) + u"\\" + GetParam().Suite
                                     : versionnee + GetParam().Suite;
  EXPECT_EQ(dossiers->GetDossierContexte(contexte.Get()), attendu);
  // The versioned "IT" folder is created whatever the kind, even when the answer lies elsewhere.
  EXPECT_TRUE(fs::is_directory(Natif(versionnee + u"IT"))) << "the base is always created";
  EXPECT_EQ(fs::exists(Natif(attendu)), GetParam().Genre == 3) << "only kind 3's is created";
}

// Kinds 0, 1 and 2 go to Serveurs, Plannings and Installations under IT, followed by the name.
// Kind 3 is the versioned folder itself. Any other kind, such as 4 or 255, gives the name below
// the current folder.
INSTANTIATE_TEST_SUITE_P(Cas, DossierContexte,
                         testing::Values(TypeCasContexte{0, u"IT\\Serveurs\\Alpha\\"},
                                         TypeCasContexte{1, u"IT\\Plannings\\Alpha\\"},
                                         TypeCasContexte{2, u"IT\\Installations\\Alpha\\"},
                                         // The versioned folder, no country, no name.
                                         TypeCasContexte{3, u""},
                                         // No base: the name from the current folder.
                                         TypeCasContexte{4, u"Alpha\\", true},
                                         TypeCasContexte{255, u"Alpha\\", true}));

TEST_F(DossierSpecial, AvecUnContexteLeDossierDeTravailEstleSien) {
  // A context given at construction makes the working folder the context's own.
  const auto contexte = Nouveau<TContexteEssai>(u"Beta", 1);
  const auto dossiers = Creer(nullptr, contexte.Get());
  EXPECT_EQ(dossiers->GetDossierTravail(), dossiers->GetDossierContexte(contexte.Get()));
}

TEST_F(DossierSpecial, SansInformationNiContexteCEstUneErreur) {
  // Missing information fails at construction; a missing context fails only when
  // GetDossierContexte is called.
  EXPECT_THROW(Nouveau<TDossierSpecial>(nullptr, nullptr, nullptr), EArgumentInvalide);
  EXPECT_THROW(Creer()->GetDossierContexte(nullptr), EArgumentInvalide);
}

// ---- Folders that cannot be created ----

// A file where the common data folder should be: as root too, nothing can
// be created below it.
class DossierImpossible : public DossierSpecial {
 protected:
  // The file is written in the body, after FCommunes has pointed KV_DONNEES_COMMUNES at it and
  // before any test creates its object.
  DossierImpossible() { std::ofstream(FEnvironnement.Racine() / "fichier") << "x"; }

  // The message must name the first level that cannot be created, "fichier/Korvel/" in native
  // form, and give the system's "already exists" reason for it.
  void VerifierMessage(const ECreationDossier& AErreur) const {
    const std::string message = plateforme::VersUtf8(AErreur.Message());
    const fs::path dossier = (FEnvironnement.Racine() / "fichier/Korvel/").make_preferred();
    EXPECT_TRUE(Contient(
        message, "Impossible de créer le dossier « " + plateforme::VersUtf8(dossier.u16string())))
        << message;
#ifdef _WIN32
    const std::string raison =
        plateforme::VersUtf8(plateforme::MessageErreurSysteme(ERROR_ALREADY_EXISTS));
#else
    const std::string raison = std::strerror(EEXIST);
#endif
    EXPECT_TRUE(Contient(message, raison)) << message << ": not the reason of the level in the way";
  }

  tests::TVariableTemporaire FCommunes{"KV_DONNEES_COMMUNES",
                                       (FEnvironnement.Racine() / "fichier").string()};
};

TEST_F(DossierImpossible, LaCreationEchoueeEstSignalee) {
  const auto dossiers = Creer();
  // Without ODS_Creer the path is only built, so a file in the way does not matter.
  EXPECT_EQ(dossiers->GetDossier(RDS_DonneesCommunes, NDS_Produit, 0, u""),
            Cadre(FEnvironnement.Racine() / "fichier") + u"\\Korvel\\Essai\\")
      << "without ODS_Creer nothing is created, so nothing fails";
  try {
    dossiers->GetDossier(RDS_DonneesCommunes, NDS_Societe, ODS_Creer, u"");
    ADD_FAILURE() << "an uncreated folder reported as created";
  } catch (const ECreationDossier& erreur) {
    VerifierMessage(erreur);
  }
  // Each of the other ways to reach a folder fails the same way. GetDossierTravail fails on both
  // calls because no path is kept after a failure.
  EXPECT_THROW(dossiers->GetDossierPourApplication(u"X", RDS_DonneesCommunes, NDS_Application,
                                                   ODS_Creer, u""),
               ECreationDossier);
  EXPECT_THROW(dossiers->GetDossierTravail(), ECreationDossier);
  EXPECT_THROW(dossiers->GetDossierTravail(), ECreationDossier) << "nothing kept from a failure";
  const auto contexte = Nouveau<TContexteEssai>(u"Alpha", 0);
  EXPECT_THROW(dossiers->GetDossierContexte(contexte.Get()), ECreationDossier);
}

TEST_F(DossierImpossible, UnContexteSansDossierEmpecheLaConstruction) {
  // With a context, construction creates the context's working folder, so the file in the way
  // makes it throw. The counts then show that the half-built object let go of its context and of
  // the information.
  const auto contexte = Nouveau<TContexteEssai>(u"Alpha", 0);
  try {
    Creer(nullptr, contexte.Get());
    ADD_FAILURE() << "built without its working folder";
  } catch (const ECreationDossier& erreur) {
    VerifierMessage(erreur);
  }
  EXPECT_EQ(contexte->CompteurReferences(), 1) << "the failed object let its context go";
  EXPECT_EQ(FInformation->CompteurReferences(), 1);
}

// ---- The option "instance" ----

struct TypeCasInstance {
  const char* Nom;
  std::string Valeur;
};

// Prints the value alone, so that gtest shows which instance was refused.
void PrintTo(const TypeCasInstance& ACas, std::ostream* ASortie) { *ASortie << ACas.Valeur; }

class InstanceRefusee : public DossierSpecial,
                        public testing::WithParamInterface<TypeCasInstance> {};

// A refused value makes the probe exit with code 1 and an EInstanceInvalide message that quotes
// it. The common data folder is not even created.
TEST_P(InstanceRefusee, ParUneErreurQuiLaNomme) {
  const TypeSortieSonde sonde =
      Sonde(RDS_DonneesCommunes, NDS_Application, ODS_Creer, u"", GetParam().Valeur);
  EXPECT_EQ(sonde.Code, 1);
  EXPECT_TRUE(Contient(sonde.Sortie, "EInstanceInvalide: La valeur « " + GetParam().Valeur +
                                         " » de l'option « instance » est refusée : elle "))
      << sonde.Sortie;
  EXPECT_FALSE(fs::exists(FEnvironnement.Communes())) << "nothing created";
}

// Refused: "." and ".." as a level, absolute, rooted, UNC and drive forms, any ':', empty levels,
// trailing separators, characters such as <, ", |, * and ?, and control characters.
INSTANTIATE_TEST_SUITE_P(
    Cas, InstanceRefusee,
    testing::Values(TypeCasInstance{"Parent", ".."}, TypeCasInstance{"ParentPuisNom", "..\\x"},
                    TypeCasInstance{"ParentBarreOblique", "../x"},
                    TypeCasInstance{"ParentAuMilieu", "a\\..\\..\\b"},
                    TypeCasInstance{"PointsEtEspaces", "a/. ./b"}, TypeCasInstance{"Courant", "."},
                    TypeCasInstance{"Absolu", "/etc"}, TypeCasInstance{"RacineDuLecteur", "\\x"},
                    TypeCasInstance{"Unc", "\\\\serveur\\partage"},
                    TypeCasInstance{"Lecteur", "D:\\x"}, TypeCasInstance{"LecteurRelatif", "D:x"},
                    TypeCasInstance{"DeuxPoints", "a:b"}, TypeCasInstance{"NiveauVide", "a\\\\b"},
                    TypeCasInstance{"BarreFinale", "a\\"},
                    TypeCasInstance{"BarreObliqueFinale", "a/"}, TypeCasInstance{"Chevron", "a<b"},
                    TypeCasInstance{"Guillemet", "a\"b"}, TypeCasInstance{"Barre", "a|b"},
                    TypeCasInstance{"Etoile", "a*"}, TypeCasInstance{"Question", "a?"},
                    TypeCasInstance{"Controle", "a\tb"}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

struct TypeCasInstanceAcceptee {
  const char* Nom;
  std::string Valeur;
  std::u16string Suite;
};

class InstanceAcceptee : public DossierSpecial,
                         public testing::WithParamInterface<TypeCasInstanceAcceptee> {};

// An accepted value becomes sub-folders below the level: '/' is turned into '\\', ".." inside a
// name is kept, and UTF-8 from the command line is read back as the same letters. An empty value
// adds no level.
TEST_P(InstanceAcceptee, NommeUnSousDossier) {
  const TypeSortieSonde sonde = Sonde(RDS_DonneesCommunes, NDS_Societe, 0, u"", GetParam().Valeur);
  EXPECT_EQ(sonde.Code, 0);
  EXPECT_EQ(plateforme::DepuisUtf8(sonde.Sortie),
            Cadre(FEnvironnement.Communes()) + u"\\Korvel\\" + GetParam().Suite + u"\n");
}

// NonAscii passes its UTF-8 bytes as the command-line value and expects the same letters back.
INSTANTIATE_TEST_SUITE_P(
    Cas, InstanceAcceptee,
    testing::Values(TypeCasInstanceAcceptee{"Niveaux", "a\\b", u"a\\b\\"},
                    TypeCasInstanceAcceptee{"BarresObliques", "a/b", u"a\\b\\"},
                    TypeCasInstanceAcceptee{"PointsDansLeNom", "v1..2", u"v1..2\\"},
                    TypeCasInstanceAcceptee{"NonAscii", "\xC3\x89t\xC3\xA9 2",
                                            u"\u00C9t\u00E9 2\\"},
                    // "/instance" without a value: no instance.
                    TypeCasInstanceAcceptee{"Vide", "", u""}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

}  // namespace
}  // namespace kv
