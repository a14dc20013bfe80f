// Serializer values and descriptions read from damaged streams: cut at every
// byte, or with a byte changed, a read raises and leaks nothing (the
// sanitizer build watches memory; the counters watch objects); counts that
// the stream cannot justify are refused before anything is allocated.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Fabriques.h"
#include "objets/TableauDynamique.h"
#include "outils/SurveillanceAllocations.h"

namespace kv::test {
namespace {

using TypeOctets = std::vector<std::uint8_t>;
// The format class that every value and description in these tests is written and read with,
// unless a test loops over formats.
const TypeClasseFormatSerialisation Tout = &TFSTout::Classe();

// A value with its serializer, written once.
struct TypeCasFlux {
  std::string Nom;
  TypeSerialisateur Serialisateur;
  TypeOctets Octets;
};

// Serializes AValeurEcrite to memory through a container of its own and returns only the bytes.
// The value is released with LibererValeur(…, true) once written, so the objects the caller built
// for it are gone by the time a case is read. The fixture's live-object count can then only
// balance if each later read frees what it builds.
template <class AValeur>
TypeCasFlux Ecrire(std::string ANom, TypeSerialisateur ASerialisateur, AValeur& AValeurEcrite) {
  TFluxMemoire flux;
  auto ecrivain = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfEcriture);
  TConteneurParametre* conteneur = ASerialisateur->CreerConteneur(u"V");
  ASerialisateur->CopierValeur(&AValeurEcrite, conteneur->GetAdresseValeur(), false);
  ASerialisateur->SerialiserValeur(conteneur, *ecrivain, Tout, false);
  ASerialisateur->LibererConteneur(conteneur, false);
  ASerialisateur->LibererValeur(&AValeurEcrite, true);
  return {std::move(ANom), ASerialisateur, flux.CopierOctets()};
}

// Builds seven cases: a rich record, dynamic, nested dynamic, open and fixed arrays, and arrays of
// plain bytes. Each one is written by Ecrire, so the counted objects made here are released before
// any read.
std::vector<TypeCasFlux> CasComposites() {
  std::vector<TypeCasFlux> cas;
  TypeRiche riche{1, u"texte", NouvelExemple(3), 1.5, Construire<TExempleCompte>(false, 4)};
  cas.push_back(Ecrire("RecordRiche", SerialisateurRiche(), riche));
  TTableauDynamique<TypeRiche> tableau(2);
  tableau[0] = {2, u"a", NouvelExemple(5), 0, Construire<TExempleCompte>(false, 6)};
  // The second record carries an empty string and a null object, so cuts also fall inside their
  // encodings.
  tableau[1] = {3, u"", nullptr, 0, Construire<TExempleCompte>(false, 7)};
  cas.push_back(Ecrire("TableauDeRecordsRiches", Dynamique(SerialisateurRiche()), tableau));
  // The empty middle array places a zero count between two non-empty ones.
  TTableauDynamique<TTableauDynamique<std::u16string>> imbrique{{u"x", u"yy"}, {}, {u"z"}};
  cas.push_back(Ecrire("TableauDeTableaux", Dynamique(Dynamique(Chaine())), imbrique));
  TypeTableauOuvert ouvert;
  TObjetInterfacable* objets[] = {Construire<TExempleCompte>(false, 8),
                                  Construire<TExempleCompte>(false, 9)};
  ouvert.PtrValeurs = objets;
  // The open array stores its size minus one: 1 means two elements, matching the two objects
  // above.
  ouvert.TailleMoinsUn = 1;
  cas.push_back(Ecrire("TableauOuvertDObjets", Ouvert(Objet()), ouvert));
  std::array<TypeImbrique, 2> fixe{TypeImbrique{1, {2, 3}, u"un"},
                                   TypeImbrique{4, {5, 6}, u"deux"}};
  cas.push_back(Ecrire("TableauFixeDeRecords", Fixe(2, SerialisateurImbrique()), fixe));
  // Arrays of plain bytes, read as one suite of records: values of 3 bytes in
  // 4, and integers.
  std::array<std::uint32_t, 3> troisOctets{0x010203, 0x040506, 0x070809};
  cas.push_back(Ecrire("TableauFixeDeTroisOctets", Fixe(3, Raw(3)), troisOctets));
  TTableauDynamique<std::int32_t> entiers{7, -8, 9, 10};
  cas.push_back(Ecrire("TableauDEntiers", Dynamique(Raw(4)), entiers));
  return cas;
}

// Reads AOctets with ASerialisateur; true when the read succeeded. Whatever
// happens, the container is disposed of, freeing the objects read.
bool Lire(ISerialisateurParametre& ASerialisateur, const TypeOctets& AOctets) {
  TFluxMemoire flux(AOctets);
  auto lecteur = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture);
  TConteneurParametre* conteneur = ASerialisateur.CreerConteneur(u"V");
  bool lu = true;
  try {
    // Only Exception is caught; any other exception escapes and fails the test.
    ASerialisateur.DeserialiserValeur(conteneur, *lecteur, Tout, false);
  } catch (const Exception&) {
    lu = false;
  }
  // The container is freed with true after success and failure alike, so whatever a failed read
  // built must be released here. The fixture's TearDown checks that nothing is left.
  ASerialisateur.LibererConteneur(conteneur, true);
  return lu;
}

