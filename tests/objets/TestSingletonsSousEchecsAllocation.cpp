// The registries made on first use, with each allocation of their making
// failing in turn: what a failed making leaves is either nothing (freed, and
// made again at the next use) or the whole registry, registered for the early
// phase that frees it.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>

#include "objets/ClasseFinalisable.h"
#include "objets/DictionnaireExtensions.h"
#include "objets/ListeMetaInfo.h"
#include "objets/SingletonDictionnaireExtensions.h"
#include "objets/SingletonMetaInfo.h"
#include "outils/SurveillanceAllocations.h"

namespace kv::test {
namespace {

constexpr TGUID GuidEssai = GuidLitteral("{6C1D0E4B-3F2A-4B8E-9D57-0A41C2E8B913}");

// The early phase runs however the use ended: it must free what was made.
struct TFinalisationGarde {
  ~TFinalisationGarde() {
    TClasseFinalisable::FinaliserTout(TypeGenreClasseFinalisable::cfFinalisationPrecoce);
  }
};

// Fills the early list up to its capacity, so that the next registration has
// to regrow it, and can fail. From an empty list: the registration that
// regrows it shows the old capacity; the new one is twice that (at least 1),
// as the library grows vectors (a wrong guess fails the test, not silently).
class TRemplissage : public TClasseFinalisable {
 public:
  static void FinaliserClasse() {}
  static void Saturer() {
    std::size_t recenses = 0;
    std::int64_t avant = 0;
    do {
      avant = TSurveillanceAllocations::Allocations();
      RecenserFinalisation<TRemplissage>(TypeGenreClasseFinalisable::cfFinalisationPrecoce);
      ++recenses;
    } while (TSurveillanceAllocations::Allocations() == avant);
    const std::size_t capacite = recenses == 1 ? 1 : 2 * (recenses - 1);
    for (; recenses < capacite; ++recenses) {
      RecenserFinalisation<TRemplissage>(TypeGenreClasseFinalisable::cfFinalisationPrecoce);
    }
  }
};

// Through a volatile pointer, so that the compiler cannot drop the pair.
template <class AType, class... AArguments>
void FabriquerEtLiberer(AArguments... AArgs) {
  AType* volatile objet = new AType(AArgs...);
  delete objet;
}

struct TypeCasSingleton {
  const char* Nom;
  std::function<void()> Utiliser;   // makes the registry on first use
  std::function<void()> Fabriquer;  // makes and frees what the registry is made of
};

class SingletonsSousEchecsDAllocation : public testing::TestWithParam<TypeCasSingleton> {
 protected:
  void SetUp() override {
    TClasseFinalisable::FinaliserTout(TypeGenreClasseFinalisable::cfFinalisationPrecoce);
  }
};

TEST_P(SingletonsSousEchecsDAllocation, UneCreationEchoueeNeLaisseRienNiDemiObjet) {
  const std::function<void()>& utiliser = GetParam().Utiliser;
  const std::size_t echecs = SimulerEchecsAllocation([&] {
    const TFinalisationGarde garde;
    // A failure before this left a registry half made: used again here.
    utiliser();
    utiliser();
  });
  EXPECT_GT(echecs, 0u) << "making the registry allocates, so some runs must have failed";
}

// The registration comes after the making: when it fails, what was made must
// be freed, not published unregistered (never finalised), and the next use
// must make it again.
TEST_P(SingletonsSousEchecsDAllocation, UnRecensementEchoueNeLaisseRienDeNonFinalise) {
  const std::int64_t avantFabrication = TSurveillanceAllocations::Allocations();
  GetParam().Fabriquer();
  const auto fabrication =
      static_cast<std::size_t>(TSurveillanceAllocations::Allocations() - avantFabrication);

  TRemplissage::Saturer();
  const std::int64_t blocs = TSurveillanceAllocations::BlocsVivants();
  TSurveillanceAllocations::FaireEchouer(fabrication + 1);
  EXPECT_THROW(GetParam().Utiliser(), std::bad_alloc) << "the registration did not fail";
  const bool echec = TSurveillanceAllocations::EchecSurvenu();
  TSurveillanceAllocations::FaireEchouer(0);
  TClasseFinalisable::FinaliserTout(TypeGenreClasseFinalisable::cfFinalisationPrecoce);
  ASSERT_TRUE(echec) << "the early list was not full: its registration did not regrow it";
  EXPECT_EQ(TSurveillanceAllocations::BlocsVivants(), blocs)
      << "a registry whose registration failed outlived the early phase";

  const std::int64_t avantReprise = TSurveillanceAllocations::BlocsVivants();
  GetParam().Utiliser();
  EXPECT_GT(TSurveillanceAllocations::BlocsVivants(), avantReprise) << "made again at next use";
  TClasseFinalisable::FinaliserTout(TypeGenreClasseFinalisable::cfFinalisationPrecoce);
  EXPECT_EQ(TSurveillanceAllocations::BlocsVivants(), avantReprise)
      << "the registry made again was not registered for the early phase";
}

INSTANTIATE_TEST_SUITE_P(
    Cas, SingletonsSousEchecsDAllocation,
    testing::Values(TypeCasSingleton{"MetaInfo",
                                     [] {
                                       TSingletonMetaInfo::EntrerSectionCritique();
                                       TSingletonMetaInfo::SortirSectionCritique();
                                     },
                                     [] {
                                       FabriquerEtLiberer<TListeMetaInfo>();
                                       FabriquerEtLiberer<std::recursive_mutex>();
                                     }},
                    TypeCasSingleton{
                        "DictionnaireExtensions",
                        [] {
                          EXPECT_FALSE(TSingletonDictionnaireExtensions::Connait(GuidEssai))
                              << "a new dictionary knows no extension";
                        },
                        [] { FabriquerEtLiberer<TDictionnaireExtensions>(false); }}),
    [](const testing::TestParamInfo<TypeCasSingleton>& AInfo) { return AInfo.param.Nom; });

}  // namespace
}  // namespace kv::test
