/*
 * Declares fixtures for invocation tests. Records run from 1 to 320 bytes and sets take 1 or 3
 * bytes, so that values travel in registers and on the stack in different ways. The described
 * interfaces ICible and ISonde are built from them, with implementations for both sides of a call.
 * TSondeReelle writes down what it receives. TConcentrateurSonde and TConcentrateurQuiSeLache take
 * generated calls and pass only indices 0 to 2 to their base. ConcentrateurDe builds a
 * concentrator and generates its code from an interface's description; later calls through it
 * reach Traitement with their index and frame.
 */
#pragma once

// Described interfaces whose methods take every parameter kind that
// descriptions accept, a real implementation that writes down what each call
// received, and a concentrator whose TraiterAppel the tests script.

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

#include "invocation/ConcentrateurDInterface.h"
#include "objets/DescriptionInterface.h"
#include "objets/ObjetInterfacable.h"
#include "serialisation/InfoServiceInvocableAuto.h"

namespace kv::test {

enum class TypeCouleur : std::uint8_t { ccRouge, ccVert, ccBleu };
// l23 is set to 23 so that a set from l0 to l23 needs 24 bits, a size that is not a power of two.
enum class TypeLettre : std::uint8_t { l0, l1, l2, l23 = 23 };
using TypeLettres = TEnsemble<TypeLettre, TypeLettre::l0, TypeLettre::l23>;  // 3 bytes
// d7 = 7 gives a set of exactly eight elements, which fits one byte.
enum class TypeDrapeau : std::uint8_t { d0, d7 = 7 };
using TypeDrapeaux = TEnsemble<TypeDrapeau, TypeDrapeau::d0, TypeDrapeau::d7>;  // 1 byte

struct TypeR1 {
  std::int8_t A;
  friend bool operator==(const TypeR1&, const TypeR1&) = default;
};
struct TypeR3 {
  std::uint8_t A, B, C;
  friend bool operator==(const TypeR3&, const TypeR3&) = default;
};
struct TypeR8 {
  std::int32_t A, B;
  friend bool operator==(const TypeR8&, const TypeR8&) = default;
};
struct TypeR12 {  // an SSE piece and an INTEGER piece under System V
  float A, B;
  std::int32_t C;
  friend bool operator==(const TypeR12&, const TypeR12&) = default;
};
struct TypeR16 {
  double A;
  std::int64_t B;
  friend bool operator==(const TypeR16&, const TypeR16&) = default;
};
// Same size as TypeR16 but made only of integers, so under System V both halves travel in integer
// registers, while TypeR16 needs one SSE register and one integer register.
struct TypeR16Entiers {
  std::int64_t A, B;
  friend bool operator==(const TypeR16Entiers&, const TypeR16Entiers&) = default;
};
// Both halves are floating, so under System V it takes two SSE registers.
struct TypeDeuxDoubles {
  double A, B;
  friend bool operator==(const TypeDeuxDoubles&, const TypeDeuxDoubles&) = default;
};
// At 24 bytes, more than two eightbytes, so under System V it is passed in memory and returned
// through a hidden pointer.
struct TypeR24 {
  std::int64_t A;
  double B;
  std::int32_t C;
  friend bool operator==(const TypeR24&, const TypeR24&) = default;
};
// 40 argument positions by value: more than a frame keeps in its plan.
struct TypeEnorme {
  std::int64_t Valeurs[40];
  friend bool operator==(const TypeEnorme&, const TypeEnorme&) = default;
};
KV_DECRIRE_RECORD(TypeEnorme, KV_CHAMP(Valeurs));
KV_DECRIRE_RECORD(TypeR1, KV_CHAMP(A));
KV_DECRIRE_RECORD(TypeR3, KV_CHAMP(A), KV_CHAMP(B), KV_CHAMP(C));
KV_DECRIRE_RECORD(TypeR8, KV_CHAMP(A), KV_CHAMP(B));
KV_DECRIRE_RECORD(TypeR12, KV_CHAMP(A), KV_CHAMP(B), KV_CHAMP(C));
KV_DECRIRE_RECORD(TypeR16, KV_CHAMP(A), KV_CHAMP(B));
KV_DECRIRE_RECORD(TypeR16Entiers, KV_CHAMP(A), KV_CHAMP(B));
KV_DECRIRE_RECORD(TypeDeuxDoubles, KV_CHAMP(A), KV_CHAMP(B));
KV_DECRIRE_RECORD(TypeR24, KV_CHAMP(A), KV_CHAMP(B), KV_CHAMP(C));

class ICible : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{8A0F3C21-6D57-4E19-B2A4-7C3E1F905D61}");
  // Lets a test tell which target came through a parameter.
  virtual std::int32_t Numero() = 0;

 protected:
  // Protected and non-virtual, so an object cannot be deleted through an ICible pointer.
  ~ICible() = default;
};
KV_DECRIRE_INTERFACE(ICible, IInterface, KV_METHODE(Numero));

