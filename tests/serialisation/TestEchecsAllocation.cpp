// Serializers with each allocation failing in turn: building them, writing a
// value, reading it back, writing and reading their descriptions. Each run
// ends whole or with an exception and leaves nothing allocated (the watcher
// counts the blocks; the sanitizer build watches the memory touched). And a
// class's instantiators, registered whatever failed on the way.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <string>

#include "Fabriques.h"
#include "objets/TableauDynamique.h"
#include "outils/SurveillanceAllocations.h"
#include "serialisation/I_Instanciateur.h"
#include "serialisation/I_InstanciateurObjetSerialisable.h"

namespace kv::test {
namespace {

const TypeClasseFormatSerialisation Tout = &TFSTout::Classe();

// A container disposed of whatever happens, objects read freed.
struct TConteneurGarde {
  ISerialisateurParametre& Serialisateur;
  TConteneurParametre* Conteneur;
  ~TConteneurGarde() { Serialisateur.LibererConteneur(Conteneur, true); }
};

// Writes AValeur, reads it back into a container, and copies it into
// ALue, as the drivers do.
template <class AValeur>
void AllerRetourGarde(ISerialisateurParametre& ASerialisateur, const AValeur& AOriginal,
                      AValeur& ALue) {
  TFluxMemoire flux;
  {
    auto ecrivain = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfEcriture);
    TConteneurGarde conteneur{ASerialisateur, ASerialisateur.CreerConteneur(u"V")};
    ASerialisateur.CopierValeur(&AOriginal, conteneur.Conteneur->GetAdresseValeur(), false);
    ASerialisateur.SerialiserValeur(conteneur.Conteneur, *ecrivain, Tout, false);
  }
  flux.SetPosition(0);
  auto lecteur = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture);
  TConteneurGarde conteneur{ASerialisateur, ASerialisateur.CreerConteneur(u"V")};
  ASerialisateur.DeserialiserValeur(conteneur.Conteneur, *lecteur, Tout, false);
  ASerialisateur.CopierValeur(conteneur.Conteneur->GetAdresseValeur(), &ALue, false);
}

TEST(SerialisateursSousEchecsDAllocation, AllersRetoursSansFuiteNiPlantage) {
  const std::size_t echecs = SimulerEchecsAllocation([] {
    TTableauDynamique<TTableauDynamique<std::u16string>> imbrique{{u"x", u"yy"}, {}, {u"z"}};
    TTableauDynamique<TTableauDynamique<std::u16string>> imbriqueLu;
    AllerRetourGarde(*Dynamique(Dynamique(Chaine())), imbrique, imbriqueLu);
    EXPECT_EQ(imbriqueLu.Taille(), 3) << "the nested arrays read back";

    TTableauDynamique<std::int32_t> entiers{1, -2, 3};
    TTableauDynamique<std::int32_t> entiersLus;
    AllerRetourGarde(*Dynamique(Raw(4)), entiers, entiersLus);
    EXPECT_EQ(entiersLus.Taille(), 3) << "the integers read back";

    std::array<TypeImbrique, 2> fixe{TypeImbrique{1, {2, 3}, u"un"},
                                     TypeImbrique{4, {5, 6}, u"deux"}};
    std::array<TypeImbrique, 2> fixeLu{};
    AllerRetourGarde(*Fixe(2, SerialisateurImbrique()), fixe, fixeLu);
    EXPECT_EQ(fixeLu[1].Nom, u"deux") << "the records of the fixed array read back";
  });
  EXPECT_GT(echecs, 0u) << "the body allocates, so some runs must have failed";
}

TEST(SerialisateursSousEchecsDAllocation, DescriptionsEcritesEtRelues) {
  const std::size_t echecs = SimulerEchecsAllocation([] {
    const TypeClasseFormatSerialisation formats[] = {Tout, &TFSSerialisationGeneriqueV1::Classe()};
    for (const TypeClasseFormatSerialisation format : formats) {
      EXPECT_TRUE(CopieParDescription(SerialisateurRiche().Get(), format))
          << "a description read back is a serializer";
      EXPECT_TRUE(CopieParDescription(Dynamique(Fixe(2, SerialisateurImbrique())).Get(), format))
          << "a description read back is a serializer";
    }
  });
  EXPECT_GT(echecs, 0u) << "the body allocates, so some runs must have failed";
}

// A class's two instantiators registered with each allocation failing in
// turn: whatever the failure cut short, the next request for the class's meta
// information completes the registration.
TEST(ObjetSerialisableSousEchecsDAllocation, InstanciateursCompletesALaDemandeSuivante) {
  // A class object of its own for each run, a registration being for good.
  // Never freed: the registry keeps pointing to them.
  static auto* const classes = new std::deque<TClasseSerialisable<TExempleCompte>>();
  constexpr std::size_t Limite = 1000;
  std::size_t nieme = 1;
  for (bool echec = true; echec && nieme < Limite; ++nieme) {
    const auto& classe =
        classes->emplace_back(u"TClasseAEnregistrer", &TObjetSerialisable::Classe());
    TSurveillanceAllocations::FaireEchouer(nieme);
    try {
      classe.GetMetaInfoClasse();
    } catch (const std::bad_alloc&) {
    }
    echec = TSurveillanceAllocations::EchecSurvenu();
    TSurveillanceAllocations::FaireEchouer(0);
    const TRef<IMetaInfoClasse> metaInfo = classe.GetMetaInfoClasse();
    EXPECT_TRUE(Interroger<IInstanciateur>(metaInfo))
        << "IInstanciateur missing after allocation " << nieme << " failed";
    EXPECT_TRUE(Interroger<IInstanciateurObjetSerialisable>(metaInfo))
        << "IInstanciateurObjetSerialisable missing after allocation " << nieme << " failed";
  }
  EXPECT_LT(nieme, Limite) << "the registration never ran to its end";
  EXPECT_GT(nieme, 2u) << "registering allocates, so some runs must have failed";
}

}  // namespace
}  // namespace kv::test
