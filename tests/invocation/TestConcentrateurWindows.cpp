// The concentrator under the Windows x64 convention: the tests call the
// generated table's slots through function pointers declared ms_abi, and
// re-invoke on an object whose table holds ms_abi functions. On Linux the
// argument lists are those the framework's rules lay out (argument 0 the
// interface, a hidden result address as argument 1, records that are not 1,
// 2, 4 or 8 bytes by address, an open array in two positions). In the
// Windows build the generated interface takes the compiler's own calls (the
// host layout): there the lists are the compiler's where it parts from the
// rules (an open array, a const reference or a dynamic array by the address
// of a copy, a hidden result address before the interface).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "InterfacesSondes.h"
#include "Refus.h"
#include "invocation/PlanAppel.h"
#include "serialisation/InfoMethodeServiceInvocable.h"
#include "serialisation/InfoParametreServiceInvocable.h"

#define KV_MS __attribute__((ms_abi))

namespace kv::test {

class IFenetre : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{8A0F3C21-6D57-4E19-B2A4-7C3E1F905D81}");
  virtual i32 Quatre(i32 A, double B, float C, i64 D) = 0;
  virtual void Six(double A, i32 B, i32 C, double D, i32 E, double F) = 0;
  virtual void Records(TypeR3 A, TypeR8 B, const TypeR24& C, const std::u16string& D) = 0;
  virtual std::u16string ResChaine(i32 A) = 0;
  virtual TypeR16Entiers ResRecord() = 0;
  virtual i64 ResEntier(float A) = 0;
  virtual void Vide() = 0;
  virtual void Ouvert(TTableauOuvert<const i32> A, double B) = 0;
  virtual void Divers(bool A, char16_t B, const TypeLettres& C, ICible* D, TSortie<i32> E,
                      TypeCouleur F, TTableauDynamique<i32> G) = 0;

 protected:
  ~IFenetre() = default;
};
KV_DECRIRE_INTERFACE(IFenetre, IInterface, KV_METHODE(Quatre, A, B, C, D),
                     KV_METHODE(Six, A, B, C, D, E, F), KV_METHODE(Records, A, B, C, D),
                     KV_METHODE(ResChaine, A), KV_METHODE(ResRecord), KV_METHODE(ResEntier, A),
                     KV_METHODE(Vide), KV_METHODE(Ouvert, A, B),
                     KV_METHODE(Divers, A, B, C, D, E, F, G));

enum IndiceFenetre : std::int32_t {
  ifQuatre = 3,
  ifSix,
  ifRecords,
  ifResChaine,
  ifResRecord,
  ifResEntier,
  ifVide,
  ifOuvert,
  ifDivers
};

// The slots as a Windows x64 caller sees them.
using TypeQuatre = i32(KV_MS*)(void*, i32, double, float, i64);
using TypeSix = void(KV_MS*)(void*, double, i32, i32, double, i32, double);
using TypeRecords = void(KV_MS*)(void*, const TypeR3*, TypeR8, const TypeR24*,
                                 const std::u16string*);
using TypeResEntier = i64(KV_MS*)(void*, float);
using TypeVide = void(KV_MS*)(void*);
// The generated interface takes the compiler's calls.
inline constexpr bool CadreDuCompilateur = ConventionHote == TypeConventionAppel::caWindowsX64;
#if defined(_WIN64)
// The hidden result address comes first, the interface second.
using TypeResChaine = std::u16string*(KV_MS*)(std::u16string*, void*, i32);
using TypeResRecord = TypeR16Entiers*(KV_MS*)(TypeR16Entiers*, void*);
// An open array is one 16-byte value: the address of a copy.
using TypeOuvert = void(KV_MS*)(void*, const TTableauOuvert<const i32>*, double);
// A const reference is an address; a dynamic array, not trivially copyable,
// the address of a copy.
using TypeDivers = void(KV_MS*)(void*, bool, char16_t, const TypeLettres*, ICible*, i32*,
                                TypeCouleur, const TTableauDynamique<i32>*);
#else
using TypeResChaine = std::u16string*(KV_MS*)(void*, std::u16string*, i32);
using TypeResRecord = TypeR16Entiers*(KV_MS*)(void*, TypeR16Entiers*);
// An open array is two positions: the address of the values and the last index.
using TypeOuvert = void(KV_MS*)(void*, const i32*, i64, double);
// A 3-byte set under the 32-bit rules travels by value, in the low bytes of its position.
using TypeDivers = void(KV_MS*)(void*, bool, char16_t, std::uint32_t, ICible*, i32*, TypeCouleur,
                                i32*);
#endif

template <class F>
F Slot(void* AInterface, std::int32_t AIndice) {
  return reinterpret_cast<F>((*static_cast<void* const* const*>(AInterface))[AIndice]);
}

