#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plateforme/BibliothequesDynamiques.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

// Libraries that are there are loaded by the ICU tests, from their stand-ins.
TEST(BibliothequesDynamiques, UnEchecDitPourquoi) {
  const std::u16string absent =
      (std::filesystem::temp_directory_path() / "kv-bibliotheque-absente.bib").u16string();
  // A relative name would be searched for, in the current folder among others.
  for (const std::u16string& chemin : {absent, std::u16string(u"absente.bib"),
                                       std::u16string(u"sous-dossier/absente.bib"), std::u16string()}) {
    EXPECT_EQ(ChargerBibliotheque(chemin), nullptr) << VersUtf8(chemin) << " chargée";
    EXPECT_FALSE(DerniereErreurBibliotheque().empty()) << VersUtf8(chemin) << " : échec sans raison";
    EXPECT_FALSE(BibliothequeChargee(chemin)) << VersUtf8(chemin);
  }
  EXPECT_EQ(AdresseProcedure(nullptr, "u_init"), nullptr) << "symbole trouvé sans bibliothèque";
}

#ifdef _WIN32
// The system folder holds the system's own libraries: one of them is loaded,
// gives its entry points, and goes back.
TEST(BibliothequesDynamiques, UneBibliothequeDuSysteme) {
  const auto icu = EmplacementIcuSysteme();
  ASSERT_TRUE(icu) << "dossier système inconnu";
  const std::u16string chemin = icu->Dossier + u"version.dll";
  const TypeModule module = ChargerBibliotheque(chemin);
  ASSERT_NE(module, nullptr) << VersUtf8(DerniereErreurBibliotheque());
  EXPECT_TRUE(BibliothequeChargee(chemin)) << "chargée mais pas vue";
  EXPECT_NE(AdresseProcedure(module, "GetFileVersionInfoW"), nullptr) << "symbole présent non trouvé";
  EXPECT_EQ(AdresseProcedure(module, "PasUnSymbole"), nullptr) << "symbole absent trouvé";
  EXPECT_FALSE(DerniereErreurBibliotheque().empty()) << "symbole absent sans raison";
  // The same path written with slashes names the same library.
  std::u16string obliques = chemin;
  for (char16_t& c : obliques) {
    if (c == u'\\') c = u'/';
  }
  EXPECT_TRUE(BibliothequeChargee(obliques)) << VersUtf8(obliques);
  const TypeModule encore = ChargerBibliotheque(obliques);
  EXPECT_EQ(encore, module) << VersUtf8(obliques) << " : " << VersUtf8(DerniereErreurBibliotheque());
  LibererBibliotheque(encore);
  LibererBibliotheque(module);
}
#endif

}  // namespace
}  // namespace kv::plateforme
