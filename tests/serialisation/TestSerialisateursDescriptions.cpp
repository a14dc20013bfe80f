// Descriptions of the serializers and of their parameters: written and read
// back in each format, laid out, traced, replaced, followed by paths; and the
// serialisable objects and instantiators they rest on.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Fabriques.h"
#include "objets/DescriptionType.h"
#include "objets/SingletonMetaInfo.h"
#include "serialisation/EntreeDispositionParametre.h"
#include "serialisation/I_InstanciateurObjetSerialisable.h"
#include "serialisation/InfoCouplageParametresServiceInvocable.h"

namespace kv::test {
namespace {

const TypeClasseFormatSerialisation Tout = &TFSTout::Classe();
const TypeClasseFormatSerialisation GeneriqueV1 = &TFSSerialisationGeneriqueV1::Classe();
constexpr TGUID GuidAutre = GuidLitteral("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");

std::u16string NomClasse(ISerialisateurParametre* ASerialisateur) {
  return std::u16string(
      Convertir<IAvecMetaInfoClasse>(ASerialisateur)->GetMetaInfoClasse()->GetClasse()->GetNom());
}

// Each pair is a size and its expected rounding. Sizes up to 8 round up to the next power of two:
// 0 gives 1, 3 gives 4 and 5 gives 8. Sizes above 8 come back unchanged, so 9 stays 9 and 12 stays
// 12.
TEST(ArrondirTaille, PuissanceDeDeuxJusquAHuit) {
  const std::pair<std::int32_t, std::int32_t> table[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {4, 4},
                                                         {5, 8}, {7, 8}, {8, 8}, {9, 9}, {12, 12}};
  for (const auto& [taille, arrondie] : table) {
    EXPECT_EQ(ArrondirTaille(taille), arrondie) << taille;
  }
}

// Each kind of serializer, its description written and read back in both
// formats: the copy answers as the original (except what the compact format
// drops) and reads values the original wrote.
struct TypeCasDescription {
  // The name shown for the case in the test output. INSTANTIATE_TEST_SUITE_P turns it into a test
  // name, so it must contain only letters, digits or underscores.
  std::string Nom;
  // Builds a fresh serializer on each call, so each test gets its own original and shares nothing
  // with the other tests.
  std::function<TypeSerialisateur()> Creer;
  // What the compact format changes: size and alignment expected after it,
  // -1 for the original's.
  std::int32_t TailleV1 = -1;
  // Set only for the cases whose compact copy differs. "RecordCompacte" becomes 8 and 4 because
  // the compact copy lays it out naturally. "TableauTailleFixe" becomes size 0 because the compact
  // format does not keep the element count.
  std::int32_t AlignementV1 = -1;
};

std::vector<TypeCasDescription> TousLesCasDescription() {
  return {
      {"Raw3", [] { return Raw(3); }, 4, 4},
      {"Raw16Aligne4", [] { return Raw(16, 4); }, 16, 16},
      {"Flottant8", [] { return Flottant(8); }},
      {"Chaine", [] { return Chaine(); }},
      {"Interface", [] { return InterfaceExemple(); }},
      {"Objet", [] { return Objet(); }},
      {"Record", [] { return SerialisateurRiche(); }},
      {"RecordImbrique", [] { return SerialisateurImbrique(); }},
      {"RecordCompacte",
       [] {
         // A one-byte field at 0 and a 32-bit field at 1 make a packed record of 5 bytes. In the
         // compact format it comes back with the natural layout, size 8 and alignment 4.
         return Enregistrement(5, {{u"A", 0, Raw(1)}, {u"B", 1, Raw(4)}});
       },
       8, 4},
      {"TableauDynamique", [] { return Dynamique(SerialisateurSimple()); }},
      {"TableauOuvert", [] { return Ouvert(Chaine()); }},
      {"TableauTailleFixe", [] { return Fixe(3, Raw(2)); }, 0, 2},
      {"TableauDeTableaux", [] { return Dynamique(Fixe(2, Dynamique(Chaine()))); }},
  };
}

class Description : public ::testing::TestWithParam<TypeCasDescription> {};

// Round trip in the full format. Only the class name is compared, not the identity: the copy must
// be a new object that answers every query as the original does.
TEST_P(Description, RelueParIFSTout) {
  TypeSerialisateur original = GetParam().Creer();
  // Writes the original's description in the full format and builds a new serializer from what it
  // reads back.
  TypeSerialisateur copie = CopieParDescription(original.Get(), Tout);
  EXPECT_NE(copie.Get(), original.Get());
  EXPECT_EQ(NomClasse(copie.Get()), NomClasse(original.Get()));
  EXPECT_EQ(copie->GetTaille(), original->GetTaille());
  EXPECT_EQ(copie->GetAlignement(), original->GetAlignement());
  EXPECT_EQ(copie->GetEstGere(), original->GetEstGere());
  EXPECT_EQ(copie->GetEstFlottant(), original->GetEstFlottant());
  EXPECT_EQ(copie->GetNombreParametres(), original->GetNombreParametres());
  EXPECT_TRUE(copie->EstCompatibleAvec(original.Get()));
  // A value written through the original reads back through the copy.
  TConteneurParametre* ecrit = original->CreerConteneur(u"V");
  TFluxMemoire flux;
  {
    auto ecrivain = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfEcriture);
    original->SerialiserValeur(ecrit, *ecrivain, Tout, false);
    // The sentinel written after the value must be the very next thing the copy's reader finds.
    // This checks that reading used exactly as many bytes as writing.
    ecrivain->EcrireEntier(Sentinelle);
  }
  // The written value is freed before reading starts. The copy's container at 97 therefore holds
  // only what was read from the stream.
  original->LibererConteneur(ecrit, true);
  // Rewinds the memory stream. It was filled inside the block above, whose writer no longer exists
  // at this point.
  flux.SetPosition(0);
  TConteneurParametre* lu = copie->CreerConteneur(u"V");
  auto lecteur = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture);
  copie->DeserialiserValeur(lu, *lecteur, Tout, false);
  EXPECT_EQ(lecteur->LireEntier(), Sentinelle);
  copie->LibererConteneur(lu, true);
}

