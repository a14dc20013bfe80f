/*
 * Tests the manager that loads ICU from a list of candidate places, hands it the process memory
 * functions, initialises it and installs a CompareString interceptor backed by collators, then
 * undoes it all on release. Most tests use the fixture's ICU libraries, whose log (Journal)
 * records each ICU entry called and each library unloaded, so the order of those calls can be
 * checked. Calling Journal() returns and discards what was logged so far, so later checks see only
 * what follows. Other tests use the system's ICU or, without one, the system comparison. Scopes
 * and memoire::BlocsEnCours check that every block ICU took is given back.
 */
#include <gtest/gtest.h>

#include <unicode/uvernum.h>

#include <algorithm>

#include "comparaison/ComparateursChaines.h"
#include "comparaison/FixtureFauxIcu.h"
#include "comparaison/ImplGestionIcu.h"
#include "comparaison/IntercepteurCompareString.h"
#include "comparaison/KVIcu.h"
#include "environnement/OptionsLibrairies.h"
#include "memoire/GestionnaireMemoire.h"
#include "plateforme/BibliothequesDynamiques.h"
#include "plateforme/Casse.h"
#include "plateforme/ComparaisonLocale.h"
#include "plateforme/Locales.h"
#ifdef _WIN32
// Last: its macros would clash with the framework's names.
#include <windows.h>
#endif