// The calls with a hidden result, its address in the place each layout gives it.
std::u16string* AppelerResChaine(void* AInterface, void* AResultat, i32 A) {
  auto* resultat = static_cast<std::u16string*>(AResultat);
#if defined(_WIN64)
  return Slot<TypeResChaine>(AInterface, ifResChaine)(resultat, AInterface, A);
#else
  return Slot<TypeResChaine>(AInterface, ifResChaine)(AInterface, resultat, A);
#endif
}
TypeR16Entiers* AppelerResRecord(void* AInterface, TypeR16Entiers* AResultat) {
#if defined(_WIN64)
  return Slot<TypeResRecord>(AInterface, ifResRecord)(AResultat, AInterface);
#else
  return Slot<TypeResRecord>(AInterface, ifResRecord)(AInterface, AResultat);
#endif
}

// The layout the frame of a Windows x64 concentrator follows: the host's
// where it takes the compiler's calls, else the numbers the description
// carries.
TypeDispositionParametre DansLeCadre(TInfoMethodeServiceInvocable& AMethode,
                                     std::int32_t AParametre) {
  if (CadreDuCompilateur) return AMethode.GetDispositionHote().Parametres[AParametre];
  const TInfoParametreServiceInvocable& parametre = *AMethode.GetInfoParametre(AParametre);
  return {parametre.GetOffset(), parametre.GetModes()};
}
std::uint8_t MasqueDuCadre(TInfoMethodeServiceInvocable& AMethode) {
  return CadreDuCompilateur ? AMethode.GetDispositionHote().MasqueSse : AMethode.GetMasqueSse();
}

using TypeRelease = std::int32_t(KV_MS*)(void*);

// A reference to a generated interface of the Windows convention, given back
// through its slot 2 as a Windows caller does (a TRef would call it with this
// machine's convention).
class TReferenceWindows {
 public:
  explicit TReferenceWindows(TRef<IInterface> AInterface) : FInterface(AInterface.Detacher()) {}
  TReferenceWindows(const TReferenceWindows&) = delete;
  TReferenceWindows& operator=(const TReferenceWindows&) = delete;
  ~TReferenceWindows() {
    if (FInterface) Slot<TypeRelease>(FInterface, 2)(FInterface);
  }
  void* Get() const noexcept { return FInterface; }
  void* Detacher() noexcept { return std::exchange(FInterface, nullptr); }

 private:
  void* FInterface;
};

// An object of the interface for the Windows convention: a table of ms_abi
// functions that write down what they receive.
struct TCibleFenetre {
  void* const* Table;
  std::string Journal;
};