// SetUp records TExempleCompte::Vivants and TearDown expects the same number. Any counted object a
// test leaves alive, or frees twice, fails it.
class FluxEndommage : public ::testing::Test {
 protected:
  void SetUp() override { FVivants = TExempleCompte::Vivants; }
  void TearDown() override { EXPECT_EQ(TExempleCompte::Vivants, FVivants); }

 private:
  int FVivants = 0;
};

// The whole stream must read, and then every proper prefix must fail. A 10-byte case gives
// prefixes of 0 to 9 bytes, the empty one included.
TEST_F(FluxEndommage, ValeursCoupeesEnChaquePoint) {
  for (TypeCasFlux& cas : CasComposites()) {
    ASSERT_TRUE(Lire(*cas.Serialisateur, cas.Octets)) << cas.Nom;
    for (std::size_t taille = 0; taille < cas.Octets.size(); ++taille) {
      const TypeOctets debut(cas.Octets.begin(), cas.Octets.begin() + taille);
      EXPECT_FALSE(Lire(*cas.Serialisateur, debut)) << cas.Nom << " cut at " << taille;
    }
  }
}

TEST_F(FluxEndommage, ValeursAUnOctetChange) {
  for (TypeCasFlux& cas : CasComposites()) {
    for (std::size_t i = 0; i < cas.Octets.size(); ++i) {
      // For each byte, the lowest bit, the highest bit and all bits are flipped in turn, giving
      // three damaged streams per byte.
      for (const std::uint8_t masque : {0x01, 0x80, 0xFF}) {
        TypeOctets octets = cas.Octets;
        octets[i] ^= masque;
        // The result is ignored. The test only relies on the sanitizer and the live-object count
        // in TearDown.
        Lire(*cas.Serialisateur, octets);  // may succeed: a changed value is still a value
      }
    }
  }
}

// Descriptions, not values, are written with EcrireInterface and read back with LireInterface.
// Every proper prefix must throw; a stream with one byte inverted may read or throw, but must not
// leak.
TEST_F(FluxEndommage, DescriptionsCoupeesEnChaquePoint) {
  const TypeSerialisateur descriptions[] = {SerialisateurRiche(),
                                            Dynamique(SerialisateurImbrique()),
                                            Fixe(3, Ouvert(InterfaceExemple()))};
  // Each description is tried under TFSTout and under TFSSerialisationGeneriqueV1.
  for (const TypeClasseFormatSerialisation format :
       {Tout, static_cast<TypeClasseFormatSerialisation>(&TFSSerialisationGeneriqueV1::Classe())}) {
    for (const TypeSerialisateur& description : descriptions) {
      TFluxMemoire flux;
      Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfEcriture)
          ->EcrireInterface(description.Get(), format);
      const TypeOctets octets = flux.CopierOctets();
      for (std::size_t taille = 0; taille < octets.size(); ++taille) {
        // The span covers only the first taille bytes of octets, so the cut stream ends exactly
        // there.
        TFluxMemoire coupe(std::span(octets.data(), taille));
        auto lecteur = Nouveau<TFormateurBinaire>(coupe, TypeSensFormateur::sfLecture);
        EXPECT_THROW(lecteur->LireInterface(format), Exception) << taille;
      }
      for (std::size_t i = 0; i < octets.size(); ++i) {
        TypeOctets change = octets;
        change[i] ^= 0xFF;
        TFluxMemoire flux2(change);
        try {
          TRef<IInterface> lu = Nouveau<TFormateurBinaire>(flux2, TypeSensFormateur::sfLecture)
                                    ->LireInterface(format);
          // The read description is exercised only when it turns out to be a serializer; other
          // interfaces are just dropped.
          if (auto serialisateur = Interroger<ISerialisateurParametre>(lu)) {
            // A description that reads is usable: a container of it comes and goes.
            serialisateur->LibererConteneur(serialisateur->CreerConteneur(u"V"), true);
          }
        } catch (const Exception&) {
        }
      }
    }
  }
}

