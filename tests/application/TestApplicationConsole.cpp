/*
 * Runs the phases test program as a child process once for each case and checks what it produced.
 * The case's fault list goes to the child as its only argument. Standard output must equal the
 * expected step lines exactly. Standard error must match a regular expression, so addresses and
 * system messages may vary. The exit code shows which phase failed: 1 for initialisation, 2 for
 * processing, 3 for finalisation, with the latest failure winning. Exceptions from outside the
 * framework, and failures in the constructor or destructor, take the fatal-error path and give 1.
 */
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>

#include "outils/ProcessusEnfant.h"
#include "outils/RefusEvenements.h"

namespace kv {
namespace {

struct TypeCas {
  const char* Nom;
  // Passed to the child even when empty; an empty list injects no fault.
  const char* Pannes;
  std::string Sortie;  // the steps that ran, the destructor's included
  std::string Erreur;  // a regular expression where the line holds an address
  // Expected exit status of the child: 0 when every phase succeeded.
  int CodeSortie;
};

class ApplicationConsole : public testing::TestWithParam<TypeCas> {};

TEST_P(ApplicationConsole, RapportSurLErreurStandardEtCodeDeSortie) {
  const TypeCas& cas = GetParam();
#ifdef _WIN32
  // The code page only matters for cases whose expected report has bytes of 0x80 or above, such as
  // the accented French words. Cases without them run on any code page.
  const bool accents = std::any_of(cas.Erreur.begin(), cas.Erreur.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (accents && ::GetACP() != 1252) {
    GTEST_SKIP() << "the expected report is written in code page 1252";
  }
#endif
  tests::TypeLancement lancement;
  lancement.Executable = APPLICATION_PHASES;
  lancement.Arguments = {cas.Pannes};
  // Lancer waits for the child and collects its standard output, standard error and exit code
  // separately.
  const tests::TypeResultat resultat = tests::Lancer(lancement);

  EXPECT_EQ(resultat.Sortie, tests::LignesConsole(cas.Sortie)) << "the steps that ran";
  // regex_match must match the whole stream, so an unexpected extra line fails the case. The
  // expected text is passed through LignesConsole before it becomes a pattern, the same as the
  // output expectation.
  EXPECT_TRUE(std::regex_match(resultat.Erreur, std::regex(tests::LignesConsole(cas.Erreur))))
      << "standard error: " << resultat.Erreur;
  EXPECT_EQ(resultat.CodeSortie, cas.CodeSortie) << "the exit code of the failed phase";
}

// Sixteen upper-case hexadecimal digits, the width of a 64-bit address as the fatal-error report
// prints it.
const std::string Adresse = "0x[0-9A-F]{16}";

// The code of the refused event, as the report writes it ("0x00000018").
std::string CodeRefus() {
  // "0x" plus eight padded digits plus the terminator needs 11 characters, which fits in 16.
  char texte[16];
  std::snprintf(texte, sizeof texte, "0x%08X", static_cast<unsigned>(tests::CodeRefusEvenements));
  return texte;
}

// In EvenementImpossible no step line comes before "finalisation", because the child calls the
// base Initialiser, which fails, before printing its own step. In Constructeur standard output is
// empty, since no phase runs at all. The lambda names each case after Nom.
INSTANTIATE_TEST_SUITE_P(
    Cas, ApplicationConsole,
    testing::Values(
        TypeCas{"SansPanne", "", "initialisation\ntraitement\nfinalisation\ndestruction\n", "", 0},
        TypeCas{"Initialisation", "initialisation", "initialisation\nfinalisation\ndestruction\n",
                "Échec à l'initialisation - \\[EPanneInjectee\\] panne injectée en "
                "initialisation\n",
                1},
        // The console wait's event cannot be made: no processing, but finalised.
        TypeCas{"EvenementImpossible", "evenement", "finalisation\ndestruction\n",
                "Échec à l'initialisation - \\[Exception\\] Échec de la création d'un "
                "événement de synchronisation \\(CreateEvent, " +
                    CodeRefus() + "\\) : [^\n]+\n",
                1},
        TypeCas{"Traitement", "traitement",
                "initialisation\ntraitement\nfinalisation\ndestruction\n",
                "Échec - \\[EPanneInjectee\\] panne injectée en traitement\n", 2},
        TypeCas{"Finalisation", "finalisation",
                "initialisation\ntraitement\nfinalisation\ndestruction\n",
                "Échec à la finalisation - \\[EPanneInjectee\\] panne injectée en finalisation\n",
                3},
        TypeCas{"TraitementPuisFinalisation", "traitement+finalisation",
                "initialisation\ntraitement\nfinalisation\ndestruction\n",
                "Échec - \\[EPanneInjectee\\] panne injectée en traitement\n"
                "Échec à la finalisation - \\[EPanneInjectee\\] panne injectée en finalisation\n",
                3},
        TypeCas{"InitialisationPuisFinalisation", "initialisation+finalisation",
                "initialisation\nfinalisation\ndestruction\n",
                "Échec à l'initialisation - \\[EPanneInjectee\\] panne injectée en "
                "initialisation\n"
                "Échec à la finalisation - \\[EPanneInjectee\\] panne injectée en finalisation\n",
                3},
        TypeCas{
            "ExceptionEtrangere", "etrangere",
            "initialisation\ntraitement\nfinalisation\ndestruction\n",
            "Erreur fatale \\[std::runtime_error\\] à l'adresse " + Adresse + " : hors du cadre\n",
            1},
        TypeCas{"Constructeur", "constructeur", "",
                "Erreur fatale \\[EPanneInjectee\\] à l'adresse " + Adresse +
                    " : construction impossible\n",
                1},
        TypeCas{"Destructeur", "destructeur",
                "initialisation\ntraitement\nfinalisation\ndestruction\n",
                "Erreur fatale \\[EPanneInjectee\\] à l'adresse " + Adresse +
                    " : panne injectée en destruction\n",
                1}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

}  // namespace
}  // namespace kv