namespace cible {

std::string Texte(const std::u16string& AValeur) {
  return std::string(AValeur.begin(), AValeur.end());
}

KV_MS i32 Quatre(TCibleFenetre* C, i32 A, double B, float D3, i64 D) {
  C->Journal += "Quatre " + std::to_string(A) + ' ' + std::to_string(B) + ' ' + std::to_string(D3) +
                ' ' + std::to_string(D) + '\n';
  return 0;
}
KV_MS void Six(TCibleFenetre* C, double A, i32 B, i32 D2, double D, i32 E, double F) {
  C->Journal += "Six " + std::to_string(A) + ' ' + std::to_string(B) + ' ' + std::to_string(D2) +
                ' ' + std::to_string(D) + ' ' + std::to_string(E) + ' ' + std::to_string(F) + '\n';
}
KV_MS void Records(TCibleFenetre* C, const TypeR3* A, TypeR8 B, const TypeR24* D3,
                   const std::u16string* D) {
  C->Journal += "Records " + std::to_string(A->A + A->B * 10 + A->C * 100) + ' ' +
                std::to_string(B.A) + '.' + std::to_string(B.B) + ' ' + std::to_string(D3->A) +
                '.' + std::to_string(D3->B) + '.' + std::to_string(D3->C) + ' ' + Texte(*D) + '\n';
}
std::u16string* ResChaineDe(TCibleFenetre* C, std::u16string* R, i32 A) {
  C->Journal += "ResChaine " + std::to_string(A) + '\n';
  return new (R) std::u16string(u"construite par la cible, assez longue pour le tas");
}
TypeR16Entiers* ResRecordDe(TCibleFenetre* C, TypeR16Entiers* R) {
  C->Journal += "ResRecord\n";
  return new (R) TypeR16Entiers{1, 2};
}
#if defined(_WIN64)
KV_MS std::u16string* ResChaine(std::u16string* R, TCibleFenetre* C, i32 A) {
  return ResChaineDe(C, R, A);
}
KV_MS TypeR16Entiers* ResRecord(TypeR16Entiers* R, TCibleFenetre* C) { return ResRecordDe(C, R); }
#else
KV_MS std::u16string* ResChaine(TCibleFenetre* C, std::u16string* R, i32 A) {
  return ResChaineDe(C, R, A);
}
KV_MS TypeR16Entiers* ResRecord(TCibleFenetre* C, TypeR16Entiers* R) { return ResRecordDe(C, R); }
#endif
KV_MS i64 ResEntier(TCibleFenetre* C, float A) {
  C->Journal += "ResEntier " + std::to_string(A) + '\n';
  return 0;
}
KV_MS void Vide(TCibleFenetre* C) {
  C->Journal += "Vide\n";
  throw EListError(u"levée par la cible Windows");
}

void OuvertDe(TCibleFenetre* C, const i32* A, i64 Dernier, double B) {
  C->Journal += "Ouvert";
  for (i64 i = 0; i <= Dernier; ++i) C->Journal += ' ' + std::to_string(A[i]);
  C->Journal += ' ' + std::to_string(B) + '\n';
}
void DiversDe(TCibleFenetre* C, bool A, char16_t B, std::uint32_t Ens, ICible* D, i32* E,
              TypeCouleur F, const i32* G) {
  C->Journal += "Divers " + std::to_string(A) + ' ' + std::to_string(static_cast<unsigned>(B)) +
                ' ' + std::to_string(Ens & 0xFFFFFF) + ' ' + std::to_string(D->Numero()) + ' ' +
                std::to_string(*E) + ' ' + std::to_string(static_cast<int>(F)) + ' ' +
                std::to_string(G[0]) + '\n';
  *E = 77;
}
#if defined(_WIN64)
KV_MS void Ouvert(TCibleFenetre* C, const TTableauOuvert<const i32>* A, double B) {
  OuvertDe(C, A->PtrValeurs, A->TailleMoinsUn, B);
}
KV_MS void Divers(TCibleFenetre* C, bool A, char16_t B, const TypeLettres* Ens, ICible* D, i32* E,
                  TypeCouleur F, const TTableauDynamique<i32>* G) {
  std::uint32_t mot = 0;
  std::memcpy(&mot, Ens, sizeof *Ens);
  DiversDe(C, A, B, mot, D, E, F, G->data());
}
#else
KV_MS void Ouvert(TCibleFenetre* C, const i32* A, i64 Dernier, double B) {
  OuvertDe(C, A, Dernier, B);
}
KV_MS void Divers(TCibleFenetre* C, bool A, char16_t B, std::uint32_t Ens, ICible* D, i32* E,
                  TypeCouleur F, i32* G) {
  DiversDe(C, A, B, Ens, D, E, F, G);
}
#endif

void* const Table[] = {nullptr,
                       nullptr,
                       nullptr,
                       reinterpret_cast<void*>(&Quatre),
                       reinterpret_cast<void*>(&Six),
                       reinterpret_cast<void*>(&Records),
                       reinterpret_cast<void*>(&ResChaine),
                       reinterpret_cast<void*>(&ResRecord),
                       reinterpret_cast<void*>(&ResEntier),
                       reinterpret_cast<void*>(&Vide),
                       reinterpret_cast<void*>(&Ouvert),
                       reinterpret_cast<void*>(&Divers)};

}  // namespace cible

// A Windows x64 caller that keeps RSI, RDI and XMM6 to XMM15 live across
// the call of AFonction(AThis), then writes them to AApres (AppelMsVivants.S).
extern "C" void kv_test_appel_ms_vivants(void* AFonction, void* AThis, std::uint64_t* AApres);