namespace kv::tests {
namespace {

using TestGestionIcu = TFixtureFauxIcu;

// Concatenates AFois copies of ALignes: {"a", "b"} twice gives a, b, a, b. Zero or a negative
// count gives an empty list.
std::vector<std::string> Repete(std::vector<std::string> ALignes, int AFois) {
  std::vector<std::string> resultat;
  for (int i = 0; i < AFois; ++i) resultat.insert(resultat.end(), ALignes.begin(), ALignes.end());
  return resultat;
}

// The collators of the interceptor: three strengths for the user's locale,
// then three for the root locale.
std::vector<std::string> OuverturesIntercepteur() {
  std::vector<std::string> lignes;
  // The user's locale comes first; the empty string that follows stands for the root locale and is
  // logged as "ucol_open " with a trailing space.
  const std::string utilisateur = plateforme::VersUtf8(plateforme::NomLocaleUtilisateur());
  for (const std::string& locale : {utilisateur, std::string()}) {
    // Each locale gets three collators, one per strength value, logged as text, so each
    // "ucol_open" line is followed by its own "ucol_setAttribute" line.
    for (const char* force : {"0", "1", "15"}) {
      lignes.push_back("ucol_open " + locale);
      lignes.push_back(std::string("ucol_setAttribute 5 ") + force);
    }
  }
  return lignes;
}

TEST_F(TestGestionIcu, LoadsInitialisesAndUnloadsInTheOrderIcuNeeds) {
  // Baseline taken before the manager exists, so that the count after its scope shows whether
  // everything was freed.
  const std::int64_t blocsAvant = memoire::BlocsEnCours();
  {
    TRef<TGestionIcu> gestion = Nouveau<TGestionIcu>(std::vector{Emplacement("complet")});
    ASSERT_TRUE(gestion->IcuDisponible());
    EXPECT_EQ(gestion->DossierIcu(), Emplacement("complet").Dossier);
    // The block the stand-in keeps came from the process memory manager.
    EXPECT_EQ(memoire::BlocsEnCours(), blocsAvant + 1);

    // Memory functions must be set before u_init, and the interceptor's six collators are opened
    // only after both.
    std::vector<std::string> attendu = {"u_setMemoryFunctions", "u_init"};
    const std::vector<std::string> ouvertures = OuverturesIntercepteur();
    attendu.insert(attendu.end(), ouvertures.begin(), ouvertures.end());
    EXPECT_EQ(Journal(), attendu);
    // The interceptor is in place only while the manager lives.
    EXPECT_TRUE(IntercepteurCompareString());
  }
  // Every collator is closed before u_cleanup, and the libraries go after it,
  // the internationalisation one first.
  const std::vector<std::string> fin = Journal();
  // Nine lines: six closes, one u_cleanup and two unloads.
  ASSERT_EQ(fin.size(), 9u);
  // Only the kind of the first six lines is checked, not which collator closes first.
  EXPECT_EQ(std::count_if(fin.begin(), fin.begin() + 6,
                          [](const std::string& l) { return l.starts_with("ucol_close"); }),
            6);
  EXPECT_EQ(std::vector(fin.begin() + 6, fin.end()),
            (std::vector<std::string>{"u_cleanup", "dechargement in", "dechargement uc"}));
  EXPECT_FALSE(IntercepteurCompareString());
  // Back to the baseline, so the block counted inside the scope was freed at clean-up.
  EXPECT_EQ(memoire::BlocsEnCours(), blocsAvant);
}

// Two managers that load the same copy of ICU share it: the second neither
// hands it memory functions again nor initialises it, and ICU is cleaned up
// only once the last one goes. Meanwhile the entry stays with ICU.
TEST_F(TestGestionIcu, ManagersOfTheSameIcuShareItUntilTheLastGoes) {
  const std::int64_t blocsAvant = memoire::BlocsEnCours();
  {
    TRef<TGestionIcu> premier = Nouveau<TGestionIcu>(std::vector{Emplacement("complet")});
    ASSERT_TRUE(premier->IcuDisponible());
    TRef<IComparateurChaines> comparateur = premier->CreerComparateur(ForcePrimaire, u"fr-FR");
    // Kept to check later that the first manager's interceptor is restored once the second goes.
    const TRef<IIntercepteurCompareString> intercepteurPremier = IntercepteurCompareString();
    // Discards the start-up lines so the loop below sees only what the second manager's lifetime
    // logged.
    Journal();
    {
      TRef<TGestionIcu> second = Nouveau<TGestionIcu>(std::vector{Emplacement("complet")});
      ASSERT_TRUE(second->IcuDisponible());
      // While alive, the second manager installs its own interceptor over the first's.
      EXPECT_NE(IntercepteurCompareString(), intercepteurPremier);
    }
    // Only collator lines may appear: the second manager opened and closed its own collators but
    // neither initialised nor cleaned up ICU.
    for (const std::string& ligne : Journal()) {
      EXPECT_TRUE(ligne.starts_with("ucol_")) << ligne;
    }
    // The entry is answered by the first manager's collators again.
    EXPECT_EQ(IntercepteurCompareString(), intercepteurPremier);
    // Routed through the restored interceptor, this comparison logs exactly one ucol_strcoll.
    EXPECT_EQ(plateforme::ComparerChaines(u"abd", u"abc"), 1);
    EXPECT_EQ(Journal(), std::vector<std::string>{"ucol_strcoll"});
    EXPECT_EQ(comparateur->Compare(u"abc", u"abd"), -1);
  }
  const std::vector<std::string> fin = Journal();
  // The last three lines must be the clean-up and the two unloads, and u_cleanup must appear once
  // in the whole log.
  ASSERT_GE(fin.size(), 3u);
  EXPECT_EQ(std::vector(fin.end() - 3, fin.end()),
            (std::vector<std::string>{"u_cleanup", "dechargement in", "dechargement uc"}));
  EXPECT_EQ(std::count(fin.begin(), fin.end(), "u_cleanup"), 1);
  EXPECT_FALSE(IntercepteurCompareString());
  EXPECT_EQ(memoire::BlocsEnCours(), blocsAvant);
}

// The same with the system's ICU, whichever goes first: no collator outlives
// ICU's clean-up, and every block ICU took is given back.
TEST(TestGestionIcuSysteme, TwoManagersAliveAtOnce) {
  // Runs twice so that both release orders are covered, with a fresh baseline each time.
  for (const bool premierPartEnPremier : {false, true}) {
    const std::int64_t blocsAvant = memoire::BlocsEnCours();
    {
      TRef<TGestionIcu> premier = Nouveau<TGestionIcu>();
      KV_EXIGER_ICU_SYSTEME(premier);
      TRef<IComparateurChaines> comparateurPremier =
          premier->CreerComparateur(ForcePrimaire, u"fr-FR");
      TRef<TGestionIcu> second = Nouveau<TGestionIcu>();
      ASSERT_TRUE(second->IcuDisponible());
      TRef<IComparateurChaines> comparateurSecond =
          second->CreerComparateur(ForcePrimaire, u"fr-FR");
      // References, not copies, so Relacher below releases the chosen manager and comparer
      // themselves while the other pair lives on to the end of the scope.
      TRef<TGestionIcu>& partant = premierPartEnPremier ? premier : second;
      TRef<IComparateurChaines>& comparateurPartant =
          premierPartEnPremier ? comparateurPremier : comparateurSecond;
      TRef<IComparateurChaines>& comparateurRestant =
          premierPartEnPremier ? comparateurSecond : comparateurPremier;
      // The comparer goes before its manager.
      comparateurPartant.Relacher();
      partant.Relacher();
      // ICU's order, not the code points': "é" before "f".
      EXPECT_EQ(plateforme::ComparerChaines(u"é", u"f"), -1) << premierPartEnPremier;
      // At primary strength, accent and case differences both compare equal.
      EXPECT_EQ(comparateurRestant->Compare(u"élan", u"ELAN"), 0) << premierPartEnPremier;
    }
    EXPECT_EQ(memoire::BlocsEnCours(), blocsAvant) << premierPartEnPremier;
    EXPECT_FALSE(IntercepteurCompareString());
  }
}

// Places are tried in list order; the first complete one is kept.
TEST_F(TestGestionIcu, AnIncompletePlaceIsUnloadedAndTheNextOneTried) {
  TRef<TGestionIcu> gestion = Nouveau<TGestionIcu>(
      std::vector{Emplacement("uc-seul"), Emplacement("sans-setmemory"),
                  Emplacement("sans-setattribute"), Emplacement("complet")});
  ASSERT_TRUE(gestion->IcuDisponible());
  EXPECT_EQ(gestion->DossierIcu(), Emplacement("complet").Dossier);

  // A folder with one library only is passed over without loading anything;
  // the others are loaded, found wanting and given back.
  for (const auto& [dossier, bibliotheque] :
       std::vector<std::pair<std::string, std::string>>{{"uc-seul", NomsIcuApplication()[0]},
                                                        {"sans-setmemory", NomsIcuApplication()[0]},
                                                        {"sans-setattribute", NomsIcuApplication()[0]},
                                                        {"sans-setattribute", NomsIcuApplication()[4]}}) {
    // Indexes 0 and 4 are the two library names. None of the rejected places' libraries is left
    // loaded.
    EXPECT_FALSE(plateforme::BibliothequeChargee(Fichier(dossier, bibliotheque)))
        << dossier << "/" << bibliotheque;
  }
  const std::vector<std::u16string>& diagnostic = gestion->Diagnostic();
  // One diagnostic per rejected place, in the order tried; the accepted place adds none.
  ASSERT_EQ(diagnostic.size(), 3u);
  EXPECT_NE(diagnostic[0].find(u"Fichier absent"), std::u16string::npos);
  // The entry point's name carries the suffix of the application's ICU names.
  EXPECT_NE(diagnostic[1].find(u"Symbole u_setMemoryFunctions_57 absent"), std::u16string::npos);
  EXPECT_NE(diagnostic[2].find(u"Symbole ucol_setAttribute_57 absent"), std::u16string::npos);
}

// A library is loaded by its full path only: one planted in the current
// folder under the name asked for is never taken.
TEST_F(TestGestionIcu, ARelativeNameIsNeverSearchedFor) {
  // Saved so that the working folder can be restored afterwards.
  const std::filesystem::path courant = std::filesystem::current_path();
  // The working folder now holds a complete library under the name asked for below.
  std::filesystem::current_path(std::filesystem::path(Natif(KV_DOSSIER_FAUX_ICU "complet")));
  const std::u16string nom = plateforme::DepuisUtf8(NomsIcuApplication()[0]);
  // Tries both the bare file name and the same name prefixed with the current folder and the
  // platform's separator.
  for (const std::u16string& relatif : {nom, u"." + std::u16string(1, plateforme::SeparateurChemin()) + nom}) {
    const plateforme::TypeModule module = plateforme::ChargerBibliotheque(relatif);
    EXPECT_EQ(module, nullptr) << plateforme::VersUtf8(relatif) << " loaded from the current folder";
    plateforme::LibererBibliotheque(module);
  }
  std::filesystem::current_path(courant);
  // Any code run from the planted library would have logged to the journal.
  EXPECT_TRUE(Journal().empty()) << "the planted library ran";
}

TEST_F(TestGestionIcu, NothingLoadableMeansTheSystemComparisonAndNoError) {
  // Neither place is usable: one lacks a library, the other does not exist.
  TRef<TGestionIcu> gestion =
      Nouveau<TGestionIcu>(std::vector{Emplacement("uc-seul"), Emplacement("inexistant")});
  EXPECT_FALSE(gestion->IcuDisponible());
  EXPECT_FALSE(IntercepteurCompareString());
  TRef<IComparateurChaines> comparateur = gestion->CreerComparateur(ForceSecondaire, u"fr-FR");
  // The system comparison at secondary strength ignores case; the empty log shows that ICU was
  // never called.
  EXPECT_EQ(comparateur->Compare(u"abc", u"ABC"), 0);
  EXPECT_EQ(comparateur->Compare(u"abc", u"abd"), -1);
  EXPECT_TRUE(Journal().empty());
}

// A collator asked of a manager that has no ICU is refused, not opened
// through an entry point that was never found.
TEST_F(TestGestionIcu, NoCollatorWithoutIcu) {
  TRef<TGestionIcu> gestion = Nouveau<TGestionIcu>(std::vector{Emplacement("uc-seul")});
  ASSERT_FALSE(gestion->IcuDisponible());
  // The refusal is reported with ICU's invalid-state code, as if ucol_open had failed.
  const std::string message = "Erreur dans le composant ICU (ucol_open, code " +
                              std::to_string(U_INVALID_STATE_ERROR) + ")";
  // Caught by hand rather than with EXPECT_THROW so that the message can be checked.
  try {
    gestion->OuvrirCollationneur(ForceIdentique, u"fr-FR");
    ADD_FAILURE() << "collationneur ouvert sans ICU";
  } catch (const EErreurIcu& e) {
    EXPECT_EQ(plateforme::VersUtf8(e.Message()), message);
  }
  // Building a comparer directly on the manager is refused the same way.
  EXPECT_THROW(Nouveau<TComparateurChainesIcu>(gestion.Get(), ForcePrimaire, u"fr-FR"), EErreurIcu);
  // Closing a null collator must not throw, even without ICU.
  gestion->FermerCollationneur(nullptr);
}

// ICU knows strengths 0 to 3 and 15; a value beyond its range is refused as
// ICU refuses an unknown one, before any collator is opened.
TEST_F(TestGestionIcu, AStrengthOutOfIcusRangeIsRefused) {
  TRef<TGestionIcu> gestion = Nouveau<TGestionIcu>(std::vector{Emplacement("complet")});
  Journal();
  // 16 is just past the highest strength ICU knows; the others include values that a 32-bit signed
  // int would read as negative.
  for (std::uint32_t force : {16u, 0x100u, 0x80000000u, 0xFFFFFFFFu}) {
    try {
      gestion->CreerComparateur(force, u"fr-FR");
      ADD_FAILURE() << "force " << force << " acceptée";
    } catch (const EErreurIcu& e) {
      EXPECT_EQ(plateforme::VersUtf8(e.Message()),
                "Erreur dans le composant ICU (ucol_setAttribute, code " +
                    std::to_string(U_ILLEGAL_ARGUMENT_ERROR) + ")");
    }
  }
  // The empty log shows that each refusal came before any ucol_open.
  EXPECT_TRUE(Journal().empty());
}

TEST_F(TestGestionIcu, TheOptionKeepsIcuOutEvenWhenPresent) {
  // Restores the option at scope exit, even when an assertion leaves the test early.
  struct TRestaurer {
    ~TRestaurer() { OptionsLibrairiesCourantes.ComparaisonsParIcu = true; }
  } restaurer;
  OptionsLibrairiesCourantes.ComparaisonsParIcu = false;
  TRef<TGestionIcu> gestion = Nouveau<TGestionIcu>(std::vector{Emplacement("complet")});
  EXPECT_FALSE(gestion->IcuDisponible());
  // With the option off, the library is not even loaded.
  EXPECT_FALSE(plateforme::BibliothequeChargee(Fichier("complet", NomsIcuApplication()[0])));
  EXPECT_TRUE(Journal().empty());
  // The default places are kept out too.
  TRef<TGestionIcu> parDefaut = Nouveau<TGestionIcu>();
  EXPECT_FALSE(parDefaut->IcuDisponible());
}

// Pairs the name of the fixture's status switch with the message the manager must raise.
struct TCasEchec {
  const char* Fonction;
  const char* Message;
};

class TestEchecIcu : public TFixtureFauxIcu, public ::testing::WithParamInterface<TCasEchec> {};

TEST_P(TestEchecIcu, AFailureAtStartUpUndoesEverything) {
  // Makes that ICU entry report status 1, a positive status, which EchecIcu treats as a failure.
  Statut(GetParam().Fonction, 1);
  // The inner catch checks the message, then rethrows so that EXPECT_THROW still sees the
  // exception's type.
  EXPECT_THROW(
      {
        try {
          Nouveau<TGestionIcu>(std::vector{Emplacement("complet")});
        } catch (const EErreurIcu& e) {
          EXPECT_EQ(plateforme::VersUtf8(e.Message()), GetParam().Message);
          throw;
        }
      },
      EErreurIcu);
  const std::vector<std::string> journal = Journal();
  // Whichever step failed, the log must end with the clean-up and then both unloads.
  ASSERT_GE(journal.size(), 3u);
  EXPECT_EQ(std::vector(journal.end() - 3, journal.end()),
            (std::vector<std::string>{"u_cleanup", "dechargement in", "dechargement uc"}));
  EXPECT_FALSE(IntercepteurCompareString());
}

INSTANTIATE_TEST_SUITE_P(
    Fonctions, TestEchecIcu,
    ::testing::Values(
        TCasEchec{"SETMEMORY", "Erreur dans le composant ICU (u_setMemoryFunctions, code 1)"},
        TCasEchec{"U_INIT", "Erreur dans le composant ICU (u_init, code 1)"},
        TCasEchec{"UCOL_OPEN", "Erreur dans le composant ICU (ucol_open, code 1)"},
        TCasEchec{"SETATTRIBUTE", "Erreur dans le composant ICU (ucol_setAttribute, code 1)"}));

// The failure is set only after start-up succeeded, so it hits the next collator opened.
TEST_F(TestGestionIcu, AFailingSetAttributeClosesTheCollatorFirst) {
  TRef<TGestionIcu> gestion = Nouveau<TGestionIcu>(std::vector{Emplacement("complet")});
  Journal();
  Statut("SETATTRIBUTE", 1);
  EXPECT_THROW(gestion->CreerComparateur(ForcePrimaire, u"de-DE"), EErreurIcu);
  // Primary strength is logged as 0. The collator is closed right after its failed attribute call,
  // so nothing is left open.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"ucol_open de-DE", "ucol_setAttribute 5 0",
                                                 "ucol_close de-DE"}));
}

