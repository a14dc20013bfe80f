// The concentrator under this machine's convention (System V on Linux,
// Windows x64 in the Windows build), called as C++ code calls any interface:
// every parameter kind reaches TraiterAppel where the host layout says and
// InvoquerSur hands the same values to a real object; each result kind comes
// back, the others are refused; QueryInterface; exceptions both ways; the
// trap of a stale reference. The System V entry's own stubs and refusals
// are checked where it exists.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "InterfacesSondes.h"
#include "Refus.h"
#include "invocation/PlanAppel.h"
#include "invocation/SingletonInjecteurCode.h"
#include "serialisation/InfoMethodeServiceInvocable.h"
#include "serialisation/InfoServiceInvocableAuto.h"

namespace kv::test {
namespace {

// What the frame must show for one declared parameter: its value, or the
// address of a value equal to it (the layout's modes say which).
struct TypeAttendu {
  // Receives the address of the value as found in the frame; for by-reference parameters, the test
  // has already followed the address.
  std::function<bool(const void*)> Egal;
};
using TypeAttendus = std::vector<TypeAttendu>;

template <class T>
TypeAttendu A(T AValeur) {
  // Captures a copy of the expected value and compares with T's operator==.
  return {[AValeur](const void* AObtenu) { return *static_cast<const T*>(AObtenu) == AValeur; }};
}

template <class T>
TypeAttendu Ouvert(TTableauOuvert<T> AValeur) {
  // Open arrays are compared by pointer and last index, not by contents: the caller's own storage
  // has to reach the callee.
  return {[AValeur](const void* AObtenu) {
    const auto* obtenu = static_cast<const TTableauOuvert<T>*>(AObtenu);
    return obtenu->PtrValeurs == AValeur.PtrValeurs &&
           obtenu->TailleMoinsUn == AValeur.TailleMoinsUn;
  }};
}

template <class T>
TypeAttendu Dynamique(const TTableauDynamique<T>& AValeur) {
  // A dynamic array matches only if its buffer, given by data(), is the very one the caller
  // passed.
  return {[donnees = AValeur.data()](const void* AObtenu) {
    return static_cast<const TTableauDynamique<T>*>(AObtenu)->data() == donnees;
  }};
}

// One call per method: fills the expectations, makes the call, answers what
// it left in the var and out parameters.
struct TypeCas {
  const char* Nom;
  std::int32_t Indice;
  // Fills AAttendus, makes the call on the given ISonde, and returns the values left in var and
  // out parameters. This lets one function drive both the direct call and the relayed call.
  std::string (*Appeler)(ISonde& ASonde, TypeAttendus& AAttendus);
};

std::string Texte(const std::u16string& AValeur) {
  return std::string(AValeur.begin(), AValeur.end());
}

// Built once on first use; each entry's Indice selects the ISonde method that its Appeler calls.
const std::vector<TypeCas>& Cas() {
  static const std::vector<TypeCas> cas = {
      {"Entiers", isEntiers,
       [](ISonde& S, TypeAttendus& AA) {
         const i8 a = -100;
         const u8 b = 200;
         const i16 c = -30000;
         const u16 d = 60000;
         const i32 e = -2000000000;
         const u32 f = 4000000000u;
         const i64 g = -9000000000000000000LL;
         const u64 h = 0xF0E1D2C3B4A59687ULL;
         // Values sit near the limits of their types, for example u8 200 and u16 60000, so a wrong
         // sign or width shows up as a mismatch.
         AA = {A(a), A(b), A(c), A(d), A(e), A(f), A(g), A(h), A(true), A(u'é')};
         S.Entiers(a, b, c, d, e, f, g, h, true, u'é');
         return std::string();
       }},
      {"Enumerations", isEnumerations,
       [](ISonde& S, TypeAttendus& AA) {
         const TypeLettres b{TypeLettre::l1, TypeLettre::l23}, d{TypeLettre::l0, TypeLettre::l2};
         const TypeDrapeaux c{TypeDrapeau::d7};
         AA = {A(TypeCouleur::ccBleu), A(b), A(c), A(d)};
         S.Enumerations(TypeCouleur::ccBleu, b, c, d);
         return std::string();
       }},
      {"Flottants (plus de huit)", isFlottants,
       [](ISonde& S, TypeAttendus& AA) {
         AA = {A(1.5f), A(-2.25), A(3.75f), A(1e300),  A(-1e-300),
               A(6.5),  A(7.25),  A(8.125), A(9.0625), A(10.5f)};
         // Ten floating-point arguments, more than eight, so some of them go beyond the
         // floating-point registers.
         S.Flottants(1.5f, -2.25, 3.75f, 1e300, -1e-300, 6.5, 7.25, 8.125, 9.0625, 10.5f);
         return std::string();
       }},
      {"Melange (plus de six entiers)", isMelange,
       [](ISonde& S, TypeAttendus& AA) {
         AA = {A(1.5),    A(i32{-7}), A(2.5f),       A(i64{1} << 40), A(3.5),
               A(i8{-8}), A(4.5),     A(u16{65000}), A(5.5),          A(i32{9}),
               A(6.5),    A(7.5),     A(8.5),        A(i32{-10})};
         // Fourteen arguments with more than six integers, so integers also go beyond their
         // registers.
         S.Melange(1.5, -7, 2.5f, i64{1} << 40, 3.5, -8, 4.5, 65000, 5.5, 9, 6.5, 7.5, 8.5, -10);
         return std::string();
       }},
      {"PetitsRecords (1 à 16 octets)", isPetitsRecords,
       [](ISonde& S, TypeAttendus& AA) {
         const TypeR1 a{-5};
         const TypeR3 b{1, 2, 3};
         const TypeR8 c{7, -8};
         const TypeR12 d{1.25f, 2.5f, -9};
         const TypeR16 e{3.75, -10};
         AA = {A(a), A(b), A(c), A(d), A(e)};
         S.PetitsRecords(a, b, c, d, e);
         return std::string();
       }},
      {"GrandsRecords (plus de 16 octets, const&, &)", isGrandsRecords,
       [](ISonde& S, TypeAttendus& AA) {
         const TypeR24 a{1, 2.5, 3}, b{4, 5.5, 6};
         TypeR24 c{7, 8.5, 9};
         const TypeR3 d{10, 11, 12};
         const TypeR8 e{13, 14};
         AA = {A(a), A(b), A(c), A(d), A(e)};
         S.GrandsRecords(a, b, c, d, e);
         // Returns c's fields after the call, so what the target wrote into the var record is
         // compared between the direct and relayed paths.
         return std::to_string(c.A) + ',' + std::to_string(c.B) + ',' + std::to_string(c.C);
       }},
      {"Deborde (record sur la pile faute de registres)", isDeborde,
       [](ISonde& S, TypeAttendus& AA) {
         const TypeR16Entiers e{5, -6};
         AA = {A(i64{1}), A(i64{2}), A(i64{3}), A(i64{4}), A(e), A(i32{7})};
         S.Deborde(1, 2, 3, 4, e, 7);
         return std::string();
       }},
      {"Chaines (valeur, const&, &, TSortie)", isChaines,
       [](ISonde& S, TypeAttendus& AA) {
         // Long enough to be stored on the heap, so a bitwise copy in place of the real string
         // would show up.
         const std::u16string a = u"valeur assez longue pour vivre sur le tas, pas dans l'objet";
         const std::u16string b = u"constante";
         std::u16string c = u"variable";
         std::u16string d = u"avant";
         AA = {A(a), A(b), A(c), A(d)};
         S.Chaines(a, b, c, TSortie<std::u16string>(d));
         return Texte(c) + ',' + Texte(d);
       }},
      {"Interfaces (I*, const TRef&, TRef&)", isInterfaces,
       [](ISonde& S, TypeAttendus& AA) {
         TRef<ICible> a = Nouveau<TCible>(1), b = Nouveau<TCible>(2), c = Nouveau<TCible>(3);
         AA = {A(a.Get()), A(b), A(c)};
         S.Interfaces(a.Get(), b, c);
         // Reports which object c designates after the call, which reflects any rebinding done by
         // the target.
         return std::to_string(c->Numero());
       }},
      {"Tableaux (ouverts, dynamiques)", isTableaux,
       [](ISonde& S, TypeAttendus& AA) {
         // Static so that its address stays the same for both calls; Ouvert compares that address.
         static const i32 ouverts[] = {4, 5, 6};
         i32 modifiables[] = {1, 2};
         const TTableauOuvert<const i32> a{std::span<const i32>(ouverts)};
         const TTableauOuvert<i32> e{std::span<i32>(modifiables)};
         const TTableauDynamique<i32> c{7, 8};
         const TTableauDynamique<double> d{1.5};
         AA = {Ouvert(a), A(2.5), Dynamique(c), Dynamique(d), Ouvert(e)};
         S.Tableaux(a, 2.5, c, d, e);
         // Shows the target's writes through the non-const open array e, which views modifiables.
         return std::to_string(modifiables[0]) + ',' + std::to_string(modifiables[1]);
       }},
      {"Enorme (40 positions sur la pile)", isEnorme,
       [](ISonde& S, TypeAttendus& AA) {
         TypeEnorme a{};
         // Distinct values, from 1000 at i = 0 to 2521 at i = 39, so any misplaced position
         // changes the comparison.
         for (int i = 0; i < 40; ++i) a.Valeurs[i] = 1000 + i * i;
         AA = {A(a), A(i32{-3})};
         S.Enorme(a, -3);
         return std::string();
       }},
      // Eight arguments alternating integer and floating-point registers, up
      // to R8 and XMM3: the most the entry's short way lays out itself.
      {"Alterne (entiers et flottants en alternance)", isAlterne,
       [](ISonde& S, TypeAttendus& AA) {
         AA = {A(1.5),  A(i32{-7}), A(2.5f), A(i64{1} << 40),
               A(-3.5), A(i16{-8}), A(4.5),  A(u8{200})};
         S.Alterne(1.5, -7, 2.5f, i64{1} << 40, -3.5, -8, 4.5, 200);
         return std::string();
       }},
      // With a result: its value is dropped by InvoquerSur; the arguments go.
      {"ResChaine (résultat par adresse cachée)", isResChaine,
       [](ISonde& S, TypeAttendus& AA) {
         // The result is discarded; only the argument's position in the frame is checked.
         AA = {A(i32{11})};
         (void)S.ResChaine(11);
         return std::string();
       }},
      {"ResInterface", isResInterface,
       [](ISonde& S, TypeAttendus& AA) {
         AA = {};
         (void)S.ResInterface();
         return std::string();
       }},
      {"ResGrand", isResGrand,
       [](ISonde& S, TypeAttendus& AA) {
         AA = {};
         (void)S.ResGrand();
         return std::string();
       }},
  };
  return cas;
}

TInfoMethodeServiceInvocable* Methode(TConcentrateurDInterface& AConcentrateur,
                                      std::int32_t AIndice) {
  return AConcentrateur.GetInfoService()->GetMethode(AIndice);
}

TEST(ConcentrateurHote, ChaqueParametreArriveOuLaDispositionLeDitEtRepartIdentiqueSurLaCible) {
  for (const TypeCas& cas : Cas()) {
    SCOPED_TRACE(cas.Nom);
    // direct receives plain virtual calls, and relaye receives the same calls forwarded by
    // InvoquerSur; their journals must match.
    TRef<TSondeReelle> direct = Nouveau<TSondeReelle>();
    TRef<TSondeReelle> relaye = Nouveau<TSondeReelle>();
    TypeAttendus attendus;
    const std::string sortiesDirectes = cas.Appeler(*direct, attendus);

    TRef<TConcentrateurSonde> concentrateur = ConcentrateurDe<ISonde>();
    TInfoMethodeServiceInvocable* methode = Methode(*concentrateur, cas.Indice);
    const TypeDispositionMethode& disposition = methode->GetDispositionHote();
    // For a method with a result, the first layout entry is skipped, so expectation i lines up
    // with layout entry premier + i.
    const std::size_t premier = methode->GetAvecValeurRetour() ? 1 : 0;
    std::vector<std::string> ecarts;
    std::int32_t appels = 0;
    TConcentrateurSonde* brut = concentrateur.Get();
    // TraiterAppel runs this handler with the method index and the frame. It counts calls, checks
    // each parameter, and then forwards the frame.
    concentrateur->Traitement = [&](std::int32_t AIndice, std::uint64_t* ACadre) {
      ++appels;
      if (AIndice != cas.Indice) ecarts.push_back("indice " + std::to_string(AIndice));
      for (std::size_t i = 0; i < attendus.size(); ++i) {
        const TypeDispositionParametre& parametre = disposition.Parametres[premier + i];
        const void* valeur = reinterpret_cast<const std::uint8_t*>(ACadre) + parametre.Offset;
        // In by-reference mode the frame holds an address, which is followed once so that Egal
        // always sees the value.
        if (ContientMode(parametre.Modes, TypeModeParametre::mpParReference)) {
          valeur = *static_cast<const void* const*>(valeur);
        }
        if (!attendus[i].Egal(valeur)) {
          ecarts.push_back("paramètre " + std::to_string(i) + " à l'offset " +
                           std::to_string(parametre.Offset));
        }
      }
      // Hands the unchanged frame to a real object, so the relayed journal reflects exactly what
      // the frame carried.
      brut->InvoquerSur(static_cast<ISonde*>(relaye.Get()), AIndice, ACadre);
    };
    TRef<ISonde> genere = concentrateur->InterfaceGeneree<ISonde>();
    // The same Appeler as in the direct call refills attendus, so the expectations describe this
    // second call.
    const std::string sortiesRelayees = cas.Appeler(*genere, attendus);

    EXPECT_EQ(appels, 1) << "one call through the generated interface must reach TraiterAppel once";
    EXPECT_TRUE(ecarts.empty()) << "the frame must hold each parameter where the host layout says: "
                                << testing::PrintToString(ecarts);
    EXPECT_EQ(relaye->Journal, direct->Journal)
        << "InvoquerSur must hand the target exactly what a direct call gives";
    EXPECT_EQ(sortiesRelayees, sortiesDirectes)
        << "var and out parameters must be those of the caller, written by the target";
  }
}

// The frame of the three IInterface methods is fixed: this, then two words.
TEST(ConcentrateurHote, QueryInterfaceRepondPourLInterfaceDecriteIInterfaceEtRienDAutre) {
  TRef<TConcentrateurSonde> concentrateur = ConcentrateurDe<ISonde>();
  TRef<ISonde> genere = concentrateur->InterfaceGeneree<ISonde>();
  struct TypeCasQI {
    const char* Nom;
    TGUID Guid;
    THResult Resultat;
    void* Attendu;
  };
  // Only ISonde and IInterface are answered; any other GUID gets E_NOINTERFACE and a null
  // out-pointer.
  const TypeCasQI cas[] = {
      {"l'interface décrite", ISonde::IID, S_OK, genere.Get()},
      {"IInterface", IInterface::IID, S_OK, concentrateur->InterfaceDeBase()},
      {"une autre", ICible::IID, E_NOINTERFACE, nullptr},
  };
  for (const TypeCasQI& c : cas) {
    // Set to a non-null value first, so a refusal has to write null for the check against nullptr
    // to pass.
    void* obtenu = reinterpret_cast<void*>(1);
    EXPECT_EQ(genere->QueryInterface(c.Guid, &obtenu), c.Resultat) << c.Nom;
    EXPECT_EQ(obtenu, c.Attendu) << c.Nom << ": QueryInterface must answer this reference";
    // Releases the reference that each successful QueryInterface added, so the count read below is
    // not raised by these lookups.
    if (obtenu) static_cast<IInterface*>(obtenu)->_Release();
  }
  const std::int32_t compte = concentrateur->CompteurReferences();
  // _AddRef returns the new count, compte + 1, and _Release brings it back to compte, both counted
  // on the concentrator.
  EXPECT_EQ(genere->_AddRef(), compte + 1)
      << "_AddRef through the stubs counts on the concentrator";
  EXPECT_EQ(genere->_Release(), compte) << "_Release through the stubs counts on the concentrator";
}

// C++ code calls through InterfaceGeneree<I> as an I, with this machine's
// convention: anything else is refused rather than handed out.
TEST(ConcentrateurHote, LInterfaceGenereeNEstRendueQueSousLeTypeEtLaConventionGeneres) {
  struct TypeCasType {
    const char* Nom;
    TRef<TConcentrateurSonde> Concentrateur;
    const char* Motif;
  };
  // Asking for ICible from a concentrator generated for ISonde must throw, with a message naming
  // ISonde.
  std::vector<TypeCasType> cas = {{"un autre type C++", ConcentrateurDe<ISonde>(), "ISonde"}};
  if constexpr (AvecConventionSystemVX64) {
    // Only in a System V build: a concentrator generated with the Windows x64 convention cannot
    // hand out a callable interface.
    cas.push_back({"la convention Windows x64 sous System V",
                   ConcentrateurDe<ICible>(TypeConventionAppel::caWindowsX64), "convention"});
  }
  for (const TypeCasType& c : cas) {
    try {
      const TRef<ICible> obtenu = c.Concentrateur->InterfaceGeneree<ICible>();
      ADD_FAILURE() << c.Nom << " : une référence ICible a été rendue sans vérification";
    } catch (const EInterfaceNonGenerable& e) {
      const std::string message(e.Message().begin(), e.Message().end());
      EXPECT_EQ(message.rfind("Erreur interne", 0), 0u) << c.Nom << " : " << message;
      EXPECT_NE(message.find(c.Motif), std::string::npos) << c.Nom << " : " << message;
    }
  }
  TRef<TConcentrateurSonde> sonde = ConcentrateurDe<ISonde>();
  // Asking for IInterface gives the same reference as the untyped InterfaceGeneree, whatever
  // interface was generated.
  EXPECT_EQ(sonde->InterfaceGeneree<IInterface>().Get(), sonde->InterfaceGeneree().Get())
      << "IInterface is always given, whatever was generated";
  EXPECT_FALSE(Nouveau<TConcentrateurSonde>(true)->InterfaceGeneree<ICible>())
      << "before GenererInterface there is nothing to check: null";
}

TEST(ConcentrateurHote, ChaqueResultatRendableRevientALAppelant) {
  TRef<TConcentrateurSonde> concentrateur = ConcentrateurDe<ISonde>();
  TRef<ISonde> genere = concentrateur->InterfaceGeneree<ISonde>();
  TRef<ICible> cible = Nouveau<TCible>(42);
  concentrateur->Traitement = [&](std::int32_t AIndice, std::uint64_t* ACadre) {
    switch (AIndice) {
      case isResEntier:
        // The handler reads the first argument from frame slot 4 and writes −7 times it into slot
        // 0. For ResEntier(6) that is −42.
        ACadre[0] = static_cast<std::uint64_t>(std::int64_t{-7} * static_cast<i32>(ACadre[4]));
        break;
      case isResBooleen:
        ACadre[0] = 1;
        break;
      case isResPetitRecord: {
        const TypeR8 r{3, -4};
        // The 8-byte record is copied into slot 0, the slot whose contents come back in RAX.
        std::memcpy(ACadre, &r, sizeof r);
        break;
      }
      case isResChaine:
        *reinterpret_cast<std::u16string*>(ACadre[4]) = u"rendu " + std::u16string(40, u'r');
        break;
      case isResGrand:
        *reinterpret_cast<TypeR24*>(ACadre[4]) = {1, 2.5, 3};
        break;
      case isResInterface:
        *reinterpret_cast<TRef<ICible>*>(ACadre[4]) = cible;
        break;
    }
  };
  EXPECT_EQ(genere->ResEntier(6), -42) << "an integer result travels in the result slot";
  EXPECT_TRUE(genere->ResBooleen()) << "a bool result travels in the result slot";
  EXPECT_EQ(genere->ResPetitRecord(), (TypeR8{3, -4})) << "an 8-byte record comes back in RAX";
  EXPECT_EQ(genere->ResChaine(0), u"rendu " + std::u16string(40, u'r'))
      << "a string result is written at the hidden address";
  EXPECT_EQ(genere->ResGrand(), (TypeR24{1, 2.5, 3})) << "a large record at the hidden address";
  EXPECT_EQ(genere->ResInterface()->Numero(), 42) << "an interface result at the hidden address";
}

TEST(ConcentrateurHote, UnResultatCacheQueTraiterAppelNEcritPasEstConstruitVide) {
  TRef<TConcentrateurSonde> concentrateur = ConcentrateurDe<ISonde>();
  TRef<ISonde> genere = concentrateur->InterfaceGeneree<ISonde>();
  // No handler is set, so each hidden result keeps the empty value it was constructed with.
  EXPECT_EQ(genere->ResChaine(1), u"") << "the caller must receive a constructed, empty string";
  EXPECT_EQ(genere->ResGrand(), (TypeR24{0, 0, 0})) << "an empty record is all zeros";
  EXPECT_FALSE(genere->ResInterface()) << "an empty interface reference is null";
}

// RAX carries the hidden address back, as the convention requires of callees.
TEST(ConcentrateurHote, LAdresseCacheeRevientDansRax) {
  TRef<TConcentrateurSonde> concentrateur = ConcentrateurDe<ISonde>();
  TRef<ISonde> genere = concentrateur->InterfaceGeneree<ISonde>();
  using TypeAppel = void* (*)(void* AResultat, ISonde* AThis, i32 A);
  auto appel = reinterpret_cast<TypeAppel>(
      (*reinterpret_cast<void* const* const*>(genere.Get()))[isResChaine]);
  // Raw storage with no live object, so the string found there after the call must have been
  // constructed by the callee.
  alignas(std::u16string) unsigned char tampon[sizeof(std::u16string)];
  void* rendu = appel(tampon, genere.Get(), 3);
  EXPECT_EQ(rendu, static_cast<void*>(tampon)) << "RAX must hold the hidden address on return";
  // std::launder is needed because the string was created in this storage by code outside this
  // function.
  auto* chaine = std::launder(reinterpret_cast<std::u16string*>(tampon));
  EXPECT_EQ(*chaine, u"") << "and a constructed value must lie there";
  // The string was never owned by a variable, so it has to be destroyed explicitly.
  chaine->~basic_string();
}

// The four interfaces below each have one method, Lire, whose result type is one the test expects
// the concentrator to refuse.
class IResFloat : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{8A0F3C21-6D57-4E19-B2A4-7C3E1F905D72}");
  virtual float Lire() = 0;