namespace {

TRef<TConcentrateurSonde> Concentrateur() {
  return ConcentrateurDe<IFenetre>(TypeConventionAppel::caWindowsX64);
}

// What the frame must show at a parameter's offset (its value, or through
// the address there when the description passes it by reference).
struct TypeAttendu {
  std::int32_t Parametre;  // index among the description's parameters, the result first
  std::function<bool(const void*)> Egal;
};
template <class T>
TypeAttendu A(std::int32_t AParametre, T AValeur) {
  return {AParametre, [AValeur](const void* P) { return *static_cast<const T*>(P) == AValeur; }};
}

struct TypeCas {
  const char* Nom;
  std::int32_t Indice;
  std::uint8_t Masque;  // the description's, in the stub
  void (*Appeler)(void* AInterface, std::vector<TypeAttendu>& AAttendus);
};

const std::vector<TypeCas>& Cas() {
  static const std::vector<TypeCas> cas = {
      {"Quatre (XMM2, XMM3, pile)", ifQuatre, 0b1100,
       [](void* I, std::vector<TypeAttendu>& AA) {
         AA = {A(1, i32{-5}), A(2, 2.5), A(3, 3.25f), A(4, i64{1} << 50)};
         (void)Slot<TypeQuatre>(I, ifQuatre)(I, -5, 2.5, 3.25f, i64{1} << 50);
       }},
      {"Six (XMM1, puis 56, 64, 72)", ifSix, 0b0010,
       [](void* I, std::vector<TypeAttendu>& AA) {
         AA = {A(0, 1.5), A(1, i32{2}), A(2, i32{3}), A(3, 4.5), A(4, i32{5}), A(5, 6.5)};
         Slot<TypeSix>(I, ifSix)(I, 1.5, 2, 3, 4.5, 5, 6.5);
       }},
      {"Records (par adresse, par valeur, const&, chaîne)", ifRecords, 0,
       [](void* I, std::vector<TypeAttendu>& AA) {
         static const TypeR3 a{1, 2, 3};
         static const TypeR24 c{7, 8.5, 9};
         static const std::u16string d = u"texte";
         AA = {A(0, a), A(1, TypeR8{4, -5}), A(2, c), A(3, d)};
         Slot<TypeRecords>(I, ifRecords)(I, &a, TypeR8{4, -5}, &c, &d);
       }},
      {"ResEntier (flottant en XMM1)", ifResEntier, 0b0010,
       [](void* I, std::vector<TypeAttendu>& AA) {
         AA = {A(1, 0.75f)};
         (void)Slot<TypeResEntier>(I, ifResEntier)(I, 0.75f);
       }},
      // The rules: two positions, the floating-point bit shifted by two. The
      // compiler: the address of a copy in one position, the double in XMM2.
      {"Ouvert", ifOuvert, CadreDuCompilateur ? 0b0100 : 0b1000,
       [](void* I, std::vector<TypeAttendu>& AA) {
         static const i32 valeurs[] = {4, 5, 6};
         // Either way the frame designates the address of the values first.
         AA = {A(0, valeurs + 0), A(1, 8.5)};
#if defined(_WIN64)
         const TTableauOuvert<const i32> ouvert{std::span<const i32>(valeurs)};
         Slot<TypeOuvert>(I, ifOuvert)(I, &ouvert, 8.5);
#else
         Slot<TypeOuvert>(I, ifOuvert)(I, valeurs, 2, 8.5);
#endif
       }},
      {"Divers (bool, char16_t, ensemble, interface, TSortie, énumération, tableau dynamique)",
       ifDivers, 0,
       [](void* I, std::vector<TypeAttendu>& AA) {
         static TRef<ICible> cible = Nouveau<TCible>(31);
         static i32 sortie = 0;
         static const TTableauDynamique<i32> dynamique{9};
         const TypeLettres lettres{TypeLettre::l1, TypeLettre::l23};
         std::uint32_t mot = 0;
         std::memcpy(&mot, &lettres, sizeof lettres);
         sortie = 3;
         AA = {A(0, true),
               A(1, u'é'),
               A(2, lettres),
               A(3, cible.Get()),
               A(4, i32{3}),
               A(5, TypeCouleur::ccVert),
               A(6, dynamique.data())};
#if defined(_WIN64)
         (void)mot;
         Slot<TypeDivers>(I, ifDivers)(I, true, u'é', &lettres, cible.Get(), &sortie,
                                       TypeCouleur::ccVert, &dynamique);
#else
         Slot<TypeDivers>(I, ifDivers)(I, true, u'é', mot, cible.Get(), &sortie,
                                       TypeCouleur::ccVert, dynamique.data());
#endif
         if (sortie != 77) ADD_FAILURE() << "the target must write the out parameter of the caller";
       }},
      {"ResChaine (adresse cachée)", ifResChaine, 0,
       [](void* I, std::vector<TypeAttendu>& AA) {
         AA = {A(1, i32{21})};
         alignas(std::u16string) unsigned char tampon[sizeof(std::u16string)];
         AppelerResChaine(I, tampon, 21)->~basic_string();
       }},
  };
  return cas;
}

TEST(ConcentrateurWindows, ChaqueParametreArriveAuxOffsetsDeLaDescriptionEtRepartIdentique) {
  for (const TypeCas& cas : Cas()) {
    SCOPED_TRACE(cas.Nom);
    TCibleFenetre direct{cible::Table, {}}, relaye{cible::Table, {}};
    std::vector<TypeAttendu> attendus;
    cas.Appeler(&direct, attendus);

    TRef<TConcentrateurSonde> concentrateur = Concentrateur();
    TInfoMethodeServiceInvocable* methode = concentrateur->GetInfoService()->GetMethode(cas.Indice);
    EXPECT_EQ(MasqueDuCadre(*methode), cas.Masque) << "the layout's mask";
    std::uint32_t masqueStub = 0;
    std::memcpy(&masqueStub,
                static_cast<const std::uint8_t*>(concentrateur->GetTableauCodes()[cas.Indice]) + 16,
                4);
    EXPECT_EQ(masqueStub, cas.Masque) << "the stub carries the mask at offset 16";

    std::vector<std::string> ecarts;
    TConcentrateurSonde* brut = concentrateur.Get();
    void* genere = nullptr;
    concentrateur->Traitement = [&](std::int32_t AIndice, std::uint64_t* ACadre) {
      if (ACadre[3] != reinterpret_cast<std::uintptr_t>(genere))
        ecarts.push_back("argument 0 à 24");
      for (const TypeAttendu& attendu : attendus) {
        const TypeDispositionParametre parametre = DansLeCadre(*methode, attendu.Parametre);
        const void* valeur = reinterpret_cast<const std::uint8_t*>(ACadre) + parametre.Offset;
        if (ContientMode(parametre.Modes, TypeModeParametre::mpParReference)) {
          valeur = *static_cast<const void* const*>(valeur);
        }
        if (!attendu.Egal(valeur)) {
          ecarts.push_back("paramètre " + std::to_string(attendu.Parametre) + " à l'offset " +
                           std::to_string(parametre.Offset));
        }
      }
      brut->InvoquerSur(reinterpret_cast<IInterface*>(&relaye), AIndice, ACadre);
    };
    TReferenceWindows reference(concentrateur->InterfaceGeneree());
    genere = reference.Get();
    cas.Appeler(genere, attendus);
    EXPECT_TRUE(ecarts.empty()) << "the frame must follow the layout: "
                                << testing::PrintToString(ecarts);
    EXPECT_EQ(relaye.Journal, direct.Journal)
        << "InvoquerSur must hand the target what a direct call gives";
  }
}

TEST(ConcentrateurWindows, LesResultatsRendablesReviennentEtLAdresseCacheeDansRax) {
  TRef<TConcentrateurSonde> concentrateur = Concentrateur();
  TReferenceWindows reference(concentrateur->InterfaceGeneree());
  void* I = reference.Get();
  bool ecrire = true;
  concentrateur->Traitement = [&](std::int32_t AIndice, std::uint64_t* ACadre) {
    if (!ecrire) return;
    if (AIndice == ifResEntier) ACadre[0] = static_cast<std::uint64_t>(-(i64{1} << 40));
    if (AIndice == ifResChaine) *reinterpret_cast<std::u16string*>(ACadre[4]) = u"rendu";
    if (AIndice == ifResRecord) *reinterpret_cast<TypeR16Entiers*>(ACadre[4]) = {8, 9};
  };
  EXPECT_EQ(Slot<TypeResEntier>(I, ifResEntier)(I, 1.0f), -(i64{1} << 40))
      << "RAX from the result slot";
  for (bool ecrit : {true, false}) {
    ecrire = ecrit;
    alignas(std::u16string) unsigned char tampon[sizeof(std::u16string)];
    std::u16string* chaine = AppelerResChaine(I, tampon, 0);
    EXPECT_EQ(static_cast<void*>(chaine), static_cast<void*>(tampon))
        << "RAX holds the hidden address";
    EXPECT_EQ(*chaine, ecrit ? u"rendu" : u"") << "a constructed value lies there";
    chaine->~basic_string();
    TypeR16Entiers record{-1, -1};
    EXPECT_EQ(AppelerResRecord(I, &record), &record)
        << "RAX holds the hidden address";
    EXPECT_EQ(record, ecrit ? (TypeR16Entiers{8, 9}) : (TypeR16Entiers{0, 0}))
        << "a 16-byte record comes back through the hidden address";
  }
}

TEST(ConcentrateurWindows, UnResultatFlottantEstRefuseEnNommantInterfaceEtMethode) {
  // A double result travels in XMM0, which the entry never returns.
  VerifierRefus("double", MessageRefus<IResDouble>(TypeConventionAppel::caWindowsX64), "IResDouble",
                "registre flottant");
}

#if defined(_WIN32)
// The Windows build has no System V entry: asking for one is refused before
// any code is taken.
TEST(ConcentrateurWindows, LaConventionSystemVEstRefuseeDansLaVersionWindows) {
  const std::string message = MessageRefus<IFenetre>(TypeConventionAppel::caSystemVX64);
  EXPECT_EQ(message.rfind("Erreur interne", 0), 0u) << "an internal error: " << message;
  EXPECT_NE(message.find("IFenetre"), std::string::npos) << "names the interface: " << message;
  EXPECT_NE(message.find("System V"), std::string::npos) << "names the convention: " << message;
}
#endif

TEST(ConcentrateurWindows, LesStubsSontOctetPourOctetCeuxDuGabarit) {
  TRef<TConcentrateurSonde> concentrateur = Concentrateur();
  const TypeTableauPtrCodesInjectes& tableau = concentrateur->GetTableauCodes();
  for (std::int32_t i = 0; i < tableau.Longueur(); ++i) {
    std::uint8_t attendu[36];
    std::memset(attendu, 0xCC, sizeof attendu);
    const std::uintptr_t objet = reinterpret_cast<std::uintptr_t>(concentrateur.Get());
    const std::uint32_t masque = MasqueDuCadre(*concentrateur->GetInfoService()->GetMethode(i));
    const std::uintptr_t entree = reinterpret_cast<std::uintptr_t>(&kv_entree_windows_x64);
    const std::uint32_t indice = static_cast<std::uint32_t>(i);
    const std::uint8_t saut[] = {0x48, 0xFF, 0x25, 0, 0, 0, 0};
    attendu[0] = 0x49;
    attendu[1] = 0xBA;
    std::memcpy(attendu + 2, &objet, 8);
    attendu[10] = 0x49;
    attendu[11] = 0xBB;
    std::memcpy(attendu + 12, &indice, 4);
    std::memcpy(attendu + 16, &masque, 4);
    std::memcpy(attendu + 20, saut, 7);
    std::memcpy(attendu + 27, &entree, 8);
    EXPECT_EQ(std::memcmp(tableau[i], attendu, 36), 0)
        << "slot " << i << " differs from the stub table";
  }
}

TEST(ConcentrateurWindows, LEntreeGardeRsiRdiEtXmm6A15DeLAppelant) {
  TRef<TConcentrateurSonde> concentrateur = Concentrateur();
  concentrateur->Traitement = [](std::int32_t, std::uint64_t*) {
    // This machine's code may change all of them; make sure it does.
    asm volatile(
        "xorl %%esi, %%esi\n\txorl %%edi, %%edi\n\t"
        "xorps %%xmm6, %%xmm6\n\txorps %%xmm7, %%xmm7\n\txorps %%xmm8, %%xmm8\n\t"
        "xorps %%xmm9, %%xmm9\n\txorps %%xmm10, %%xmm10\n\txorps %%xmm11, %%xmm11\n\t"
        "xorps %%xmm12, %%xmm12\n\txorps %%xmm13, %%xmm13\n\txorps %%xmm14, %%xmm14\n\t"
        "xorps %%xmm15, %%xmm15" ::
            : "rsi", "rdi", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13",
              "xmm14", "xmm15");
  };
  TReferenceWindows reference(concentrateur->InterfaceGeneree());
  std::uint64_t apres[12] = {};
  kv_test_appel_ms_vivants(reinterpret_cast<void*>(Slot<TypeVide>(reference.Get(), ifVide)),
                           reference.Get(), apres);
  const std::uint64_t attendus[12] = {0x5151515151515151, 0xD1D1D1D1D1D1D1D1, 0x0606060606060606,
                                      0x0707070707070707, 0x0808080808080808, 0x0909090909090909,
                                      0x1010101010101010, 0x1111111111111111, 0x1212121212121212,
                                      0x1313131313131313, 0x1414141414141414, 0x1515151515151515};
  const char* noms[12] = {"RSI",   "RDI",   "XMM6",  "XMM7",  "XMM8",  "XMM9",
                          "XMM10", "XMM11", "XMM12", "XMM13", "XMM14", "XMM15"};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(apres[i], attendus[i]) << noms[i] << " must survive a call through the Windows entry";
  }
}

