// The manual pages quote the tool's messages word for word, in both languages:
// a message changed in the program and not in a page makes the page lie. The
// fixture's messages are the ones the end-to-end tests see the tool print.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "FixtureTalvane.h"

namespace talvane::tests {
namespace {

// The page's source as a reader sees its words: roff's escapes of the
// characters the messages hold undone.
std::string TexteDeLaPage(const std::string& ALangue) {
  const std::string chemin = std::string(TALVANE_PAGES_MANUEL) + "/talvane." + ALangue + ".1.in";
  std::ifstream flux(chemin, std::ios::binary);
  EXPECT_TRUE(flux) << chemin << " is missing";
  std::string texte{std::istreambuf_iterator<char>(flux), {}};
  for (const auto& [echappe, caractere] :
       {std::pair<std::string_view, std::string_view>{"\\-", "-"}, {"\\&", ""}, {"\\e", "\\"}}) {
    for (std::size_t position = texte.find(echappe); position != std::string::npos;
         position = texte.find(echappe, position + caractere.size())) {
      texte.replace(position, echappe.size(), caractere);
    }
  }
  return texte;
}

class PageManuel : public testing::TestWithParam<const char*> {};

// Each outcome and the prompt is an item of its own (a bold line), each
// failure prefix and basis text a quoted phrase: the example at the end of a
// page, which holds some of them too, does not count.
TEST_P(PageManuel, CiteLesMessagesDeLOutil) {
  const std::string page = "\n" + TexteDeLaPage(GetParam()) + "\n";
  for (const std::string& message :
       {Existe, Cree, Echec, std::string("Erreur, le dossier a été créé mais n'est pas accessible."),
        Invite}) {
    EXPECT_NE(page.find("\n.B " + message + "\n"), std::string::npos)
        << "the " << GetParam() << " manual page does not list the tool's line \"" << message
        << "\"";
  }
  for (const char* phrase :
       {"(basé sur FOLDERID_RoamingAppData)", "(basé sur CSIDL_APPDATA)",
        "Échec à l'initialisation - [", "Échec - [", "Échec à la finalisation - ["}) {
    EXPECT_NE(page.find('"' + std::string(phrase) + '"'), std::string::npos)
        << "the " << GetParam() << " manual page does not quote the tool's text \"" << phrase
        << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(Langues, PageManuel, testing::Values("fr", "en"),
                         [](const auto& AInfo) { return std::string(AInfo.param); });

}  // namespace
}  // namespace talvane::tests