 protected:
  ~IResFloat() = default;
};
KV_DECRIRE_INTERFACE(IResFloat, IInterface, KV_METHODE(Lire));
class IResDeuxEntiers : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{8A0F3C21-6D57-4E19-B2A4-7C3E1F905D73}");
  virtual TypeR16Entiers Lire() = 0;

 protected:
  ~IResDeuxEntiers() = default;
};
KV_DECRIRE_INTERFACE(IResDeuxEntiers, IInterface, KV_METHODE(Lire));
class IResDeuxDoubles : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{8A0F3C21-6D57-4E19-B2A4-7C3E1F905D74}");
  virtual TypeDeuxDoubles Lire() = 0;

 protected:
  ~IResDeuxDoubles() = default;
};
KV_DECRIRE_INTERFACE(IResDeuxDoubles, IInterface, KV_METHODE(Lire));
class IResMixte : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{8A0F3C21-6D57-4E19-B2A4-7C3E1F905D75}");
  virtual TypeR16 Lire() = 0;

 protected:
  ~IResMixte() = default;
};
KV_DECRIRE_INTERFACE(IResMixte, IInterface, KV_METHODE(Lire));

TEST(ConcentrateurHote, LesResultatsQuUnConcentrateurNePeutRendreSontRefusesEnNommantLaMethode) {
  struct TypeCasRefus {
    const char* Nom;
    std::string Message;
    const char* Interface;
    const char* Raison;
  };
  // A float or double result comes back in a floating-point register, and the concentrator refuses
  // it.
  std::vector<TypeCasRefus> cas = {
      {"double", MessageRefus<IResDouble>(), "IResDouble", "registre flottant"},
      {"float", MessageRefus<IResFloat>(), "IResFloat", "registre flottant"},
  };
  // Windows x64 returns 16-byte records through a hidden address.
  if constexpr (AvecConventionSystemVX64) {
    // Only under System V, where 16-byte records come back split across two registers.
    cas.push_back({"record dans RAX:RDX", MessageRefus<IResDeuxEntiers>(), "IResDeuxEntiers",
                   "deux registres"});
    cas.push_back({"record dans XMM0:XMM1", MessageRefus<IResDeuxDoubles>(), "IResDeuxDoubles",
                   "deux registres"});
    cas.push_back(
        {"record dans XMM0:RAX", MessageRefus<IResMixte>(), "IResMixte", "deux registres"});
  }
  // Each refusal message is checked against the interface name and the reason text of its case.
  for (const TypeCasRefus& c : cas) VerifierRefus(c.Nom, c.Message, c.Interface, c.Raison);
}