namespace copies {

// The addresses of what Records receives, and a change made to its by-value record.
struct TypeRecus {
  const void* A = nullptr;
  const void* C = nullptr;
  const void* D = nullptr;
  int Somme = 0;
};
TypeRecus* GRecus = nullptr;

KV_MS void Records(TCibleFenetre*, TypeR3* A, TypeR8, const TypeR24* C, const std::u16string* D) {
  *GRecus = {A, C, D, A->A + A->B * 10 + A->C * 100};
  A->A = 0;  // the callee owns its copy of a value passed by address
}

}  // namespace copies

// Under Windows x64 a record over 8 bytes, or of 3 bytes, taken by value
// travels by address: InvoquerSur with own copies hands each target a copy,
// while const& parameters still designate the caller's values.
TEST(ConcentrateurWindows, LesCopiesPropresNeTouchentQueLesValeursPasseesParAdresse) {
  TRef<TConcentrateurSonde> concentrateur = Concentrateur();
  TReferenceWindows reference(concentrateur->InterfaceGeneree());
  void* I = reference.Get();
  void* table[std::size(cible::Table)];
  std::copy(std::begin(cible::Table), std::end(cible::Table), table);
  table[ifRecords] = reinterpret_cast<void*>(&copies::Records);
  TCibleFenetre premiere{table, {}}, seconde{table, {}};
  copies::TypeRecus recus[2];
  TConcentrateurSonde* brut = concentrateur.Get();
  concentrateur->Traitement = [&](std::int32_t AIndice, std::uint64_t* ACadre) {
    copies::GRecus = &recus[0];
    brut->InvoquerSur(reinterpret_cast<IInterface*>(&premiere), AIndice, ACadre, true);
    copies::GRecus = &recus[1];
    brut->InvoquerSur(reinterpret_cast<IInterface*>(&seconde), AIndice, ACadre, true);
  };
  TypeR3 a{1, 2, 3};
  const TypeR24 c{5, 6.5, 7};
  const std::u16string d = u"constante";
  Slot<TypeRecords>(I, ifRecords)(I, &a, TypeR8{4, -5}, &c, &d);
  for (const copies::TypeRecus& recu : recus) {
    EXPECT_NE(recu.A, static_cast<const void*>(&a)) << "A by value: a copy of its own";
    EXPECT_EQ(recu.Somme, 321) << "each copy holds the caller's value, whatever the first did";
    EXPECT_EQ(recu.C, static_cast<const void*>(&c)) << "const&: the caller's record";
    EXPECT_EQ(recu.D, static_cast<const void*>(&d)) << "const&: the caller's string";
  }
  EXPECT_EQ(a.A, 1) << "the caller's copy is left alone";
}