// Round trip in the compact format. Size and alignment may change there, so they are checked
// against the case's V1 expectations rather than against the original.
TEST_P(Description, RelueParIFSSerialisationGeneriqueV1) {
  TypeSerialisateur original = GetParam().Creer();
  TypeSerialisateur copie = CopieParDescription(original.Get(), GeneriqueV1);
  EXPECT_EQ(NomClasse(copie.Get()), NomClasse(original.Get()));
  // A V1 value of -1, the default, means the compact format keeps the original's size. The same
  // rule applies to alignment on the next statement.
  const std::int32_t taille =
      GetParam().TailleV1 >= 0 ? GetParam().TailleV1 : original->GetTaille();
  const std::int32_t alignement =
      GetParam().AlignementV1 >= 0 ? GetParam().AlignementV1 : original->GetAlignement();
  EXPECT_EQ(copie->GetTaille(), taille);
  EXPECT_EQ(copie->GetAlignement(), alignement);
  EXPECT_EQ(copie->GetEstGere(), original->GetEstGere());
}

// Checks the shape of every trace. It opens with the class element, and its elements nest
// properly.
TEST_P(Description, TraceCommenceParClasse) {
  TypeSerialisateur serialisateur = GetParam().Creer();
  auto trace = Nouveau<TFormateurTrace>();
  Convertir<IFSPourTrace>(serialisateur.Get())->SerialiserPourTrace(*trace, Tout);
  ASSERT_GE(trace->Lignes.size(), 3u);
  EXPECT_EQ(trace->Lignes[0], u"<Classe>");
  EXPECT_EQ(trace->Lignes[1], u"s:" + NomClasse(serialisateur.Get()));
  EXPECT_EQ(trace->Lignes[2], u"</>");
  // Depth rule: "</>" closes an element, and any other line starting with "<" opens one. Value
  // lines such as "s:..." leave the depth alone. The depth must never go below zero and must be
  // back to zero at the end.
  std::int32_t profondeur = 0;
  for (const std::u16string& ligne : trace->Lignes) {
    if (ligne == u"</>") {
      --profondeur;
    } else if (ligne.starts_with(u"<")) {
      ++profondeur;
    }
    ASSERT_GE(profondeur, 0);
  }
  EXPECT_EQ(profondeur, 0) << "every element closed";
}

INSTANTIATE_TEST_SUITE_P(Serialisateurs, Description, ::testing::ValuesIn(TousLesCasDescription()),
                         [](const auto& AInfo) { return AInfo.param.Nom; });

TEST(Description, TracesDetaillees) {
  auto trace = Nouveau<TFormateurTrace>();
  // Raw(3) reports its useful size 3 and its rounded size 4, which is ArrondirTaille(3). Its
  // alignment stays 3, so alignment is not rounded the way size is.
  Convertir<IFSPourTrace>(Raw(3).Get())->SerialiserPourTrace(*trace, Tout);
  EXPECT_EQ(trace->Tout(),
            u"<Classe> s:TSerialisateurParametreRaw </> <TailleUtile> i:3 </> <Taille> i:4 </> "
            u"<Alignement> i:3 </>");
  trace->Lignes.clear();
  // A fixed array writes its sub-parameter descriptions "Elements" and "Elements.@Indice" as
  // nested parameter descriptions. Its element count comes last.
  Convertir<IFSPourTrace>(Fixe(2, Raw(1)).Get())->SerialiserPourTrace(*trace, Tout);
  const std::u16string tableau = trace->Tout();
  EXPECT_TRUE(
      tableau.starts_with(u"<Classe> s:TSerialisateurParametreTableauTailleFixe </> "
                          u"<SousParametreElements> <Classe> "
                          u"s:TInfoParametreServiceInvocable </> <Nom> s:Elements </>"))
      << std::string(tableau.begin(), tableau.end());
  EXPECT_TRUE(tableau.ends_with(u"<NombreElements> i:2 </>"));
  EXPECT_NE(tableau.find(u"<SousParametreIndices> <Classe> s:TInfoParametreServiceInvocable </> "
                         u"<Nom> s:Elements.@Indice </>"),
            std::u16string::npos);
}

// The element count survives only the full format. Read back from the compact format, the same
// array has 0 elements.
TEST(Description, TableauTailleFixeGardeSonNombreParIFSToutSeulement) {
  auto tableau = Fixe(5, Raw(4));
  EXPECT_EQ(dynamic_cast<TSerialisateurParametreTableauTailleFixe&>(
                *CopieParDescription(tableau.Get(), Tout))
                .GetNombreElements(),
            5);
  EXPECT_EQ(dynamic_cast<TSerialisateurParametreTableauTailleFixe&>(
                *CopieParDescription(tableau.Get(), GeneriqueV1))
                .GetNombreElements(),
            0);
}

// Records: compactness and layout.

