/*
 * Tests the base application lifecycle inside this process. It covers the phase order of Execute
 * and its failure reports, through a journal application, and program naming from a module path.
 * It also covers the early finalisation that destruction runs, and the services placed in the
 * process-wide extension dictionary. Each test builds its own derived application, which overrides
 * the phases and failure hooks and records what it saw. The Cycle fixture adds an isolated
 * environment, so special folders and overrides are written under a temporary root. Services added
 * by Initialiser must be gone after Finaliser, those from construction must be gone after
 * destruction, and reference counts must fall back to the test's own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "application/ApplicationKorvel.h"
#include "application/I_GestionGlobaleEvenements.h"
#include "application/ImplInformationApplication.h"
#include "commun/Exception.h"
#include "comparaison/I_GestionIcu.h"
#include "comparaison/IntercepteurCompareString.h"
#include "environnement/I_ContexteExecution.h"
#include "environnement/I_PersistanceParametresApplicatif.h"
#include "environnement/ImplDossierSpecial.h"
#include "environnement/ImplSurchargeRepertoiresWindows.h"
#include "environnement/RestrictionsApiWindows.h"
#include "objets/ClasseFinalisable.h"
#include "objets/ObjetInterfacable.h"
#include "objets/SingletonDictionnaireExtensions.h"
#include "outils/EnvironnementIsole.h"
#include "plateforme/Fichiers.h"
#include "plateforme/Registre.h"
#include "plateforme/Texte.h"
#include "plateforme/Thread.h"

namespace kv {
namespace {

// Derived from the framework's Exception, so the cases expect Execute to report it through the
// failure hooks instead of letting it escape.
KV_DECLARER_EXCEPTION(EEssai, Exception);

// Cadre throws EEssai and Etrangere throws std::runtime_error; the cases show that only the first
// kind is reported.
enum class TypePanne { Aucune, Cadre, Etrangere };

// The members follow the phase order, so {Aucune, Cadre} means a fault in processing only; unnamed
// members stay Aucune and false.
struct TypeScenario {
  TypePanne Initialiser = TypePanne::Aucune;
  TypePanne Traiter = TypePanne::Aucune;
  TypePanne Finaliser = TypePanne::Aucune;
  // When set, every failure hook throws std::logic_error after it has written its journal entry.
  bool RapportEnPanne = false;
};

// Writes each step and each report into a journal.
class TApplicationJournal final : public TApplicationKorvel {
 public:
  explicit TApplicationJournal(TypeScenario AScenario) : FScenario(AScenario) {}
  // Steps and reports are appended in order, each followed by a space, for example "I T ET(EEssai:
  // panne T) F ".
  std::string Journal;

 protected:
  void Initialiser() override { Etape("I", FScenario.Initialiser); }
  void Traiter() override { Etape("T", FScenario.Traiter); }
  void Finaliser() override { Etape("F", FScenario.Finaliser); }
  void EchecInitialisation(std::u16string_view AClasse, std::u16string_view AMessage) override {
    Rapport("EI", AClasse, AMessage);
  }
  void EchecTraitement(std::u16string_view AClasse, std::u16string_view AMessage) override {
    Rapport("ET", AClasse, AMessage);
  }
  void EchecFinalisation(std::u16string_view AClasse, std::u16string_view AMessage) override {
    Rapport("EF", AClasse, AMessage);
  }

 private:
  // The step name is journaled before any throw, so a failed phase still shows up. A foreign
  // exception carries only the phase name, which the replacement test reads back.
  void Etape(const char* ANom, TypePanne APanne) {
    Journal += ANom;
    Journal += ' ';
    // The message becomes "panne I", "panne T" or "panne F"; the report later shows it after the
    // class name.
    if (APanne == TypePanne::Cadre) throw EEssai(u"panne " + plateforme::DepuisUtf8(ANom));
    if (APanne == TypePanne::Etrangere) throw std::runtime_error(ANom);
  }
  // Records the hook name, then the class name and message exactly as Execute passed them, for
  // example "EF(EEssai: panne F) ".
  void Rapport(const char* ANom, std::u16string_view AClasse, std::u16string_view AMessage) {
    Journal += std::string(ANom) + "(" + plateforme::VersUtf8(AClasse) + ": " +
               plateforme::VersUtf8(AMessage) + ") ";
    // It throws after writing, so the journal shows the report even in cases where the report
    // itself fails.
    if (FScenario.RapportEnPanne) throw std::logic_error("rapport");
  }

  TypeScenario FScenario;
};

struct TypeCas {
  const char* Nom;
  TypeScenario Scenario;
  std::string Journal;
  bool Propage;  // an exception leaves Execute
};

class Execution : public testing::TestWithParam<TypeCas> {};

// Any exception leaving Execute is caught only to note that one escaped; the journal is compared
// either way.
TEST_P(Execution, ChaquePhaseEstRapporteeAPartEtLaFinalisationTourneToujours) {
  TApplicationJournal application(GetParam().Scenario);
  bool propage = false;
  try {
    application.Execute();
  } catch (...) {
    propage = true;
  }
  EXPECT_EQ(application.Journal, GetParam().Journal);
  EXPECT_EQ(propage, GetParam().Propage);
}

constexpr auto Cadre = TypePanne::Cadre;
constexpr auto Etrangere = TypePanne::Etrangere;
constexpr auto Aucune = TypePanne::Aucune;

// An initialisation fault skips T but still runs F. Foreign exceptions get no report entry and
// leave Execute after F. A failing report also leaves Execute, yet F has still run.
INSTANTIATE_TEST_SUITE_P(
    Cas, Execution,
    testing::Values(
        TypeCas{"SansPanne", {}, "I T F ", false},
        TypeCas{"Initialisation", {Cadre}, "I EI(EEssai: panne I) F ", false},
        TypeCas{"Traitement", {Aucune, Cadre}, "I T ET(EEssai: panne T) F ", false},
        TypeCas{"Finalisation", {Aucune, Aucune, Cadre}, "I T F EF(EEssai: panne F) ", false},
        TypeCas{"TraitementEtFinalisation",
                {Aucune, Cadre, Cadre},
                "I T ET(EEssai: panne T) F EF(EEssai: panne F) ",
                false},
        TypeCas{"InitialisationEtrangere", {Etrangere}, "I F ", true},
        TypeCas{"TraitementEtranger", {Aucune, Etrangere}, "I T F ", true},
        TypeCas{"FinalisationEtrangere", {Aucune, Aucune, Etrangere}, "I T F ", true},
        TypeCas{
            "RapportEnPanne", {Aucune, Cadre, Aucune, true}, "I T ET(EEssai: panne T) F ", true}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

// A step that raises something else than a kv::Exception after a reported
// failure: the finalisation still runs and its exception is the one that leaves.
TEST(Execution, LExceptionDeLaFinalisationRemplaceCelleEnCours) {
  // Processing throws "T" and finalisation throws "F", so the message shows which of the two
  // exceptions escaped.
  TApplicationJournal application({Aucune, Etrangere, Etrangere});
  try {
    application.Execute();
    // Reached only if Execute returns normally, which the test treats as a failure.
    FAIL() << "an exception should leave Execute";
  } catch (const std::runtime_error& exception) {
    EXPECT_STREQ(exception.what(), "F");
  }
}

struct TypeCasNom {
  std::u16string Chemin;
  std::u16string Nom;
};

class NomProgramme : public testing::TestWithParam<TypeCasNom> {};

// The paths are written in the framework's form, and handed over in this
// machine's, as the module's path comes.
TEST_P(NomProgramme, FichierSansDossierNiExtension) {
  // Turns the backslash form into this platform's form before NomProgramme splits it.
  const std::u16string chemin = plateforme::CheminNatif(GetParam().Chemin);
  EXPECT_EQ(TApplicationKorvel::NomProgramme(chemin), GetParam().Nom)
      << "module path " << plateforme::VersUtf8(chemin);
}

// Only the last extension is dropped ("report.old.exe" gives "report.old"). A dot in a folder name
// is not taken as an extension, a bare file name works, and an empty path gives an empty name.
INSTANTIATE_TEST_SUITE_P(
    Cas, NomProgramme,
    testing::Values(TypeCasNom{u"\\opt\\bin\\Talvane.exe", u"Talvane"},
                    TypeCasNom{u"\\opt\\bin\\report.old.exe", u"report.old"},
                    TypeCasNom{u"\\opt\\bin\\talvane", u"talvane"},
                    TypeCasNom{u"\\opt\\v1.2\\talvane", u"talvane"},  // a dot in a folder
                    TypeCasNom{u"Talvane.exe", u"Talvane"}, TypeCasNom{u"", u""}));

// The name comes from the running test executable, whose file is tests_application.
TEST(Application, LeNomVientDeLExecutableEnCours) {
  const TApplicationJournal application({});
  EXPECT_EQ(application.GetNom(), u"tests_application");
}

// Watches the early phase that the destructor runs.
class TTemoinPrecoce : public TClasseFinalisable {
 public:
  // Called after the application exists, so the count starts at 0 and only the application's
  // destruction can raise it.
  static void Recenser() {
    RecenserFinalisation<TTemoinPrecoce>(TypeGenreClasseFinalisable::cfFinalisationPrecoce);
  }
  // Called by the early phase; each call adds one to the process-wide count.
  static void FinaliserClasse() { ++Appels; }
  static inline int Appels = 0;
};

TEST(Application, LaDestructionLancePhasePrecoce) {
  {
    const TApplicationJournal application({});
    TTemoinPrecoce::Recenser();
    // Nothing runs the phase while the application is alive.
    EXPECT_EQ(TTemoinPrecoce::Appels, 0);
  }
  // Leaving the scope destroys the application, which ran the early phase exactly once.
  EXPECT_EQ(TTemoinPrecoce::Appels, 1);
}

// Exposes the service registration of the application.
class TApplicationServices final : public TApplicationKorvel {
 public:
  using TApplicationKorvel::AjouterExtension;
  using TApplicationKorvel::SupprimerExtension;
  using TApplicationKorvel::TApplicationKorvel;
  void Traiter() override {}
  void EchecInitialisation(std::u16string_view, std::u16string_view) override {}
  void EchecTraitement(std::u16string_view, std::u16string_view) override {}
  void EchecFinalisation(std::u16string_view, std::u16string_view) override {}
};

class TService : public TObjetInterfacable {
 public:
  // FLibere points to the caller's flag, which must outlive the service.
  explicit TService(bool* ALibere) : TObjetInterfacable(true), FLibere(ALibere) {}

 protected:
  // Protected, so the service cannot be deleted from outside its own release; setting the flag
  // shows when that release happened.
  ~TService() override { *FLibere = true; }

 private:
  bool* FLibere;
};

// A fixed identifier used only to register and look up the test service.
constexpr TGUID GuidService = GuidLitteral("{C7E1A1F0-2B7D-4C55-9D0A-5F3E7B2A9C11}");

TEST(Application, LaConstructionPrepareRestrictionsEtDictionnaire) {
  bool libere = false;
  {
    TApplicationServices application;
    EXPECT_TRUE(RestrictionsApiWindows.Definies);
    // The dictionary receives the service's base interface; from then on only the dictionary's
    // registration keeps the new object alive.
    application.AjouterExtension(GuidService, Construire<TService>(&libere)->InterfaceDeBase());
    EXPECT_TRUE(TSingletonDictionnaireExtensions::Connait(GuidService))
        << "the application's dictionary is the process's";
    // Removing the registration releases the last reference, so the destructor has already run
    // when the next check is made.
    application.SupprimerExtension(GuidService);
    EXPECT_TRUE(libere);

    // The flag is reset and the service is registered again without being removed, to check that
    // destruction alone releases it.
    libere = false;
    application.AjouterExtension(GuidService, Construire<TService>(&libere)->InterfaceDeBase());
  }
  EXPECT_TRUE(libere) << "a service still registered goes with the application";
  EXPECT_FALSE(TSingletonDictionnaireExtensions::Connait(GuidService));
}

TEST(Application, LInformationEstEnregistreeDeLaConstructionALaDestruction) {
  const auto information = Nouveau<TInformationApplication>(
      u"Talvane", TypeProduit::prOutils, TypeGenreApplication::gaIndefini, TypeVersion{1},
      std::uint8_t{1}, TypePaysDistribution::pdFrance, TypeSourceEnvironnement::seAucune);
  {
    TApplicationServices application(information.Get());
    TRef<IInformationApplication> trouvee;
    ASSERT_TRUE(TSingletonDictionnaireExtensions::TryGet(trouvee));
    EXPECT_EQ(trouvee->GetNom(), u"Talvane");
    // At least three references: the test's own, plus those taken by registering the information.
    EXPECT_GT(information->CompteurReferences(), 2) << "the dictionary holds a reference";
  }
  EXPECT_FALSE(TSingletonDictionnaireExtensions::Connait(IInformationApplication::IID));
  // After destruction only the test's reference is left, so the application released everything it
  // took.
  EXPECT_EQ(information->CompteurReferences(), 1) << "only the test's reference is left";

  // Without information, nothing is registered under its GUID.
  TApplicationServices sansInformation;
  // A default-constructed application registers nothing under the information interface.
  EXPECT_FALSE(TSingletonDictionnaireExtensions::Connait(IInformationApplication::IID));
}

// The base Initialiser names the calling thread; the kernel keeps 15 bytes.
class TApplicationBase final : public TApplicationKorvel {
 public:
  void Traiter() override {}
  void EchecInitialisation(std::u16string_view, std::u16string_view) override {}
  void EchecTraitement(std::u16string_view, std::u16string_view) override {}
  void EchecFinalisation(std::u16string_view, std::u16string_view) override {}
};

// The kernel's name of this process (empty where there is no /proc).
std::string NomProcessus() {
  // /proc/self/comm holds the kernel's name for the process; where it cannot be opened, getline
  // fails and the name stays empty.
  std::ifstream comm("/proc/self/comm");
  std::string nom;
  std::getline(comm, nom);
  return nom;
}

// The main thread's kernel name is the process's own, so the name is only
// recorded for debuggers.
// (On Windows a thread's description never names the process: only the
// recorded name is checked there.)
TEST(Application, LInitialisationNommeLeThreadPrincipalSansRenommerLeProcessus) {
  // Read before Execute, so a rename done by Initialiser shows up as a difference.
  const std::string processus = NomProcessus();
  TApplicationBase application;
  application.Execute();
#ifndef _WIN32
  // On Linux the main thread's kernel name is also the process's name, so writing it through the
  // thread-naming call would change both.
  EXPECT_EQ(NomProcessus(), processus) << "naming the main thread renamed the process";
#endif
  EXPECT_EQ(plateforme::NomThreadCourant(), u"Thread principal")
      << "the main thread's name is not recorded for debuggers";
}

// What the core services look like from inside the processing step.
class TApplicationIcu final : public TApplicationKorvel {
 public:
  bool Enregistre = false;
  bool Disponible = false;

 protected:
  // The manager is looked up during processing, when Initialiser has registered it.
  // Short-circuiting means IcuDisponible is called only on a manager that was actually found.
  void Traiter() override {
    TRef<IGestionIcu> gestion;
    Enregistre = TryGetExtension(DictionnaireExtensions(), gestion);
    Disponible = Enregistre && gestion->IcuDisponible();
  }
  void EchecInitialisation(std::u16string_view, std::u16string_view) override {}
  void EchecTraitement(std::u16string_view, std::u16string_view) override {}
  void EchecFinalisation(std::u16string_view, std::u16string_view) override {}
};

TEST(Application, LesComparaisonsPassentParIcuDeLInitialisationALaFinalisation) {
  TApplicationIcu application;
  application.Execute();
  EXPECT_TRUE(application.Enregistre) << "the ICU manager is not registered while processing";
  // After Execute returns, Finaliser has run, so the manager must be gone from the dictionary and
  // the interceptor must be off.
  EXPECT_FALSE(TSingletonDictionnaireExtensions::Connait(IGestionIcu::IID))
      << "the ICU manager outlived Finaliser";
  EXPECT_FALSE(IntercepteurCompareString()) << "the CompareString interceptor outlived ICU";
#ifdef _WIN32
  // This skip is Windows-only; elsewhere ICU must have been loaded.
  if (!application.Disponible) {
    GTEST_SKIP() << "no ICU in the system folder (Wine ships none): the comparisons fall back "
                    "to the system's own";
  }
#endif
  EXPECT_TRUE(application.Disponible) << "ICU was not loaded while processing";
}

// ---- The core services through the lifecycle ----

// A context of the host application.
class TContexte : public TObjetInterfacable, public IContexteExecution {
  KV_INTERFACES(TObjetInterfacable, IContexteExecution)

 public:
  TContexte() : TObjetInterfacable(true) {}
  // "Alpha" appears as the last folder of the context's working path, "...\Serveurs\Alpha\".
  std::u16string GetNomContexte() override { return u"Alpha"; }
  std::u16string GetLibelleContexte() override { return {}; }
  std::u16string GetParametresContexte() override { return {}; }
  std::uint8_t GetGenreContexte() override { return 0; }
};

// Which services are registered, by name, in a fixed order.
using TypeServices = std::vector<std::string>;

// The fixed order makes the vector comparisons independent of the order in which services were
// registered.
TypeServices Enregistres() {
  const std::pair<const char*, TGUID> services[] = {
      {"Information", IInformationApplication::IID},
      {"Contexte", IContexteExecution::IID},
      {"Surcharges", ISurchargeRepertoiresWindows::IID},
      {"DossierSpecial", IDossierSpecial::IID},
      {"Icu", IGestionIcu::IID},
      {"Evenements", IGestionGlobaleEvenements::IID},
      {"Parametres", IListePersistanceParametresApplicatif::IID},
  };
  TypeServices noms;
  for (const auto& [nom, guid] : services) {
    if (TSingletonDictionnaireExtensions::Connait(guid)) noms.push_back(nom);
  }
  return noms;
}

// Notes the services registered after construction and during processing; a
// descendant may register its own special folders before the inherited step.
class TApplicationCycle final : public TApplicationKorvel {
 public:
  using TApplicationKorvel::GetSurchargeRepertoiresWindows;
  using TApplicationKorvel::TApplicationKorvel;
  using TApplicationKorvel::TryGetContexteExecution;
  using TApplicationKorvel::TryGetDossierSpecial;
  using TApplicationKorvel::TryGetInformationApplication;

  IInterface* DossierPropre = nullptr;  // registered before the inherited step
  TypeServices PendantTraitement;
  std::u16string DossierTravail;
  std::u16string DossierContexte;
  std::string EchecInitialisationVu;

 protected:
  // Registering before the base step means the base Initialiser finds a folder service already in
  // place. UnDescendantQuiEnregistreSesDossiersLesGarde shows that this object is kept.
  void Initialiser() override {
    if (DossierPropre) AjouterExtension(IDossierSpecial::IID, DossierPropre);
    TApplicationKorvel::Initialiser();
  }
  void Traiter() override {
    PendantTraitement = Enregistres();
    TRef<IDossierSpecial> dossiers;
    TRef<IContexteExecution> contexte;
    // Both services are needed; if either is missing, both folders stay empty.
    if (TryGetDossierSpecial(dossiers) && TryGetContexteExecution(contexte)) {
      DossierTravail = dossiers->GetDossierTravail();
      DossierContexte = dossiers->GetDossierContexte(contexte.Get());
    }
  }
  // Only the class name of the initialisation failure is kept; the message is ignored.
  void EchecInitialisation(std::u16string_view AClasse, std::u16string_view) override {
    EchecInitialisationVu = plateforme::VersUtf8(AClasse);
  }
  void EchecTraitement(std::u16string_view, std::u16string_view) override {}
  void EchecFinalisation(std::u16string_view, std::u16string_view) override {}
};

class Cycle : public testing::Test {
 protected:
  // Declared first, so the isolated environment is in place before the information and context
  // members are built.
  tests::TEnvironnementIsole FEnvironnement;
  // The expected paths show how these values appear: "Essai\CLIENT\VERSION 3-2\FR".
  TRef<TInformationApplication> FInformation = Nouveau<TInformationApplication>(
      u"Essai", TypeProduit::prStocks, TypeGenreApplication::gaClient, TypeVersion{3, 2},
      std::uint8_t{1}, TypePaysDistribution::pdFrance, TypeSourceEnvironnement::seAucune);
  TRef<TContexte> FContexte = Nouveau<TContexte>();
};

TEST_F(Cycle, LesServicesDeLaConstructionALaDestruction) {
  {
    TApplicationCycle application(FInformation.Get(), FContexte.Get());
    // Construction registers the information, the context and the overrides.
    const TypeServices construction{"Information", "Contexte", "Surcharges"};
    EXPECT_EQ(Enregistres(), construction);
    application.Execute();
    EXPECT_EQ(application.EchecInitialisationVu, "");
    EXPECT_EQ(application.PendantTraitement,
              (TypeServices{"Information", "Contexte", "Surcharges", "DossierSpecial", "Icu",
                            "Evenements", "Parametres"}));
    EXPECT_EQ(Enregistres(), construction) << "Finaliser removes what Initialiser added";
    // The special folders had the context: its folder is the working one.
    EXPECT_EQ(application.DossierTravail, application.DossierContexte);
    // The common-data root in framework form, then "\Korvel\Essai\CLIENT\VERSION
    // 3-2\FR\Serveurs\Alpha\".
    EXPECT_EQ(application.DossierTravail,
              tests::TEnvironnementIsole::EnCadriciel(FEnvironnement.Communes()) +
                  u"\\Korvel\\Essai\\CLIENT\\VERSION 3-2\\FR\\Serveurs\\Alpha\\");
  }
  // Destruction removes the construction services as well.
  EXPECT_EQ(Enregistres(), TypeServices{});
  // The application released the references it took on the information and the context.
  EXPECT_EQ(FInformation->CompteurReferences(), 1);
  EXPECT_EQ(FContexte->CompteurReferences(), 1);
}

TEST_F(Cycle, UnContexteSansInformationNEstPasEnregistre) {
  // With no information, the given context is not registered either; only the overrides are.
  TApplicationCycle application(nullptr, FContexte.Get());
  EXPECT_EQ(Enregistres(), TypeServices{"Surcharges"});
  application.Execute();
  EXPECT_EQ(application.PendantTraitement,
            (TypeServices{"Surcharges", "Icu", "Evenements", "Parametres"}))
      << "no special folders without the information";
  // The override key under the local-machine root was never created.
  EXPECT_FALSE(plateforme::TCleRegistre::Ouvrir(plateforme::TypeRacineRegistre::rrMachineLocale,
                                                CleSurchargeRepertoiresWindows))
      << "nothing persisted without special folders";
}

TEST_F(Cycle, LesAccesseursTypesDonnentLesServices) {
  // Built without a context, so only the information is available through the typed accessors.
  TApplicationCycle application(FInformation.Get());
  TRef<IInformationApplication> information;
  EXPECT_TRUE(application.TryGetInformationApplication(information));
  EXPECT_EQ(information->GetNom(), u"Essai");
  TRef<IContexteExecution> contexte;
  EXPECT_FALSE(application.TryGetContexteExecution(contexte));
  // A failed lookup leaves the reference empty.
  EXPECT_FALSE(contexte);
  TRef<IDossierSpecial> dossiers;
  EXPECT_FALSE(application.TryGetDossierSpecial(dossiers));
  const TRef<ISurchargeRepertoiresWindows> surcharges =
      application.GetSurchargeRepertoiresWindows();
  ASSERT_TRUE(surcharges);
  // An override list exists even when no override has been added; it is simply empty.
  EXPECT_EQ(surcharges->GetNomsSurcharges(), std::vector<std::u16string>{});
}

// An override added in code before Initialiser is persisted by the special
// folders, then read back like a stored one.
TEST_F(Cycle, UneSurchargeAjouteeAvantLInitialisationEstSuivie) {
  // A folder under the isolated root that differs from the default common-data folder.
  const auto autre = FEnvironnement.Racine() / "ailleurs";
  TApplicationCycle application(FInformation.Get(), FContexte.Get());
  // Added in code before Execute, so the special folders built by Initialiser use it and persist
  // it.
  application.GetSurchargeRepertoiresWindows()->AjouterSurcharge(SurchargeDonneesCommunes,
                                                                 autre.u16string());
  application.Execute();
  EXPECT_EQ(application.DossierTravail,
            tests::TEnvironnementIsole::EnCadriciel(autre) +
                u"\\Korvel\\Essai\\CLIENT\\VERSION 3-2\\FR\\Serveurs\\Alpha\\");
  std::u16string communes;
  std::u16string documents;
  // Reading the stored overrides back returns the added path, so it was persisted.
  LireSurcharges(communes, documents);
  EXPECT_EQ(communes, autre.u16string());
}

TEST_F(Cycle, UnDescendantQuiEnregistreSesDossiersLesGarde) {
  // Built without a context, so its working folder has no "Serveurs\Alpha\" part.
  const auto propres = Nouveau<TDossierSpecial>(FInformation.Get(), nullptr, nullptr);
  {
    TApplicationCycle application(FInformation.Get(), FContexte.Get());
    // Set before Execute, so Initialiser registers this object ahead of the base step.
    application.DossierPropre = propres->InterfaceDeBase();
    application.Execute();
    EXPECT_EQ(application.EchecInitialisationVu, "");
    EXPECT_EQ(application.DossierTravail,
              tests::TEnvironnementIsole::EnCadriciel(FEnvironnement.Communes()) +
                  u"\\Korvel\\Essai\\CLIENT\\VERSION 3-2\\FR\\")
        << "its own object, built without the context";
    EXPECT_FALSE(TSingletonDictionnaireExtensions::Connait(IDossierSpecial::IID))
        << "removed by Finaliser all the same";
  }
  // The application's and the dictionary's references are gone; only the test's own is left.
  EXPECT_EQ(propres->CompteurReferences(), 1);
}

// The special folders cannot be built: Initialiser fails before the other
// services, and Finaliser still leaves the state after construction.
TEST_F(Cycle, DesDossiersImpossiblesFontEchouerLInitialisation) {
  { std::ofstream(FEnvironnement.Racine() / "fichier") << "x"; }
  // The common-data variable points at a regular file, so no folder can be created beneath it.
  const tests::TVariableTemporaire communes("KV_DONNEES_COMMUNES",
                                            (FEnvironnement.Racine() / "fichier").string());
  TApplicationCycle application(FInformation.Get(), FContexte.Get());
  application.Execute();
  // The failure is reported through EchecInitialisation instead of escaping Execute.
  EXPECT_EQ(application.EchecInitialisationVu, "ECreationDossier");
  // None of the Initialiser services remain, so the state matches the one right after
  // construction.
  EXPECT_EQ(Enregistres(), (TypeServices{"Information", "Contexte", "Surcharges"}));
}

}  // namespace
}  // namespace kv
