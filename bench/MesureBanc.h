/*
 * Exemple gives the one record every round trip starts from, and Egales is the test each benchmark
 * makes after its timing loop, skipping with an error when the record read back differs. With
 * NombreElements four-byte samples, the dynamic array holds most of the record's bytes: 4,000 of
 * them, against 24 for the label's twelve UTF-16 units.
 */
#pragma once

// The record the serialization benchmarks write and read back, the same fields
// and values for the framework's serializer and for each peer, and its
// comparison. Single-threaded, as the benchmarks are.

#include <cstdint>
#include <cstring>
#include <string>

#include "objets/DescriptionType.h"
#include "objets/Guid.h"
#include "objets/TableauDynamique.h"

namespace kv::banc {

// Sets Echantillons' length in Exemple, so it sets the size of every payload measured.
constexpr std::int32_t NombreElements = 1000;

struct TypeMesure {
  std::int32_t Identifiant;
  double Valeur;
  std::uint8_t Etat;
  std::int64_t Horodatage;
  float Poids;
  std::int16_t Canal;
  std::u16string Libelle;
  TGUID Source;
  std::uint32_t Drapeaux;
  TTableauDynamique<std::int32_t> Echantillons;
};
// Lists all ten fields of TypeMesure, in the order the struct declares them.
KV_DECRIRE_RECORD(TypeMesure, KV_CHAMP(Identifiant), KV_CHAMP(Valeur), KV_CHAMP(Etat),
                  KV_CHAMP(Horodatage), KV_CHAMP(Poids), KV_CHAMP(Canal), KV_CHAMP(Libelle),
                  KV_CHAMP(Source), KV_CHAMP(Drapeaux), KV_CHAMP(Echantillons));

inline TypeMesure Exemple() {
  TypeMesure mesure{7,
                    3.25,
                    2,
                    1'765'000'000'000,
                    0.5f,
                    -3,
                    u"Capteur nord",
                    GuidLitteral("{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}"),
                    0xA5,
                    {}};
  // The aggregate initializer leaves Echantillons empty; it is replaced here by an array of the
  // full length before being filled.
  mesure.Echantillons = TTableauDynamique<std::int32_t>(NombreElements);
  // A spread of negative and positive values: i = 0 gives -5000, i = 999 gives 31963.
  for (std::int32_t i = 0; i < NombreElements; ++i) mesure.Echantillons[i] = i * 37 - 5000;
  return mesure;
}

inline bool Egales(const TypeMesure& A, const TypeMesure& B) {
  // The sizes are compared first, so the memcmp over A's length only runs when both arrays hold
  // that many elements.
  return A.Identifiant == B.Identifiant && A.Valeur == B.Valeur && A.Etat == B.Etat &&
         A.Horodatage == B.Horodatage && A.Poids == B.Poids && A.Canal == B.Canal &&
         A.Libelle == B.Libelle && A.Source == B.Source && A.Drapeaux == B.Drapeaux &&
         A.Echantillons.Taille() == B.Echantillons.Taille() &&
         std::memcmp(A.Echantillons.data(), B.Echantillons.data(),
                     sizeof(std::int32_t) * A.Echantillons.Taille()) == 0;
}

}  // namespace kv::banc