TEST(Record, CompactageDetecte) {
  // One case per layout. It gives where the 32-bit field B sits, the record's total size, and
  // whether the record must be seen as packed and with which alignment.
  struct TypeCas {
    std::int32_t OffsetB;
    std::int32_t Taille;
    bool Compacte;
    std::int32_t Alignement;
  };
  // { a: byte; b: 32-bit } with b at 4 (natural) or at 1 (packed); a record
  // whose fields never sit where the two layouts part stays not packed.
  for (const TypeCas& cas : {TypeCas{4, 8, false, 4}, TypeCas{1, 5, true, 1}}) {
    auto record =
        Enregistrement(static_cast<std::size_t>(cas.Taille),
                       {{u"A", 0, Raw(1)}, {u"B", static_cast<std::size_t>(cas.OffsetB), Raw(4)}});
    EXPECT_EQ(record->GetCompacte(), cas.Compacte) << cas.OffsetB;
    EXPECT_EQ(record->GetAlignement(), cas.Alignement);
  }
  // Two 32-bit fields back to back sit at the same offsets in both layouts, so nothing shows
  // packing.
  EXPECT_FALSE(Enregistrement(8, {{u"A", 0, Raw(4)}, {u"B", 4, Raw(4)}})->GetCompacte());
  // Only the end tells: { b: 32-bit; a: byte } of 5 bytes is packed.
  EXPECT_TRUE(Enregistrement(5, {{u"B", 0, Raw(4)}, {u"A", 4, Raw(1)}})->GetCompacte());
  // The same fields in an 8-byte record include the trailing padding of the natural layout, so the
  // record is not packed.
  EXPECT_FALSE(Enregistrement(8, {{u"B", 0, Raw(4)}, {u"A", 4, Raw(1)}})->GetCompacte());
}

// A packed record copied in the full format keeps its layout: B stays at offset 1 and the size
// stays 5. Copied in the compact format it is laid out again naturally, with B at 4 and size 8.
TEST(Record, RelueEnGeneriqueV1DisposeeNaturellement) {
  auto compacte = Enregistrement(5, {{u"A", 0, Raw(1)}, {u"B", 1, Raw(4)}});
  TypeSerialisateur tout = CopieParDescription(compacte.Get(), Tout);
  auto& copieTout = dynamic_cast<TSerialisateurParametreRecord&>(*tout);
  EXPECT_TRUE(copieTout.GetCompacte());
  EXPECT_EQ(copieTout.GetInfoChamp(1)->GetOffset(), 1);
  EXPECT_EQ(copieTout.GetTaille(), 5);
  TypeSerialisateur v1 = CopieParDescription(compacte.Get(), GeneriqueV1);
  auto& copieV1 = dynamic_cast<TSerialisateurParametreRecord&>(*v1);
  EXPECT_FALSE(copieV1.GetCompacte());
  EXPECT_EQ(copieV1.GetInfoChamp(1)->GetOffset(), 4);
  EXPECT_EQ(copieV1.GetTaille(), 8);
}

TEST(Record, DispositionDesChampsDUnRecordRelu) {
  // Read back, the rich record is laid out as the C++ compiler laid it out.
  TypeSerialisateur copie = CopieParDescription(SerialisateurRiche().Get(), Tout);
  // The copy's field offsets and size come from its own layout computation. Comparing them with
  // offsetof and sizeof ties that computation to the real C++ type.
  auto& record = dynamic_cast<TSerialisateurParametreRecord&>(*copie);
  EXPECT_EQ(record.GetInfoChamp(1)->GetOffset(),
            static_cast<std::int32_t>(offsetof(TypeRiche, Texte)));
  EXPECT_EQ(record.GetInfoChamp(4)->GetOffset(),
            static_cast<std::int32_t>(offsetof(TypeRiche, Objet)));
  EXPECT_EQ(record.GetTaille(), static_cast<std::int32_t>(sizeof(TypeRiche)));
  // A record without fields has alignment 0 and would take no byte, which C++
  // never makes: refused, without a division by zero.
  auto vide = Nouveau<TSerialisateurParametreRecord>();
  // With no fields there is nothing to take an alignment from, so the alignment stays 0.
  EXPECT_EQ(vide->GetAlignement(), 0);
  // CalculerDisposition must reject this record with EReadError rather than compute anything from
  // an alignment of 0.
  EXPECT_THROW(vide->CalculerDisposition(), EReadError);
}

TEST(Record, CompacteNeTientQueDesOctets) {
  // A packed record may hold raw values, and records or arrays of them...
  auto octets = Enregistrement(
      7, {{u"A", 0, Raw(1)},
          {u"B", 1, Enregistrement(6, {{u"C", 0, Raw(2)}, {u"D", 2, Fixe(2, Raw(2))}})}});
  // The nested record of 6 bytes starts at offset 1, so the outer record is packed. It still
  // copies with its size of 7 bytes.
  ASSERT_TRUE(octets->GetCompacte());
  EXPECT_EQ(CopieParDescription(octets.Get(), Tout)->GetTaille(), 7);
  // ...but a string or a pointer at an unaligned place is refused when read.
  const TypeSerialisateur nonAlignes[] = {Chaine(), InterfaceExemple(), Objet(), Dynamique(Raw(1))};
  for (const TypeSerialisateur& champ : nonAlignes) {
    auto record = Enregistrement(1 + static_cast<std::size_t>(champ->GetTaille()),
                                 {{u"A", 0, Raw(1)}, {u"S", 1, champ}});
    ASSERT_TRUE(record->GetCompacte());
    // Building the record is allowed, as the assertion above shows. The refusal comes only when
    // the description is read back.
    EXPECT_THROW(CopieParDescription(record.Get(), Tout), EReadError)
        << NomClasse(champ.Get()).size();
  }
}

TEST(Record, AlignementQuiNEstPasUnePuissanceDeDeuxRefuseAvecUneChaine) {
  // Raw alignments may be anything (3 for a 3-byte value); a record of them
  // reads back, but one that also holds a string would misplace it in an
  // array of such records.
  auto octets = Enregistrement(24, {{u"A", 0, Raw(12, 12)}, {u"B", 12, Raw(3)}});
  // The record takes its alignment from its most-aligned field: Raw(12, 12) gives 12, even though
  // 12 is not a power of two.
  EXPECT_EQ(CopieParDescription(octets.Get(), Tout)->GetAlignement(), 12);
  auto chaine = Enregistrement(48, {{u"A", 0, Raw(12, 12)}, {u"S", 16, Chaine()}});
  // The same alignment of 12, combined with a string field, is refused with EReadError when read
  // back.
  EXPECT_THROW(CopieParDescription(chaine.Get(), Tout), EReadError);
}

