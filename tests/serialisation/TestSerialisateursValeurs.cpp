// Values held, copied, released, written and read by the parameter
// serializers: round trips through the binary formatter for every kind,
// containers, and who owns what.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Fabriques.h"
#include "Noeuds.h"
#include "objets/TableauDynamique.h"
#include "objets/TableauOuvert.h"

namespace kv::test {
namespace {

// Every test leaves as many examples and nodes alive as it found.
class Serialisateurs : public ::testing::Test {
 protected:
  // The counts are taken at the start of each test, not assumed to be zero, so TearDown checks
  // only that this test's own creations and frees balance out.
  void SetUp() override {
    FExemples = TExempleCompte::Vivants;
    FNoeuds = TNoeud::Vivants;
  }
  void TearDown() override {
    EXPECT_EQ(TExempleCompte::Vivants, FExemples) << "every example made was freed";
    EXPECT_EQ(TNoeud::Vivants, FNoeuds) << "every node made was freed";
  }

 private:
  // These hold the live-object counts recorded in SetUp, for TearDown to compare against.
  int FExemples = 0;
  int FNoeuds = 0;
};

// Reads an interface's reference count without changing it: one reference is added, then dropped,
// and the count returned by _Release is passed on. Example: an object with one reference goes to 2
// and back, and 1 is returned.
std::int32_t Compte(IInterface* AInterface) {
  AInterface->_AddRef();
  return AInterface->_Release();
}

// One round trip: builds its serializer and value, and checks what is read.
struct TypeCasValeur {
  // Used as the gtest parameter name by the generator at 258, so each case needs a distinct name
  // made of letters and digits only.
  std::string Nom;
  // Runs inside the test body. A failed ASSERT_ in it returns only from this function, so later
  // checks in the same case are skipped.
  std::function<void()> Verifier;
};

// Round trip for types that have operator==. The callback receives the address of the value read
// back, reinterprets it as AValeur, and compares it with the original.
template <class AValeur>
void AllerRetourEgal(ISerialisateurParametre& ASerialisateur, const AValeur& AOriginal) {
  AllerRetour(ASerialisateur, &AOriginal,
              [&](const void* ALu) { EXPECT_EQ(*static_cast<const AValeur*>(ALu), AOriginal); });
}

// Adds one case per raw size from 1 to 16 bytes. The buffer is always 16 bytes and zero beyond
// taille, so the comparison over ArrondirTaille(taille) also checks that padding bytes come back
// zero. For taille 3 the bytes are A0 A7 AE. Each byte differs, so a shifted or swapped byte shows
// up.
void AjouterRaw(std::vector<TypeCasValeur>& ACas) {
  for (std::int32_t taille = 1; taille <= 16; ++taille) {
    // taille is captured by value because the case runs long after this loop has ended.
    ACas.push_back({"Raw" + std::to_string(taille), [taille] {
                      std::array<std::uint8_t, 16> valeur{};
                      for (std::int32_t i = 0; i < taille; ++i) {
                        valeur[i] = static_cast<std::uint8_t>(0xA0 + i * 7);
                      }
                      auto serialisateur = Raw(taille);
                      ASSERT_EQ(serialisateur->GetTaille(), ArrondirTaille(taille));
                      AllerRetour(*serialisateur, valeur.data(), [&](const void* ALu) {
                        EXPECT_EQ(std::memcmp(ALu, valeur.data(), ArrondirTaille(taille)), 0);
                      });
                    }});
  }
}

// Builds the parameter list. Each case creates its serializer and values inside its own function,
// so nothing is shared between cases and the leak counters see each case alone.
std::vector<TypeCasValeur> TousLesCas() {
  std::vector<TypeCasValeur> cas;
  AjouterRaw(cas);
  cas.push_back({"Flottant4", [] {
                   // The comparison is exact, so the sign and the large exponent must survive bit
                   // for bit.
                   const float valeur = -3.25e7f;
                   AllerRetourEgal(*Flottant(4), valeur);
                 }});
  cas.push_back({"Flottant8", [] {
                   // This is the double just above 1/3, so losing even the last mantissa bit, for
                   // example by narrowing to float, breaks the equality.
                   const double valeur = std::nextafter(1.0 / 3.0, 1.0);
                   AllerRetourEgal(*Flottant(8), valeur);
                 }});
  // The names come from the UTF-16 length: 0, 3, 14 and 5000. The third string has 13 characters,
  // but its emoji is a surrogate pair, so it counts as 14 units. The lengths must stay distinct,
  // because gtest rejects duplicate names.
  for (const std::u16string& texte :
       {std::u16string(), std::u16string(u"abc"), std::u16string(u"Été — ∑ \U0001F600 fin"),
        std::u16string(5000, u'\u00E9')}) {
    cas.push_back(
        {"Chaine" + std::to_string(texte.size()), [texte] { AllerRetourEgal(*Chaine(), texte); }});
  }
  // A null interface must be written and read back as null, not as an empty object.
  cas.push_back({"InterfaceNulle", [] {
                   IExemple* nul = nullptr;
                   AllerRetourEgal(*InterfaceExemple(), nul);
                 }});
  cas.push_back({"Interface", [] {
                   IExemple* exemple = NouvelExemple(42);
                   AllerRetour(*InterfaceExemple(), &exemple, [&](const void* ALu) {
                     IExemple* lu = *static_cast<IExemple* const*>(ALu);
                     ASSERT_NE(lu, nullptr);
                     EXPECT_NE(lu, exemple) << "a new object is read";
                     EXPECT_EQ(lu->GetValeur(), 42);
                     // Only the container that received the read value keeps it, so releasing that
                     // container ends the new object.
                     EXPECT_EQ(Compte(lu), 1) << "the container holds the only reference";
                   });
                   EXPECT_EQ(Compte(exemple), 1) << "writing gave back what it took";
                   exemple->_Release();
                 }});
  cas.push_back({"InterfaceSansLeGuid", [] {
                   // A node written where an example is expected reads back as
                   // null: the object read lacks the interface.
                   auto noeud = Nouveau<TNoeud>(true, 5);
                   // The slot holds the node's INoeud interface pointer. noeud keeps ownership and
                   // frees the node when the case returns, which the node counter in TearDown
                   // checks.
                   IInterface* valeur = static_cast<INoeud*>(noeud.Get());
                   AllerRetour(*InterfaceExemple(), &valeur, [](const void* ALu) {
                     EXPECT_EQ(*static_cast<IInterface* const*>(ALu), nullptr);
                   });
                 }});
  cas.push_back({"ObjetNul", [] {
                   TObjetInterfacable* nul = nullptr;
                   // A null object pointer must come back as null.
                   AllerRetourEgal(*Objet(), nul);
                 }});
  cas.push_back({"Objet", [] {
                   // The test frees the original at 128. The distinct copy that is read back must
                   // be freed by its container, or TearDown sees one example too many.
                   TObjetInterfacable* objet = Construire<TExempleCompte>(false, 9);
                   AllerRetour(*Objet(), &objet, [&](const void* ALu) {
                     auto* lu = *static_cast<TObjetInterfacable* const*>(ALu);
                     ASSERT_NE(lu, nullptr);
                     EXPECT_NE(lu, objet);
                     EXPECT_EQ(dynamic_cast<TExempleCompte&>(*lu).GetValeur(), 9);
                     EXPECT_FALSE(lu->LiberationAutomatique()) << "its owner frees it";
                   });
                   objet->Liberer();
                 }});
  cas.push_back({"Record", [] {
                   // A negative B checks that the sign survives. 0xFE checks a value with its high
                   // bit set.
                   TypeSimple valeur{0xFE, -123456};
                   AllerRetour(*SerialisateurSimple(), &valeur, [&](const void* ALu) {
                     const auto& lu = *static_cast<const TypeSimple*>(ALu);
                     EXPECT_EQ(lu.A, 0xFE);
                     EXPECT_EQ(lu.B, -123456);
                   });
                 }});
  // Mixes a byte, a string, an interface, a double and an object in one record. After the round
  // trip, LibererValeur with true must release the string and the interface and free the object,
  // since the test never frees objet itself. The checks at 155 and 156 show that the fields are
  // also reset.
  cas.push_back({"RecordRiche", [] {
                   TObjetInterfacable* objet = Construire<TExempleCompte>(false, 3);
                   TypeRiche valeur{7, u"texte é", NouvelExemple(11), 2.5, objet};
                   auto serialisateur = SerialisateurRiche();
                   EXPECT_TRUE(serialisateur->GetEstGere());
                   AllerRetour(*serialisateur, &valeur, [&](const void* ALu) {
                     const auto& lu = *static_cast<const TypeRiche*>(ALu);
                     EXPECT_EQ(lu.Octet, 7);
                     EXPECT_EQ(lu.Texte, u"texte é");
                     ASSERT_NE(lu.Exemple, nullptr);
                     EXPECT_EQ(lu.Exemple->GetValeur(), 11);
                     EXPECT_EQ(lu.Reel, 2.5);
                     ASSERT_NE(lu.Objet, nullptr);
                     EXPECT_NE(lu.Objet, objet);
                     EXPECT_EQ(dynamic_cast<TExempleCompte&>(*lu.Objet).GetValeur(), 3);
                   });
                   serialisateur->LibererValeur(&valeur, true);
                   EXPECT_EQ(valeur.Exemple, nullptr);
                   EXPECT_EQ(valeur.Texte, u"");
                 }});
  cas.push_back({"RecordImbrique", [] {
                   // 1 << 30 puts a high bit into the nested record's integer. Nom checks that a
                   // string after a nested record is still read at the right place.
                   TypeImbrique valeur{-2, {9, 1 << 30}, u"nom"};
                   AllerRetour(*SerialisateurImbrique(), &valeur, [&](const void* ALu) {
                     const auto& lu = *static_cast<const TypeImbrique*>(ALu);
                     EXPECT_EQ(lu.X, -2);
                     EXPECT_EQ(lu.Simple.A, 9);
                     EXPECT_EQ(lu.Simple.B, 1 << 30);
                     EXPECT_EQ(lu.Nom, u"nom");
                   });
                 }});
  // The block that is read back must have exactly one reference, held by its container. The
  // original's count returns to 1 once writing is done.
  cas.push_back({"TableauDynamiqueDeRecords", [] {
                   TTableauDynamique<TypeImbrique> valeur{
                       {1, {2, 3}, u"un"}, {4, {5, 6}, u""}, {7, {8, 9}, u"trois"}};
                   AllerRetour(*Dynamique(SerialisateurImbrique()), &valeur, [&](const void* ALu) {
                     const TTableauDynamique<TypeImbrique>& lu =
                         *static_cast<const TTableauDynamique<TypeImbrique>*>(ALu);
                     ASSERT_EQ(lu.Taille(), 3);
                     EXPECT_EQ(lu.NombreReferences(), 1);
                     EXPECT_EQ(lu[1].Simple.B, 6);
                     EXPECT_EQ(lu[2].Nom, u"trois");
                     EXPECT_EQ(lu[0].X, 1);
                   });
                   EXPECT_EQ(valeur.NombreReferences(), 1) << "writing gave back what it took";
                 }});
  // The empty middle element checks that a zero-length string neither shifts nor swallows its
  // neighbours.
  cas.push_back({"TableauDynamiqueDeChaines", [] {
                   TTableauDynamique<std::u16string> valeur{u"un", u"", u"trois ü"};
                   AllerRetour(*Dynamique(Chaine()), &valeur, [&](const void* ALu) {
                     const auto& lu = *static_cast<const TTableauDynamique<std::u16string>*>(ALu);
                     ASSERT_EQ(lu.Taille(), 3);
                     EXPECT_EQ(lu[0], u"un");
                     EXPECT_EQ(lu[1], u"");
                     EXPECT_EQ(lu[2], u"trois ü");
                   });
                 }});
  // An empty dynamic array is a single null block pointer, both when written and when read.
  cas.push_back({"TableauDynamiqueVide", [] {
                   TTableauDynamique<std::int32_t> vide;
                   AllerRetour(*Dynamique(Raw(4)), &vide, [](const void* ALu) {
                     EXPECT_EQ(*static_cast<void* const*>(ALu), nullptr);
                   });
                 }});
  // The same interface sits in the array twice, around a null element. The array itself holds it
  // without counting, so a count of 1 at 208 means every reference taken per element was given
  // back.
  cas.push_back({"TableauDynamiqueDInterfaces", [] {
                   IExemple* exemple = NouvelExemple(5);
                   TTableauDynamique<IExemple*> valeur{exemple, nullptr, exemple};
                   AllerRetour(*Dynamique(InterfaceExemple()), &valeur, [&](const void* ALu) {
                     const auto& lu = *static_cast<const TTableauDynamique<IExemple*>*>(ALu);
                     ASSERT_EQ(lu.Taille(), 3);
                     EXPECT_EQ(lu[0]->GetValeur(), 5);
                     EXPECT_EQ(lu[1], nullptr);
                     EXPECT_EQ(lu[2]->GetValeur(), 5);
                   });
                   EXPECT_EQ(Compte(exemple), 1);
                   exemple->_Release();  // the typed array holds it without counting
                 }});
  // Reading copies into new storage, so PtrValeurs must not point at the caller's elements.
  // TailleMoinsUn is the last index: 3 elements give 2.
  cas.push_back({"TableauOuvertDeChaines", [] {
                   std::u16string elements[] = {u"a", u"bé", u""};
                   TTableauOuvert<std::u16string> valeur(elements);
                   AllerRetour(*Ouvert(Chaine()), &valeur, [&](const void* ALu) {
                     const auto& lu = *static_cast<const TTableauOuvert<std::u16string>*>(ALu);
                     ASSERT_EQ(lu.TailleMoinsUn, 2);
                     EXPECT_NE(lu.PtrValeurs, elements);
                     EXPECT_EQ(lu.Valeurs()[1], u"bé");
                   });
                 }});
  // A default open array has TailleMoinsUn -1 and a null pointer. It must come back in the same
  // state.
  cas.push_back({"TableauOuvertVide", [] {
                   TypeTableauOuvert vide;
                   AllerRetour(*Ouvert(Raw(8)), &vide, [](const void* ALu) {
                     const auto& lu = *static_cast<const TypeTableauOuvert*>(ALu);
                     EXPECT_EQ(lu.TailleMoinsUn, -1);
                     EXPECT_EQ(lu.PtrValeurs, nullptr);
                   });
                 }});
  // A fixed array stores no count, so its size is just 3 * sizeof(std::u16string).
  cas.push_back({"TableauTailleFixeDeChaines", [] {
                   std::array<std::u16string, 3> valeur{u"x", u"", u"zz"};
                   auto serialisateur = Fixe(3, Chaine());
                   EXPECT_EQ(serialisateur->GetTaille(), static_cast<std::int32_t>(sizeof(valeur)));
                   AllerRetourEgal(*serialisateur, valeur);
                 }});
  // The single dummy byte only gives the round trip a valid address. With zero elements, nothing
  // is compared. The case checks only that nothing goes wrong and nothing leaks.
  cas.push_back({"TableauTailleFixeVide", [] {
                   std::uint8_t rien = 0;
                   auto serialisateur = Fixe(0, Raw(4));
                   EXPECT_EQ(serialisateur->GetTaille(), 0);
                   AllerRetour(*serialisateur, &rien, [](const void*) {});
                 }});
  // The array is passed as such, which decays to the address of its first record, not the address
  // of a pointer.
  cas.push_back({"TableauTailleFixeDeRecords", [] {
                   TypeSimple valeur[2] = {{1, 2}, {3, 4}};
                   AllerRetour(*Fixe(2, SerialisateurSimple()), valeur, [](const void* ALu) {
                     const auto* lu = static_cast<const TypeSimple*>(ALu);
                     EXPECT_EQ(lu[0].B, 2);
                     EXPECT_EQ(lu[1].A, 3);
                     EXPECT_EQ(lu[1].B, 4);
                   });
                 }});
  return cas;
}

// Joins the leak-counting fixture to the parameter list, so every round-trip case also gets the
// TearDown balance check.
class AllerRetourValeur : public Serialisateurs,
                          public ::testing::WithParamInterface<TypeCasValeur> {};

TEST_P(AllerRetourValeur, RelueTelleQuEcrite) { GetParam().Verifier(); }

// The test names come from Nom, which is why the names built in TousLesCas must be unique.
INSTANTIATE_TEST_SUITE_P(Serialisateurs, AllerRetourValeur, ::testing::ValuesIn(TousLesCas()),
                         [](const auto& AInfo) { return AInfo.param.Nom; });

// The source has a fourth byte 0xAB, but only three bytes are written, so the fourth byte read
// back is 0.
TEST_F(Serialisateurs, ValeurBruteDeTroisOctetsLaisseLeQuatriemeAZero) {
  auto serialisateur = Raw(3);
  const std::uint8_t valeur[4] = {1, 2, 3, 0xAB};
  AllerRetour(*serialisateur, valeur, [](const void* ALu) {
    const auto* lu = static_cast<const std::uint8_t*>(ALu);
    EXPECT_EQ(lu[2], 3);
    EXPECT_EQ(lu[3], 0);
  });
}

// Runs the steps by hand, in the order they are required: create a container, copy the value into
// its storage, serialize it, then release the container through the same serializer. The trace
// gives the last index (3 - 1 = 2), the data size (3 * 4 = 12), then one 4-byte entry per element.
TEST_F(Serialisateurs, TableauOuvertVoyageCommeDernierIndicePuisElements) {
  std::int32_t elements[] = {10, 20, 30};
  TTableauOuvert<std::int32_t> valeur(elements);
  auto serialisateur = Ouvert(Raw(4));
  auto trace = Nouveau<TFormateurTrace>();
  TConteneurParametre* conteneur = serialisateur->CreerConteneur(u"T");
  serialisateur->CopierValeur(&valeur, conteneur->GetAdresseValeur(), false);
  serialisateur->SerialiserValeur(conteneur, *trace, &TFSTout::Classe(), false);
  serialisateur->LibererConteneur(conteneur, false);
  EXPECT_EQ(trace->Tout(), u"i:2 taille:12 x:4 x:4 x:4");
  EXPECT_EQ(elements[1], 20) << "the caller's elements are untouched";
}

// Unlike 280, there is no i: entry: 3 elements of 2 bytes give taille:6, then three x:2 entries.
TEST_F(Serialisateurs, TableauTailleFixeVoyageSansSonNombre) {
  std::int16_t valeur[3] = {1, 2, 3};
  auto trace = Nouveau<TFormateurTrace>();
  auto serialisateur = Fixe(3, Raw(2));
  TConteneurParametre* conteneur = serialisateur->CreerConteneur(u"T");
  serialisateur->CopierValeur(valeur, conteneur->GetAdresseValeur(), false);
  serialisateur->SerialiserValeur(conteneur, *trace, &TFSTout::Classe(), false);
  serialisateur->LibererConteneur(conteneur, false);
  EXPECT_EQ(trace->Tout(), u"taille:6 x:2 x:2 x:2");
}

// Containers.

TEST_F(Serialisateurs, NouveauConteneurTientUneValeurVide) {
  // A new record container has zeroed scalars, null pointers and empty strings. It has one
  // sub-container per field, in field order, so index 1 is Texte.
  auto riche = SerialisateurRiche();
  TConteneurParametre* record = riche->CreerConteneur(u"R");
  const auto& valeur = *static_cast<TypeRiche*>(record->GetAdresseValeur());
  EXPECT_EQ(record->GetNom(), u"R");
  EXPECT_EQ(valeur.Octet, 0);
  EXPECT_TRUE(valeur.Texte.empty());
  EXPECT_EQ(valeur.Exemple, nullptr);
  EXPECT_EQ(valeur.Objet, nullptr);
  ASSERT_EQ(record->GetNombreSousConteneurs(), 5);
  EXPECT_EQ(record->GetSousConteneur(1)->GetNom(), u"Texte");
  // The string field is a live empty string: assigning to it works.
  static_cast<TypeRiche*>(record->GetAdresseValeur())->Texte = std::u16string(100, u'x');
  // Releasing must end the 100-unit string assigned just above, or its storage leaks.
  riche->LibererConteneur(record, false);

  // An open array's container carries two sub-containers: one for the element and one for the
  // index.
  auto ouvert = Ouvert(Chaine());
  TConteneurParametre* tableau = ouvert->CreerConteneur(u"O");
  const auto& vide = *static_cast<TypeTableauOuvert*>(tableau->GetAdresseValeur());
  EXPECT_EQ(vide.TailleMoinsUn, -1);
  EXPECT_EQ(vide.PtrValeurs, nullptr);
  ASSERT_EQ(tableau->GetNombreSousConteneurs(), 2);
  EXPECT_EQ(tableau->GetSousConteneur(0)->GetNom(), u"Elements");
  EXPECT_EQ(tableau->GetSousConteneur(1)->GetNom(), u"Elements.@Indice");
  ouvert->LibererConteneur(tableau, false);

  // All 12 bytes of a new raw container start at zero.
  auto brut = Raw(12);
  TConteneurParametre* octets = brut->CreerConteneur(u"B");
  const auto* debut = static_cast<const std::uint8_t*>(octets->GetAdresseValeur());
  EXPECT_EQ(std::count(debut, debut + 12, 0), 12);
  brut->LibererConteneur(octets, false);
}

// A container released may be handed out again by the serializer that made
// it: it must come back as a new one would, and only to that serializer.
TEST_F(Serialisateurs, ConteneurRepriRepartCommeNeuf) {
  auto texte = Chaine();
  // This container is dirtied in every way checked below: a long value, a coupling, and then the
  // new name asked for.
  TConteneurParametre* premier = texte->CreerConteneur(u"Premier");
  *static_cast<std::u16string*>(premier->GetAdresseValeur()) = std::u16string(100, u'x');
  // autre lives on the stack. The coupling only points to it and must never free it.
  TConteneurParametre autre(u"Autre", nullptr);
  premier->CouplerAvec(&autre);
  texte->LibererConteneur(premier, false);
  // The name is longer than any name used before, so a container handed out again must take the
  // new name whole.
  const std::u16string_view nomLong = u"Un nom plus long que ceux des champs";
  TConteneurParametre* second = texte->CreerConteneur(nomLong);
  EXPECT_EQ(second->GetNom(), nomLong) << "a container comes with the name asked";
  EXPECT_EQ(second->GetNombreConteneursCouples(), 0) << "a new container is coupled to nothing";
  EXPECT_TRUE(static_cast<std::u16string*>(second->GetAdresseValeur())->empty())
      << "a new container holds an empty value";
  texte->LibererConteneur(second, false);

  // The container here gets both a reference to the block and a used element sub-container. After
  // it is released, the block's count is back to 1, and the next container must start with no
  // block and a zero element.
  auto tableau = Dynamique(Raw(4));
  TTableauDynamique<std::int32_t> valeurs{7, 8};
  TConteneurParametre* plein = tableau->CreerConteneur(u"T");
  tableau->CopierValeur(&valeurs, plein->GetAdresseValeur(), false);
  // Copies the value 8 into the element sub-container, so a stale 8 would show at 359 if that
  // sub-container came back unchanged.
  tableau->GetInfoElements()->CopierValeur(&valeurs[1],
                                           plein->GetSousConteneur(0)->GetAdresseValeur(), false);
  tableau->LibererConteneur(plein, false);
  EXPECT_EQ(valeurs.NombreReferences(), 1) << "a released container holds no block";
  TConteneurParametre* vide = tableau->CreerConteneur(u"T");
  EXPECT_EQ(*static_cast<void**>(vide->GetAdresseValeur()), nullptr)
      << "a new array container holds no block";
  ASSERT_EQ(vide->GetNombreSousConteneurs(), 2) << "an array container has its element and index";
  EXPECT_EQ(vide->GetSousConteneur(1)->GetNom(), u"Elements.@Indice");
  EXPECT_EQ(*static_cast<std::int32_t*>(vide->GetSousConteneur(0)->GetAdresseValeur()), 0)
      << "a new element container holds an empty value";
  tableau->LibererConteneur(vide, false);

  // A sub-container put in by hand, of another size, is not taken for the
  // field's own.
  auto riche = SerialisateurRiche();
  // Declared after riche, so huit is destroyed first, after every container it made has been
  // released.
  auto huit = Raw(8);
  TConteneurParametre* record = riche->CreerConteneur(u"R");
  TConteneurParametre* octet = record->GetSousConteneur(0);
  // The record's own field container is replaced by an 8-byte one. The released record must not
  // take that 8-byte container for a field container when it is handed out again.
  record->SetSousConteneur(0, huit->CreerConteneur(u"Octet"));
  // The original 1-byte container goes back to the field serializer that made it, keeping the rule
  // that only the maker takes a container back.
  riche->GetInfoChamp(0)->LibererConteneur(octet, false);
  riche->LibererConteneur(record, false);
  record = riche->CreerConteneur(u"R");
  EXPECT_EQ(static_cast<TConteneurParametreOctets*>(record->GetSousConteneur(0))->GetTaille(), 1)
      << "a field's container has the size of the field";
  riche->LibererConteneur(record, false);
}

// Uses a plain TEST without the fixture, since no counted objects are made. Sub-containers are a
// list of pointers that starts out null. Reading past its end throws EListError. Couplings accept
// duplicates and are recorded on one side only.
TEST(ConteneurParametre, SousConteneursEtCouplages) {
  TConteneurParametre conteneur(u"C", nullptr);
  TConteneurParametre autre(u"D", nullptr);
  conteneur.SetNombreSousConteneurs(3);
  ASSERT_EQ(conteneur.GetNombreSousConteneurs(), 3);
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(conteneur.GetSousConteneur(i), nullptr);
  conteneur.SetSousConteneur(2, &autre);
  conteneur.SetNombreSousConteneurs(0);  // dropped, not freed: `autre` lives on the stack
  EXPECT_EQ(conteneur.GetNombreSousConteneurs(), 0);
  EXPECT_THROW(conteneur.GetSousConteneur(0), EListError);
  conteneur.CouplerAvec(&autre);
  conteneur.CouplerAvec(&autre);
  ASSERT_EQ(conteneur.GetNombreConteneursCouples(), 2);
  EXPECT_EQ(conteneur.GetConteneurCouple(1), &autre);
  EXPECT_EQ(autre.GetNombreConteneursCouples(), 0) << "one way";
}

// Ownership.

TEST_F(Serialisateurs, InterfacesCompteesALaCopieEtALaLiberation) {
  // Counts step by step. exemple starts at 1 and the copy makes 2. The copy onto itself keeps 2.
  // Replacing with autre drops exemple to 1 and raises autre to 2. The container makes autre 3,
  // and releasing it gives 2. LibererValeur gives 1. The final releases bring both to zero.
  auto serialisateur = InterfaceExemple();
  IExemple* exemple = NouvelExemple(1);
  IExemple* autre = NouvelExemple(2);
  IExemple* place = nullptr;
  serialisateur->CopierValeur(&exemple, &place, false);
  EXPECT_EQ(Compte(exemple), 2);
  serialisateur->CopierValeur(&place, &place, false);
  EXPECT_EQ(Compte(exemple), 2) << "a copy onto itself changes nothing";
  serialisateur->CopierValeur(&autre, &place, false);
  EXPECT_EQ(Compte(exemple), 1) << "the value replaced was released";
  EXPECT_EQ(Compte(autre), 2);
  TConteneurParametre* conteneur = serialisateur->CreerConteneur(u"I");
  serialisateur->CopierValeur(&place, conteneur->GetAdresseValeur(), false);
  EXPECT_EQ(Compte(autre), 3);
  serialisateur->LibererConteneur(conteneur, false);
  EXPECT_EQ(Compte(autre), 2);
  serialisateur->LibererValeur(&place, false);
  EXPECT_EQ(place, nullptr);
  EXPECT_EQ(Compte(autre), 1);
  exemple->_Release();
  autre->_Release();
}

// Block references follow the same steps: 1, then 2 after the copy, 2 after the copy onto itself,
// 3 with the container, then back down to 1.
TEST_F(Serialisateurs, BlocsDeTableauDynamiquePartagesEtLiberes) {
  auto serialisateur = Dynamique(Chaine());
  TTableauDynamique<std::u16string> valeur{u"a", u"b"};
  void* place = nullptr;
  serialisateur->CopierValeur(&valeur, &place, false);
  EXPECT_EQ(valeur.NombreReferences(), 2);
  serialisateur->CopierValeur(&place, &place, false);
  EXPECT_EQ(valeur.NombreReferences(), 2) << "a block copied onto itself keeps its count";
  TConteneurParametre* conteneur = serialisateur->CreerConteneur(u"D");
  serialisateur->CopierValeur(&place, conteneur->GetAdresseValeur(), false);
  EXPECT_EQ(valeur.NombreReferences(), 3);
  serialisateur->LibererConteneur(conteneur, false);
  serialisateur->LibererValeur(&place, false);
  EXPECT_EQ(place, nullptr);
  EXPECT_EQ(valeur.NombreReferences(), 1);
  // The last reference, the serializer's: the strings are ended and the block
  // freed (the sanitizers would see a leak or a double free).
  serialisateur->CopierValeur(&valeur, &place, false);
  valeur = TTableauDynamique<std::u16string>();
  serialisateur->LibererValeur(&place, false);
}

// A count of -1 marks the block as constant. Copying hands out the same pointer with no new
// reference, and releasing only nulls the variable. The test frees the block itself at the end.
TEST_F(Serialisateurs, BlocConstantJamaisChangeNiLibere) {
  auto serialisateur = Dynamique(Raw(4));
  void* bloc = AllouerBlocTableauDynamique(2, 4);
  EnteteTableauDynamique(bloc).NombreReferences = -1;
  void* constant = bloc;
  void* place = nullptr;
  serialisateur->CopierValeur(&constant, &place, false);
  EXPECT_EQ(place, bloc);
  serialisateur->LibererValeur(&place, true);
  serialisateur->LibererValeur(&constant, true);
  EXPECT_EQ(constant, nullptr);
  // Still there to be read (the sanitizers would see a use after free).
  EXPECT_EQ(EnteteTableauDynamique(bloc).NombreReferences, -1);
  LibererBlocTableauDynamique(bloc);
}

// The last argument of CopierValeur decides whether the object being replaced is freed. Copying
// the same object onto itself frees nothing even with true. The release of the container follows
// its own flag in the same way. By the end, a and b are both freed, as TearDown requires.
TEST_F(Serialisateurs, ObjetsLibereesSelonALibererObjets) {
  auto serialisateur = Objet();
  TObjetInterfacable* a = Construire<TExempleCompte>(false, 1);
  TObjetInterfacable* b = Construire<TExempleCompte>(false, 2);
  const int vivants = TExempleCompte::Vivants;
  TObjetInterfacable* place = a;
  serialisateur->CopierValeur(&a, &place, true);
  EXPECT_EQ(TExempleCompte::Vivants, vivants) << "the same object onto itself: nothing freed";
  serialisateur->CopierValeur(&b, &place, false);
  EXPECT_EQ(TExempleCompte::Vivants, vivants) << "not asked to free";
  place = a;
  serialisateur->CopierValeur(&b, &place, true);
  EXPECT_EQ(TExempleCompte::Vivants, vivants - 1) << "the object dropped was freed";
  EXPECT_EQ(place, b);
  TConteneurParametre* conteneur = serialisateur->CreerConteneur(u"O");
  serialisateur->CopierValeur(&b, conteneur->GetAdresseValeur(), false);
  serialisateur->LibererConteneur(conteneur, false);
  EXPECT_EQ(TExempleCompte::Vivants, vivants - 1);
  conteneur = serialisateur->CreerConteneur(u"O");
  serialisateur->CopierValeur(&b, conteneur->GetAdresseValeur(), false);
  serialisateur->LibererConteneur(conteneur, true);
  EXPECT_EQ(TExempleCompte::Vivants, vivants - 2);
}

// In each pass, objet and the interface each add one live example. Releasing the container with
// true frees objet only once, even though serializing made copies of it: 1 stays alive instead of
// 2.
TEST_F(Serialisateurs, RecordLibereChaqueObjetUneFois) {
  auto serialisateur = SerialisateurRiche();
  const int vivants = TExempleCompte::Vivants;
  for (const bool libererObjets : {false, true}) {
    TObjetInterfacable* objet = Construire<TExempleCompte>(false, 1);
    TypeRiche valeur{1, u"t", NouvelExemple(2), 0.0, objet};
    TConteneurParametre* conteneur = serialisateur->CreerConteneur(u"R");
    serialisateur->CopierValeur(&valeur, conteneur->GetAdresseValeur(), false);
    // Writing fills the field containers with copies of the same objects.
    auto trace = Nouveau<TFormateurTrace>();
    serialisateur->SerialiserValeur(conteneur, *trace, &TFSTout::Classe(), false);
    serialisateur->LibererConteneur(conteneur, libererObjets);
    EXPECT_EQ(TExempleCompte::Vivants, vivants + (libererObjets ? 1 : 2))
        << "objects freed exactly once, and only when asked; the interface is still held";
    if (!libererObjets) objet->Liberer();
    // In the true pass objet is already freed, so the field is cleared before the rest of valeur
    // is released.
    valeur.Objet = nullptr;
    serialisateur->LibererValeur(&valeur, false);
  }
}

TEST_F(Serialisateurs, ChampNePasLibererGardeSonObjet) {
  struct TypeDeuxObjets {
    TObjetInterfacable* Libere;
    TObjetInterfacable* Garde;
  };
  auto serialisateur = Enregistrement(sizeof(TypeDeuxObjets),
                                      {{u"Libere", offsetof(TypeDeuxObjets, Libere), Objet()},
                                       {u"Garde", offsetof(TypeDeuxObjets, Garde), Objet(), true}});
  const int vivants = TExempleCompte::Vivants;
  // Two objects are added, and only Libere is freed, so vivants + 1 remain. The test keeps its own
  // pointer to Garde so it can free it afterwards.
  TypeDeuxObjets valeur{Construire<TExempleCompte>(false), Construire<TExempleCompte>(false)};
  TObjetInterfacable* garde = valeur.Garde;
  serialisateur->LibererValeur(&valeur, true);
  EXPECT_EQ(TExempleCompte::Vivants, vivants + 1);
  EXPECT_EQ(valeur.Garde, nullptr);
  garde->Liberer();
}

TEST_F(Serialisateurs, TableauxDObjetsLiberesAvecLeurBlocOuSurDemande) {
  const int vivants = TExempleCompte::Vivants;
  auto dynamique = Dynamique(Objet());
  TObjetInterfacable* objets[] = {Construire<TExempleCompte>(false), nullptr,
                                  Construire<TExempleCompte>(false)};
  // CreerBloc gives a block with one reference. The copy at 528 adds a second reference. The null
  // element in the middle must be skipped when objects are freed.
  void* bloc = dynamique->CreerBloc(3);
  for (std::int32_t i = 0; i < 3; ++i) static_cast<TObjetInterfacable**>(bloc)[i] = objets[i];
  void* copie = nullptr;
  dynamique->CopierValeur(&bloc, &copie, true);
  dynamique->LibererValeur(&copie, true);
  EXPECT_EQ(TExempleCompte::Vivants, vivants + 2) << "another reference keeps the block";
  dynamique->LibererValeur(&bloc, true);
  EXPECT_EQ(TExempleCompte::Vivants, vivants) << "the last reference frees the objects";

  auto ouvert = Ouvert(Objet());
  TObjetInterfacable* elements[] = {Construire<TExempleCompte>(false),
                                    Construire<TExempleCompte>(false)};
  TTableauOuvert<TObjetInterfacable*> valeur(elements);
  // With false, the open array's objects stay alive. With true, they are freed and each slot in
  // the caller's array is set to null.
  ouvert->LibererValeur(&valeur, false);
  EXPECT_EQ(TExempleCompte::Vivants, vivants + 2);
  ouvert->LibererValeur(&valeur, true);
  EXPECT_EQ(TExempleCompte::Vivants, vivants);
  EXPECT_EQ(elements[0], nullptr);
}

// An object still referenced refuses to be freed. Releasing a value whose
// first object refuses must still release what comes after it, then pass the
// refusal on: arrays of every kind, nested blocks and records alike.
TEST_F(Serialisateurs, ObjetQuiRefuseDEtreLibereNEmpechePasDeLibererLaSuite) {
  struct TypeDeuxObjets {
    TObjetInterfacable* Premier;
    TObjetInterfacable* Second;
  };
  using TypeObjets = TObjetInterfacable* [2];
  // Each case builds one kind of container holding the refusing object first and a freeable one
  // second, then releases it with true.
  struct TypeCas {
    std::string Nom;
    // Makes a value holding ARefus then ALibre, and releases it freeing objects.
    std::function<void(TObjetInterfacable* ARefus, TObjetInterfacable* ALibre)> Liberer;
  };
  const TypeCas table[] = {
      {"Dynamique",
       [](TObjetInterfacable* ARefus, TObjetInterfacable* ALibre) {
         auto serialisateur = Dynamique(Objet());
         void* bloc = serialisateur->CreerBloc(2);
         static_cast<TObjetInterfacable**>(bloc)[0] = ARefus;
         static_cast<TObjetInterfacable**>(bloc)[1] = ALibre;
         serialisateur->LibererValeur(&bloc, true);
       }},
      {"BlocsImbriques",
       [](TObjetInterfacable* ARefus, TObjetInterfacable* ALibre) {
         auto interieur = Dynamique(Objet());
         // The outer array's elements are blocks of the inner array, each holding one object.
         auto serialisateur = Dynamique(interieur);
         void* bloc = serialisateur->CreerBloc(2);
         const TypeObjets objets{ARefus, ALibre};
         for (std::int32_t i = 0; i < 2; ++i) {
           void* element = interieur->CreerBloc(1);
           *static_cast<TObjetInterfacable**>(element) = objets[i];
           static_cast<void**>(bloc)[i] = element;
         }
         serialisateur->LibererValeur(&bloc, true);
       }},
      {"Fixe",
       [](TObjetInterfacable* ARefus, TObjetInterfacable* ALibre) {
         TypeObjets valeur{ARefus, ALibre};
         // The array itself is passed, not its address, because a fixed array value is its
         // elements in place.
         Fixe(2, Objet())->LibererValeur(valeur, true);
       }},
      {"Ouvert",
       [](TObjetInterfacable* ARefus, TObjetInterfacable* ALibre) {
         TypeObjets elements{ARefus, ALibre};
         TTableauOuvert<TObjetInterfacable*> valeur(elements);
         Ouvert(Objet())->LibererValeur(&valeur, true);
       }},
      {"Record",
       [](TObjetInterfacable* ARefus, TObjetInterfacable* ALibre) {
         TypeDeuxObjets valeur{ARefus, ALibre};
         Enregistrement(sizeof(TypeDeuxObjets),
                        {{u"Premier", offsetof(TypeDeuxObjets, Premier), Objet()},
                         {u"Second", offsetof(TypeDeuxObjets, Second), Objet()}})
             ->LibererValeur(&valeur, true);
       }},
  };
  for (const TypeCas& cas : table) {
    TObjetInterfacable* refus = Construire<TExempleCompte>(false);
    // Counted after refus is made, so returning to this number means the second object, made
    // inside the case, was freed.
    const int vivants = TExempleCompte::Vivants;
    {
      TRef<IInterface> reference(refus->InterfaceDeBase());  // makes Liberer refuse
      EXPECT_THROW(cas.Liberer(refus, Construire<TExempleCompte>(false)), Exception)
          << cas.Nom << ": the refusal passes on";
    }
    EXPECT_EQ(TExempleCompte::Vivants, vivants)
        << cas.Nom << ": the object after the one refused was freed all the same";
    refus->Liberer();
  }
}

}  // namespace
}  // namespace kv::test