class TSondeQuiLeve : public TSondeReelle {
 public:
  // Throws from the target, so the exception has to cross InvoquerSur and then the entry to reach
  // the caller.
  i32 ResEntier(i32) override { throw EListError(u"levée par la cible"); }
};

TEST(ConcentrateurHote, LesExceptionsTraversentLEntreeEtInvoquerSurIntactes) {
  TRef<TConcentrateurSonde> concentrateur = ConcentrateurDe<ISonde>();
  TRef<ISonde> genere = concentrateur->InterfaceGeneree<ISonde>();
  TRef<TSondeQuiLeve> cible = Nouveau<TSondeQuiLeve>();
  TRef<TCible> tenue = Nouveau<TCible>(3);
  TConcentrateurSonde* brut = concentrateur.Get();
  concentrateur->Traitement = [&](std::int32_t AIndice, std::uint64_t* ACadre) {
    if (AIndice == isResEntier) {
      brut->InvoquerSur(static_cast<ISonde*>(cible.Get()), AIndice, ACadre);
    } else {
      // A value already written at the hidden address must not leak.
      if (AIndice == isResChaine)
        *reinterpret_cast<std::u16string*>(ACadre[4]) = std::u16string(64, u'z');
      // Adds a reference to tenue inside the abandoned result; the check below shows that it was
      // released.
      if (AIndice == isResInterface) *reinterpret_cast<TRef<ICible>*>(ACadre[4]) = tenue;
      throw EArgumentInvalide(u"levée par TraiterAppel");
    }
  };
  try {
    genere->Entiers(1, 2, 3, 4, 5, 6, 7, 8, true, u'a');
    ADD_FAILURE() << "the exception raised in TraiterAppel must reach the caller";
  } catch (const EArgumentInvalide& e) {
    EXPECT_EQ(e.Message(), u"levée par TraiterAppel") << "the very exception must arrive";
  }
  EXPECT_THROW((void)genere->ResChaine(1), EArgumentInvalide)
      << "an exception after the hidden result was constructed reaches the caller too";
  EXPECT_THROW((void)genere->ResInterface(), EArgumentInvalide);
  // Only the test's own TRef still holds tenue, so the result object given up during the throw was
  // destroyed.
  EXPECT_EQ(tenue->CompteurReferences(), 1)
      << "the reference written into the abandoned result must be released";
  try {
    (void)genere->ResEntier(1);
    ADD_FAILURE() << "the exception raised by InvoquerSur's target must reach the caller";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"levée par la cible") << "the very exception must arrive";
  }
  // Replacing the handler after three exceptions shows that the entry still returns a normal
  // result.
  concentrateur->Traitement = [](std::int32_t, std::uint64_t* ACadre) { ACadre[0] = 5; };
  EXPECT_EQ(genere->ResEntier(0), 5) << "the entry still works after exceptions crossed it";
}