// Replacing a parameter's serializer.

TEST(InfoParametre, RemplacementDeSerialisateur) {
  auto info = Construire<TInfoParametreServiceInvocable>();
  // SetSerialisateur checks compatibility only against a serializer already present. With none
  // present, any serializer is accepted.
  info->SetSerialisateur(Raw(4, 4));  // a first assignment is never refused
  TypeSerialisateur present = info->GetSerialisateur();
  try {
    // Raw(4, 2) has the same size but a different alignment, so the replacement must throw.
    info->SetSerialisateur(Raw(4, 2));
    ADD_FAILURE() << "an incompatible serializer was accepted";
  } catch (const Exception& AErreur) {
    EXPECT_EQ(AErreur.Message(), u"Les types sérialisateurs de paramètres sont incompatibles.");
  }
  // After a refused replacement, the parameter still holds the exact same serializer object.
  EXPECT_EQ(info->GetSerialisateur().Get(), present.Get()) << "the present one is kept";
  info->SetSerialisateur(Flottant(4));  // same size and alignment, whatever the class
  EXPECT_TRUE(info->GetSerialisateur()->GetEstFlottant());
  // Assigning null clears the serializer. It makes the next assignment at 272 a first one again,
  // so that one is not checked.
  info->SetSerialisateur(nullptr);
  EXPECT_FALSE(info->GetSerialisateur());
  // Interfaces also need the same GUID.
  info->SetSerialisateur(InterfaceExemple());
  // Same class and same size, but a different GUID. That is enough for the replacement to be
  // refused.
  EXPECT_THROW(info->SetSerialisateur(Nouveau<TSerialisateurParametreInterface>(GuidAutre)),
               Exception);
  // An interface serializer with the same GUID replaces the present one without complaint.
  info->SetSerialisateur(InterfaceExemple());
  // The parameter description was made by Construire, so the test frees it explicitly.
  info->Liberer();
}

TEST(InfoParametre, ReponsesDeduitesDuSerialisateur) {
  struct TypeCas {
    TypeSerialisateur Serialisateur;
    std::int32_t TailleSurPile;
    bool Registre32;
    bool Registre64;
    bool RetourParRegistre;
  };
  // Every stack size in the table is a multiple of 8: sizes 1, 3 and 8 take 8, and size 12 takes
  // 16. Only the one- to three-byte values pass in a 32-bit register. The 3-byte record goes in
  // neither register and is not returned by register, while Raw(3) is.
  const TypeCas table[] = {
      {Raw(1), 8, true, true, true},
      {Raw(3), 8, true, true, true},  // occupies 4 bytes
      {Enregistrement(3, {{u"A", 0, Raw(1)}, {u"B", 1, Raw(1)}, {u"C", 2, Raw(1)}}), 8, true, false,
       false},
      {Raw(8), 8, false, true, true},
      {Raw(12), 16, false, false, false},
      {Chaine(), 32, false, false, false},
      {InterfaceExemple(), 8, false, true, false},
      {Ouvert(Raw(4)), 16, false, false, false},
  };
  auto info = Construire<TInfoParametreServiceInvocable>();
  for (const TypeCas& cas : table) {
    // Clearing first turns each assignment into a first one. Otherwise a serializer of a different
    // size would be refused as incompatible.
    info->SetSerialisateur(nullptr);
    info->SetSerialisateur(cas.Serialisateur);
    EXPECT_EQ(info->GetTailleSurPile(), cas.TailleSurPile) << cas.Serialisateur->GetTaille();
    EXPECT_EQ(info->GetPasseEnRegistre32(), cas.Registre32) << cas.Serialisateur->GetTaille();
    EXPECT_EQ(info->GetPasseEnRegistre64(), cas.Registre64) << cas.Serialisateur->GetTaille();
    EXPECT_EQ(info->GetRetourParRegistre(), cas.RetourParRegistre)
        << cas.Serialisateur->GetTaille();
  }
  info->SetSerialisateur(nullptr);
  info->SetSerialisateur(Flottant(8));
  info->SetModes(mpsEntrant);
  EXPECT_TRUE(info->GetEstFlottantEnRegistre());
  // Passed by reference, a floating-point value no longer counts as being in a floating-point
  // register.
  info->SetModes(mpsEntrant | mpsParReference);
  EXPECT_FALSE(info->GetEstFlottantEnRegistre());
  info->SetSerialisateur(nullptr);
  // Without a serializer, GetTaille throws an Exception rather than dereferencing null.
  EXPECT_THROW(info->GetTaille(), Exception) << "no serializer: refused, not a crash";
  info->Liberer();
}

// With NePasLibererLaValeur set, LibererValeur leaves the object alive but still clears the slot
// it was given.
TEST(InfoParametre, NePasLibererLaValeurRetientLesObjets) {
  auto info = Construire<TInfoParametreServiceInvocable>();
  info->SetSerialisateur(Objet());
  info->SetNePasLibererLaValeur(true);
  TObjetInterfacable* objet = Construire<TExempleCompte>(false);
  const int vivants = TExempleCompte::Vivants;
  TObjetInterfacable* place = objet;
  // The slot holds a copy of the object pointer. After the call the slot is null, while the test's
  // own pointer still reaches the live object that it frees at 329.
  info->LibererValeur(&place, true);
  EXPECT_EQ(TExempleCompte::Vivants, vivants);
  EXPECT_EQ(place, nullptr);
  objet->Liberer();
  info->Liberer();
}

