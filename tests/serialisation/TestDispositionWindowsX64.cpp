/*
 * Checks the Windows x64 argument layouts that DispositionWindowsX64 (the framework's rules) and
 * DispositionWindowsX64Cpp (the compiler's convention) compute. Table-driven cases compare each
 * parameter's offset and modes, the stack size, the SSE mask and the result locations with
 * expected values, and malformed entries must throw EArgumentInvalide. On x86-64, a real ms_abi
 * call goes through CapturerAppel, which fills GCapture and then runs GVerification from the
 * target, so the captured words can be matched to the computed layout. On Windows, a probe
 * interface's virtual table is copied and redirected to CapturerAppel, so each virtual call the
 * compiler makes is checked against the host layout taken from the interface's description,
 * results included.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "CaptureAppel.h"
#include "EntreesDisposition.h"
#include "InterfacesDecrites.h"
#include "commun/Exception.h"
#include "serialisation/DispositionAppel.h"
#include "serialisation/InfoMethodeServiceInvocable.h"
#include "serialisation/InfoServiceInvocableAuto.h"

namespace kv::test {
namespace {

// One expected layout under the framework's rules. Offset 24 is position 0, the interface. Each
// further 8-byte position adds 8. Offset 0 with mpsS marks a result that comes back in a register.
struct TypeCasWindows {
  const char* Nom;
  TypeEntreeDispositionMethode Entree;
  std::vector<TypeDispositionParametre> Parametres;  // {Offset, Modes}
  // The expected values are the positions' 8 bytes each, rounded up to a multiple of 16 and never
  // below 32. Five positions (the interface and four parameters) make 40 bytes and expect 48.
  // Seven make 56 and expect 64.
  std::int32_t TaillePile;
  // Bit k is set when position k (0 to 3, with the interface at 0) carries a floating value by
  // value in XMM k. Positions from 4 on go on the stack and set no bit.
  std::uint8_t MasqueSse;
};

TEST(DispositionWindowsX64, RegleDuCadreDAppel) {
  const TypeEntreeDisposition i32 = Entier(4);
  // In the second case, the double is position 1 (offset 32) and the integer result returns as {0,
  // mpsS}, so the mask is 1 << 1 = 0x02. In the open-array case, the array takes offsets 32 and
  // 40, which pushes the double to position 3 and its bit to 0x08.
  const std::vector<TypeCasWindows> cas = {
      {"un entier de 32 bits par valeur", Methode({i32}), {{32, mpsE}}, 32, 0},
      {"un double en entrée, un entier de 32 bits en résultat",
       Fonction(Entier(4), {Flottant(8)}),
       {{0, mpsS}, {32, mpsE}},
       32,
       0x02},
      {"une chaîne en résultat, argument caché", Fonction(Chaine(), {}), {{32, mpsSR}}, 32, 0},
      {"records const de 3 et 4 octets, ensemble const de 3, record de 3 par valeur",
       Methode({Record(3, {}, mpsER), Record(4, {}, mpsER), Ensemble(3, mpsER), Record(3, {})}),
       {{32, mpsER}, {40, mpsE}, {48, mpsE}, {56, mpsER}},
       48,
       0},
      {"cinq entiers",
       Methode({i32, i32, i32, i32, i32}),
       {{32, mpsE}, {40, mpsE}, {48, mpsE}, {56, mpsE}, {64, mpsE}},
       48,
       0},
      {"six entiers",
       Methode({i32, i32, i32, i32, i32, i32}),
       {{32, mpsE}, {40, mpsE}, {48, mpsE}, {56, mpsE}, {64, mpsE}, {72, mpsE}},
       64,
       0},
      {"un tableau ouvert décale le bit suivant de deux",
       Methode({TableauOuvert(), Flottant(8)}),
       {{32, mpsE}, {48, mpsE}},
       32,
       0x08},
      {"flottants en positions 1 à 3 seulement",
       Methode({Flottant(4), i32, Flottant(8), Flottant(8)}),
       {{32, mpsE}, {40, mpsE}, {48, mpsE}, {56, mpsE}},
       48,
       0x0A},
      {"un argument caché décale le premier bit",
       Fonction(Record(16, {}), {Flottant(8), Flottant(8, mpsESR)}),
       {{32, mpsSR}, {40, mpsE}, {48, mpsESR}},
       32,
       0x04},
      {"var, out et const au-delà de 8 octets restent des adresses",
       Methode({Chaine(mpsESR), Chaine(mpsSR), Chaine(mpsER), Record(8, {}, mpsER)}),
       {{32, mpsESR}, {40, mpsSR}, {48, mpsER}, {56, mpsE}},
       48,
       0},
      {"un double par référence n'est pas dans un registre SSE",
       Methode({Flottant(8, mpsESR)}),
       {{32, mpsESR}},
       32,
       0},
      {"un entier de 64 bits et un pointeur géré par valeur",
       Fonction(PointeurGere(), {Entier(8), PointeurGere()}),
       {{32, mpsSR}, {40, mpsE}, {48, mpsE}},
       32,
       0},
      // One position holds at most 8 bytes: a larger value goes by address.
      {"valeurs de plus de 8 octets par valeur",
       Methode({Record(16, {}), Ensemble(12), Chaine(), i32}),
       {{32, mpsER}, {40, mpsER}, {48, mpsER}, {56, mpsE}},
       48,
       0},
  };
  for (const TypeCasWindows& c : cas) {
    SCOPED_TRACE(c.Nom);
    const TypeDispositionMethode d = DispositionWindowsX64().Disposer(c.Entree);
    // ASSERT ends this case on a count mismatch, since the loop below indexes both vectors by the
    // same i.
    ASSERT_EQ(d.Parametres.size(), c.Parametres.size());
    for (std::size_t i = 0; i < c.Parametres.size(); ++i) {
      EXPECT_EQ(d.Parametres[i].Offset, c.Parametres[i].Offset) << i;
      EXPECT_EQ(d.Parametres[i].Modes, c.Parametres[i].Modes) << i;
    }
    EXPECT_EQ(d.OffsetInterface, 24);
    EXPECT_EQ(d.TaillePile, c.TaillePile);
    EXPECT_EQ(d.MasqueSse, c.MasqueSse);
    // A register result is expected only for a function whose first listed entry sits at offset 0.
    // A hidden result address (offset 32, mpsSR) gives false. Every function case therefore lists
    // its result entry first.
    EXPECT_EQ(d.ResultatDansRegistre, c.Entree.AvecValeurRetour && c.Parametres[0].Offset == 0);
  }
}

TEST(DispositionWindowsX64, EntreesQuiNeDecriventPasUneMethode) {
  // A result is announced, but no parameter entry describes it.
  EXPECT_THROW(DispositionWindowsX64().Disposer({true, {}}), EArgumentInvalide);
  // A negative size is refused.
  EXPECT_THROW(DispositionWindowsX64().Disposer(Methode({Entier(-1)})), EArgumentInvalide);
  TypeEntreeDisposition sansPosition = Entier(4);
  // An entry that takes no argument position is refused as well.
  sansPosition.NombreParametres = 0;
  EXPECT_THROW(DispositionWindowsX64().Disposer(Methode({sansPosition})), EArgumentInvalide);
  // The System V layout also rejects this record, whose single field entry is {2, 4, false} in a
  // 4-byte record.
  EXPECT_THROW(DispositionSystemVX64().Disposer(Methode({Record(4, {{2, 4, false}})})),
               EArgumentInvalide);
}

using namespace registres_x64;

// Ent, Sse and Pile build one argument location: a genre plus either a register number or a stack
// offset.
TypeEmplacement Ent(std::int32_t ARegistre) {
  return {TypeGenreEmplacement::geRegistreEntier, ARegistre};
}
TypeEmplacement Sse(std::int32_t ARegistre) {
  return {TypeGenreEmplacement::geRegistreSse, ARegistre};
}
TypeEmplacement Pile(std::int32_t AOffset) { return {TypeGenreEmplacement::gePile, AOffset}; }

// The compiler's Windows x64 layout, where it parts from the framework's
// rules above and where it agrees with them.
struct TypeCasCpp {
  const char* Nom;
  TypeEntreeDispositionMethode Entree;
  std::vector<TypeDispositionParametre> Parametres;  // {Offset, Modes}
  // One entry per argument position, with index 0 for the interface pointer. Its size times 8 is
  // the expected TailleArguments.
  std::vector<TypeEmplacement> Emplacements;
  // Empty when the result goes through a hidden address.
  std::vector<TypeEmplacement> EmplacementsResultat;
  std::int32_t TaillePile;
  std::uint8_t MasqueSse;
};

// Built once, as a function-local static.
const std::vector<TypeCasCpp>& CasCpp() {
  const TypeEntreeDisposition i32 = Entier(4), d = Flottant(8);
  // In the fourth case, Record(3) and Record(16) go by address and the double is position 3,
  // giving Sse(3) and mask 0x08. Positions 4 to 6 land at Pile(32), Pile(40) and Pile(48), and
  // seven positions give 64. In the string-result case, the interface moves to RDX and the hidden
  // address takes RCX.
  static const std::vector<TypeCasCpp> cas = {
      // One position: the address of the caller's copy; the double is then
      // argument 2, in XMM2 (the framework's rules: two positions, XMM3).
      {"un tableau ouvert est l'adresse d'une copie",
       Methode({TableauOuvert(), d, i32}),
       {{32, mpsER}, {40, mpsE}, {48, mpsE}},
       {Ent(RCX), Ent(RDX), Sse(2), Ent(R9)},
       {},
       32,
       0x04},
      // const T& of 1, 2, 4 or 8 bytes: an address, where the rules pass the value.
      {"const T& de 4 et 8 octets, ensemble const : des adresses",
       Methode({Entier(4, mpsER), Record(8, {}, mpsER), Ensemble(3, mpsER), d}),
       {{32, mpsER}, {40, mpsER}, {48, mpsER}, {56, mpsE}},
       {Ent(RCX), Ent(RDX), Ent(R8), Ent(R9), Pile(32)},
       {},
       48,
       0},
      // Not trivially copyable: the address of a copy, even in 8 bytes; an
      // out parameter is the address of the caller's variable.
      {"tableau dynamique par valeur, sortie, chaîne",
       Methode({PointeurGere(), Entier(4, mpsSR), Chaine(), d}),
       {{32, mpsER}, {40, mpsSR}, {48, mpsER}, {56, mpsE}},
       {Ent(RCX), Ent(RDX), Ent(R8), Ent(R9), Pile(32)},
       {},
       48,
       0},
      {"valeurs de 1, 2, 4, 8 octets par valeur, 3 et 16 par adresse",
       Methode({Record(3, {}), Record(4, {}), d, Record(16, {}), Entier(1), Flottant(4)}),
       {{32, mpsER}, {40, mpsE}, {48, mpsE}, {56, mpsER}, {64, mpsE}, {72, mpsE}},
       {Ent(RCX), Ent(RDX), Ent(R8), Sse(3), Pile(32), Pile(40), Pile(48)},
       {},
       64,
       0x08},
      // The hidden result address comes first, in RCX; the interface in RDX.
      {"une chaîne en résultat passe avant l'interface",
       Fonction(Chaine(), {d, i32}),
       {{32, mpsSR}, {40, mpsE}, {48, mpsE}},
       {Ent(RDX), Ent(RCX), Sse(2), Ent(R9)},
       {},
       32,
       0x04},
      {"un record de 8 octets revient dans RAX, un double dans XMM0",
       Fonction(Record(8, {}), {Flottant(4)}),
       {{0, mpsS}, {32, mpsE}},
       {Ent(RCX), Sse(1)},
       {Ent(RAX)},
       32,
       0x02},
      {"un double en résultat", Fonction(d, {}), {{0, mpsS}}, {Ent(RCX)}, {Sse(0)}, 32, 0},
      {"une référence d'interface en résultat, 8 octets gérés : adresse cachée",
       Fonction(PointeurGere(), {}),
       {{32, mpsSR}},
       {Ent(RDX), Ent(RCX)},
       {},
       32,
       0},
  };
  return cas;
}

TEST(DispositionWindowsX64Cpp, RegleDesAppelsDuCompilateur) {
  for (const TypeCasCpp& c : CasCpp()) {
    SCOPED_TRACE(c.Nom);
    const TypeDispositionMethode d = DispositionWindowsX64Cpp().Disposer(c.Entree);
    ASSERT_EQ(d.Parametres.size(), c.Parametres.size());
    for (std::size_t i = 0; i < c.Parametres.size(); ++i) {
      EXPECT_EQ(d.Parametres[i].Offset, c.Parametres[i].Offset) << "offset of parameter " << i;
      EXPECT_EQ(d.Parametres[i].Modes, c.Parametres[i].Modes) << "modes of parameter " << i;
    }
    EXPECT_EQ(d.OffsetInterface, 24);
    EXPECT_EQ(d.Emplacements, c.Emplacements) << "where each position arrives";
    EXPECT_EQ(d.EmplacementsResultat, c.EmplacementsResultat) << "where the result goes";
    // The compiler layout reports a register result exactly when it names a result location.
    EXPECT_EQ(d.ResultatDansRegistre, !c.EmplacementsResultat.empty());
    EXPECT_EQ(d.TaillePile, c.TaillePile) << "argument area";
    EXPECT_EQ(d.MasqueSse, c.MasqueSse) << "floating-point registers";
    // Each position, register or stack, takes one 8-byte word: two locations give 16.
    EXPECT_EQ(d.TailleArguments, 8 * static_cast<std::int32_t>(c.Emplacements.size()));
  }
  EXPECT_THROW(DispositionWindowsX64Cpp().Disposer({true, {}}), EArgumentInvalide)
      << "a result announced without its parameter";
}

#if defined(_WIN64)
TEST(DispositionWindowsX64, LHoteEstLaConventionWindowsX64DuCompilateur) {
  // Compared by address: on a Windows 64-bit build, the host layout is the very same object as the
  // compiler's Windows x64 layout.
  EXPECT_EQ(&DispositionHote(), &DispositionWindowsX64Cpp())
      << "the compiler of the Windows build makes its virtual calls in Windows x64";
  EXPECT_EQ(DispositionHote().Nom(), u"Windows x64 (C++)");
}
#endif

#if defined(__x86_64__)

// The compiler's own Windows x64 convention (native in the Windows build), for the values whose passing
// does not depend on the framework's rules: by value, no result.
struct TypeTroisOctets {
  // These are 3, 4, 16 and 8 bytes, matching the Record sizes laid out in the test below.
  std::uint8_t A, B, C;
  friend bool operator==(const TypeTroisOctets&, const TypeTroisOctets&) = default;
};
struct TypeQuatreOctets {
  std::int16_t A, B;
  friend bool operator==(const TypeQuatreOctets&, const TypeQuatreOctets&) = default;
};
struct TypeDeuxEntiers {
  std::int64_t A, B;
  friend bool operator==(const TypeDeuxEntiers&, const TypeDeuxEntiers&) = default;
};
struct TypeHuitOctets {
  std::int32_t A, B;
  friend bool operator==(const TypeHuitOctets&, const TypeHuitOctets&) = default;
};

using TypeAppelMs = void(__attribute__((ms_abi)) *)(void*, TypeTroisOctets, TypeQuatreOctets,
                                                    double, TypeDeuxEntiers, std::int32_t,
                                                    TypeHuitOctets, float);

// The real target that CapturerAppel forwards to. It runs GVerification while GCapture still holds
// this call's registers and stack.
__attribute__((ms_abi)) void RecevoirMs(void*, TypeTroisOctets, TypeQuatreOctets, double,
                                        TypeDeuxEntiers, std::int32_t, TypeHuitOctets, float) {
  GVerification();
}

// The word of argument position k: RCX, RDX, R8, R9 or XMM k for the first
// four, then the stack above the 32-byte home area.
std::uint64_t MotWindows(std::size_t APosition, std::uint8_t AMasqueSse) {
  if (APosition >= 4) return GCapture.Pile[APosition];
  // A set mask bit means the value is in XMM k, so a double at position 3 is read from Sse[3]
  // rather than R9.
  if (AMasqueSse & (1u << APosition)) return GCapture.Sse[APosition];
  const std::size_t indices[4] = {3, 2, 4, 5};  // RCX, RDX, R8, R9 among the captured registers
  return GCapture.Entiers[indices[APosition]];
}

TEST(DispositionWindowsX64, LeCompilateurPlaceLesValeursOuLaDispositionLesAttend) {
  // Under these rules, the 16-byte record goes by address in one position, and the 3-byte record
  // goes by address too.
  const TypeDispositionMethode d = DispositionWindowsX64().Disposer(
      Methode({Record(3, {}), Record(4, {}), Flottant(8), Record(16, {}), Entier(4), Record(8, {}),
               Flottant(4)}));
  const TypeTroisOctets trois{1, 2, 3};
  const TypeQuatreOctets quatre{-4, 5};
  const double reel = 6.5;
  const TypeDeuxEntiers seize{0x0707070707070707, 0x0808080808080808};
  const std::int32_t entier = -9;
  const TypeHuitOctets huit{10, 11};
  const float simple = 12.5f;
  const std::vector<TypeAttendu> attendus = {Attendu(trois), Attendu(quatre), Attendu(reel),
                                             Attendu(seize), Attendu(entier), Attendu(huit),
                                             Attendu(simple)};
  // The address of objet is the first argument and must arrive as position 0's word.
  int objet = 0;
  bool verifiee = false;
  GVerification = [&] {
    verifiee = true;
    EXPECT_EQ(MotWindows(0, d.MasqueSse), reinterpret_cast<std::uintptr_t>(&objet));
    for (std::size_t i = 0; i < attendus.size(); ++i) {
      // Converts an offset to a position: offset 64 gives (64 - 24) / 8 = 5.
      const std::size_t position = static_cast<std::size_t>(d.Parametres[i].Offset - 24) / 8;
      const std::uint64_t mot = MotWindows(position, d.MasqueSse);
      // A by-reference parameter's word is an address. Egal compares the value found there with
      // the expected one.
      if (ContientMode(d.Parametres[i].Modes, TypeModeParametre::mpParReference)) {
        EXPECT_TRUE(attendus[i].Egal(reinterpret_cast<const void*>(mot), attendus[i].Valeur)) << i;
      } else {
        // Otherwise the word itself holds the value's bytes, compared over the value's size.
        EXPECT_TRUE(MemesOctets(mot, attendus[i].Valeur, attendus[i].Taille)) << i;
      }
    }
  };
  // CapturerAppel forwards to Cible after recording the registers and stack.
  GCapture.Cible = reinterpret_cast<const void*>(&RecevoirMs);
  // The ms_abi pointer type makes the compiler pass these arguments under the Windows x64
  // convention.
  auto appel = reinterpret_cast<TypeAppelMs>(&CapturerAppel);
  // Seen through, the call would take the convention of the routine's own
  // declaration.
  asm volatile("" : "+r"(appel));
  appel(&objet, trois, quatre, reel, seize, entier, huit, simple);
  // Cleared because the lambda refers to this test's locals, which end with the test.
  GVerification = nullptr;
  // Fails if RecevoirMs never ran, since the checks live inside GVerification.
  EXPECT_TRUE(verifiee);
  // The 16-byte record went by address, in one position.
  EXPECT_EQ(d.Parametres[4].Offset, 64);
  // The double at position 3 sets bit 3. The float at position 7 lies on the stack and sets none.
  EXPECT_EQ(d.MasqueSse, 0x08);
}

#endif

}  // namespace
}  // namespace kv::test

#if defined(_WIN64)

// Not in an anonymous namespace: the optimiser would know ISondeWindows's
// every implementation and call it directly, past the capture.
namespace kv::test::sonde_windows {

using i32 = std::int32_t;

// An 8-byte and a 16-byte record. The macros below describe them so the interface description can
// lay them out.
struct TypeHuit {
  std::int32_t A, B;
  friend bool operator==(const TypeHuit&, const TypeHuit&) = default;
};
struct TypeSeize {
  std::int64_t A, B;
  friend bool operator==(const TypeSeize&, const TypeSeize&) = default;
};
KV_DECRIRE_RECORD(TypeHuit, KV_CHAMP(A), KV_CHAMP(B));
KV_DECRIRE_RECORD(TypeSeize, KV_CHAMP(A), KV_CHAMP(B));

// One method per kind where the compiler parts from the framework's rules,
// and the results.
class ISondeWindows : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{5D2A8C41-7E93-4B06-9F1A-3C8E0D6B2A57}");
  virtual void Ouvert(TTableauOuvert<const i32> A, double B, i32 C) = 0;
  virtual void Constantes(const i32& A, const TypeHuit& B, const TypeLettres& C,
                          const std::u16string& D, double E) = 0;
  virtual void Copies(TTableauDynamique<i32> A, TSortie<i32> B, std::u16string C, i32& D, float E,
                      TypeTrois F, TypeSeize G) = 0;
  virtual std::u16string ResChaine(double A, i32 B) = 0;
  virtual TypeHuit ResHuit(float A) = 0;
  virtual TypeSeize ResSeize(i32 A) = 0;
  virtual double ResReel(i32 A) = 0;

 protected:
  // Protected and non-virtual, so an ISondeWindows pointer cannot be used to delete the object.
  ~ISondeWindows() = default;
};
// The description names each method's parameters. DispositionDe and the fixture look methods up in
// it by name.
KV_DECRIRE_INTERFACE(ISondeWindows, IInterface, KV_METHODE(Ouvert, A, B, C),
                     KV_METHODE(Constantes, A, B, C, D, E),
                     KV_METHODE(Copies, A, B, C, D, E, F, G), KV_METHODE(ResChaine, A, B),
                     KV_METHODE(ResHuit, A), KV_METHODE(ResSeize, A), KV_METHODE(ResReel, A));

// Runs GVerification in every method and answers fixed results.
class TSondeWindows final : public ISondeWindows {
 public:
  virtual ~TSondeWindows() = default;
  // The probe lives inside the fixture, so QueryInterface always fails and the reference counts
  // stay fixed at 1.
  THResult QueryInterface(const TGUID&, void**) noexcept override { return E_NOINTERFACE; }
  std::int32_t _AddRef() noexcept override { return 1; }
  std::int32_t _Release() noexcept override { return 1; }
  void Ouvert(TTableauOuvert<const i32>, double, i32) override { GVerification(); }
  void Constantes(const i32&, const TypeHuit&, const TypeLettres&, const std::u16string&,
                  double) override {
    GVerification();
  }
  void Copies(TTableauDynamique<i32>, TSortie<i32> B, std::u16string, i32&, float, TypeTrois,
              TypeSeize) override {
    // The check runs before the write through B. The write then shows in the caller's variable,
    // which the test expects to read 5.
    GVerification();
    *B = 5;
  }
  std::u16string ResChaine(double, i32) override {
    GVerification();
    // The literal is long enough that the returned string keeps its characters outside the object,
    // so returning it depends on the hidden result address.
    return u"une chaîne assez longue pour ne pas tenir dans l'objet lui-même";
  }
  TypeHuit ResHuit(float) override {
    GVerification();
    return {-3, 4};
  }
  TypeSeize ResSeize(i32) override {
    GVerification();
    // 16 bytes, returned through a hidden address. The test checks this value after the call.
    return {7, -8};
  }
  double ResReel(i32) override {
    GVerification();
    return 2.75;
  }
};

// The service description of ISondeWindows is built once and shared. Each call returns the host
// layout of the method with that name.
const TypeDispositionMethode& DispositionDe(std::u16string_view AMethode) {
  static const TRef<TInfoServiceInvocable> service = InfoServiceInvocableDe<ISondeWindows>();
  return service->GetMethodeParNom(AMethode)->GetDispositionHote();
}

// During a call of AMethode: the interface and each declared parameter lie
// where the host layout of its description says.
void VerifierArguments(std::u16string_view AMethode, const void* AInterface,
                       const std::vector<TypeAttendu>& AAttendus) {
  const TypeDispositionMethode& d = DispositionDe(AMethode);
  // Location 0 carries the interface pointer in every layout.
  EXPECT_EQ(MotArgument(d.Emplacements[0]), reinterpret_cast<std::uintptr_t>(AInterface))
      << "the interface pointer";
  // Parametres lists a result entry before the declared parameters. For ResChaine, with three
  // entries and two expected values, premier is 1.
  const std::size_t premier = d.Parametres.size() - AAttendus.size();
  for (std::size_t i = 0; i < AAttendus.size(); ++i) {
    const TypeDispositionParametre& parametre = d.Parametres[premier + i];
    // Offset 48 gives position (48 - 24) / 8 = 3, that is Emplacements[3].
    const std::uint64_t mot =
        MotArgument(d.Emplacements[static_cast<std::size_t>(parametre.Offset - 24) / 8]);
    if (ContientMode(parametre.Modes, TypeModeParametre::mpParReference)) {
      EXPECT_TRUE(AAttendus[i].Egal(reinterpret_cast<const void*>(mot), AAttendus[i].Valeur))
          << "parameter " << i << " must be the address of its value";
    } else {
      EXPECT_TRUE(MemesOctets(mot, AAttendus[i].Valeur, AAttendus[i].Taille))
          << "parameter " << i << " must be its value";
    }
  }
}

// After the call: the result came back where the layout of AMethode says.
template <class T>
void VerifierResultat(std::u16string_view AMethode, const T& AResultat) {
  const TypeDispositionMethode& d = DispositionDe(AMethode);
  if (!d.ResultatDansRegistre) {
    // Because chaine is initialised straight from the call, guaranteed copy elision makes the
    // hidden address that of the caller's variable.
    EXPECT_EQ(MotArgument(d.Emplacements[1]), reinterpret_cast<std::uintptr_t>(&AResultat))
        << "the hidden result address";
    return;
  }
  ASSERT_EQ(d.EmplacementsResultat.size(), 1u);
  // One register word is expected, compared over sizeof(T): 8 bytes of RAX for TypeHuit.
  EXPECT_TRUE(MemesOctets(MotResultat(d.EmplacementsResultat[0]), &AResultat, sizeof(T)))
      << "the result register";
}

// Hiding the pointer's origin keeps calls through it in the virtual table rather than sending them
// directly to TSondeWindows.
ISondeWindows* Opaque(ISondeWindows* AInterface) {
  asm volatile("" : "+r"(AInterface));
  return AInterface;
}

class DispositionWindowsX64CppAppels : public testing::Test {
 protected:
  DispositionWindowsX64CppAppels() {
    FPointeurTable = *reinterpret_cast<void***>(FInterface);
    // The count is 3 plus the number of described methods. Slots 0 to 2 keep their entries, and
    // every later slot is redirected.
    const std::size_t nombre = 3 + InfoTypeInterfaceDe<ISondeWindows>().Methodes.size();
    // The two words before the slots (offset to top, type information) go along.
    FTable.assign(FPointeurTable - 2, FPointeurTable + nombre);
    // FTable holds two leading words, so slot k is FTable[2 + k]. The object's table pointer is
    // then aimed two words into the copy, while FPointeurTable keeps the real entries.
    for (std::size_t k = 3; k < nombre; ++k) FTable[2 + k] = reinterpret_cast<void*>(&CapturerAppel);
    *reinterpret_cast<void***>(FInterface) = FTable.data() + 2;
  }
  ~DispositionWindowsX64CppAppels() override {
    *reinterpret_cast<void***>(FInterface) = FPointeurTable;
    GVerification = nullptr;
  }

  // The next call goes to AMethode's implementation through the routine,
  // which checks its arguments there.
  void Preparer(std::u16string_view AMethode, std::vector<TypeAttendu> AAttendus) {
    for (const TypeInfoMethode& methode : InfoTypeInterfaceDe<ISondeWindows>().Methodes) {
      // The named method's table index picks its real implementation, where CapturerAppel
      // forwards. If no name matches, Cible keeps its previous value.
      if (methode.Nom == AMethode) GCapture.Cible = FPointeurTable[methode.IndiceTable];
    }
    FVerifiee = false;
    // The lambda copies the view and the expected values. Every caller passes a literal, so the
    // view stays valid.
    GVerification = [this, AMethode, AAttendus] {
      FVerifiee = true;
      VerifierArguments(AMethode, FInterface, AAttendus);
    };
  }

  TSondeWindows FSonde;
  // Members initialise in declaration order, so FSonde exists before Opaque takes its address. The
  // constructor body then reads its table pointer.
  ISondeWindows* FInterface = Opaque(&FSonde);
  void** FPointeurTable = nullptr;
  std::vector<void*> FTable;
  bool FVerifiee = false;
};

TEST_F(DispositionWindowsX64CppAppels, TableauOuvertEtConstantesParAdresse) {
  const i32 valeurs[3] = {4, 5, 6};
  const TTableauOuvert<const i32> ouvert{std::span<const i32>(valeurs)};
  // The open array arrives as the address of a copy, so the check compares the copy's element
  // pointer and size minus one, not its address.
  const TypeAttendu attenduOuvert{&ouvert, sizeof ouvert, [](const void* AObtenu, const void* A) {
                                    const auto* o = static_cast<const TTableauOuvert<const i32>*>(AObtenu);
                                    const auto* a = static_cast<const TTableauOuvert<const i32>*>(A);
                                    return o->PtrValeurs == a->PtrValeurs &&
                                           o->TailleMoinsUn == a->TailleMoinsUn;
                                  }};
  const double reel = -0.125;
  const i32 x = 9;
  Preparer(u"Ouvert", {attenduOuvert, Attendu(reel), Attendu(x)});
  FInterface->Ouvert(ouvert, reel, x);
  EXPECT_TRUE(FVerifiee);

  const i32 entier = -17;
  const TypeHuit huit{1, -2};
  TypeLettres lettres;
  lettres.Inclure(TypeLettre::l23);
  const std::u16string texte = u"constante";
  Preparer(u"Constantes",
           {Attendu(entier), Attendu(huit), Attendu(lettres), Attendu(texte), Attendu(reel)});
  FInterface->Constantes(entier, huit, lettres, texte, reel);
  EXPECT_TRUE(FVerifiee);
  // const references are the caller's own variables.
  EXPECT_EQ(GCapture.Entiers[2], reinterpret_cast<std::uintptr_t>(&entier)) << "RDX";
  EXPECT_EQ(GCapture.Entiers[4], reinterpret_cast<std::uintptr_t>(&huit)) << "R8";
}

TEST_F(DispositionWindowsX64CppAppels, ValeursCopieesParLAppelant) {
  const TTableauDynamique<i32> dynamique{1, 2, 3};
  // Only data() is compared: the array passed must point at the same elements as dynamique.
  const TypeAttendu attenduDynamique{&dynamique, sizeof dynamique,
                                     [](const void* AObtenu, const void* A) {
                                       return static_cast<const TTableauDynamique<i32>*>(AObtenu)
                                                  ->data() ==
                                              static_cast<const TTableauDynamique<i32>*>(A)->data();
                                     }};
  i32 sortie = 0, var = 3;
  const std::u16string valeur = u"une valeur copiée par l'appelant pour l'appelé";
  const float simple = 1.5f;
  const TypeTrois trois{1, 2, 3};
  const TypeSeize seize{0x1111111111111111, 0x2222222222222222};
  // Compares the raw bytes of the three-byte record.
  auto memeTrois = [](const void* AObtenu, const void* A) {
    return std::memcmp(AObtenu, A, sizeof(TypeTrois)) == 0;
  };
  Preparer(u"Copies", {attenduDynamique, Attendu(sortie), Attendu(valeur), Attendu(var),
                       Attendu(simple), TypeAttendu{&trois, sizeof trois, memeTrois},
                       Attendu(seize)});
  FInterface->Copies(dynamique, TSortie(sortie), valeur, var, simple, trois, seize);
  EXPECT_TRUE(FVerifiee);
  // Copies wrote 5 through TSortie after its check ran.
  EXPECT_EQ(sortie, 5) << "the out parameter is the caller's variable";
}

TEST_F(DispositionWindowsX64CppAppels, Resultats) {
  const double reel = 3.5;
  const i32 x = 11;
  Preparer(u"ResChaine", {Attendu(reel), Attendu(x)});
  // A string result goes through the hidden address, so VerifierResultat compares Emplacements[1]
  // with &chaine.
  const std::u16string chaine = FInterface->ResChaine(reel, x);
  EXPECT_TRUE(FVerifiee);
  VerifierResultat(u"ResChaine", chaine);

  const float simple = 0.25f;
  Preparer(u"ResHuit", {Attendu(simple)});
  const TypeHuit huit = FInterface->ResHuit(simple);
  EXPECT_TRUE(FVerifiee);
  // TypeHuit fits 8 bytes and must come back in the one result register.
  VerifierResultat(u"ResHuit", huit);

  Preparer(u"ResSeize", {Attendu(x)});
  const TypeSeize seize = FInterface->ResSeize(x);
  EXPECT_TRUE(FVerifiee);
  // The 16-byte result also goes by hidden address. Its value confirms that the callee filled the
  // caller's variable.
  EXPECT_EQ(seize, (TypeSeize{7, -8}));
  VerifierResultat(u"ResSeize", seize);

  Preparer(u"ResReel", {Attendu(x)});
  const double resultat = FInterface->ResReel(x);
  EXPECT_TRUE(FVerifiee);
  // A double result is expected in XMM0's captured word.
  VerifierResultat(u"ResReel", resultat);
}

}  // namespace kv::test::sonde_windows

#endif