// A count the stream cannot hold, read with a description of dynamic
// (or open) arrays of 8-byte elements.
struct TypeCasCompte {
  // Used in the failure messages.
  const char* Nom;
  // Builds a fresh serializer for each case.
  std::function<TypeSerialisateur()> Creer;
  // The integer written alone to the stream, read as the array's stored count.
  std::int32_t Compte;
  // True when the read must raise EReadError; false when it must succeed with an empty value.
  bool Refuse;
};

// The stream holds only the count and no elements. A refused count must raise EReadError with the
// stream-read message, and the largest size reported by surveillance must stay under 4096.
TEST_F(FluxEndommage, ComptesRefusesAvantToutAllocation) {
  // Open arrays store the count minus one: -1 means empty, -2 means minus one element, and (1 <<
  // 29) - 1 means 2^29 elements, i.e. 2^32 bytes. "DynamiqueDeRecordsVides" uses records without
  // fields, whose elements take no byte.
  const TypeCasCompte table[] = {
      {"DynamiqueEnorme", [] { return TypeSerialisateur(Dynamique(Raw(8))); }, 0x7FFFFFFF, true},
      // 2^29 elements of 8 bytes: 2^32 bytes, which 32-bit arithmetic would
      // see as 0.
      {"DynamiqueQuiDeborde", [] { return TypeSerialisateur(Dynamique(Raw(8))); }, 1 << 29, true},
      {"DynamiqueNegatif", [] { return TypeSerialisateur(Dynamique(Raw(8))); }, -1, true},
      {"DynamiqueVide", [] { return TypeSerialisateur(Dynamique(Raw(8))); }, 0, false},
      {"DynamiqueDeRecordsVides",
       [] { return TypeSerialisateur(Dynamique(Nouveau<TSerialisateurParametreRecord>())); },
       0x7FFFFFFF, true},
      {"OuvertEnorme", [] { return TypeSerialisateur(Ouvert(Raw(8))); }, 0x7FFFFFFE, true},
      {"OuvertQuiDeborde", [] { return TypeSerialisateur(Ouvert(Raw(8))); }, (1 << 29) - 1, true},
      {"OuvertTropNegatif", [] { return TypeSerialisateur(Ouvert(Raw(8))); }, -2, true},
      {"OuvertVide", [] { return TypeSerialisateur(Ouvert(Raw(8))); }, -1, false},
  };
  for (const TypeCasCompte& cas : table) {
    TypeSerialisateur serialisateur = cas.Creer();
    TFluxMemoire flux;
    Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfEcriture)->EcrireEntier(cas.Compte);
    // The same stream is rewound and read back from the count just written.
    flux.SetPosition(0);
    auto lecteur = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture);
    TConteneurParametre* conteneur = serialisateur->CreerConteneur(u"V");
    // Created after the container, so it measures only what the read allocates.
    const TSurveillanceAllocations surveillance;
    if (cas.Refuse) {
      try {
        serialisateur->DeserialiserValeur(conteneur, *lecteur, Tout, false);
        ADD_FAILURE() << cas.Nom << ": accepted";
      } catch (const EReadError& AErreur) {
        EXPECT_EQ(AErreur.Message(), u"Erreur de lecture du flux") << cas.Nom;
      }
      EXPECT_LT(surveillance.PlusGrande(), 4096u) << cas.Nom;
    } else {
      // Counts 0 for a dynamic array and -1 for an open one must read without throwing.
      serialisateur->DeserialiserValeur(conteneur, *lecteur, Tout, false);
    }
    const auto* valeur = static_cast<const std::uint8_t*>(conteneur->GetAdresseValeur());
    // After a refusal, as after reading an empty array, the first pointer-sized slot of the value
    // must be null.
    EXPECT_EQ(*reinterpret_cast<void* const*>(valeur), nullptr) << cas.Nom << ": empty value";
    serialisateur->LibererConteneur(conteneur, true);
  }
}