TEST(InfoParametre, DescriptionsDansChaqueFormat) {
  auto info = Construire<TInfoParametreServiceInvocable>();
  info->SetNom(u"P");
  info->SetOffset(32);
  info->SetModesAPriori(mpsEntrant | mpsParReference);
  info->SetModes(mpsEntrant);
  info->SetSerialisateur(Raw(4));
  info->SetPlusieursParametres(true);
  struct TypeCas {
    std::function<void(IFormatter&)> Ecrire;
    std::u16string Attendu;
  };
  // Each entry pairs one writer of the description with its expected trace. Only the sub-parameter
  // form writes the offset as set, 32.
  const TypeCas table[] = {
      {[&](IFormatter& F) { info->Serialiser(F, Tout); }, u"s:P o:5 interface b:0 b:1"},
      {[&](IFormatter& F) { info->SerialiserGeneriqueV1(F, Tout); },
       u"s:P i:24 o:1 interface b:0 b:1"},
      {[&](IFormatter& F) { info->SerialiserSousParametre(F, Tout); },
       u"s:P i:32 o:1 interface b:0 b:1"},
  };
  for (const TypeCas& cas : table) {
    auto trace = Nouveau<TFormateurTrace>();
    cas.Ecrire(*trace);
    EXPECT_EQ(trace->Tout(), cas.Attendu);
  }
  auto trace = Nouveau<TFormateurTrace>();
  info->SerialiserPourTrace(*trace, Tout);
  EXPECT_EQ(trace->Tout(),
            u"<Classe> s:TInfoParametreServiceInvocable </> <Nom> s:P </> <Offset> i:32 </> "
            u"<ModesAPriori> <Mode> v1:0 </> <Mode> v1:2 </> </> "
            u"<Modes> <Mode> v1:0 </> </> <Serialisateur> <Classe> "
            u"s:TSerialisateurParametreRaw </> <TailleUtile> i:4 </> <Taille> i:4 </> "
            u"<Alignement> i:4 </> </> <NePasLibererLaValeur> b:0 </> "
            u"<PlusieursParametres> b:1 </>");
  // The modes went through the value writer, as values of their enumeration.
  ASSERT_EQ(trace->TypesEcrits.size(), 3u);
  for (const TInfoType* type : trace->TypesEcrits) {
    EXPECT_EQ(type, &InfoTypeDe<TypeModeParametre>());
  }
  // Read back through the compact format: the modes in force land in
  // ModesAPriori, the offset is dropped.
  TFluxMemoire flux;
  // The formatter is a temporary that ends with this statement, before the stream is rewound.
  info->SerialiserGeneriqueV1(*Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfEcriture),
                              GeneriqueV1);
  flux.SetPosition(0);
  auto relu = Construire<TInfoParametreServiceInvocable>();
  relu->DeserialiserGeneriqueV1(*Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture),
                                GeneriqueV1);
  EXPECT_EQ(relu->GetNom(), u"P");
  // The compact format keeps the name, the modes in force (read back as ModesAPriori), the
  // serializer and PlusieursParametres. The offset reads back as 0.
  EXPECT_EQ(relu->GetOffset(), 0);
  EXPECT_EQ(relu->GetModesAPriori(), mpsEntrant);
  EXPECT_EQ(relu->GetSerialisateur()->GetTaille(), 4);
  EXPECT_TRUE(relu->GetPlusieursParametres());
  relu->Liberer();
  info->Liberer();
}

TEST(InfoParametre, SerialisateurLuQuiNEnEstPasUnRefuse) {
  // A description whose serializer slot holds another serialisable object.
  TFluxMemoire flux;
  {
    // The stream is filled by hand in the order a parameter description is read: a name, a byte,
    // an interface and two booleans. In the interface slot it puts an object that is serialisable
    // but is not a serializer.
    auto ecrivain = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfEcriture);
    ecrivain->EcrireChaine(u"P");
    ecrivain->EcrireOctet(1);
    ecrivain->EcrireInterface(Nouveau<TExempleCompte>(true, 1)->InterfaceDeBase(), Tout);
    ecrivain->EcrireBooleen(false);
    ecrivain->EcrireBooleen(false);
  }
  flux.SetPosition(0);
  auto info = Construire<TInfoParametreServiceInvocable>();
  // Deserialiser must fail with EIntfCastError when the object it read cannot be taken as a
  // serializer.
  EXPECT_THROW(
      info->Deserialiser(*Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture), Tout),
      EIntfCastError);
  info->Liberer();
}

// Lists and paths.

class Chemins : public ::testing::Test {
 protected:
  // [0] "Rec": { X: raw, Y: dynamic array of raw }; [1] "Tab": dynamic array
  // of simple records; [2] "Brut": raw.
  void SetUp() override {
    // Creates three empty descriptions. Each is then given a name and a serializer, and the test
    // paths are resolved against these.
    FListe.CreerInfoParametres(3);
    FListe.GetInfoParametre(0)->SetNom(u"Rec");
    FListe.GetInfoParametre(0)->SetSerialisateur(
        Enregistrement(16, {{u"X", 0, Raw(4)}, {u"Y", 8, Dynamique(Raw(4))}}));
    FListe.GetInfoParametre(1)->SetNom(u"Tab");
    FListe.GetInfoParametre(1)->SetSerialisateur(Dynamique(SerialisateurSimple()));
    FListe.GetInfoParametre(2)->SetNom(u"Brut");
    FListe.GetInfoParametre(2)->SetSerialisateur(Raw(2));
  }
  // Vider empties the list after each test, so every test starts from the three parameters built
  // in SetUp.
  void TearDown() override { FListe.Vider(); }

  TypeListeInfoParametresServiceInvocable FListe;
};

