// The bytes that serializers write are what other programs read: a record
// mixing every plain kind with arrays of them (int32, floats, 3-byte sets
// whose storage is wider than what travels, records of bytes, strings) must
// keep writing exactly the stream captured from an earlier build, and read
// it back whole.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "OutilsSerialisateurs.h"
#include "objets/DescriptionType.h"
#include "objets/Ensemble.h"
#include "objets/TableauDynamique.h"
#include "serialisation/CreationSerialisateur.h"

namespace kv::test {
namespace {

using TypeTrois = TEnsemble<std::uint8_t, 0, 23>;

// Two 16-bit fields, so the stream carries a nested record of plain bytes; the defaulted equality
// lets the arrays of points be compared.
struct TypePoint {
  std::int16_t X;
  std::int16_t Y;
  friend bool operator==(const TypePoint&, const TypePoint&) = default;
};
KV_DECRIRE_RECORD(TypePoint, KV_CHAMP(X), KV_CHAMP(Y));

struct TypeReference {
  std::int32_t Identifiant;
  double Valeur;
  std::u16string Libelle;
  TTableauDynamique<std::int32_t> Entiers;
  TTableauDynamique<float> Flottants;
  TTableauDynamique<TypeTrois> Ensembles;
  std::array<std::int16_t, 3> Fixe;
  TTableauDynamique<TypePoint> Points;
  TTableauDynamique<std::u16string> Textes;
  // Left empty, to check that an empty dynamic array is written and reads back empty.
  TTableauDynamique<std::int32_t> Vide;
};
KV_DECRIRE_RECORD(TypeReference, KV_CHAMP(Identifiant), KV_CHAMP(Valeur), KV_CHAMP(Libelle),
                  KV_CHAMP(Entiers), KV_CHAMP(Flottants), KV_CHAMP(Ensembles), KV_CHAMP(Fixe),
                  KV_CHAMP(Points), KV_CHAMP(Textes), KV_CHAMP(Vide));

TypeReference Exemple() {
  // Aggregate initialisation fills the scalar fields and sets Fixe to {-1, 2, 300}; the dynamic
  // arrays start empty and are sized below.
  TypeReference valeur{-7, 2.5, u"réf", {}, {}, {}, {{-1, 2, 300}}, {}, {}, {}};
  valeur.Entiers = TTableauDynamique<std::int32_t>(4);
  // Gives -5, 16909055, 33818115 and 50727175: one negative value and positive ones spread over
  // all four bytes.
  for (int i = 0; i < 4; ++i) valeur.Entiers[i] = i * 0x01020304 - 5;
  valeur.Flottants = TTableauDynamique<float>(2);
  valeur.Flottants[0] = 0.5f;
  valeur.Flottants[1] = -3.0f;
  valeur.Ensembles = TTableauDynamique<TypeTrois>(2);
  // Elements 0, 9 and 23 fall in each of the three bytes of the 0..23 range; the second set holds
  // only 7.
  valeur.Ensembles[0] = TypeTrois{0, 9, 23};
  valeur.Ensembles[1] = TypeTrois{7};
  valeur.Points = TTableauDynamique<TypePoint>(2);
  valeur.Points[0] = {1, -2};
  valeur.Points[1] = {3, 4};
  valeur.Textes = TTableauDynamique<std::u16string>(2);
  valeur.Textes[0] = u"a";
  // An empty string inside an array, next to a one-character one.
  valeur.Textes[1] = u"";
  return valeur;
}

// Copies a dynamic array into a std::vector so that EXPECT_EQ can compare and print it.
template <class AElement>
std::vector<AElement> Vecteur(const TTableauDynamique<AElement>& ATableau) {
  return {ATableau.begin(), ATableau.end()};
}

// Two lowercase hex digits per byte; the 3-character buffer holds them plus snprintf's terminating
// zero.
std::string Hexa(const std::vector<std::uint8_t>& AOctets) {
  std::string texte;
  char octet[3];
  for (const std::uint8_t o : AOctets) {
    std::snprintf(octet, sizeof octet, "%02x", o);
    texte += octet;
  }
  return texte;
}

// Written by the serializer of TypeReference before its arrays of plain bytes
// were written in bulk.
constexpr const char* FluxAttendu =
    "080400000000000000f9ffffff080800000000000000000000000000044005030000007200e90066000204000000"
    "0e1000000000000000080400000000000000fbffffff080400000000000000ff0202010804000000000000000306"
    "04020804000000000000000709060302020000000e08000000000000000804000000000000000000003f08040000"
    "0000000000000040c002020000000e08000000000000000803000000000000000102800803000000000000008000"
    "000e0600000000000000080200000000000000ffff08020000000000000002000802000000000000002c01020200"
    "00000e08000000000000000802000000000000000100080200000000000000feff08020000000000000003000802"
    "00000000000000040002020000000e400000000000000005010000006100050000000002000000000e0000000000"
    "000000021371e405";

TEST(FluxDeReference, LeFluxEcritResteCeluiDeReferenceEtSeRelit) {
  TRef<ISerialisateurParametre> serialisateur = CreerSerialisateur(InfoTypeDe<TypeReference>());
  const TypeReference original = Exemple();
  // AllerRetour writes original, reads it back, passes the value read to the lambda and returns
  // the bytes written.
  const std::vector<std::uint8_t> octets =
      AllerRetour(*serialisateur, &original, [&](const void* ALu) {
        const auto& lu = *static_cast<const TypeReference*>(ALu);
        EXPECT_EQ(lu.Identifiant, original.Identifiant) << "Identifiant read back";
        // An exact comparison holds here, since 2.5 is exactly representable as a double.
        EXPECT_EQ(lu.Valeur, original.Valeur) << "Valeur read back";
        EXPECT_EQ(lu.Libelle, original.Libelle) << "Libelle read back";
        EXPECT_EQ(Vecteur(lu.Entiers), Vecteur(original.Entiers)) << "Entiers read back";
        EXPECT_EQ(Vecteur(lu.Flottants), Vecteur(original.Flottants)) << "Flottants read back";
        EXPECT_EQ(Vecteur(lu.Ensembles), Vecteur(original.Ensembles)) << "Ensembles read back";
        EXPECT_EQ(lu.Fixe, original.Fixe) << "Fixe read back";
        EXPECT_EQ(Vecteur(lu.Points), Vecteur(original.Points)) << "Points read back";
        EXPECT_EQ(Vecteur(lu.Textes), Vecteur(original.Textes)) << "Textes read back";
        EXPECT_EQ(lu.Vide.Taille(), 0) << "the empty array reads back empty";
      });
  // Compared as hex text so that a failure prints both streams readably and the first changed byte
  // can be found.
  EXPECT_EQ(Hexa(octets), FluxAttendu) << "the bytes on the stream changed";
}

}  // namespace
}  // namespace kv::test