// A call whose TraiterAppel drops the concentrator's last reference, then
// raises: the caller receives that exception, for a result in RAX as for one
// at a hidden address (whose value is ended with the description the
// concentrator held).
TEST(ConcentrateurHote, UnAppelQuiLacheLeConcentrateurPuisLeveRendSonExceptionALAppelant) {
  struct TCas {
    const char* Nom;
    void (*Appeler)(ISonde& AGenere);
  };
  const TCas cas[] = {
      {"ResEntier (RAX)", [](ISonde& AG) { (void)AG.ResEntier(1); }},
      {"ResChaine (adresse cachée)", [](ISonde& AG) { (void)AG.ResChaine(1); }},
  };
  for (const TCas& c : cas) {
    for (const bool lache : {false, true}) {
      TRef<TConcentrateurQuiSeLache> concentrateur = Nouveau<TConcentrateurQuiSeLache>(true);
      concentrateur->GenererInterface(InfoServiceInvocableDe<ISonde>(), typeid(ISonde));
      // A raw pointer, so that the test itself keeps no reference alive during the call.
      ISonde* genere = concentrateur->InterfaceGeneree<ISonde>().Get();  // counts nothing
      // When lache is true, the concentrator can drop its last reference through Derniere before
      // it throws.
      if (lache) concentrateur->Derniere = &concentrateur;
      try {
        c.Appeler(*genere);
        ADD_FAILURE() << c.Nom << ", lâché " << lache << " : une exception était attendue";
      } catch (const EArgumentInvalide& e) {
        EXPECT_EQ(e.Message(), u"levée après le lâcher")
            << c.Nom << ", lâché " << lache << " : l'appelant reçoit l'exception même";
      }
      // The concentrator is gone exactly when it let go of its last reference.
      EXPECT_EQ(!concentrateur, lache) << c.Nom << " : le concentrateur part avec sa dernière référence";
    }
  }
}