using i8 = std::int8_t;
using u8 = std::uint8_t;
using i16 = std::int16_t;
using u16 = std::uint16_t;
using i32 = std::int32_t;
using u32 = std::uint32_t;
using i64 = std::int64_t;
using u64 = std::uint64_t;

class ISonde : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{8A0F3C21-6D57-4E19-B2A4-7C3E1F905D62}");
  virtual void Entiers(i8 A, u8 B, i16 C, u16 D, i32 E, u32 F, i64 G, u64 H, bool I,
                       char16_t J) = 0;
  virtual void Enumerations(TypeCouleur A, TypeLettres B, TypeDrapeaux C, const TypeLettres& D) = 0;
  virtual void Flottants(float A, double B, float C, double D, double E, double F, double G,
                         double H, double I, float J) = 0;
  // Eight floating and six integer parameters. With this in the first integer register, B, D, F, H
  // and J take the other five, so under System V N goes to the stack, while the floating ones
  // exactly fill XMM0 to XMM7.
  virtual void Melange(double A, i32 B, float C, i64 D, double E, i8 F, double G, u16 H, double I,
                       i32 J, double K, double L, double M, i32 N) = 0;
  virtual void PetitsRecords(TypeR1 A, TypeR3 B, TypeR8 C, TypeR12 D, TypeR16 E) = 0;
  virtual void GrandsRecords(TypeR24 A, const TypeR24& B, TypeR24& C, const TypeR3& D,
                             const TypeR8& E) = 0;
  // With this and A to D in five integer registers, only one is left. Under System V, E needs two,
  // so it goes whole to the stack, and F still takes the last register.
  virtual void Deborde(i64 A, i64 B, i64 C, i64 D, TypeR16Entiers E, i32 F) = 0;
  virtual void Chaines(std::u16string A, const std::u16string& B, std::u16string& C,
                       TSortie<std::u16string> D) = 0;
  virtual void Interfaces(ICible* A, const TRef<ICible>& B, TRef<ICible>& C) = 0;
  virtual void Tableaux(TTableauOuvert<const i32> A, double B, TTableauDynamique<i32> C,
                        const TTableauDynamique<double>& D, TTableauOuvert<i32> E) = 0;
  virtual i32 ResEntier(i32 A) = 0;
  virtual bool ResBooleen() = 0;
  // Eight bytes of integers, returned in a register under System V.
  virtual TypeR8 ResPetitRecord() = 0;
  // A string with a non-trivial destructor, so it is returned through a hidden pointer to storage
  // the caller provides.
  virtual std::u16string ResChaine(i32 A) = 0;
  virtual TypeR24 ResGrand() = 0;
  virtual TRef<ICible> ResInterface() = 0;
  // 320 bytes by value, passed in memory under either convention.
  virtual void Enorme(TypeEnorme A, i32 B) = 0;
  // Floating and integer parameters alternate, so each register class has to be filled in its own
  // order.
  virtual void Alterne(double A, i32 B, float C, i64 D, double E, i16 F, double G, u8 H) = 0;

 protected:
  ~ISonde() = default;
};
KV_DECRIRE_INTERFACE(ISonde, IInterface, KV_METHODE(Entiers, A, B, C, D, E, F, G, H, I, J),
                     KV_METHODE(Enumerations, A, B, C, D),
                     KV_METHODE(Flottants, A, B, C, D, E, F, G, H, I, J),
                     KV_METHODE(Melange, A, B, C, D, E, F, G, H, I, J, K, L, M, N),
                     KV_METHODE(PetitsRecords, A, B, C, D, E),
                     KV_METHODE(GrandsRecords, A, B, C, D, E),
                     KV_METHODE(Deborde, A, B, C, D, E, F), KV_METHODE(Chaines, A, B, C, D),
                     KV_METHODE(Interfaces, A, B, C), KV_METHODE(Tableaux, A, B, C, D, E),
                     KV_METHODE(ResEntier, A), KV_METHODE(ResBooleen), KV_METHODE(ResPetitRecord),
                     KV_METHODE(ResChaine, A), KV_METHODE(ResGrand), KV_METHODE(ResInterface),
                     KV_METHODE(Enorme, A, B), KV_METHODE(Alterne, A, B, C, D, E, F, G, H));

// Methods of ISonde by their index in the table.
enum IndiceSonde : std::int32_t {
  // Indices 0 to 2 belong to IInterface's methods, so ISonde's start at 3 and follow the
  // description's order. isAlterne is 20.
  isEntiers = 3,
  isEnumerations,
  isFlottants,
  isMelange,
  isPetitsRecords,
  isGrandsRecords,
  isDeborde,
  isChaines,
  isInterfaces,
  isTableaux,
  isResEntier,
  isResBooleen,
  isResPetitRecord,
  isResChaine,
  isResGrand,
  isResInterface,
  isEnorme,
  isAlterne
};

// A target of ICible that knows its number.
class TCible : public TObjetInterfacable, public ICible {
  KV_INTERFACES(TObjetInterfacable, ICible)

 public:
  explicit TCible(i32 ANumero) : TObjetInterfacable(true), FNumero(ANumero) {}
  i32 Numero() override { return FNumero; }

