// Service descriptions built from described interfaces: the methods, the
// modes the declarations give, the layout of each call (the framework's
// Windows x64 numbers and the host's), the serializers made from the types,
// and what is refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EntreesDisposition.h"
#include "InterfacesDecrites.h"
#include "objets/ConversionInterface.h"
#include "serialisation/CreationSerialisateur.h"
#include "serialisation/I_SerialisateurAvecSousParametres.h"
#include "serialisation/InfoMethodeServiceInvocable.h"
#include "serialisation/InfoParametreServiceInvocable.h"
#include "serialisation/InfoServiceInvocableAuto.h"
#include "serialisation/SerialisateurParametreRecord.h"

namespace kv::test {
namespace {

// Expected offset and modes of one parameter once the layout is computed. In these tables an
// argument at position k (the interface is position 0) sits at 24 + 8k, so position 1 is 32 and
// position 3 is 48.
struct TypeParametreAttendu {
  std::int32_t Offset;
  TypeModesParametre Modes;
};

// One row of the layout table: parameters in declaration order with any result first, the stack
// size, the SSE mask (bit k set when position k is a floating-point register argument), and
// whether the result comes back in a register rather than through a hidden address.
struct TypeCasMethode {
  std::u16string Nom;
  std::vector<TypeParametreAttendu> Parametres;  // the result first
  std::int32_t TaillePile;
  std::uint8_t MasqueSse;
  bool ResultatDansRegistre;
};

// Checks the smallest described interface: the three IInterface methods carry no parameters and no
// layout, and the one own method gets the layout that the other tests also show.
TEST(InfoServiceInvocableAuto, UnEntierParValeur) {
  TRef<TInfoServiceInvocable> service = InfoServiceInvocableDe<IUnEntier>();
  ASSERT_EQ(service->GetNombreMethodes(), 4);
  EXPECT_EQ(service->GetGuidService(), IUnEntier::IID);
  EXPECT_EQ(service->GetNomService(), u"IUnEntier");
  const char16_t* noms[] = {u"QueryInterface", u"_AddRef", u"_Release", u"Prendre"};
  // Method order follows the vtable: IInterface's three slots first, then the interface's own
  // methods.
  for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ(service->GetMethode(i)->GetNom(), noms[i]);
  for (std::int32_t i = 0; i < 3; ++i) {
    TInfoMethodeServiceInvocable* methode = service->GetMethode(i);
    EXPECT_EQ(methode->GetNombreParametres(), 0);
    EXPECT_EQ(methode->GetTaillePile(), 0);
    EXPECT_EQ(methode->GetOffsetInterface(), 0);
  }
  TInfoMethodeServiceInvocable* prendre = service->GetMethode(3);
  ASSERT_EQ(prendre->GetNombreParametres(), 1);
  EXPECT_FALSE(prendre->GetAvecValeurRetour());
  TInfoParametreServiceInvocable* valeur = prendre->GetInfoParametre(0);
  EXPECT_EQ(valeur->GetNom(), u"AValeur");
  // The interface takes position 0 at 24, so the single integer sits at position 1, 24 + 8 = 32.
  EXPECT_EQ(valeur->GetOffset(), 32);
  EXPECT_EQ(valeur->GetModes(), mpsEntrant);
  EXPECT_EQ(valeur->GetTaille(), 4);
  // One argument still gives 32: the stack size in this file never drops below the four positions
  // that registers would carry.
  EXPECT_EQ(prendre->GetTaillePile(), 32);
  EXPECT_EQ(prendre->GetOffsetInterface(), 24);
  EXPECT_EQ(prendre->GetMasqueSse(), 0);
  // Indices are checked at both ends: one past the last and a negative index both raise.
  EXPECT_THROW(service->GetMethode(4), EListError);
  EXPECT_THROW(service->GetMethode(-1), EListError);
}

TEST(InfoServiceInvocableAuto, DispositionDesCasLimites) {
  // Rows are looked up by name, so their order does not have to follow the declaration order.
  // Stack sizes fit positions × 8 rounded up to 16 with a minimum of 32: CinqEntiers uses 6
  // positions (48), SixEntiers 7 (56, so 64). MasqueSse 2 for Reel marks position 1, where the
  // double goes.
  const TypeCasMethode table[] = {
      {u"Reel", {{0, mpsS}, {32, mpsE}}, 32, 2, true},
      {u"Texte", {{32, mpsSR}}, 32, 0, false},
      {u"RecordTroisConst", {{32, mpsER}}, 32, 0, false},
      {u"RecordQuatreConst", {{32, mpsE}}, 32, 0, false},
      {u"EnsembleConst", {{32, mpsE}}, 32, 0, false},
      {u"RecordTroisValeur", {{32, mpsER}}, 32, 0, false},
      {u"CinqEntiers", {{32, mpsE}, {40, mpsE}, {48, mpsE}, {56, mpsE}, {64, mpsE}}, 48, 0, false},
      {u"SixEntiers",
       {{32, mpsE}, {40, mpsE}, {48, mpsE}, {56, mpsE}, {64, mpsE}, {72, mpsE}},
       64,
       0,
       false},
      // The open array takes positions 1 and 2: the double is argument 3.
      {u"Ouvert", {{32, mpsE}, {48, mpsE}}, 32, 8, false},
      {u"Modifier", {{32, mpsE}}, 32, 0, false},
      // 16 bytes in one position: by address.
      {u"Point", {{32, mpsER}}, 32, 0, false},
  };
  TRef<TInfoServiceInvocable> service = InfoServiceInvocableDe<IDisposition>();
  // The three IInterface methods plus one per table row, so a method added to IDisposition without
  // a row makes this fail.
  ASSERT_EQ(service->GetNombreMethodes(), 3 + static_cast<std::int32_t>(std::size(table)));
  for (const TypeCasMethode& cas : table) {
    SCOPED_TRACE(std::string(cas.Nom.begin(), cas.Nom.end()));
    TInfoMethodeServiceInvocable* methode = service->GetMethodeParNom(cas.Nom);
    ASSERT_NE(methode, nullptr);
    ASSERT_EQ(methode->GetNombreParametres(), static_cast<std::int32_t>(cas.Parametres.size()));
    for (std::size_t i = 0; i < cas.Parametres.size(); ++i) {
      TInfoParametreServiceInvocable* info =
          methode->GetInfoParametre(static_cast<std::int32_t>(i));
      EXPECT_EQ(info->GetOffset(), cas.Parametres[i].Offset) << i;
      EXPECT_EQ(info->GetModes(), cas.Parametres[i].Modes) << i;
    }
    EXPECT_EQ(methode->GetTaillePile(), cas.TaillePile);
    EXPECT_EQ(methode->GetMasqueSse(), cas.MasqueSse);
    EXPECT_EQ(methode->GetOffsetInterface(), 24);
    // Reel keeps its result in a register, and its result entry has offset 0. Texte's string
    // result instead takes the hidden position 1 at offset 32.
    EXPECT_EQ(methode->ResultatDansRegistre(), cas.ResultatDansRegistre);
  }
  TInfoMethodeServiceInvocable* reel = service->GetMethodeParNom(u"Reel");
  EXPECT_TRUE(reel->GetAvecValeurRetour());
  EXPECT_EQ(reel->GetInfoParametre(0)->GetNom(), u"Result");
  EXPECT_EQ(reel->GetInfoParametre(0)->GetModesAPriori(), mpsSR);
  // The declared modes, before the layout: const records by reference, a
  // const set under the 32-bit rules.
  EXPECT_EQ(service->GetMethodeParNom(u"RecordQuatreConst")->GetInfoParametre(0)->GetModesAPriori(),
            mpsER);
  // The a priori modes differ from the final ones: declared by reference, the 4-byte record and
  // the set end up passed by value (mpsE) in the table above.
  EXPECT_EQ(service->GetMethodeParNom(u"EnsembleConst")->GetInfoParametre(0)->GetModesAPriori(),
            mpsER | mpsRegles32En64);
  // The open array's serializer exposes two sub-parameters, the address and the last index, which
  // is why it takes two positions.
  EXPECT_EQ(service->GetMethodeParNom(u"Ouvert")->GetInfoParametre(0)->GetNombreParametres(), 2);
}

TEST(InfoServiceInvocableAuto, DispositionHoteGardee) {
#if defined(_WIN64)
  // Under _WIN64 the host and framework layouts coincide, so there is nothing separate to check.
  GTEST_SKIP() << "the host layout is System V's only where the compiler follows System V";
#endif
  TRef<TInfoServiceInvocable> service = InfoServiceInvocableDe<IDisposition>();
  using namespace registres_x64;
  // double in, int32 out: the interface in RDI, the double in XMM0, the
  // result in RAX.
  const TypeDispositionMethode& reel = service->GetMethodeParNom(u"Reel")->GetDispositionHote();
  // System V numbers its registers per class: the interface takes the first integer register (RDI)
  // and the double the first SSE register (XMM0), with no shared position count as on Windows.
  ASSERT_EQ(reel.Emplacements.size(), 2u);
  EXPECT_EQ(reel.Emplacements[0], (TypeEmplacement{TypeGenreEmplacement::geRegistreEntier, RDI}));
  EXPECT_EQ(reel.Emplacements[1], (TypeEmplacement{TypeGenreEmplacement::geRegistreSse, 0}));
  EXPECT_TRUE(reel.ResultatDansRegistre);
  ASSERT_EQ(reel.EmplacementsResultat.size(), 1u);
  EXPECT_EQ(reel.EmplacementsResultat[0],
            (TypeEmplacement{TypeGenreEmplacement::geRegistreEntier, RAX}));
  // A string comes back through a hidden address, in RDI before the
  // interface.
  const TypeDispositionMethode& texte = service->GetMethodeParNom(u"Texte")->GetDispositionHote();
  EXPECT_FALSE(texte.ResultatDansRegistre);
  ASSERT_EQ(texte.Emplacements.size(), 2u);
  // Emplacements[0] is the interface, moved to RSI because the hidden result address takes RDI.
  EXPECT_EQ(texte.Emplacements[0], (TypeEmplacement{TypeGenreEmplacement::geRegistreEntier, RSI}));
  EXPECT_EQ(texte.Emplacements[1], (TypeEmplacement{TypeGenreEmplacement::geRegistreEntier, RDI}));
  // A record of a double and an integer: one SSE piece and one INTEGER
  // piece, where the Windows numbers pass it by address.
  const TypeDispositionMethode& point = service->GetMethodeParNom(u"Point")->GetDispositionHote();
  // Entry 0 is the interface in RDI; the 16-byte record then splits into its double in XMM0 and
  // its integer in the next integer register, RSI.
  ASSERT_EQ(point.Emplacements.size(), 3u);
  EXPECT_EQ(point.Emplacements[1], (TypeEmplacement{TypeGenreEmplacement::geRegistreSse, 0}));
  EXPECT_EQ(point.Emplacements[2], (TypeEmplacement{TypeGenreEmplacement::geRegistreEntier, RSI}));
}

TEST(InfoServiceInvocableAuto, CheminDansLesSousParametresDUnTableau) {
  TRef<TInfoServiceInvocable> service = InfoServiceInvocableDe<IDisposition>();
  TInfoMethodeServiceInvocable* ouvert = service->GetMethodeParNom(u"Ouvert");
  TypeListeInfoParametresServiceInvocable elements;
  // The sub-parameters of the open-array parameter are filled into elements, giving paths relative
  // to that parameter.
  Convertir<ISerialisateurAvecSousParametres>(ouvert->GetInfoParametre(0)->GetSerialisateur().Get())
      ->GetInfoSousParametres(elements);
  EXPECT_EQ(elements.GetCheminParametre(u"Elements.@Indice"), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(elements.GetCheminParametre(u"Elements"), (std::vector<std::int32_t>{0}));
  // A method-level path adds the parameter's index (0) in front of the relative path {1}. The
  // lower-case "avaleurs" still resolves.
  EXPECT_EQ(ouvert->GetParametres().GetCheminParametre(u"avaleurs.Elements.@Indice"),
            (std::vector<std::int32_t>{0, 1}));
}

TEST(InfoServiceInvocableAuto, MethodesDesParentsDAbord) {
  TRef<TInfoServiceInvocable> service = InfoServiceInvocableDe<IComplet>();
  // Seven methods: the three IInterface slots, the inherited Prendre, then IComplet's three own.
  // Parents' methods come before a derived interface's.
  ASSERT_EQ(service->GetNombreMethodes(), 7);
  const char16_t* noms[] = {u"Prendre", u"Decrire", u"Trouver", u"Remplir"};
  for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ(service->GetMethode(3 + i)->GetNom(), noms[i]);
  // The name is found whatever its case; an unknown one is not.
  EXPECT_EQ(service->GetMethodeParNom(u"tROUVER"), service->GetMethode(5));
  EXPECT_EQ(service->GetMethodeParNom(u"Absente"), nullptr);
}

TEST(InfoServiceInvocableAuto, ModesDesFormesDeParametres) {
  TRef<TInfoServiceInvocable> service = InfoServiceInvocableDe<IComplet>();
  struct TypeCas {
    std::u16string Methode;
    std::int32_t Indice;
    TypeModesParametre ModesAPriori;
    TypeModesParametre Modes;
  };
  // Each row compares the declared modes with the modes after layout. Only the one-byte const set
  // changes: declared by reference under the 32-bit rules, it ends up passed by value.
  const TypeCas table[] = {
      {u"Decrire", 0, mpsSR, mpsSR},                   // a string result
      {u"Decrire", 1, mpsER, mpsER},                   // const record of 56 bytes
      {u"Decrire", 2, mpsE, mpsE},                     // const open array
      {u"Decrire", 3, mpsSR, mpsSR},                   // out
      {u"Trouver", 0, mpsSR, mpsSR},                   // an interface result
      {u"Trouver", 1, mpsE, mpsE},                     // interface by value
      {u"Trouver", 2, mpsESR, mpsESR},                 // var GUID
      {u"Trouver", 3, mpsER | mpsRegles32En64, mpsE},  // const set of one byte
      {u"Trouver", 4, mpsE, mpsE},                     // object
      {u"Remplir", 0, mpsESR, mpsESR},                 // var dynamic array
      {u"Remplir", 1, mpsE, mpsE},                     // open array, not const
      {u"Remplir", 2, mpsE, mpsE},                     // 64-bit integer
      {u"Remplir", 3, mpsE, mpsE},                     // Boolean
      {u"Remplir", 4, mpsE, mpsE},                     // float
  };
  for (const TypeCas& cas : table) {
    TInfoParametreServiceInvocable* info =
        service->GetMethodeParNom(cas.Methode)->GetInfoParametre(cas.Indice);
    SCOPED_TRACE(std::string(info->GetNom().begin(), info->GetNom().end()));
    EXPECT_EQ(info->GetModesAPriori(), cas.ModesAPriori);
    EXPECT_EQ(info->GetModes(), cas.Modes);
  }
  // The interface result is managed: a hidden argument, not a register.
  TInfoMethodeServiceInvocable* trouver = service->GetMethodeParNom(u"Trouver");
  EXPECT_FALSE(trouver->ResultatDansRegistre());
  EXPECT_EQ(trouver->GetInfoParametre(0)->GetOffset(), 32);
  // Remplir: positions 1 (table), 2-3 (open array), 4, 5, 6: the float is
  // not among the register arguments.
  TInfoMethodeServiceInvocable* remplir = service->GetMethodeParNom(u"Remplir");
  // Positions 1 to 6 are taken by the table, the open array (two), the 64-bit integer, the Boolean
  // and the float, so the float's offset is 24 + 8 × 6 = 72.
  EXPECT_EQ(remplir->GetInfoParametre(4)->GetOffset(), 72);
  // The float is at position 6, past the four register positions, so no SSE bit is set. Seven
  // positions round up to a 64-byte stack.
  EXPECT_EQ(remplir->GetMasqueSse(), 0);
  EXPECT_EQ(remplir->GetTaillePile(), 64);
}

TEST(InfoServiceInvocableAuto, SansValeursSortantes) {
  // IUnEntier's only own parameter is an integer passed in, so it has no outgoing values under
  // either setting.
  TRef<TInfoServiceInvocable> unEntier = InfoServiceInvocableDe<IUnEntier>();
  EXPECT_TRUE(unEntier->SansValeursSortantes(true));
  EXPECT_TRUE(unEntier->SansValeursSortantes(false));
  // Results and out parameters are outgoing values either way.
  TRef<TInfoServiceInvocable> disposition = InfoServiceInvocableDe<IDisposition>();
  EXPECT_FALSE(disposition->SansValeursSortantes(false));
  // A var parameter is accepted unless strict: a service whose one method
  // takes Remplir's var table and open array.
  TRef<TInfoServiceInvocable> complet = InfoServiceInvocableDe<IComplet>();
  TInfoMethodeServiceInvocable* remplir = complet->GetMethodeParNom(u"Remplir");
  // A one-method service is built by hand from Remplir's first two parameters: the var table
  // (mpsESR) and the open array.
  TRef<TInfoServiceInvocable> seul = Nouveau<TInfoServiceInvocable>();
  seul->SetNombreMethodes(1);
  TInfoMethodeServiceInvocable* copie = seul->GetMethode(0);
  copie->CreerInfoParametres(2);
  for (std::int32_t i = 0; i < 2; ++i) {
    TInfoParametreServiceInvocable* source = remplir->GetInfoParametre(i);
    copie->GetInfoParametre(i)->SetSerialisateur(source->GetSerialisateur());
    copie->GetInfoParametre(i)->SetModesAPriori(source->GetModesAPriori());
  }
  // The layout must be computed after the serializers and a priori modes are set; the final modes
  // that SansValeursSortantes reads come from it.
  copie->CalculerDisposition();
  // The var table is in-out: non-strict accepts it, strict treats it as an outgoing value.
  EXPECT_TRUE(seul->SansValeursSortantes(false));
  EXPECT_FALSE(seul->SansValeursSortantes(true));
}

TEST(InfoServiceInvocable, SetNombreMethodesLibereEtCree) {
  TRef<TInfoServiceInvocable> service = InfoServiceInvocableDe<IDisposition>();
  // Shrinking keeps the first methods, so slot 4 is still Texte, the second of IDisposition's own
  // methods.
  service->SetNombreMethodes(5);
  ASSERT_EQ(service->GetNombreMethodes(), 5);
  EXPECT_EQ(service->GetMethode(4)->GetNom(), u"Texte");
  service->SetNombreMethodes(7);
  EXPECT_EQ(service->GetMethode(4)->GetNom(), u"Texte");
  // Growing keeps the existing methods and appends empty ones, with no name and no parameters.
  EXPECT_EQ(service->GetMethode(6)->GetNom(), u"");
  EXPECT_EQ(service->GetMethode(6)->GetNombreParametres(), 0);
  // A negative count raises before anything is freed or created, so the seven methods stay.
  EXPECT_THROW(service->SetNombreMethodes(-1), EArgumentInvalide);
  EXPECT_EQ(service->GetNombreMethodes(), 7);
}

TEST(InfoMethodeServiceInvocable, DispositionRefuseUnParametreSansSerialisateur) {
  TRef<TInfoServiceInvocable> service = InfoServiceInvocableDe<IUnEntier>();
  TInfoMethodeServiceInvocable* methode = service->GetMethode(3);
  // Replaces Prendre's parameter with a fresh entry that has no serializer, so the layout has
  // nothing to size it with.
  methode->CreerInfoParametres(1);
  EXPECT_THROW(methode->CalculerDisposition(), Exception);
  // Nothing changed.
  EXPECT_EQ(methode->GetInfoParametre(0)->GetOffset(), 32);
  EXPECT_EQ(methode->GetTaillePile(), 32);
}

// A record that holds a string, and one that holds it inside another.
struct TypeAvecTexte {
  // A string field makes the record unusable wherever std::u16string is forbidden.
  std::int32_t Code;
  std::u16string Texte;
};
KV_DECRIRE_RECORD(TypeAvecTexte, KV_CHAMP(Code), KV_CHAMP(Texte));
struct TypeEnveloppe {
  // The forbidden string is two levels down here: inside a record that is an element of a fixed
  // array.
  TypeAvecTexte Interieur[2];
};
KV_DECRIRE_RECORD(TypeEnveloppe, KV_CHAMP(Interieur));

TEST(CreerSerialisateur, TypeInterditJusqueDansLesParties) {
  // CreerSerialisateur takes a list of forbidden types as its second argument. Each type below
  // contains std::u16string either directly, as a field, inside an array of records, or as the
  // elements of a dynamic array, and each must be refused with the same message.
  const TInfoType* interdits[] = {&InfoTypeDe<std::u16string>()};
  for (const TInfoType* type :
       {&InfoTypeDe<std::u16string>(), &InfoTypeDe<TypeAvecTexte>(), &InfoTypeDe<TypeEnveloppe>(),
        &InfoTypeDe<TTableauDynamique<std::u16string>>()}) {
    try {
      CreerSerialisateur(*type, interdits);
      ADD_FAILURE() << "type accepté";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"Type interdit dans une structure de ce genre");
    }
  }
  // A record without a string passes the same check, and with no forbidden list the string record
  // is accepted.
  EXPECT_TRUE(CreerSerialisateur(InfoTypeDe<TypePoint>(), interdits));
  EXPECT_TRUE(CreerSerialisateur(InfoTypeDe<TypeAvecTexte>()));
}

TEST(CreerSerialisateur, GenresEtTailles) {
  struct TypeCas {
    const TInfoType* Type;
    std::u16string Classe;
    std::int32_t Taille;
    std::int32_t Alignement;
  };
  // Each row gives the serializer class chosen for the type and the size and alignment it reports.
  // A fixed array of three int16 gives 3 × 2 = 6 bytes with element alignment 2, and a three-byte
  // record keeps size 3 and alignment 1.
  const TypeCas table[] = {
      {&InfoTypeDe<std::int16_t>(), u"TSerialisateurParametreRaw", 2, 2},
      {&InfoTypeDe<bool>(), u"TSerialisateurParametreRaw", 1, 1},
      {&InfoTypeDe<float>(), u"TSerialisateurParametreFlottant", 4, 4},
      {&InfoTypeDe<double>(), u"TSerialisateurParametreFlottant", 8, 8},
      {&InfoTypeDe<TypeLettres>(), u"TSerialisateurParametreRaw", 4, 1},
      {&InfoTypeDe<TGUID>(), u"TSerialisateurParametreRaw", 16, 4},
      {&InfoTypeDe<std::int64_t>(), u"TSerialisateurParametreRaw", 8, 8},
      {&InfoTypeDe<std::u16string>(), u"TSerialisateurParametreString",
       static_cast<std::int32_t>(sizeof(std::u16string)),
       static_cast<std::int32_t>(alignof(std::u16string))},
      {&InfoTypeDe<TObjetEssai*>(), u"TSerialisateurParametreObject", 8, 8},
      {&InfoTypeDe<TRef<IUnEntier>>(), u"TSerialisateurParametreInterface", 8, 8},
      {&InfoTypeDe<TTableauDynamique<TypeTrois>>(), u"TSerialisateurParametreTableauDynamique", 8,
       8},
      {&InfoTypeDe<std::int16_t[3]>(), u"TSerialisateurParametreTableauTailleFixe", 6, 2},
      {&InfoTypeDe<TypeFiche>(), u"TSerialisateurParametreRecord",
       static_cast<std::int32_t>(sizeof(TypeFiche)), 8},
      {&InfoTypeDe<TypeTrois>(), u"TSerialisateurParametreRecord", 3, 1},
  };
  for (const TypeCas& cas : table) {
    SCOPED_TRACE(std::string(cas.Classe.begin(), cas.Classe.end()));
    TRef<ISerialisateurParametre> serialisateur = CreerSerialisateur(*cas.Type);
    ASSERT_TRUE(serialisateur);
    // The class is identified by the name in its meta-information, reached through
    // IAvecMetaInfoClasse.
    EXPECT_EQ(Convertir<IAvecMetaInfoClasse>(serialisateur.Get())
                  ->GetMetaInfoClasse()
                  ->GetClasse()
                  ->GetNom(),
              cas.Classe);
    EXPECT_EQ(serialisateur->GetTaille(), cas.Taille);
    EXPECT_EQ(serialisateur->GetAlignement(), cas.Alignement);
  }
  // The record's fields keep the C++ offsets.
  auto record = Convertir<ISerialisateurAvecSousParametres>(
      CreerSerialisateur(InfoTypeDe<TypeFiche>()).Get());
  TypeListeInfoParametresServiceInvocable champs;
  record->GetInfoSousParametres(champs);
  // The record serializer lists one sub-parameter per field; the offsets of fields 3 and 4 must
  // equal offsetof on the C++ struct.
  ASSERT_EQ(champs.GetNombre(), 5);
  EXPECT_EQ(champs.GetInfoParametre(3)->GetNom(), u"Notes");
  EXPECT_EQ(champs.GetInfoParametre(3)->GetOffset(),
            static_cast<std::int32_t>(offsetof(TypeFiche, Notes)));
  EXPECT_EQ(champs.GetInfoParametre(4)->GetOffset(),
            static_cast<std::int32_t>(offsetof(TypeFiche, Codes)));
}

// Type information made by hand, as another source of descriptions might
// give it, with what the builder cannot use.
const TInfoType& TypeInconnu() {
  // A type kind outside the enumeration's named values, so the builder has no serializer for it.
  static constexpr TInfoType info{static_cast<TypeGenreType>(200)};
  return info;
}
const TInfoType& TypeEntier() { return InfoTypeDe<std::int32_t>(); }

TEST(InfoServiceInvocableAuto, SansRtti) {
  // Three parameter lists: one with no type function, one whose type has that unknown kind, and
  // one valid integer.
  static constexpr TypeInfoParametre sansType[] = {{u"AValeur", 0, nullptr}};
  static constexpr TypeInfoParametre typeInconnu[] = {{u"AValeur", 0, &TypeInconnu}};
  static constexpr TypeInfoParametre entier[] = {{u"AValeur", 0, &TypeEntier}};
  struct TypeCas {
    TypeInfoMethode Methode;
    std::u16string Message;
  };
  // Each case gives a method name, its slot, a result type (nullptr for none) and the parameters.
  // The first three blame the named parameter, with the result reported as Result. A slot other
  // than 3 (the slot right after IInterface's three) is reported against the whole interface.
  const TypeCas table[] = {
      {{u"Lire", 3, nullptr, sansType},
       u"Le paramètre AValeur de la méthode Lire de l'interface IFaite n'a pas de RTTI"},
      {{u"Lire", 3, nullptr, typeInconnu},
       u"Le paramètre AValeur de la méthode Lire de l'interface IFaite n'a pas de RTTI"},
      {{u"Lire", 3, &TypeInconnu, entier},
       u"Le paramètre Result de la méthode Lire de l'interface IFaite n'a pas de RTTI"},
      // Not in the slot after IInterface's three.
      {{u"Lire", 5, nullptr, entier}, u"L'interface IFaite n'a pas de RTTI."},
  };
  for (const TypeCas& cas : table) {
    // A one-method interface built by hand, deriving from IInterface and rebuilt for each case
    // around that case's method.
    const TInfoTypeInterface interface {
      {TypeGenreType::gtInterface}, GuidLitteral("{3C1E7A52-8D44-4B0F-A1C2-5E6F7A8B9C20}"),
          u"IFaite", &InfoTypeInterfaceDe<IInterface>(), std::span(&cas.Methode, 1), nullptr
    };
    try {
      // The constructor itself must raise; reaching the next line means the description was
      // accepted.
      Nouveau<TInfoServiceInvocableAuto>(interface);
      ADD_FAILURE() << "description construite";
    } catch (const EInterfaceRTTIException& e) {
      EXPECT_EQ(e.Message(), cas.Message);
    }
  }
}

}  // namespace
}  // namespace kv::test