TEST(ConcentrateurHote, UnAppelParUneReferencePerimeeLeveLaTrappeSansToucherLaMemoireLiberee) {
  TRef<TConcentrateurSonde> concentrateur = ConcentrateurDe<ISonde>();
  const TypeTableauPtrCodesInjectes tableau = concentrateur->GetTableauCodes();
  ISonde* perime = concentrateur->InterfaceGeneree<ISonde>().Get();
  concentrateur = nullptr;  // the last reference: the concentrator goes

  // Each released slot starts with the 7 bytes in saut and holds the address of the trap at offset
  // 7. Every byte from offset 15 to the end of the slot is 0xCC.
  for (std::int32_t i = 0; i < tableau.Longueur(); ++i) {
    const auto* slot = static_cast<const std::uint8_t*>(tableau[i]);
    const std::uint8_t saut[] = {0x48, 0xFF, 0x25, 0, 0, 0, 0};
    void* cible = nullptr;
    std::memcpy(&cible, slot + 7, 8);
    EXPECT_EQ(std::memcmp(slot, saut, 7), 0) << "slot " << i << " must jump through the next word";
    EXPECT_EQ(cible, reinterpret_cast<void*>(&kv_trappe_code_libere))
        << "slot " << i << " to the trap";
    for (int o = 15; o < TailleSlotCode; ++o)
      EXPECT_EQ(slot[o], 0xCC) << "slot " << i << " byte " << o;
  }
  try {
    // The call goes through a slot rewritten to the trap, which raises ECodeDynamiqueLibere
    // instead of running freed code.
    perime->Entiers(1, 2, 3, 4, 5, 6, 7, 8, false, u'b');
    ADD_FAILURE() << "a call through a stale reference must raise";
  } catch (const ECodeDynamiqueLibere& e) {
    EXPECT_EQ(e.Message(), u"Tentative d'accès à du code dynamique libéré.")
        << "the trap's message";
  }
  EXPECT_THROW((void)perime->ResChaine(2), ECodeDynamiqueLibere) << "every slot traps";
}