 private:
  i32 FNumero;
};

// Writes down every call it receives, in a text that two calls with the same
// arguments give alike; var and out parameters get values of its own.
class TSondeReelle : public TObjetInterfacable, public ISonde {
  KV_INTERFACES(TObjetInterfacable, ISonde)

 public:
  TSondeReelle() : TObjetInterfacable(true) {}
  // One line per call, in call order, each shaped like "Name(arguments)" and ending in a newline.
  std::string Journal;

  void Entiers(i8 A, u8 B, i16 C, u16 D, i32 E, u32 F, i64 G, u64 H, bool I, char16_t J) override;
  void Enumerations(TypeCouleur A, TypeLettres B, TypeDrapeaux C, const TypeLettres& D) override;
  void Flottants(float A, double B, float C, double D, double E, double F, double G, double H,
                 double I, float J) override;
  void Melange(double A, i32 B, float C, i64 D, double E, i8 F, double G, u16 H, double I, i32 J,
               double K, double L, double M, i32 N) override;
  void PetitsRecords(TypeR1 A, TypeR3 B, TypeR8 C, TypeR12 D, TypeR16 E) override;
  void GrandsRecords(TypeR24 A, const TypeR24& B, TypeR24& C, const TypeR3& D,
                     const TypeR8& E) override;
  void Deborde(i64 A, i64 B, i64 C, i64 D, TypeR16Entiers E, i32 F) override;
  void Chaines(std::u16string A, const std::u16string& B, std::u16string& C,
               TSortie<std::u16string> D) override;
  void Interfaces(ICible* A, const TRef<ICible>& B, TRef<ICible>& C) override;
  void Tableaux(TTableauOuvert<const i32> A, double B, TTableauDynamique<i32> C,
                const TTableauDynamique<double>& D, TTableauOuvert<i32> E) override;
  i32 ResEntier(i32 A) override;
  bool ResBooleen() override;
  TypeR8 ResPetitRecord() override;
  std::u16string ResChaine(i32 A) override;
  TypeR24 ResGrand() override;
  TRef<ICible> ResInterface() override;
  void Enorme(TypeEnorme A, i32 B) override;
  void Alterne(double A, i32 B, float C, i64 D, double E, i16 F, double G, u8 H) override;

 private:
  std::ostringstream& Ligne(const char* AMethode);
  // Shared by every method; Ligne empties it at the start of each line.
  std::ostringstream FFlux;
};

// A concentrator whose calls other than the three of IInterface go to
// Traitement.
class TConcentrateurSonde : public TConcentrateurDInterface {
 public:
  using TConcentrateurDInterface::TConcentrateurDInterface;
  // Gets the method's index and its frame read as 64-bit words. When empty, calls beyond
  // IInterface's are dropped.
  std::function<void(std::int32_t AIndice, std::uint64_t* ACadre)> Traitement;

  void TraiterAppel(std::int32_t AIndice, void* APtrPile) override {
    // Indices 0 to 2 are IInterface's own methods, left to the base class.
    if (AIndice < 3) {
      TConcentrateurDInterface::TraiterAppel(AIndice, APtrPile);
    } else if (Traitement) {
      Traitement(AIndice, static_cast<std::uint64_t*>(APtrPile));
    }
  }

 protected:
  ~TConcentrateurSonde() override = default;
};

// A concentrator whose calls other than the three of IInterface set *Derniere
// to null, which drops the last reference to it when the test holds no other,
// and then raise EArgumentInvalide("levée après le lâcher").
class TConcentrateurQuiSeLache : public TConcentrateurDInterface {
 public:
  using TConcentrateurDInterface::TConcentrateurDInterface;
  // Points at the test's reference to this object. When null, the object is left alone.
  TRef<TConcentrateurQuiSeLache>* Derniere = nullptr;

  void TraiterAppel(std::int32_t AIndice, void* APtrPile) override {
    if (AIndice < 3) {
      TConcentrateurDInterface::TraiterAppel(AIndice, APtrPile);
      return;
    }
    // The pointer is copied to a local first, because once *derniere is nulled the object may be
    // destroyed, and no member may be read after that point.
    if (TRef<TConcentrateurQuiSeLache>* derniere = Derniere) *derniere = nullptr;
    // This object may be gone from here on.
    throw EArgumentInvalide(u"levée après le lâcher");
  }

 protected:
  ~TConcentrateurQuiSeLache() override = default;
};

// A concentrator of the described interface I under AConvention.
template <class I>
TRef<TConcentrateurSonde> ConcentrateurDe(
    TypeConventionAppel AConvention = ConventionHote) {
  // The concentrator starts with no generated code; GenererInterface builds it from I's
  // description before the reference is handed out.
  TRef<TConcentrateurSonde> concentrateur = Nouveau<TConcentrateurSonde>(true, AConvention);
  concentrateur->GenererInterface(InfoServiceInvocableDe<I>(), typeid(I));
  return concentrateur;
}

}  // namespace kv::test