TEST_F(Chemins, NomsPointesEnIndices) {
  using TypeChemin = std::vector<std::int32_t>;
  // Each name maps to its path of indices. Matching ignores case, since "rec.y" finds Y. In a
  // dynamic array, "Elements" is sub-parameter 0 and "@Indice" is sub-parameter 1. An unknown part
  // gives -1 and ends the path there. A raw value has no sub-parameters, so anything after it is
  // unknown.
  const std::pair<std::u16string_view, TypeChemin> table[] = {
      {u"Rec", {0}},
      {u"rec.y", {0, 1}},
      {u"Tab.Elements", {1, 0}},
      {u"Tab.Elements.B", {1, 0, 1}},
      {u"Tab.Elements.@Indice", {1, 1}},
      {u"Rec.Y.Elements.@Indice", {0, 1, 1}},
      {u"Inconnu", {-1}},
      {u"Rec.Inconnu", {0, -1}},
      {u"Brut.Partie", {2, -1}},
  };
  for (const auto& [nom, chemin] : table) {
    EXPECT_EQ(FListe.GetCheminParametre(nom), chemin) << std::string(nom.begin(), nom.end());
  }
  TypeListeInfoParametresServiceInvocable sousParametres;
  // The array's own list of sub-parameters resolves a path relative to the array. There,
  // "Elements.@Indice" is a single entry at index 1.
  Convertir<ISerialisateurAvecSousParametres>(FListe.GetInfoParametre(1)->GetSerialisateur().Get())
      ->GetInfoSousParametres(sousParametres);
  EXPECT_EQ(sousParametres.GetCheminParametre(u"Elements.@Indice"), TypeChemin{1});
}

TEST_F(Chemins, DescriptionsTraversees) {
  const std::vector<std::int32_t> chemin = FListe.GetCheminParametre(u"Tab.Elements.B");
  // Returns the description met at each step of the path, from the top-level parameter down to the
  // last part.
  const TTabInfoParametreServiceInvocable traverses = FListe.GetTabInfoParametresTraverses(chemin);
  ASSERT_EQ(traverses.size(), 3u);
  EXPECT_EQ(traverses[0]->GetNom(), u"Tab");
  EXPECT_EQ(traverses[1]->GetNom(), u"Elements");
  EXPECT_EQ(traverses[2]->GetNom(), u"B");
  // A path that ends in -1, a top-level index past the third parameter, and an empty path are all
  // rejected with EListError.
  EXPECT_THROW(FListe.GetTabInfoParametresTraverses(FListe.GetCheminParametre(u"Rec.Inconnu")),
               EListError);
  EXPECT_THROW(FListe.GetTabInfoParametresTraverses(std::vector<std::int32_t>{3}), EListError);
  EXPECT_THROW(FListe.GetTabInfoParametresTraverses({}), EListError);
  // Going below a raw value fails when the raw serializer is taken as one with sub-parameters,
  // hence EIntfCastError here.
  EXPECT_THROW(FListe.GetTabInfoParametresTraverses(std::vector<std::int32_t>{2, 0}),
               EIntfCastError);
}

TEST_F(Chemins, CouplageDeConteneurs) {
  std::vector<TConteneurParametre*> conteneurs;
  for (TInfoParametreServiceInvocable* info : FListe.FInfoParametres) {
    // One container per top-level parameter, in list order, so the coupling paths below index into
    // this vector.
    conteneurs.push_back(info->CreerConteneur());
  }
  // The first path gives the container that uses another; the second gives the container it uses.
  // Here the index of Tab's elements is coupled to Rec's field X.
  const TypeInfoCouplageParametresServiceInvocable couplage(
      FListe.GetCheminParametre(u"Tab.Elements.@Indice"), FListe.GetCheminParametre(u"Rec.X"));
  couplage.CouplerConteneurs(conteneurs);
  // Sub-container 1 of the array's container is the one for "Elements.@Indice", as the name
  // checked below confirms.
  TConteneurParametre* indice = conteneurs[1]->GetSousConteneur(1);
  ASSERT_EQ(indice->GetNombreConteneursCouples(), 1);
  EXPECT_EQ(indice->GetConteneurCouple(0), conteneurs[0]->GetSousConteneur(0));
  EXPECT_EQ(indice->GetNom(), u"Elements.@Indice");
  // The same four kinds of bad path are tested: -1, empty, out of range, and through a raw value.
  // Here every one of them throws EListError, including the path through the raw value.
  for (const auto& invalide : {TypeInfoCouplageParametresServiceInvocable({0, -1}, {0}),
                               TypeInfoCouplageParametresServiceInvocable({0}, {}),
                               TypeInfoCouplageParametresServiceInvocable({5}, {0}),
                               TypeInfoCouplageParametresServiceInvocable({2, 0}, {0})}) {
    EXPECT_THROW(invalide.CouplerConteneurs(conteneurs), EListError);
  }
  // Rec's own container stays uncoupled. The successful coupling above went to its sub-container
  // 0, and none of the refused ones added anything.
  EXPECT_EQ(conteneurs[0]->GetNombreConteneursCouples(), 0) << "a refused path couples nothing";
  for (std::size_t i = 0; i < conteneurs.size(); ++i) {
    FListe.GetInfoParametre(static_cast<std::int32_t>(i))->LibererConteneur(conteneurs[i], true);
  }
}

TEST(Couplage, EcritRelueEtTracee) {
  // The negative component -3 is kept as it is through writing, reading and tracing.
  const TypeInfoCouplageParametresServiceInvocable couplage({1, 1}, {0, 2, -3});
  TFluxMemoire flux;
  couplage.SerialiserTout(*Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfEcriture), Tout);
  flux.SetPosition(0);
  TypeInfoCouplageParametresServiceInvocable relu;
  relu.DeserialiserTout(*Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture), Tout);
  EXPECT_EQ(relu.CheminParamUtilisateur, couplage.CheminParamUtilisateur);
  EXPECT_EQ(relu.CheminParamUtilise, couplage.CheminParamUtilise);
  auto trace = Nouveau<TFormateurTrace>();
  couplage.SerialiserPourTrace(*trace, Tout);
  // A path is traced as its indices, each one followed by a comma.
  EXPECT_EQ(trace->Tout(),
            u"<CheminParamUtilisateur> t:1,1, </> <CheminParamUtilise> t:0,2,-3, </>");
}