#if defined(_WIN64)
namespace copies {

std::vector<i32> GTailles;

KV_MS void Ouvert(TCibleFenetre*, TTableauOuvert<const i32>* A, double) {
  GTailles.push_back(A->TailleMoinsUn + 1);
  *A = {};  // the callee owns the copy of the pair the caller made
}

}  // namespace copies

// The compiler passes an open array by the address of a copy of its pair,
// which a target may change as it may a record passed so.
TEST(ConcentrateurWindows, LesCopiesPropresDonnentAChaqueCibleSaCopieDUnTableauOuvert) {
  TRef<TConcentrateurSonde> concentrateur = Concentrateur();
  TReferenceWindows reference(concentrateur->InterfaceGeneree());
  void* I = reference.Get();
  void* table[std::size(cible::Table)];
  std::copy(std::begin(cible::Table), std::end(cible::Table), table);
  table[ifOuvert] = reinterpret_cast<void*>(&copies::Ouvert);
  TCibleFenetre premiere{table, {}}, seconde{table, {}};
  TConcentrateurSonde* brut = concentrateur.Get();
  concentrateur->Traitement = [&](std::int32_t AIndice, std::uint64_t* ACadre) {
    brut->InvoquerSur(reinterpret_cast<IInterface*>(&premiere), AIndice, ACadre, true);
    brut->InvoquerSur(reinterpret_cast<IInterface*>(&seconde), AIndice, ACadre, true);
  };
  static const i32 valeurs[] = {4, 5, 6};
  const TTableauOuvert<const i32> ouvert{std::span<const i32>(valeurs)};
  copies::GTailles.clear();
  Slot<TypeOuvert>(I, ifOuvert)(I, &ouvert, 1.5);
  EXPECT_EQ(copies::GTailles, (std::vector<i32>{3, 3}))
      << "each target sees the caller's three values, whatever the first did";
  EXPECT_EQ(ouvert.TailleMoinsUn, 2) << "the caller's pair is left alone";
}
#endif