TEST_F(TestGestionIcu, WarningsAreAccepted) {
  // A negative status counts as a warning (EchecIcu(-128) is false), so start-up goes on.
  Statut("UCOL_OPEN", -128);
  TRef<TGestionIcu> gestion = Nouveau<TGestionIcu>(std::vector{Emplacement("complet")});
  EXPECT_TRUE(gestion->IcuDisponible());
  EXPECT_TRUE(gestion->CreerComparateur(ForceIdentique, u"fr-FR"));
}

// No collator is cached: two requests for the same strength and locale open two.
TEST_F(TestGestionIcu, EveryComparerIsNew) {
  TRef<TGestionIcu> gestion = Nouveau<TGestionIcu>(std::vector{Emplacement("complet")});
  Journal();
  TRef<IComparateurChaines> premier = gestion->CreerComparateur(ForceIdentique, u"fr-FR");
  TRef<IComparateurChaines> second = gestion->CreerComparateur(ForceIdentique, u"fr-FR");
  EXPECT_NE(premier.Get(), second.Get());
  EXPECT_EQ(Journal(), Repete({"ucol_open fr-FR", "ucol_setAttribute 5 15"}, 2));
}

TEST_F(TestGestionIcu, ComparersByLocaleIdentifier) {
  TRef<TGestionIcu> gestion = Nouveau<TGestionIcu>(std::vector{Emplacement("complet")});
  Journal();
  // 0x0407 maps to de-DE. 0x7F maps to the empty name, so its collator is opened for the root
  // locale.
  gestion->CreerComparateur(ForceSecondaire, 0x0407u);
  gestion->CreerComparateur(ForceSecondaire, 0x7Fu);
  const std::vector<std::string> journal = Journal();
  EXPECT_EQ(journal[0], "ucol_open de-DE");
  // Searched for rather than indexed, since the first comparer's lines come before it.
  EXPECT_NE(std::find(journal.begin(), journal.end(), "ucol_open "), journal.end());
  try {
    // An identifier with no locale name raises the framework's general exception, not an ICU
    // error.
    gestion->CreerComparateur(ForceSecondaire, 0xFFFFu);
    ADD_FAILURE() << "identifiant inconnu accepté";
  } catch (const Exception& e) {
    EXPECT_TRUE(plateforme::VersUtf8(e.Message()).starts_with("Erreur interne (LCIDToLocaleName, 0x"))
        << plateforme::VersUtf8(e.Message());
  }
}