TEST(ListeInfoParametres, CreeeEcriteRelueVidee) {
  TypeListeInfoParametresServiceInvocable liste;
  // CreerInfoParametres appends to the list and returns the index of the first description it
  // created: 0 for the first call, then 2 after two were already there.
  EXPECT_EQ(liste.CreerInfoParametres(2), 0);
  EXPECT_EQ(liste.CreerInfoParametres(1), 2);
  ASSERT_EQ(liste.GetNombre(), 3);
  liste.GetInfoParametre(0)->SetNom(u"a");
  liste.GetInfoParametre(1)->SetNom(u"b");
  liste.GetInfoParametre(1)->SetSerialisateur(Chaine());
  TFluxMemoire flux;
  liste.Serialiser(*Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfEcriture), Tout);
  flux.SetPosition(0);
  TypeListeInfoParametresServiceInvocable relue;
  // A read replaces whatever the list held, so afterwards the count is the written one, 3, not 5.
  relue.CreerInfoParametres(5);  // replaced, and freed, by the read
  relue.Deserialiser(*Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture), Tout);
  ASSERT_EQ(relue.GetNombre(), 3);
  EXPECT_EQ(relue.GetInfoParametre(1)->GetNom(), u"b");
  EXPECT_EQ(relue.GetInfoParametre(1)->GetSerialisateur()->GetTaille(),
            static_cast<std::int32_t>(sizeof(std::u16string)));
  // A parameter written with no serializer reads back with none.
  EXPECT_FALSE(relue.GetInfoParametre(0)->GetSerialisateur());
  auto trace = Nouveau<TFormateurTrace>();
  liste.SerialiserPourTrace(*trace, Tout);
  // Each of the three parameters is traced inside its own "<Parametre>" element.
  EXPECT_EQ(std::count(trace->Lignes.begin(), trace->Lignes.end(), u"<Parametre>"), 3);
  // Copying the list copies the pointers, so both lists hold the same description objects.
  const TypeListeInfoParametresServiceInvocable copie = liste;  // shares the descriptions
  EXPECT_EQ(copie.GetInfoParametre(2), liste.GetInfoParametre(2));
  liste.Vider();
  EXPECT_EQ(liste.GetNombre(), 0);
  relue.Vider();
  // A negative count is refused with EArgumentInvalide.
  EXPECT_THROW(liste.CreerInfoParametres(-1), EArgumentInvalide);
}

// Serialisable objects and instantiators.

class TObjetSerialisableSimple : public TObjetSerialisable {
  KV_CLASSE_SERIALISABLE(TObjetSerialisableSimple, TObjetSerialisable)

 public:
  // Counts every live instance so that the tests below can see when one is freed.
  explicit TObjetSerialisableSimple(bool ALiberationAutomatique)
      : TObjetSerialisable(ALiberationAutomatique) {
    ++Vivants;
  }
  // Live instances of the class. Tests compare it with a value saved at their start, because other
  // tests also create and free instances.
  static inline int Vivants = 0;

 protected:
  // The destructor is protected, so instances cannot be deleted directly and go only through the
  // library's release paths.
  ~TObjetSerialisableSimple() override { --Vivants; }
};

TEST(ObjetSerialisable, InstanciateursEnregistresUneFois) {
  TRef<IMetaInfoClasse> metaInfo = TObjetSerialisableSimple::Classe().GetMetaInfoClasse();
  // The meta information answers both instantiator interfaces. The later tests use both of them.
  auto instanciateur = Interroger<IInstanciateur>(metaInfo);
  auto serialisable = Interroger<IInstanciateurObjetSerialisable>(metaInfo);
  ASSERT_TRUE(instanciateur);
  ASSERT_TRUE(serialisable);
  // The registered name is the class name in upper case.
  EXPECT_EQ(metaInfo->GetNom(), u"TOBJETSERIALISABLESIMPLE");
  TRef<IMetaInfoClasse> encore = TObjetSerialisableSimple::Classe().GetMetaInfoClasse();
  EXPECT_EQ(encore, metaInfo);
  // Asking for the class's meta information again gives the same object and the same instantiator,
  // so nothing is registered twice.
  EXPECT_EQ(Interroger<IInstanciateur>(encore), instanciateur) << "nothing registered again";
  // An instance answers its class's meta information.
  auto objet = Nouveau<TObjetSerialisableSimple>(true);
  EXPECT_EQ(objet->GetMetaInfoClasse(), metaInfo);
}

TEST(ObjetSerialisable, ObjetsInstanciesEtLeurLiberation) {
  TRef<IMetaInfoClasse> metaInfo = TObjetSerialisableSimple::Classe().GetMetaInfoClasse();
  const int vivants = TObjetSerialisableSimple::Vivants;
  auto instanciateur = Interroger<IInstanciateurObjetSerialisable>(metaInfo);
  {
    // Asked with automatic release, the object is freed when its last reference goes, which is the
    // end of this block.
    TRef<TObjetSerialisable> automatique(instanciateur->InstancierObjetSerialisable(true));
    EXPECT_TRUE(dynamic_cast<TObjetSerialisableSimple*>(automatique.Get())) << "most derived";
    EXPECT_EQ(TObjetSerialisableSimple::Vivants, vivants + 1);
  }
  EXPECT_EQ(TObjetSerialisableSimple::Vivants, vivants) << "freed by its last reference";
  // Instancier returns an object that a passing interface reference does not free. The test frees
  // it itself with Liberer.
  TObjetInterfacable* explicite = Interroger<IInstanciateur>(metaInfo)->Instancier();
  { TRef<IInterface> reference(explicite->InterfaceDeBase()); }
  EXPECT_EQ(TObjetSerialisableSimple::Vivants, vivants + 1) << "Instancier: freed by its owner";
  explicite->Liberer();
  {
    // InstancierInterface hands over a reference that owns the object. Dropping it at the end of
    // the block frees the object.
    TRef<IInterface> parInterface = Interroger<IInstanciateur>(metaInfo)->InstancierInterface();
    EXPECT_EQ(TObjetSerialisableSimple::Vivants, vivants + 1);
  }
  EXPECT_EQ(TObjetSerialisableSimple::Vivants, vivants) << "an interface reference owns it";
}