TEST(ConcentrateurWindows, LesExceptionsTraversentLEntreeDansLesDeuxSens) {
  TRef<TConcentrateurSonde> concentrateur = Concentrateur();
  TReferenceWindows reference(concentrateur->InterfaceGeneree());
  void* I = reference.Get();
  TCibleFenetre cible{cible::Table, {}};
  TConcentrateurSonde* brut = concentrateur.Get();
  concentrateur->Traitement = [&](std::int32_t AIndice, std::uint64_t* ACadre) {
    if (AIndice == ifVide)
      brut->InvoquerSur(reinterpret_cast<IInterface*>(&cible), AIndice, ACadre);
    if (AIndice == ifResChaine) {
      *reinterpret_cast<std::u16string*>(ACadre[4]) = std::u16string(64, u'z');
      throw EArgumentInvalide(u"levée par TraiterAppel");
    }
  };
  try {
    Slot<TypeVide>(I, ifVide)(I);
    ADD_FAILURE() << "the target's exception must reach the ms_abi caller";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"levée par la cible Windows") << "the very exception";
  }
  EXPECT_EQ(cible.Journal, "Vide\n") << "the target was reached once";
  alignas(std::u16string) unsigned char tampon[sizeof(std::u16string)];
  EXPECT_THROW((void)AppelerResChaine(I, tampon, 0), EArgumentInvalide)
      << "TraiterAppel's exception reaches the caller; the value it wrote is destroyed";
}

// A call whose TraiterAppel drops the concentrator's last reference, then
// raises: the ms_abi caller receives that exception, for a result in RAX as
// for one at a hidden address.
TEST(ConcentrateurWindows, UnAppelQuiLacheLeConcentrateurPuisLeveRendSonExceptionALAppelant) {
  struct TCas {
    const char* Nom;
    void (*Appeler)(void* AInterface);
  };
  const TCas cas[] = {
      {"ResEntier (RAX)", [](void* I) { (void)Slot<TypeResEntier>(I, ifResEntier)(I, 1.5f); }},
      {"ResChaine (adresse cachée)",
       [](void* I) {
         alignas(std::u16string) unsigned char tampon[sizeof(std::u16string)];
         (void)AppelerResChaine(I, tampon, 1);
       }},
  };
  for (const TCas& c : cas) {
    for (const bool lache : {false, true}) {
      TRef<TConcentrateurQuiSeLache> concentrateur =
          Nouveau<TConcentrateurQuiSeLache>(true, TypeConventionAppel::caWindowsX64);
      concentrateur->GenererInterface(InfoServiceInvocableDe<IFenetre>(), typeid(IFenetre));
      // The generated interface counts on the concentrator: given back at once.
      void* I = concentrateur->InterfaceGeneree().Detacher();
      Slot<TypeRelease>(I, 2)(I);
      if (lache) concentrateur->Derniere = &concentrateur;
      try {
        c.Appeler(I);
        ADD_FAILURE() << c.Nom << ", lâché " << lache << " : une exception était attendue";
      } catch (const EArgumentInvalide& e) {
        EXPECT_EQ(e.Message(), u"levée après le lâcher")
            << c.Nom << ", lâché " << lache << " : l'appelant reçoit l'exception même";
      }
      EXPECT_EQ(!concentrateur, lache) << c.Nom << " : le concentrateur part avec sa dernière référence";
    }
  }
}