#ifndef _WIN32
// The system's ICU, found where this machine's loader would find it.
TEST(TestGestionIcuSysteme, FindsTheSystemReleaseWithoutAssumingIt) {
  // First the system's place, then the application's.
  const std::vector<TypeEmplacementIcu> emplacements = EmplacementsIcuParDefaut();
  ASSERT_EQ(emplacements.size(), 2u);
  // The system library's name and entry points carry the major version that the tests were built
  // against.
  EXPECT_EQ(emplacements[0].Noms[0], "libicuuc.so." + std::to_string(U_ICU_VERSION_MAJOR_NUM));
  EXPECT_EQ(emplacements[0].Noms[1], "u_init_" + std::to_string(U_ICU_VERSION_MAJOR_NUM));
  EXPECT_EQ(emplacements[1].Noms, NomsIcuApplication());
  EXPECT_TRUE(emplacements[1].Dossier.ends_with(u"\\icu\\"));

  const std::int64_t blocsAvant = memoire::BlocsEnCours();
  {
    TRef<TGestionIcu> gestion = Nouveau<TGestionIcu>();
    ASSERT_TRUE(gestion->IcuDisponible());
    EXPECT_EQ(gestion->DossierIcu(), emplacements[0].Dossier);
    // ICU allocates through the framework's memory manager…
    EXPECT_GT(memoire::BlocsEnCours(), blocsAvant);
  }
  // …and gives every block back at clean-up.
  EXPECT_EQ(memoire::BlocsEnCours(), blocsAvant);
}
#else
// Windows keeps its own ICU in the system folder, under names without a
// release, whose entry points have ICU's plain names.
TEST(TestGestionIcuSysteme, TheSystemCopyIsLookedForInTheSystemFolder) {
  const std::vector<TypeEmplacementIcu> emplacements = EmplacementsIcuParDefaut();
  ASSERT_EQ(emplacements.size(), 2u);
  wchar_t systeme[MAX_PATH];
  // The length returned leaves out the terminator, and zero means failure.
  const UINT longueur = ::GetSystemDirectoryW(systeme, MAX_PATH);
  ASSERT_GT(longueur, 0u);
  const std::u16string attendu = std::u16string(systeme, systeme + longueur) + u"\\";
  // Compared in lower case, since the case of the folder's letters may differ from what the system
  // returns.
  EXPECT_EQ(plateforme::EnMinuscules(emplacements[0].Dossier), plateforme::EnMinuscules(attendu))
      << "not the system folder: " << plateforme::VersUtf8(emplacements[0].Dossier);
  // Order: the first library and its three entries, then the second library and its four, so
  // indexes 0 and 4 are the library names.
  const TypeNomsIcu systemeAttendu = {"icuuc.dll", "u_init", "u_cleanup", "u_setMemoryFunctions",
                                      "icuin.dll", "ucol_open", "ucol_close", "ucol_strcoll",
                                      "ucol_setAttribute"};
  EXPECT_EQ(emplacements[0].Noms, systemeAttendu) << "names of the system's ICU";
  EXPECT_EQ(emplacements[1].Noms[0], "icuuc57.dll") << "application's ICU";
  EXPECT_EQ(emplacements[1].Noms[4], "icuin57.dll") << "application's ICU";
  EXPECT_EQ(emplacements[1].Noms[1], "u_init_57") << "application's ICU";
}

