// Sets of every size, 1 to 32 bytes, inside records and arrays: the C++
// storage and the serializer must agree on the room a set takes, or reading
// and writing run past the value (the sanitizers watch the heap containers,
// the dynamic array's block and the record on the stack).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>

#include "OutilsSerialisateurs.h"
#include "objets/DescriptionType.h"
#include "objets/Ensemble.h"
#include "objets/TableauDynamique.h"
#include "serialisation/CreationSerialisateur.h"

namespace kv::test {
namespace {

template <int AOctets>
using TypeEnsembleDe = TEnsemble<std::uint8_t, 0, 8 * AOctets - 1>;

template <int AOctets>
struct TypeAvecEnsembles {
  std::uint8_t Avant;
  TypeEnsembleDe<AOctets> Seul;
  std::uint8_t Apres;
  std::array<TypeEnsembleDe<AOctets>, 3> Fixe;
  TTableauDynamique<TypeEnsembleDe<AOctets>> Dynamique;
};

template <int AOctets>
constexpr auto DescriptionRecordKv(const TypeAvecEnsembles<AOctets>*) {
  using TypeRecordDecrit = TypeAvecEnsembles<AOctets>;
  return detail::DecrireRecord<TypeRecordDecrit>(KV_CHAMP(Avant), KV_CHAMP(Seul), KV_CHAMP(Apres),
                                                 KV_CHAMP(Fixe), KV_CHAMP(Dynamique));
}

// A set holding every element whose ordinal is a multiple of APas, shifted
// by ADecalage, so that each set of the value is told from the others.
template <int AOctets>
TypeEnsembleDe<AOctets> Motif(int APas, int ADecalage) {
  TypeEnsembleDe<AOctets> ensemble;
  for (int e = ADecalage; e < 8 * AOctets; e += APas)
    ensemble.Inclure(static_cast<std::uint8_t>(e));
  return ensemble;
}

template <int AOctets>
void VerifierTaille() {
  SCOPED_TRACE("ensemble de " + std::to_string(AOctets) + " octets");
  using TypeEnsemble = TypeEnsembleDe<AOctets>;
  using TypeRecord = TypeAvecEnsembles<AOctets>;
  TRef<ISerialisateurParametre> ensemble = CreerSerialisateur(InfoTypeDe<TypeEnsemble>());
  EXPECT_EQ(ensemble->GetTaille(), static_cast<std::int32_t>(sizeof(TypeEnsemble)))
      << "the serializer and C++ must agree on the room a set takes";
  TRef<ISerialisateurParametre> record = CreerSerialisateur(InfoTypeDe<TypeRecord>());
  EXPECT_EQ(record->GetTaille(), static_cast<std::int32_t>(sizeof(TypeRecord)))
      << "the record's layout must be the one C++ gives it";

  TypeRecord original{0xA1,
                      Motif<AOctets>(3, 0),
                      0xB2,
                      {Motif<AOctets>(5, 1), Motif<AOctets>(7, 2), Motif<AOctets>(2, 1)},
                      TTableauDynamique<TypeEnsemble>(4)};
  for (int i = 0; i < 4; ++i) original.Dynamique[i] = Motif<AOctets>(i + 2, i);
  const std::vector<std::uint8_t> octets = AllerRetour(*record, &original, [&](const void* ALu) {
    const auto& lu = *static_cast<const TypeRecord*>(ALu);
    EXPECT_EQ(lu.Avant, original.Avant) << "the field before the set is intact";
    EXPECT_EQ(lu.Seul, original.Seul) << "the set field reads back";
    EXPECT_EQ(lu.Apres, original.Apres) << "the field after the set is intact";
    EXPECT_EQ(lu.Fixe, original.Fixe) << "the fixed array of sets reads back";
    ASSERT_EQ(lu.Dynamique.Taille(), 4) << "the dynamic array of sets keeps its count";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lu.Dynamique[i], original.Dynamique[i]) << i;
  });
  EXPECT_FALSE(octets.empty()) << "the record was written";
}

template <int... AOctets>
void VerifierTailles(std::integer_sequence<int, AOctets...>) {
  (VerifierTaille<AOctets + 1>(), ...);
}

TEST(EnsemblesSerialises, ChaqueTailleDeUnATrenteDeuxOctetsFaitLAllerRetour) {
  VerifierTailles(std::make_integer_sequence<int, 32>{});
}

}  // namespace
}  // namespace kv::test
