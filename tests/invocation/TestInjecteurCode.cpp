// The code heap: exact-size reuse of parked arrays, oldest first, the
// parking delay to the millisecond with an injected clock, blocks really
// unmapped when purged or when the heap goes, pages never writable and
// executable at once, and the shared heap outliving the interfaces that
// still use it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "InterfacesSondes.h"
#include "invocation/InjecteurCode.h"
#include "invocation/SingletonInjecteurCode.h"
#include "outils/ProjectionsMemoire.h"
#include "outils/SurveillanceAllocations.h"

namespace kv::test {
namespace {

using tests::CodeRetire;
using tests::PermissionsProjection;
using tests::Projete;

// The Windows heap keeps a freed block's pages for its next blocks: only the
// destruction of the heap gives its memory back.
#if defined(_WIN32)
constexpr bool BlocLibereObservable = false;
#else
constexpr bool BlocLibereObservable = true;
#endif

struct TInjecteurHorloge : ::testing::Test {
  std::int64_t Maintenant = 5000;
  // Held by pointer: its destructor may raise, a fixture's may not.
  std::unique_ptr<TInjecteurCode> FInjecteur =
      std::make_unique<TInjecteurCode>([this] { return Maintenant; });
  TInjecteurCode& Injecteur = *FInjecteur;
};

TEST_F(TInjecteurHorloge, UnTableauLibereRevientPourLaMemeTailleSeulement) {
  const TypeTableauPtrCodesInjectes sept = Injecteur.AllouerMemoire(7);
  std::vector<void*> slots(sept.Elements(), sept.Elements() + 7);
  Injecteur.LibererMemoire(sept);
  Maintenant += 1000;
  const TypeTableauPtrCodesInjectes huit = Injecteur.AllouerMemoire(8);
  EXPECT_NE(huit.Bloc(), sept.Bloc()) << "8 slots must not reuse an array of 7";
  const TypeTableauPtrCodesInjectes repris = Injecteur.AllouerMemoire(7);
  EXPECT_EQ(repris.Bloc(), sept.Bloc()) << "7 slots within ten minutes reuse the parked array";
  EXPECT_EQ(repris.Elements(), sept.Elements()) << "the same element storage";
  for (std::int32_t i = 0; i < 7; ++i) EXPECT_EQ(repris[i], slots[i]) << "slot " << i;
  EXPECT_TRUE(Injecteur.TableauxARecycler().empty()) << "the reused array left the parked list";
}

TEST_F(TInjecteurHorloge, DeuxTableauxParquesDeMemeTailleLePlusAncienRevientDAbord) {
  const TypeTableauPtrCodesInjectes a = Injecteur.AllouerMemoire(4);
  const TypeTableauPtrCodesInjectes b = Injecteur.AllouerMemoire(4);
  Injecteur.LibererMemoire(a);
  Maintenant += 1;
  Injecteur.LibererMemoire(b);
  EXPECT_EQ(Injecteur.AllouerMemoire(4), a) << "the oldest parked array goes first";
  EXPECT_EQ(Injecteur.AllouerMemoire(4), b) << "then the next";
}

TEST_F(TInjecteurHorloge, UnTableauParqueResteJusquaTPlusDixMinutesEtPartApres) {
  struct TypeCas {
    const char* Nom;
    std::int64_t Delai;
    bool Reste;
  };
  const TypeCas cas[] = {
      {"à T + 600000 exactement", 600000, true},
      {"une milliseconde après", 600001, false},
  };
  // Both paths that purge: an allocation of another size and a release.
  for (bool parLiberation : {false, true}) {
    for (const TypeCas& c : cas) {
      const std::int64_t debut = Maintenant;
      const TypeTableauPtrCodesInjectes tableau = Injecteur.AllouerMemoire(3);
      const TypeTableauPtrCodesInjectes autre = Injecteur.AllouerMemoire(5);
      Injecteur.LibererMemoire(tableau);
      Maintenant = debut + c.Delai;
      const void* nouveau = nullptr;
      if (parLiberation) {
        Injecteur.LibererMemoire(autre);
      } else {
        nouveau = Injecteur.AllouerMemoire(9).Bloc();
      }
      bool parque = false;
      for (const TypeTableauARecycler& entree : Injecteur.TableauxARecycler()) {
        parque = parque || entree.Tableau == tableau;
      }
      EXPECT_EQ(parque, c.Reste) << c.Nom << (parLiberation ? " (release)" : " (allocation)");
      // The allocation that purged may get the very pages just unmapped.
      if (BlocLibereObservable) {
        const bool libere = CodeRetire(tableau.Bloc()) || nouveau == tableau.Bloc();
        EXPECT_EQ(libere, !c.Reste) << c.Nom
                                    << ": a purged block must be unmapped, a parked one kept";
      }
      Maintenant += 10 * TInjecteurCode::DelaiParking;  // the next case starts clean
      (void)Injecteur.AllouerMemoire(11);
    }
  }
}

// A purge that fails (HeapFree refuses a block, here one parked twice) must
// lose no array: the one being taken or released stays parked.
TEST(InjecteurCode, UnePurgeQuiEchoueNePerdAucunTableau) {
  for (bool parLiberation : {false, true}) {
    const char* chemin = parLiberation ? "release" : "allocation";
    std::int64_t maintenant = 0;
    auto* injecteur = new TInjecteurCode([&] { return maintenant; });
    const TypeTableauPtrCodesInjectes deuxFois = injecteur->AllouerMemoire(2);
    const TypeTableauPtrCodesInjectes garde = injecteur->AllouerMemoire(3);
    injecteur->LibererMemoire(deuxFois);
    injecteur->LibererMemoire(deuxFois);  // the second HeapFree of its block fails
    if (!parLiberation) injecteur->LibererMemoire(garde);
    maintenant += TInjecteurCode::DelaiParking + 1;
    if (parLiberation) {
      EXPECT_THROW(injecteur->LibererMemoire(garde), Exception) << chemin << ": HeapFree failed";
    } else {
      EXPECT_THROW((void)injecteur->AllouerMemoire(3), Exception) << chemin << ": HeapFree failed";
    }
    bool parque = false;
    for (const TypeTableauARecycler& entree : injecteur->TableauxARecycler()) {
      parque = parque || entree.Tableau == garde;
    }
    EXPECT_TRUE(parque) << chemin << ": the array taken or released must stay parked, not lost";
    // The block parked twice makes the destruction fail too; the heap goes all the same.
    try {
      delete injecteur;
    } catch (const Exception&) {
    }
  }
}

TEST(InjecteurCode, LesPagesSontEnLectureExecutionHorsDesEcritures) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows code heap: HeapCreate(HEAP_CREATE_ENABLE_EXECUTE), writable and "
                  "executable at once by design";
#endif
  TInjecteurCode injecteur;
  const TypeTableauPtrCodesInjectes tableau = injecteur.AllouerMemoire(2);
  EXPECT_EQ(PermissionsProjection(tableau.Bloc()), "r-xp") << "a new block is read-execute";
  const std::uint8_t code[TailleSlotCode] = {0xC3};
  tableau.EcrireSlot(1, code);
  EXPECT_EQ(PermissionsProjection(tableau.Bloc()), "r-xp") << "a write switches the pages back";
  EXPECT_EQ(*static_cast<const std::uint8_t*>(tableau[1]), 0xC3) << "and the bytes are there";
  EXPECT_EQ(tableau[0], tableau.Bloc()) << "element 0 is the start of the block";
}

TEST(InjecteurCode, LaDestructionLibereChaqueBlocParqueEtLeTas) {
  const void* parque = nullptr;
  const void* enService = nullptr;
  {
    TInjecteurCode injecteur;
    const TypeTableauPtrCodesInjectes a = injecteur.AllouerMemoire(2);
    parque = a.Bloc();
    enService = injecteur.AllouerMemoire(3).Bloc();
    injecteur.LibererMemoire(a);
    ASSERT_TRUE(Projete(parque) && Projete(enService));
  }
  EXPECT_TRUE(CodeRetire(parque)) << "a parked block goes with the heap";
  EXPECT_TRUE(CodeRetire(enService)) << "so does one still in use: the heap ends it";
}

TEST(InjecteurCode, ZeroSlotEstRefuse) {
  TInjecteurCode injecteur;
  EXPECT_THROW((void)injecteur.AllouerMemoire(0), EArgumentInvalide) << "no empty array";
}

TEST(SingletonInjecteurCode, LibererSansTasNeFaitRien) {
  TSingletonInjecteurCode::FinaliserClasse();
  ASSERT_EQ(TSingletonInjecteurCode::Instance(), nullptr);
  TInjecteurCode autre;
  const TypeTableauPtrCodesInjectes tableau = autre.AllouerMemoire(1);
  TSingletonInjecteurCode::LibererMemoire(tableau);
  EXPECT_EQ(TSingletonInjecteurCode::Instance(), nullptr) << "releasing creates no heap";
  EXPECT_TRUE(autre.TableauxARecycler().empty()) << "nor touches another heap's array";
}

// Each failed creation used to register the class for the early phase once
// more: a program that keeps asking while the system refuses grew that list
// without bound.
TEST(SingletonInjecteurCode, UnTasQuiNePeutEtreCreeNeLaisseRienDerriere) {
#if defined(_WIN32)
  GTEST_SKIP() << "the Windows heap is made by HeapCreate, which a test cannot make fail";
#endif
  TSingletonInjecteurCode::FinaliserClasse();
  ASSERT_EQ(TSingletonInjecteurCode::Instance(), nullptr);
  TSurveillanceAllocations surveillance;
  for (int i = 0; i < 4000; ++i) {
    // The first allocation is the code heap object, the second its heap.
    TSurveillanceAllocations::FaireEchouer(2);
    EXPECT_ANY_THROW((void)TSingletonInjecteurCode::AllouerMemoire(1)) << "attempt " << i;
  }
  TSurveillanceAllocations::FaireEchouer(0);
  EXPECT_EQ(TSingletonInjecteurCode::Instance(), nullptr) << "no heap was made";
  EXPECT_LT(surveillance.PlusGrande(), std::size_t{4096})
      << "failed creations must leave nothing behind (here: a finalisation list that grows)";
  const TypeTableauPtrCodesInjectes tableau = TSingletonInjecteurCode::AllouerMemoire(1);
  EXPECT_NE(TSingletonInjecteurCode::Instance(), nullptr)
      << "a later request, the system willing, makes the heap";
  TSingletonInjecteurCode::LibererMemoire(tableau);
}

// The early phase may come while a service still holds a generated interface
// (a closing subscriber raised): its heap stays until it is released.
TEST(SingletonInjecteurCode, LeTasFinaliseSurvitAuxInterfacesEncoreEnService) {
  TRef<TConcentrateurSonde> concentrateur = ConcentrateurDe<ICible>();
  concentrateur->Traitement = [](std::int32_t, std::uint64_t* ACadre) { ACadre[0] = 12; };
  TRef<ICible> genere = concentrateur->InterfaceGeneree<ICible>();
  const void* bloc = concentrateur->GetTableauCodes().Bloc();

  TSingletonInjecteurCode::FinaliserClasse();
  EXPECT_EQ(TSingletonInjecteurCode::Instance(), nullptr) << "the shared heap is finalised";
  ASSERT_TRUE(Projete(bloc)) << "but the code of a live interface stays";
  EXPECT_EQ(genere->Numero(), 12) << "and still runs";

  genere = nullptr;
  concentrateur = nullptr;  // writes its traps into the kept heap, then releases
  EXPECT_TRUE(CodeRetire(bloc)) << "the kept heap goes with its last array";

  TRef<TConcentrateurSonde> suivant = ConcentrateurDe<ICible>();
  EXPECT_NE(TSingletonInjecteurCode::Instance(), nullptr) << "a later request starts a new heap";
}

}  // namespace
}  // namespace kv::test