// Without ICU, every comparison is the system's own, by locale name.
TEST(TestGestionIcuSysteme, WithoutIcuTheSystemsComparisonAnswers) {
  TRef<TGestionIcu> gestion = Nouveau<TGestionIcu>();
  // The fallback only answers when no ICU loads, so there is nothing to test here otherwise.
  if (gestion->IcuDisponible()) GTEST_SKIP() << "this system has ICU: the fallback is not used";
  EXPECT_FALSE(IntercepteurCompareString()) << "interceptor without ICU";
  ASSERT_FALSE(gestion->Diagnostic().empty()) << "no word on the places searched";
  EXPECT_NE(gestion->Diagnostic()[0].find(u"icuuc.dll"), std::u16string::npos)
      << plateforme::VersUtf8(gestion->Diagnostic()[0]);
  EXPECT_EQ(gestion->CreerComparateur(ForcePrimaire, u"fr-FR")->Compare(u"\u00C9lan", u"elan"), 0)
      << "primary strength ignores case and accents";
  EXPECT_EQ(gestion->CreerComparateur(ForceSecondaire, u"fr-FR")->Compare(u"ABC", u"abc"), 0)
      << "secondary strength ignores case";
  EXPECT_NE(gestion->CreerComparateur(ForceSecondaire, u"fr-FR")->Compare(u"\u00E9", u"e"), 0)
      << "secondary strength keeps accents";
  EXPECT_NE(gestion->CreerComparateur(ForceIdentique, u"fr-FR")->Compare(u"a", u"A"), 0)
      << "identical strength keeps case";
  // The language's order, not the code points': "\u00E9" before "f".
  EXPECT_EQ(gestion->CreerComparateur(ForceIdentique, u"fr-FR")->Compare(u"\u00E9", u"f"), -1)
      << "code point order";
  // 0x040C maps to fr-FR, as the helper test below checks.
  EXPECT_EQ(gestion->CreerComparateur(ForceIdentique, 0x040Cu)->Compare(u"\u00E9", u"f"), -1)
      << "by identifier";
}
#endif

TEST(TestKVIcu, Helpers) {
  // The empty name is the invariant locale; a null pointer is not.
  EXPECT_TRUE(EstNomLocaleInvariant(u""));
  EXPECT_FALSE(EstNomLocaleInvariant(nullptr));
  EXPECT_FALSE(EstNomLocaleInvariant(u"fr-FR"));
  // Only a positive status is a failure: zero is success and a negative value is a warning.
  EXPECT_TRUE(EchecIcu(1));
  EXPECT_FALSE(EchecIcu(0));
  EXPECT_FALSE(EchecIcu(-128));
  EXPECT_EQ(NomLocaleDepuisLcid(0x040C), u"fr-FR");
  EXPECT_EQ(NomLocaleDepuisLcid(0x7F), u"");
}

}  // namespace
}  // namespace kv::tests