#if !defined(_WIN64)
TEST(ConcentrateurSystemV, LesStubsSuiventLeGabaritEtChargentConcentrateurIndiceEtMasque) {
  TRef<TConcentrateurSonde> concentrateur = ConcentrateurDe<ISonde>();
  const TypeTableauPtrCodesInjectes& tableau = concentrateur->GetTableauCodes();
  ASSERT_EQ(tableau.Longueur(), concentrateur->GetInfoService()->GetNombreMethodes());
  for (std::int32_t i = 0; i < tableau.Longueur(); ++i) {
    const auto* slot = static_cast<const std::uint8_t*>(tableau[i]);
    // Slots are 36 bytes long and placed back to back, so slot i starts at Bloc() + 36·i.
    EXPECT_EQ(slot, static_cast<const std::uint8_t*>(tableau.Bloc()) + 36 * i)
        << "slots back to back";
    std::uint64_t objet = 0, entree = 0;
    std::uint32_t indice = 0, masque = 1;
    // Each slot stores the concentrator at offset 2, the method index at 12, the mask word at 16
    // and the entry address at 27. Its last byte, 35, is 0xCC.
    std::memcpy(&objet, slot + 2, 8);
    std::memcpy(&indice, slot + 12, 4);
    std::memcpy(&masque, slot + 16, 4);
    std::memcpy(&entree, slot + 27, 8);
    EXPECT_TRUE(slot[0] == 0x49 && slot[1] == 0xBA && slot[10] == 0x49 && slot[11] == 0xBB) << i;
    EXPECT_EQ(objet, reinterpret_cast<std::uintptr_t>(concentrateur.Get())) << "slot " << i;
    EXPECT_EQ(indice, static_cast<std::uint32_t>(i)) << "slot " << i;
    EXPECT_EQ(entree, reinterpret_cast<std::uintptr_t>(&kv_entree_systemv_x64)) << "slot " << i;
    EXPECT_EQ(slot[35], 0xCC) << "slot " << i;
  }
  // The high half of R11: which calls the entry lays out itself. The table
  // of parameter kinds above must go both ways.
  struct TypeCasVoie {
    const char* Nom;
    std::int32_t Indice;
    bool Courte;
  };
  const TypeCasVoie voies[] = {
      {"QueryInterface", 0, true},
      {"Enumerations (entiers)", isEnumerations, true},
      {"Alterne (jusqu'à R8 et XMM3)", isAlterne, true},
      {"PetitsRecords (R9)", isPetitsRecords, false},
      {"Flottants (XMM4 et plus)", isFlottants, false},
      {"Deborde (pile)", isDeborde, false},
      {"ResChaine (adresse cachée)", isResChaine, false},
  };
  for (const TypeCasVoie& v : voies) {
    std::uint32_t haut = 0;
    // The four bytes at offset 16 are non-zero only for methods whose arguments the entry lays out
    // on its short path.
    std::memcpy(&haut, static_cast<const std::uint8_t*>(tableau[v.Indice]) + 16, 4);
    EXPECT_EQ(haut != 0, v.Courte) << v.Nom << ": the stub sends the call the wrong way";
  }
  // The reference's cell holds the table pointer in word 0, a zero offset to top in word 1 and
  // ISonde's typeid in word 2.
  const auto* const* cellule = static_cast<const void* const* const*>(tableau.Cellule());
  EXPECT_EQ(*cellule, tableau.Elements()) << "the reference's cell holds the table";
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cellule[1]), 0u) << "offset to top";
  EXPECT_EQ(static_cast<const void*>(cellule[2]), static_cast<const void*>(&typeid(ISonde)))
      << "type information in front of the table";
}

#endif

TEST(ConcentrateurHote, GenererDeuxFoisEstRefuse) {
  TRef<TConcentrateurSonde> concentrateur = ConcentrateurDe<ISonde>();
  // ConcentrateurDe has already generated the interface, so this second GenererInterface must
  // throw EInterfaceNonGenerable.
  EXPECT_THROW(concentrateur->GenererInterface(InfoServiceInvocableDe<ISonde>(), typeid(ISonde)),
               EInterfaceNonGenerable)
      << "a second generation would leave the first stubs pointing at nothing";
}

}  // namespace
}  // namespace kv::test
