/*
 * Declares three records with their field descriptions, a set type over an enum with a gap, a
 * 16-bit enum, nine method types and the interface ISignatures. Each method type's argument list
 * and names are also spelled out in the interface method of the same name, where one exists. The
 * signatures cover one-byte and three-byte records, strings passed by value, const reference and
 * output, open and dynamic arrays, and floats mixed with doubles.
 */
#pragma once

// Method types of the invocation tests, the records and sets they take, and
// an interface whose methods have the same parameters, so that the blocks can
// be checked against the call layout of service descriptions.

#include <cstdint>
#include <string>

#include "objets/DescriptionInterface.h"
#include "objets/DescriptionMethode.h"

namespace kv::test {

// Three bytes: passed by address by value, by value as const (32-bit rules for sets only).
struct TypeTrois {
  std::uint8_t A;
  std::uint8_t B;
  std::uint8_t C;
};
// Fields are listed in declaration order, so the description follows the record's memory layout.
KV_DECRIRE_RECORD(TypeTrois, KV_CHAMP(A), KV_CHAMP(B), KV_CHAMP(C));

// Two 4-byte fields, eight bytes with no padding between them.
struct TypeHuit {
  std::int32_t X;
  float Y;
};
KV_DECRIRE_RECORD(TypeHuit, KV_CHAMP(X), KV_CHAMP(Y));

// The string member makes the record non-trivial; the defaulted == compares Nom, then Age, so a
// record passed through a call can be compared whole.
struct TypeFiche {
  std::u16string Nom;
  std::int32_t Age;

  friend bool operator==(const TypeFiche&, const TypeFiche&) = default;
};
KV_DECRIRE_RECORD(TypeFiche, KV_CHAMP(Nom), KV_CHAMP(Age));

// l23 = 23 stretches the range to 0..23, so the set needs 23 div 8 - 0 div 8 + 1 = 3 bytes, one
// bit per value even though only four values are named.
enum class TypeLettre : std::uint8_t { l0, l1, l2, l23 = 23 };
using TypeLettres = TEnsemble<TypeLettre, TypeLettre::l0, TypeLettre::l23>;  // 3 bytes
// cVert = 300 does not fit in a byte, so the value uses both bytes of the uint16_t base.
enum class TypeCouleur : std::uint16_t { cRouge, cVert = 300 };

KV_DECLARER_TYPE_METHODE(TNotifEntier, void(std::int32_t), AValeur);
// Same signature and parameter name as TNotifEntier, under a distinct type name.
KV_DECLARER_TYPE_METHODE(TNotifAutreEntier, void(std::int32_t), AValeur);
KV_DECLARER_TYPE_METHODE(TNotifTexte, void(std::u16string), ATexte);
KV_DECLARER_TYPE_METHODE(TNotifFiche, void(TypeFiche), AFiche);
// Alternates float and double, so single and double precision values take turns in the argument
// order.
KV_DECLARER_TYPE_METHODE(TNotifFlottants, void(float, double, float, double), A, B, C, D);
// An open array comes first, followed by two doubles.
KV_DECLARER_TYPE_METHODE(TNotifTableauPuisReel,
                         void(TTableauOuvert<const std::int32_t>, double, double), AValeurs, A, B);
// Eighteen parameters of every kind above, in the same order as ISignatures::ToutesFormes; the
// trailing double comes after records, strings and arrays.
KV_DECLARER_TYPE_METHODE(TNotifToutesFormes,
                         void(std::int8_t, std::uint16_t, bool, char16_t, TypeCouleur, TypeLettres,
                              const TypeTrois&, TypeTrois, TypeHuit, std::int64_t, std::u16string,
                              const std::u16string&, std::int32_t&, TSortie<std::u16string>,
                              TTableauOuvert<const std::int32_t>, TTableauDynamique<std::int32_t>,
                              TypeFiche, double),
                         AOctet, AMot, ABooleen, ACaractere, ACouleur, ALettres, ATroisConst,
                         ATrois, AHuit, AGrand, ATexte, ATexteConst, AVar, ASortie, AValeurs,
                         ADynamique, AFiche, AReel);
// The only method type here that returns a value; ISignatures has no method matching it.
KV_DECLARER_TYPE_METHODE(TFonctionEntier, std::int32_t(std::int32_t), AValeur);

// The same parameters as the method types above, in the same order.
class ISignatures : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{6A0F51D2-3B7E-4C18-9E2A-7D5C4B3A2910}");
  virtual void Entier(std::int32_t AValeur) = 0;
  virtual void Texte(std::u16string ATexte) = 0;
  virtual void Fiche(TypeFiche AFiche) = 0;
  virtual void Flottants(float A, double B, float C, double D) = 0;
  virtual void TableauPuisReel(TTableauOuvert<const std::int32_t> AValeurs, double A, double B) = 0;
  // The parameters are unnamed here; their names come from the KV_METHODE list below, in the same
  // order.
  virtual void ToutesFormes(std::int8_t, std::uint16_t, bool, char16_t, TypeCouleur, TypeLettres,
                            const TypeTrois&, TypeTrois, TypeHuit, std::int64_t, std::u16string,
                            const std::u16string&, std::int32_t&, TSortie<std::u16string>,
                            TTableauOuvert<const std::int32_t>, TTableauDynamique<std::int32_t>,
                            TypeFiche, double) = 0;

 protected:
  // Protected and non-virtual, so code outside derived classes cannot delete an object through an
  // ISignatures pointer.
  ~ISignatures() = default;
};
// Each KV_METHODE gives the method's parameter names in declaration order; no method here matches
// TNotifAutreEntier or TFonctionEntier.
KV_DECRIRE_INTERFACE(ISignatures, IInterface, KV_METHODE(Entier, AValeur),
                     KV_METHODE(Texte, ATexte), KV_METHODE(Fiche, AFiche),
                     KV_METHODE(Flottants, A, B, C, D), KV_METHODE(TableauPuisReel, AValeurs, A, B),
                     KV_METHODE(ToutesFormes, AOctet, AMot, ABooleen, ACaractere, ACouleur,
                                ALettres, ATroisConst, ATrois, AHuit, AGrand, ATexte, ATexteConst,
                                AVar, ASortie, AValeurs, ADynamique, AFiche, AReel));

}  // namespace kv::test