// A complete two-string open array is read first. Then a stream one byte short is read into the
// same container; it must throw and leave the earlier value alone.
TEST_F(FluxEndommage, TableauOuvertGardeSaValeurApresUnEchec) {
  auto serialisateur = Ouvert(Chaine());
  std::u16string elements[] = {u"a", u"b"};
  TypeTableauOuvert valeur;
  valeur.PtrValeurs = elements;
  valeur.TailleMoinsUn = 1;
  TypeCasFlux cas = Ecrire("Ouvert", serialisateur, valeur);
  TFluxMemoire flux(cas.Octets);
  auto lecteur = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture);
  TConteneurParametre* conteneur = serialisateur->CreerConteneur(u"V");
  serialisateur->DeserialiserValeur(conteneur, *lecteur, Tout, false);
  // A copy of the value taken before the failed read, so its pointer can be compared afterwards.
  const TypeTableauOuvert avant = *static_cast<TypeTableauOuvert*>(conteneur->GetAdresseValeur());
  TFluxMemoire coupe(std::span(cas.Octets.data(), cas.Octets.size() - 1));
  auto lecteurCoupe = Nouveau<TFormateurBinaire>(coupe, TypeSensFormateur::sfLecture);
  EXPECT_THROW(serialisateur->DeserialiserValeur(conteneur, *lecteurCoupe, Tout, false), Exception);
  const auto& apres = *static_cast<TypeTableauOuvert*>(conteneur->GetAdresseValeur());
  EXPECT_EQ(apres.PtrValeurs, avant.PtrValeurs);
  EXPECT_EQ(apres.TailleMoinsUn, 1);
  // The second string is still readable through the old pointer, so the block was not freed or
  // overwritten.
  EXPECT_EQ(static_cast<std::u16string*>(apres.PtrValeurs)[1], u"b");
  serialisateur->LibererConteneur(conteneur, true);
}

// A failed read of an open array frees what it read and leaves its element
// container empty: the copy it keeps of the element in hand must neither point
// to objects just freed nor keep a block alive past the freeing of its
// objects.
TEST_F(FluxEndommage, TableauOuvertCoupeNeGardeRienDeCeQuIlALu) {
  // Two object fields per record. The first record leaves Second null, so both a present and an
  // absent object are cut.
  struct TypeDeuxObjets {
    TObjetInterfacable* Premier;
    TObjetInterfacable* Second;
  };
  std::vector<TypeCasFlux> table;
  TypeTableauOuvert ouvert;
  ouvert.TailleMoinsUn = 1;
  TypeDeuxObjets records[] = {
      {Construire<TExempleCompte>(false, 1), nullptr},
      {Construire<TExempleCompte>(false, 2), Construire<TExempleCompte>(false, 3)}};
  ouvert.PtrValeurs = records;
  table.push_back(
      Ecrire("Records",
             Ouvert(Enregistrement(sizeof(TypeDeuxObjets),
                                   {{u"Premier", offsetof(TypeDeuxObjets, Premier), Objet()},
                                    {u"Second", offsetof(TypeDeuxObjets, Second), Objet()}})),
             ouvert));
  auto interieur = Dynamique(Objet());
  // Each block is allocated by the inner dynamic-array serializer and filled with two counted
  // objects, numbered 0 and 1.
  void* blocs[2];
  for (void*& bloc : blocs) {
    bloc = interieur->CreerBloc(2);
    for (std::int32_t i = 0; i < 2; ++i) {
      static_cast<TObjetInterfacable**>(bloc)[i] = Construire<TExempleCompte>(false, i);
    }
  }
  // The same open array now points at the two blocks, so each element is itself a dynamic array.
  ouvert.PtrValeurs = blocs;
  table.push_back(Ecrire("TableauxDynamiques", Ouvert(interieur), ouvert));
  for (const TypeCasFlux& cas : table) {
    // The byte size of one element, taken from the element info; this many bytes of the element
    // container must be zero after a failure.
    const auto taille =
        static_cast<std::size_t>(dynamic_cast<TSerialisateurParametreTableau&>(*cas.Serialisateur)
                                     .GetInfoElements()
                                     ->GetTaille());
    for (std::size_t coupe = 0; coupe < cas.Octets.size(); ++coupe) {
      // Taken before each read, so each cut must leave the count where it was once the container
      // is freed.
      const int vivants = TExempleCompte::Vivants;
      TFluxMemoire flux(std::span(cas.Octets.data(), coupe));
      auto lecteur = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture);
      TConteneurParametre* conteneur = cas.Serialisateur->CreerConteneur(u"V");
      EXPECT_THROW(cas.Serialisateur->DeserialiserValeur(conteneur, *lecteur, Tout, false),
                   Exception);
      // Sub-container 0 is the element container that the open-array read fills one element at a
      // time.
      const auto* element =
          static_cast<const std::uint8_t*>(conteneur->GetSousConteneur(0)->GetAdresseValeur());
      EXPECT_TRUE(
          std::all_of(element, element + taille, [](std::uint8_t AOctet) { return AOctet == 0; }))
          << cas.Nom << ", cut at " << coupe << ": the element container is left empty";
      cas.Serialisateur->LibererConteneur(conteneur, true);
      EXPECT_EQ(TExempleCompte::Vivants, vivants)
          << cas.Nom << ", cut at " << coupe << ": every object read was freed";
    }
  }
}