TEST(ObjetSerialisable, SerialisateursToujoursLibresAvecLeurReference) {
  TRef<IMetaInfoClasse> metaInfo = TSerialisateurParametreString::Classe().GetMetaInfoClasse();
  auto instanciateur = Interroger<IInstanciateurObjetSerialisable>(metaInfo);
  // Asked not to release automatically, the serializer class still reports automatic release, as
  // the next check shows.
  TObjetSerialisable* objet = instanciateur->InstancierObjetSerialisable(false);
  EXPECT_TRUE(objet->LiberationAutomatique());
  TRef<IInterface>(objet->InterfaceDeBase());  // goes with this reference
  TRef<IInterface> serialisateur = Interroger<IInstanciateur>(metaInfo)->InstancierInterface();
  EXPECT_TRUE(Interroger<ISerialisateurParametre>(serialisateur));
  // The abstract base cannot be made.
  EXPECT_THROW(TSerialisateurParametreTableau::Classe().Create(true), EAbstractError);
}

TEST(ObjetSerialisable, ClassesDuSerialiseurConnuesParLeurNom) {
  // What a reader that never wrote one relies on (registered at start-up).
  for (const std::u16string_view nom :
       {u"TSerialisateurParametreRaw", u"TSerialisateurParametreRecord",
        u"TSerialisateurParametreTableauDynamique", u"IInstanciateurObjetSerialisable"}) {
    // Each class is found by name through the meta-information registry alone, without anything
    // having been created in this test.
    EXPECT_TRUE(TSingletonMetaInfo::GetMetaInfoParNom(nom)) << std::string(nom.begin(), nom.end());
  }
}

// A serializer class the layer has never heard of: a pair of doubles, plain
// bytes. What it says of itself is what the layouts and the records use; no
// list of known classes decides for it.
class TPaireDeDoubles : public TSerialisateurParametre {
 public:
  TPaireDeDoubles() : TSerialisateurParametre(true) {}
  TConteneurParametre* CreerConteneur(std::u16string_view ANom) override {
    // The value lives in a raw container of 16 bytes.
    return new TConteneurParametreRaw(ANom, 16);
  }
  void CopierValeur(const void* ASource, void* ADestination, bool) override {
    // Copying moves the 16 bytes with memmove, so source and destination may overlap.
    std::memmove(ADestination, ASource, 16);
  }
  // Freeing the value only zeroes its 16 bytes, since plain bytes own nothing.
  void LibererValeur(void* AAdresse, bool) override { std::memset(AAdresse, 0, 16); }
  void SerialiserValeur(TConteneurParametre* AConteneur, IFormatter& AFormateur,
                        TypeClasseFormatSerialisation, bool) override {
    // The 16 bytes go to the formatter as they are, and the reading side takes back the same 16
    // bytes.
    AFormateur.EcrireOctets(AConteneur->GetAdresseValeur(), 16);
  }
  void DeserialiserValeur(TConteneurParametre* AConteneur, IFormatter& AFormateur,
                          TypeClasseFormatSerialisation, bool) override {
    AFormateur.LireOctets(AConteneur->GetAdresseValeur(), 16);
  }
  std::int32_t GetTaille() override { return 16; }
  // Reporting plain bytes is what lets this class sit at an unaligned offset in a packed record,
  // as shown at 658.
  bool GetEstFaitDOctets() override { return true; }
  // Two 8-byte floating-point leaves: one at the given offset and one 8 bytes after it.
  void AjouterFeuillesScalaires(std::int32_t ADecalage,
                                std::vector<TypeFeuilleScalaire>& AFeuilles) override {
    AFeuilles.push_back({ADecalage, 8, true});
    AFeuilles.push_back({ADecalage + 8, 8, true});
  }
};

// "offset:size" per leaf, "f" for a floating-point one.
std::string Feuilles(const std::vector<TypeFeuilleScalaire>& AFeuilles) {
  // For example, leaves at 0 of size 4 and at 8 of size 8, floating, give "0:4 8:8f ". Every entry
  // ends with a space.
  std::string texte;
  for (const TypeFeuilleScalaire& f : AFeuilles) {
    texte += std::to_string(f.Offset) + ":" + std::to_string(f.Taille) + (f.Flottant ? "f " : " ");
  }
  return texte;
}

TEST(Record, UneNouvelleClasseDeSerialisateurDitElleMemeCeQuElleEst) {
  TypeSerialisateur paire = Nouveau<TPaireDeDoubles>();
  EXPECT_EQ(Feuilles(FeuillesScalaires(*paire)), "0:8f 8:8f ")
      << "the leaves are those the class gives";
  // Inside a record, at an offset of its own.
  auto record = Enregistrement(24, {{u"A", 0, Raw(4)}, {u"P", 8, paire}});
  std::vector<TypeFeuilleScalaire> feuilles;
  record->AjouterFeuillesScalaires(0, feuilles);
  EXPECT_EQ(Feuilles(feuilles), "0:4 8:8f 16:8f ")
      << "a record gives the leaves of each field at its offset";
  // Plain bytes may sit anywhere in a packed record.
  auto compacte = Enregistrement(17, {{u"A", 0, Raw(1)}, {u"P", 1, paire}});
  ASSERT_TRUE(compacte->GetCompacte());
  // The layout is computed without error, even though this class is on no list of known serializer
  // classes.
  EXPECT_NO_THROW(compacte->CalculerDisposition())
      << "a packed record of plain bytes is laid out whatever their class";
  EXPECT_EQ(compacte->GetTaille(), 17);
}

}  // namespace
}  // namespace kv::test