namespace vivants {

volatile double GReel = 1.0;
volatile std::uint64_t GEntier = 1;

// A Windows x64 caller with more values live across a call that raises than
// it has scratch registers: the compiler keeps them in the registers the
// convention preserves (RBX, RSI, RDI, R12 to R15, XMM6 to XMM15). In the
// Windows build the unwinder gives them back from the entry's unwind codes
// (a wrong save offset there fails this test).
[[gnu::noinline]] KV_MS std::uint64_t ApresException(TypeVide AVide, void* AInterface) {
  const double r0 = GReel * 3, r1 = GReel * 5, r2 = GReel * 7, r3 = GReel * 11, r4 = GReel * 13,
               r5 = GReel * 17, r6 = GReel * 19, r7 = GReel * 23, r8 = GReel * 29,
               r9 = GReel * 31;
  const std::uint64_t e0 = GEntier * 37, e1 = GEntier * 41, e2 = GEntier * 43, e3 = GEntier * 47,
                      e4 = GEntier * 53, e5 = GEntier * 59, e6 = GEntier * 61;
  try {
    AVide(AInterface);
  } catch (const EArgumentInvalide&) {
  }
  // Each value weighted apart, so that a lost or swapped one shows.
  const double reels = r0 + r1 * 1e1 + r2 * 1e2 + r3 * 1e3 + r4 * 1e4 + r5 * 1e5 + r6 * 1e6 +
                       r7 * 1e7 + r8 * 1e8 + r9 * 1e9;
  return static_cast<std::uint64_t>(reels) ^
         (e0 + (e1 << 7) + (e2 << 14) + (e3 << 21) + (e4 << 28) + (e5 << 35) + (e6 << 42));
}

}  // namespace vivants

TEST(ConcentrateurWindows, UneExceptionQuiTraverseLEntreeRendAuRattrapantSesRegistres) {
  TRef<TConcentrateurSonde> concentrateur = Concentrateur();
  concentrateur->Traitement = [](std::int32_t, std::uint64_t*) {
    throw EArgumentInvalide(u"levée par TraiterAppel");
  };
  TReferenceWindows reference(concentrateur->InterfaceGeneree());
  const std::uint64_t obtenu =
      vivants::ApresException(Slot<TypeVide>(reference.Get(), ifVide), reference.Get());
  const std::uint64_t attendu = 3 + 5 * 10ull + 7 * 100ull + 11 * 1000ull + 13 * 10000ull +
                                17 * 100000ull + 19 * 1000000ull + 23 * 10000000ull +
                                29 * 100000000ull + 31 * 1000000000ull;
  EXPECT_EQ(obtenu, attendu ^ (37 + (41ull << 7) + (43ull << 14) + (47ull << 21) + (53ull << 28) +
                               (59ull << 35) + (61ull << 42)))
      << "a value the caller kept in a preserved register came back changed";
}

TEST(ConcentrateurWindows, QueryInterfaceEtLaTrappeParLesPointeursMsAbi) {
  TRef<TConcentrateurSonde> concentrateur = Concentrateur();
  TReferenceWindows reference(concentrateur->InterfaceGeneree());
  void* I = reference.Get();
  using TypeQI = THResult(KV_MS*)(void*, const TGUID*, void**);
  void* obtenu = nullptr;
  EXPECT_EQ(Slot<TypeQI>(I, 0)(I, &IFenetre::IID, &obtenu), S_OK) << "the described GUID";
  EXPECT_EQ(obtenu, I) << "answers the generated interface itself";
  Slot<TypeRelease>(obtenu, 2)(obtenu);
  EXPECT_EQ(Slot<TypeQI>(I, 0)(I, &ICible::IID, &obtenu), E_NOINTERFACE) << "an unrelated GUID";
  EXPECT_EQ(obtenu, nullptr);

  void* perime = reference.Detacher();
  Slot<TypeRelease>(perime, 2)(perime);
  concentrateur = nullptr;
  try {
    Slot<TypeVide>(perime, ifVide)(perime);
    ADD_FAILURE() << "a stale call must raise";
  } catch (const ECodeDynamiqueLibere& e) {
    EXPECT_EQ(e.Message(), u"Tentative d'accès à du code dynamique libéré.")
        << "the trap's message";
  }
}

}  // namespace
}  // namespace kv::test