// Each raw stream is read by a fresh instance of the matching class, from Create(true), through
// IFSTout::Deserialiser. Each must raise EReadError without a large allocation.
TEST_F(FluxEndommage, DescriptionsAuxTaillesAbsurdesRefusees) {
  // Hand-made descriptions: a raw value of 2^31 - 1 bytes, a fixed array of
  // 2^31 - 1 elements, a record announcing 2^31 - 1 fields.
  const std::function<void(IFormatter&)> ecritures[] = {
      [](IFormatter& F) {
        // A raw size of 2^31 - 1 bytes, the largest positive 32-bit integer.
        F.EcrireEntier(0x7FFFFFFF);
        F.EcrireEntier(1);
      },
      [](IFormatter& F) {
        auto elements = Construire<TInfoParametreServiceInvocable>();
        elements->SetSerialisateur(Raw(4));
        F.EcrireChaine(u"Elements");
        F.EcrireOctet(0);
        F.EcrireInterface(Raw(4).Get(), Tout);
        F.EcrireBooleen(false);
        F.EcrireBooleen(true);
        // The element count of the fixed array, 2^31 - 1.
        F.EcrireEntier(0x7FFFFFFF);
        elements->Liberer();
      },
      [](IFormatter& F) {
        F.EcrireBooleen(false);
        // The field count of the record, 2^31 - 1.
        F.EcrireEntier(0x7FFFFFFF);
      },
  };
  const TClasseObjetSerialisable* classes[] = {&TSerialisateurParametreRaw::Classe(),
                                               &TSerialisateurParametreTableauTailleFixe::Classe(),
                                               &TSerialisateurParametreRecord::Classe()};
  for (std::size_t i = 0; i < std::size(classes); ++i) {
    TFluxMemoire flux;
    ecritures[i](*Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfEcriture));
    flux.SetPosition(0);
    // The instance is built from its class rather than from a serializer, so the stream alone
    // decides its contents.
    TRef<IInterface> serialisateur(classes[i]->Create(true)->InterfaceDeBase());
    const TSurveillanceAllocations surveillance;
    EXPECT_THROW(
        Convertir<IFSTout>(serialisateur.Get())
            ->Deserialiser(*Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture), Tout),
        EReadError)
        << i;
    EXPECT_LT(surveillance.PlusGrande(), 4096u) << i;
  }
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// A fixed array of 2^24 fixed arrays of 2^24 empty records takes no byte, so
// no size check stops it, and reading its value would loop 2^48 times. Its
// description (the one among the fuzz seeds) must be refused, in every format.
TEST_F(FluxEndommage, ValeursSansOctetRefusees) {
  // A record of size 0 with no fields; its values take no byte.
  const TypeSerialisateur vide = Enregistrement(0, {});
  // 2^24 × 2^24 = 2^48 empty elements, whose reading no byte count would limit.
  const TypeSerialisateur imbrique = Fixe(1 << 24, Fixe(1 << 24, vide));
  const TypeClasseFormatSerialisation formats[] = {Tout, &TFSSerialisationGeneriqueV1::Classe()};
  for (const TypeClasseFormatSerialisation format : formats) {
    // Labels each failure with the format in use.
    SCOPED_TRACE(format == Tout ? "TFSTout" : "TFSSerialisationGeneriqueV1");
    // Even the bare empty record must be refused, not only the nested arrays of it.
    for (const TypeSerialisateur& serialisateur : {vide, imbrique}) {
      TFluxMemoire flux;
      Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfEcriture)
          ->EcrireInterface(serialisateur.Get(), format);
      flux.SetPosition(0);
      auto lecteur = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture);
      EXPECT_THROW(lecteur->LireInterface(format), EReadError)
          << "a description of a value without bytes must be refused";
    }
  }
}

}  // namespace
}  // namespace kv::test
