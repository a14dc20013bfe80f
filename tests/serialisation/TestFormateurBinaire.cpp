/*
 * Tests TFormateurBinaire, which writes typed records to a stream and reads them back. A table of
 * value kinds is written and reread, one kind at a time and all together, in memory and through a
 * file; hand-built records pin the byte layout, each record being a kind byte followed by a
 * little-endian payload. Other tests feed the reader wrong kinds, truncated streams, oversized
 * lengths, unknown class names and over-deep nesting, and check that each failure raises and
 * leaves the position where the read began. The fixture counts live TNoeud objects, so every node
 * read must be freed.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "Noeuds.h"
#include "outils/DossierTemporaire.h"
#include "outils/SurveillanceAllocations.h"
#include "serialisation/FluxFichier.h"
#include "serialisation/FluxMemoire.h"
#include "serialisation/FormatSerialisation.h"
#include "serialisation/FormateurBinaire.h"

namespace kv::test {
namespace {

using TypeOctets = std::vector<std::uint8_t>;

// The format passed wherever a test does not examine which format an object receives.
const TypeClasseFormatSerialisation Format = &TFSTout::Classe();
constexpr TGUID GuidExemple = GuidLitteral("{00112233-4455-6677-8899-AABBCCDDEEFF}");

// The formatter works in one direction only; the returned reference keeps it alive until the end
// of the full expression, as in valeur.Ecrire(*Ecrivain(flux)).
TRef<TFormateurBinaire> Ecrivain(TFlux& AFlux) {
  return Nouveau<TFormateurBinaire>(AFlux, TypeSensFormateur::sfEcriture);
}

TRef<TFormateurBinaire> Lecteur(TFlux& AFlux) {
  return Nouveau<TFormateurBinaire>(AFlux, TypeSensFormateur::sfLecture);
}

// A chain of nodes, AValeurs[0] at the head.
TRef<TNoeud> Chaine(std::span<const std::int32_t> AValeurs) {
  TRef<TNoeud> tete;
  // Built from the last value back, each new node taking the previous head as its child, so {1,
  // -2, 3} gives 1, then -2, then 3.
  for (auto valeur = AValeurs.rbegin(); valeur != AValeurs.rend(); ++valeur) {
    tete = Nouveau<TNoeud>(true, *valeur, TRef<INoeud>(tete.Get()));
  }
  return tete;
}

std::vector<std::int32_t> Valeurs(TRef<INoeud> ANoeud) {
  std::vector<std::int32_t> valeurs;
  // Follows GetEnfant until a null child, collecting each value from the head on.
  for (; ANoeud; ANoeud = ANoeud->GetEnfant()) valeurs.push_back(ANoeud->GetValeur());
  return valeurs;
}

// Each kind of value, written, then read back and checked.
struct TypeValeur {
  const char* Nom;
  // Writes some values of the kind; Relire must read exactly those back, in order, or every later
  // kind in a shared stream would be read out of step.
  std::function<void(IFormatter&)> Ecrire;
  std::function<void(IFormatter&)> Relire;
};

std::u16string TexteLong() {
  // 100000 units make 200000 bytes; since 7919 is odd, i * 7919 taken modulo 65536 runs through
  // every UTF-16 unit, zero and lone surrogates included, within the first 65536 positions.
  std::u16string texte(100000, u'\0');
  for (std::size_t i = 0; i < texte.size(); ++i) texte[i] = static_cast<char16_t>(i * 7919);
  return texte;
}

const std::vector<TypeValeur>& ToutesLesValeurs() {
  // Built once, on first use, and walked in this order by both EcrireTout and RelireTout.
  static const std::vector<TypeValeur> table = {
      {"Booleens",
       [](IFormatter& F) {
         F.EcrireBooleen(true);
         F.EcrireBooleen(false);
       },
       [](IFormatter& F) {
         EXPECT_TRUE(F.LireBooleen());
         EXPECT_FALSE(F.LireBooleen());
       }},
      {"Entiers",
       [](IFormatter& F) {
         // The int32 extremes, along with -1, 0 and 1, check the sign handling of the 4-byte
         // encoding.
         for (std::int32_t v : {std::numeric_limits<std::int32_t>::min(), -1, 0, 1,
                                std::numeric_limits<std::int32_t>::max()}) {
           F.EcrireEntier(v);
         }
       },
       [](IFormatter& F) {
         for (std::int32_t v : {std::numeric_limits<std::int32_t>::min(), -1, 0, 1,
                                std::numeric_limits<std::int32_t>::max()}) {
           EXPECT_EQ(F.LireEntier(), v);
         }
       }},
      {"Octets",
       [](IFormatter& F) {
         // Values on both sides of a byte's high bit.
         for (std::uint8_t v : {0x00, 0x7F, 0x80, 0xFF}) F.EcrireOctet(v);
       },
       [](IFormatter& F) {
         for (std::uint8_t v : {0x00, 0x7F, 0x80, 0xFF}) EXPECT_EQ(F.LireOctet(), v);
       }},
      {"Cardinaux",
       [](IFormatter& F) {
         for (std::uint32_t v : {0u, 0x80000000u, 0xFFFFFFFFu}) F.EcrireCardinal(v);
       },
       [](IFormatter& F) {
         for (std::uint32_t v : {0u, 0x80000000u, 0xFFFFFFFFu}) EXPECT_EQ(F.LireCardinal(), v);
       }},
      {"Chaines",
       [](IFormatter& F) {
         F.EcrireChaine(u"");
         F.EcrireChaine(u"\u00C9t\u00E9 \u20AC \U0001F600");
         F.EcrireChaine(std::u16string_view(u"a\0b\xD800", 4));  // a zero, a lone surrogate
         F.EcrireChaine(TexteLong());
       },
       [](IFormatter& F) {
         EXPECT_EQ(F.LireChaine(), u"");
         EXPECT_EQ(F.LireChaine(), u"\u00C9t\u00E9 \u20AC \U0001F600");
         EXPECT_EQ(F.LireChaine(), std::u16string(u"a\0b\xD800", 4));
         EXPECT_EQ(F.LireChaine(), TexteLong());
       }},
      {"Guids",
       [](IFormatter& F) {
         F.EcrireGuid(GuidExemple);
         F.EcrireGuid(TGUID{});
       },
       [](IFormatter& F) {
         EXPECT_EQ(F.LireGuid(), GuidExemple);
         EXPECT_EQ(F.LireGuid(), TGUID{});
       }},
      {"TableauxEntiers",
       [](IFormatter& F) {
         // An empty span writes a zero-count array, which reads back as an empty vector.
         F.EcrireTableauEntiers({});
         const std::int32_t valeurs[] = {std::numeric_limits<std::int32_t>::min(), -1, 0, 7};
         F.EcrireTableauEntiers(valeurs);
       },
       [](IFormatter& F) {
         EXPECT_TRUE(F.LireTableauEntiers().empty());
         EXPECT_EQ(F.LireTableauEntiers(),
                   (std::vector<std::int32_t>{std::numeric_limits<std::int32_t>::min(), -1, 0, 7}));
       }},
      {"OctetsBruts",
       [](IFormatter& F) {
         // Zero lengths with a null pointer are accepted on both sides.
         F.EcrireOctets(nullptr, 0);
         // Written as a record of its own; the reading below does not ask for it, and the reader
         // passes over it.
         F.AnnoncerTaille(5);
         F.EcrireOctets("\x01\x02\x00\xFE\xFF", 5);
       },
       [](IFormatter& F) {
         F.LireOctets(nullptr, 0);
         std::uint8_t octets[5] = {};
         F.LireOctets(octets, 5);
         EXPECT_EQ(TypeOctets(octets, octets + 5), (TypeOctets{1, 2, 0, 0xFE, 0xFF}));
       }},
      {"ElementsRelus",
       [](IFormatter& F) {
         F.DebutElement(u"Racine");
         F.EcrireEntier(5);
         F.DebutElement(u"Feuille");
         F.FinElement();
         F.FinElement();
       },
       [](IFormatter& F) {
         // Elements are reread by name and closed in the reverse order of their opening.
         F.DebutElement(u"Racine");
         EXPECT_EQ(F.LireEntier(), 5);
         F.DebutElement(u"Feuille");
         F.FinElement();
         F.FinElement();
       }},
      {"ElementsPasses",
       [](IFormatter& F) {
         F.DebutElement(u"Racine");
         F.EcrireEntier(6);
         F.FinElement();
         F.EcrireEntier(7);
       },
       [](IFormatter& F) {
         // Reading only the integers passes over the element's start and end records.
         EXPECT_EQ(F.LireEntier(), 6);
         EXPECT_EQ(F.LireEntier(), 7);
       }},
      {"ObjetsNuls",
       [](IFormatter& F) {
         // A null interface and a null object both read back as null.
         F.EcrireInterface(nullptr, Format);
         F.EcrireObjet(nullptr, Format);
       },
       [](IFormatter& F) {
         EXPECT_FALSE(F.LireInterface(Format));
         EXPECT_EQ(F.LireObjet(Format), nullptr);
       }},
      {"ObjetsImbriques",
       [](IFormatter& F) {
         const std::int32_t valeurs[] = {1, -2, 3};
         TRef<TNoeud> chaine = Chaine(valeurs);
         // Written with another format than the rest, to check that the format reaches every
         // nested node and not just the head.
         F.EcrireInterface(static_cast<INoeud*>(chaine.Get()),
                           &TFSSerialisationGeneriqueV1::Classe());
         EXPECT_EQ(chaine->DernierFormat(), &TFSSerialisationGeneriqueV1::Classe());
         F.EcrireObjet(chaine.Get(), Format);
       },
       [](IFormatter& F) {
         TRef<INoeud> lu =
             Interroger<INoeud>(F.LireInterface(&TFSSerialisationGeneriqueV1::Classe()));
         ASSERT_TRUE(lu);
         EXPECT_EQ(Valeurs(lu), (std::vector<std::int32_t>{1, -2, 3}));
         for (TRef<INoeud> noeud = lu; noeud; noeud = noeud->GetEnfant()) {
           EXPECT_EQ(static_cast<TNoeud*>(noeud.Get())->DernierFormat(),
                     &TFSSerialisationGeneriqueV1::Classe())
               << "each nested object gets the format in force";
         }
         // LireObjet returns a raw object whose freeing falls to the caller; Liberer below keeps
         // TearDown's count of live nodes balanced.
         TObjetInterfacable* objet = F.LireObjet(Format);
         ASSERT_NE(objet, nullptr);
         auto* noeud = dynamic_cast<TNoeud*>(objet);
         ASSERT_NE(noeud, nullptr);
         EXPECT_FALSE(noeud->LiberationAutomatique()) << "the caller's to free";
         EXPECT_EQ(noeud->GetValeur(), 1);
         EXPECT_EQ(Valeurs(noeud->GetEnfant()), (std::vector<std::int32_t>{-2, 3}));
         objet->Liberer();
       }},
  };
  return table;
}

void EcrireTout(IFormatter& AFormateur) {
  for (const TypeValeur& valeur : ToutesLesValeurs()) valeur.Ecrire(AFormateur);
}

void RelireTout(IFormatter& AFormateur) {
  // Same order as EcrireTout, since records are read one after another.
  for (const TypeValeur& valeur : ToutesLesValeurs()) {
    SCOPED_TRACE(valeur.Nom);
    valeur.Relire(AFormateur);
  }
}

class FormateurBinaire : public testing::Test {
 protected:
  void SetUp() override {
    TNoeud::MetaInfoClasse();  // the class is known, as a program's start-up would make it
    // The count of live nodes after registration, so that TearDown compares against this start
    // rather than against zero.
    FVivants = TNoeud::Vivants;
  }
  void TearDown() override { EXPECT_EQ(TNoeud::Vivants, FVivants) << "every node read was freed"; }

 private:
  int FVivants = 0;
};

TEST_F(FormateurBinaire, AllerRetourEnMemoire) {
  // Each kind alone first, then all kinds in one stream, where one read too many or too few in any
  // kind would throw every later kind out of step.
  for (const TypeValeur& valeur : ToutesLesValeurs()) {
    SCOPED_TRACE(valeur.Nom);
    TFluxMemoire flux;
    valeur.Ecrire(*Ecrivain(flux));
    flux.SetPosition(0);
    valeur.Relire(*Lecteur(flux));
    EXPECT_EQ(flux.Restant(), 0) << "read exactly what was written";
  }
  TFluxMemoire flux;
  EcrireTout(*Ecrivain(flux));
  flux.SetPosition(0);
  RelireTout(*Lecteur(flux));
  EXPECT_EQ(flux.Restant(), 0);
}

TEST_F(FormateurBinaire, AllerRetourParUnFichier) {
  tests::TDossierTemporaire dossier;
  const std::u16string chemin = (dossier.Chemin() / "valeurs.bin").u16string();
  TypeOctets enMemoire;
  {
    TFluxMemoire flux;
    EcrireTout(*Ecrivain(flux));
    // The memory stream's bytes give the size that the file must match.
    enMemoire = flux.CopierOctets();
  }
  {
    // Closed at the end of the scope, before the file is reopened for reading.
    TFluxFichier flux(chemin, TypeModeFluxFichier::mffCreation);
    EcrireTout(*Ecrivain(flux));
  }
  TFluxFichier flux(chemin, TypeModeFluxFichier::mffLecture);
  EXPECT_EQ(flux.GetTaille(), static_cast<std::int64_t>(enMemoire.size()))
      << "the same records on either medium";
  RelireTout(*Lecteur(flux));
  EXPECT_EQ(flux.Restant(), 0);
}

// Builds records by hand, as the header lays them out.
struct TypeEnregistrements {
  TypeOctets Octets;
  TypeEnregistrements& Octet(std::uint8_t AOctet) {
    Octets.push_back(AOctet);
    return *this;
  }
  // Appends the low AOctets bytes of AValeur, least significant first: Nombre(0xFFFFFFFE, 4) gives
  // FE FF FF FF, which is how -2 is encoded.
  TypeEnregistrements& Nombre(std::uint64_t AValeur, int AOctets) {
    for (int i = 0; i < AOctets; ++i) Octets.push_back(static_cast<std::uint8_t>(AValeur >> 8 * i));
    return *this;
  }
  TypeEnregistrements& Texte(std::u16string_view ATexte) {
    Nombre(ATexte.size(), 4);
    for (char16_t c : ATexte) Nombre(c, 2);
    return *this;
  }
};

TEST_F(FormateurBinaire, EncodageDecritDansLEnTete) {
  TFluxMemoire flux;
  {
    // Scoped so that the writer is released before the bytes are compared.
    TRef<TFormateurBinaire> f = Ecrivain(flux);
    f->EcrireBooleen(true);
    f->EcrireEntier(-2);
    f->EcrireOctet(0xAB);
    f->EcrireCardinal(0x01020304);
    f->EcrireChaine(u"\u00E9");
    f->EcrireGuid(GuidExemple);
    const std::int32_t tableau[] = {1};
    f->EcrireTableauEntiers(tableau);
    f->AnnoncerTaille(2);
    f->EcrireOctets("\x07\x08", 2);
    f->DebutElement(u"a");
    f->FinElement();
    f->EcrireInterface(nullptr, Format);
    const std::int32_t valeurs[] = {9};
    // The chain is a temporary; its node lives until the end of the full expression, long enough
    // to be written.
    f->EcrireInterface(static_cast<INoeud*>(Chaine(valeurs).Get()), Format);
  }
  TypeEnregistrements attendu;
  // Kind bytes 0x01 to 0x06 stand for boolean, integer, byte, cardinal, string and GUID, each
  // followed by its payload.
  attendu.Octet(0x01).Octet(1);
  attendu.Octet(0x02).Nombre(0xFFFFFFFE, 4);
  attendu.Octet(0x03).Octet(0xAB);
  attendu.Octet(0x04).Nombre(0x01020304, 4);
  attendu.Octet(0x05).Texte(u"\u00E9");
  // The GUID's first three groups are little-endian numbers of 4, 2 and 2 bytes; its last eight
  // bytes follow in order.
  attendu.Octet(0x06).Nombre(0x00112233, 4).Nombre(0x4455, 2).Nombre(0x6677, 2);
  for (std::uint8_t o : {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}) attendu.Octet(o);
  // An integer array is a 4-byte count followed by each value in 4 bytes.
  attendu.Octet(0x07).Nombre(1, 4).Nombre(1, 4);
  // AnnoncerTaille writes record 0x0E with an 8-byte size; raw bytes are record 0x08, an 8-byte
  // count, then the bytes themselves.
  attendu.Octet(0x0E).Nombre(2, 8);
  attendu.Octet(0x08).Nombre(2, 8).Octet(7).Octet(8);
  // An element start, 0x09, carries the name as a string and 0x0A closes it; 0x0D is a null
  // interface.
  attendu.Octet(0x09).Texte(u"a").Octet(0x0A);
  attendu.Octet(0x0D);
  // An object is 0x0B, its class name in capitals, the node's own records (its value 9 and its
  // null child 0x0D), then 0x0C.
  attendu.Octet(0x0B).Texte(u"TNOEUD").Octet(0x02).Nombre(9, 4).Octet(0x0D).Octet(0x0C);
  EXPECT_EQ(flux.CopierOctets(), attendu.Octets);
}

// One value of each kind, with its reading.
struct TypeGenre {
  const char* Nom;
  void (*Ecrire)(IFormatter&);
  void (*Lire)(IFormatter&);
};

// Each kind writes one value and reads one back; the lambdas capture nothing, so they convert to
// the plain function pointers of TypeGenre.
const TypeGenre Genres[] = {
    {"Booleen", [](IFormatter& F) { F.EcrireBooleen(true); },
     [](IFormatter& F) { F.LireBooleen(); }},
    {"Entier", [](IFormatter& F) { F.EcrireEntier(1); }, [](IFormatter& F) { F.LireEntier(); }},
    {"Octet", [](IFormatter& F) { F.EcrireOctet(1); }, [](IFormatter& F) { F.LireOctet(); }},
    {"Cardinal", [](IFormatter& F) { F.EcrireCardinal(1); },
     [](IFormatter& F) { F.LireCardinal(); }},
    {"Chaine", [](IFormatter& F) { F.EcrireChaine(u"abcd"); },
     [](IFormatter& F) { F.LireChaine(); }},
    {"Guid", [](IFormatter& F) { F.EcrireGuid(GuidExemple); }, [](IFormatter& F) { F.LireGuid(); }},
    {"TableauEntiers",
     [](IFormatter& F) {
       const std::int32_t valeurs[] = {1, 2};
       F.EcrireTableauEntiers(valeurs);
     },
     [](IFormatter& F) { F.LireTableauEntiers(); }},
    {"OctetsBruts", [](IFormatter& F) { F.EcrireOctets("abcd", 4); },
     [](IFormatter& F) {
       char octets[4];
       F.LireOctets(octets, 4);
     }},
    {"Nul", [](IFormatter& F) { F.EcrireInterface(nullptr, Format); },
     [](IFormatter& F) { F.LireInterface(Format); }},
    {"Objet",
     [](IFormatter& F) {
       const std::int32_t valeurs[] = {4};
       F.EcrireInterface(static_cast<INoeud*>(Chaine(valeurs).Get()), Format);
     },
     [](IFormatter& F) {
       // LireObjet leaves the freeing to the caller, hence the Liberer.
       TObjetInterfacable* objet = F.LireObjet(Format);
       if (objet) objet->Liberer();
     }},
};

TEST_F(FormateurBinaire, LireUnAutreGenreQueCeluiEcrit) {
  for (const TypeGenre& ecrit : Genres) {
    TFluxMemoire flux;
    ecrit.Ecrire(*Ecrivain(flux));
    for (const TypeGenre& lu : Genres) {
      // Objects and null objects are read by the same operations.
      const auto estObjet = [](const TypeGenre& AGenre) {
        // A null written by EcrireInterface and an object are both read by LireInterface and
        // LireObjet, so neither is a wrong kind for the other.
        return std::string_view(AGenre.Nom) == "Nul" || std::string_view(AGenre.Nom) == "Objet";
      };
      const bool compatible = &ecrit == &lu || (estObjet(ecrit) && estObjet(lu));
      if (compatible) continue;
      SCOPED_TRACE(std::string(ecrit.Nom) + " lu comme " + lu.Nom);
      // Each attempt starts from 0 with a fresh reader; a failed read leaves the stream where it
      // was.
      flux.SetPosition(0);
      EXPECT_THROW(lu.Lire(*Lecteur(flux)), EReadError);
      EXPECT_EQ(flux.GetPosition(), 0) << "a failed read leaves the stream where it was";
    }
    flux.SetPosition(0);
    // The matching reader still reads the value and reaches the end of the stream.
    ecrit.Lire(*Lecteur(flux));
    EXPECT_EQ(flux.Restant(), 0);
  }
}

TEST_F(FormateurBinaire, FluxTronqueEnChaquePoint) {
  TFluxMemoire complet;
  {
    TRef<TFormateurBinaire> f = Ecrivain(complet);
    // Every kind, then an element holding an announced size and a byte, so that the cuts fall
    // inside each kind of record.
    for (const TypeGenre& genre : Genres) genre.Ecrire(*f);
    f->DebutElement(u"fin");
    f->AnnoncerTaille(1);
    f->EcrireOctet(3);
    f->FinElement();
  }
  const TypeOctets octets = complet.CopierOctets();
  const auto lireTout = [](IFormatter& F) {
    for (const TypeGenre& genre : Genres) genre.Lire(F);
    F.DebutElement(u"fin");
    F.LireOctet();
    F.FinElement();
  };
  // Every prefix, from empty to one byte short, must throw rather than return a partial value.
  for (std::size_t coupe = 0; coupe < octets.size(); ++coupe) {
    TFluxMemoire tronque(std::span<const std::uint8_t>(octets).first(coupe));
    EXPECT_THROW(lireTout(*Lecteur(tronque)), EReadError) << "cut after " << coupe << " bytes";
  }
  TFluxMemoire entier(octets);
  lireTout(*Lecteur(entier));
  EXPECT_EQ(entier.Restant(), 0);
}

TEST_F(FormateurBinaire, LongueursAnnonceesAuDelaDuFlux) {
  struct TypeCas {
    const char* Nom;
    TypeEnregistrements Octets;
    void (*Lire)(IFormatter&);
  };
  // The largest 4-byte count: a reader that trusted it would allocate several gigabytes before
  // finding that the stream is too short.
  constexpr std::uint64_t Enorme = 0xFFFFFFFFu;
  // ChaineDUneUniteDeTrop announces 2 units but holds 1; OctetsDUnAutreNombre announces 2^40 bytes
  // where 4 are asked for; TailleNegative's all-ones size is -1 as a signed 8-byte number; 0x4F
  // matches none of the kind bytes above.
  const TypeCas Cas[] = {
      {"Chaine", TypeEnregistrements{}.Octet(0x05).Nombre(Enorme, 4).Nombre(u'a', 2),
       [](IFormatter& F) { F.LireChaine(); }},
      {"ChaineDUneUniteDeTrop", TypeEnregistrements{}.Octet(0x05).Nombre(2, 4).Nombre(u'a', 2),
       [](IFormatter& F) { F.LireChaine(); }},
      {"Tableau", TypeEnregistrements{}.Octet(0x07).Nombre(Enorme, 4).Nombre(1, 4),
       [](IFormatter& F) { F.LireTableauEntiers(); }},
      {"OctetsManquants", TypeEnregistrements{}.Octet(0x08).Nombre(4, 8).Octet(1),
       [](IFormatter& F) {
         char octets[4];
         F.LireOctets(octets, 4);
       }},
      {"OctetsDUnAutreNombre", TypeEnregistrements{}.Octet(0x08).Nombre(1ull << 40, 8).Octet(1),
       [](IFormatter& F) {
         char octets[4];
         F.LireOctets(octets, 4);
       }},
      {"TailleAnnoncee",
       TypeEnregistrements{}.Octet(0x0E).Nombre(0x7FFFFFFFFFFFFFFFull, 8).Octet(0x03).Octet(1),
       [](IFormatter& F) { F.LireOctet(); }},
      {"TailleNegative", TypeEnregistrements{}.Octet(0x0E).Nombre(~0ull, 8).Octet(0x03).Octet(1),
       [](IFormatter& F) { F.LireOctet(); }},
      {"NomDElement", TypeEnregistrements{}.Octet(0x09).Nombre(Enorme, 4).Octet(0x03).Octet(1),
       [](IFormatter& F) { F.LireOctet(); }},
      {"NomDeClasse", TypeEnregistrements{}.Octet(0x0B).Nombre(Enorme, 4).Octet(0x0D),
       [](IFormatter& F) { F.LireInterface(Format); }},
      {"GenreInconnu", TypeEnregistrements{}.Octet(0x4F).Octet(1),
       [](IFormatter& F) { F.LireOctet(); }},
      {"BooleenNiVraiNiFaux", TypeEnregistrements{}.Octet(0x01).Octet(2),
       [](IFormatter& F) { F.LireBooleen(); }},
  };
  for (const TypeCas& cas : Cas) {
    SCOPED_TRACE(cas.Nom);
    TFluxMemoire flux(cas.Octets.Octets);
    TRef<TFormateurBinaire> lecteur = Lecteur(flux);
    // Watches the allocations made from here on; PlusGrande reports the largest block, so a length
    // refused before allocating shows as a small block.
    const TSurveillanceAllocations surveillance;
    EXPECT_THROW(cas.Lire(*lecteur), EReadError);
    EXPECT_LT(surveillance.PlusGrande(), 4096u) << "refused before anything is allocated";
    // Every refusal leaves the reader's stream at its start.
    EXPECT_EQ(flux.GetPosition(), 0);
  }
}

TEST_F(FormateurBinaire, MessageDeLecture) {
  // An integer record where a string is asked for.
  TFluxMemoire flux(TypeEnregistrements{}.Octet(0x02).Nombre(1, 4).Octets);
  try {
    Lecteur(flux)->LireChaine();
    FAIL() << "read";
  } catch (const EReadError& AErreur) {
    EXPECT_EQ(
        AErreur.Message(),
        u"Erreur de lecture du flux : valeur de genre « chaîne » attendue, « entier » trouvée.");
  }
}

TEST_F(FormateurBinaire, ClassesIntrouvablesALaLecture) {
  // Two classes whose names differ only by case; lookup by name ignores case, as TNOEUD reads as
  // TNoeud, so TDOUBLON matches both and is refused like an unknown name.
  TRef<IMetaInfo> un = TSingletonMetaInfo::GetMetaInfo(
      GuidLitteral("{6F1D2C3B-0A49-4E58-9D67-1C2B3A4F5E01}"), u"TDoublon");
  TRef<IMetaInfo> deux = TSingletonMetaInfo::GetMetaInfo(
      GuidLitteral("{6F1D2C3B-0A49-4E58-9D67-1C2B3A4F5E02}"), u"tdoublon");
  struct TypeCas {
    std::u16string_view Nom;
    std::u16string_view Message;
  };
  const TypeCas Cas[] = {
      {u"TINCONNUE", u"aucune classe n'est connue sous le seul nom « TINCONNUE »"},
      {u"TDOUBLON", u"aucune classe n'est connue sous le seul nom « TDOUBLON »"},
      {u"IFSTout", u"la classe « IFSTout » n'a pas d'instanciateur"},
  };
  for (const TypeCas& cas : Cas) {
    TFluxMemoire flux(TypeEnregistrements{}.Octet(0x0B).Texte(cas.Nom).Octet(0x0C).Octets);
    // Both reading operations refuse each name with the same reason; the first failure left the
    // position at 0.
    for (bool enObjet : {false, true}) {
      try {
        if (enObjet) {
          Lecteur(flux)->LireObjet(Format);
        } else {
          Lecteur(flux)->LireInterface(Format);
        }
        ADD_FAILURE() << "read";
      } catch (const EReadError& AErreur) {
        EXPECT_NE(AErreur.Message().find(cas.Message), std::u16string::npos);
      }
    }
  }
}

TEST_F(FormateurBinaire, UnObjetQuiNeRelitPasToutCeQuIlAEcrit) {
  // A node, then a stray integer inside it before its end.
  TypeEnregistrements octets;
  // The node reads its value and its null child, so the stray integer 2 before the closing 0x0C is
  // left unread and the read fails.
  octets.Octet(0x0B).Texte(u"TNoeud").Octet(0x02).Nombre(1, 4).Octet(0x0D);
  octets.Octet(0x02).Nombre(2, 4).Octet(0x0C);
  TFluxMemoire flux(octets.Octets);
  EXPECT_THROW(Lecteur(flux)->LireInterface(Format), EReadError);
  EXPECT_THROW(Lecteur(flux)->LireObjet(Format), EReadError);
  EXPECT_EQ(flux.GetPosition(), 0);
}

TEST_F(FormateurBinaire, ImbricationBornee) {
  const auto imbriques = [](int ANiveaux) {
    TypeEnregistrements octets;
    // Each level opens a node holding its value; the innermost has a null child, and then all
    // levels are closed.
    for (int i = 0; i < ANiveaux; ++i) octets.Octet(0x0B).Texte(u"TNOEUD").Octet(0x02).Nombre(i, 4);
    octets.Octet(0x0D);
    for (int i = 0; i < ANiveaux; ++i) octets.Octet(0x0C);
    return octets.Octets;
  };
  // Exactly ProfondeurMaximale levels are accepted, and one level more throws.
  TFluxMemoire permis(imbriques(TFormateurBinaire::ProfondeurMaximale));
  TRef<INoeud> lu = Interroger<INoeud>(Lecteur(permis)->LireInterface(Format));
  EXPECT_EQ(Valeurs(lu).size(), static_cast<std::size_t>(TFormateurBinaire::ProfondeurMaximale));
  // Released before TearDown counts live nodes.
  lu = nullptr;

  TFluxMemoire tropProfond(imbriques(TFormateurBinaire::ProfondeurMaximale + 1));
  EXPECT_THROW(Lecteur(tropProfond)->LireInterface(Format), EReadError);

  // An object that contains itself would never end.
  TRef<TNoeud> boucle = Nouveau<TNoeud>(true, 1);
  boucle->SetEnfant(static_cast<INoeud*>(boucle.Get()));
  TFluxMemoire flux;
  // Refused with EWriteError.
  EXPECT_THROW(Ecrivain(flux)->EcrireInterface(static_cast<INoeud*>(boucle.Get()), Format),
               EWriteError);
  // Undoes the self-reference so that the node can be freed and TearDown's count balances.
  boucle->SetEnfant(nullptr);
}

// Implements a description but cannot tell its class.
class TSansMetaInfo : public TObjetInterfacable, public IFSTout {
  KV_INTERFACES(TObjetInterfacable, IFSTout)

 public:
  TSansMetaInfo() : TObjetInterfacable(true) {}
  void Serialiser(IFormatter& AFormateur, TypeClasseFormatSerialisation) override {
    // Writes a value, so the empty stream checked after the refusals shows that nothing of the
    // object was written.
    AFormateur.EcrireEntier(1);
  }
  void Deserialiser(IFormatter&, TypeClasseFormatSerialisation) override {}
};

TEST_F(FormateurBinaire, UnObjetSansMetaInfoDeClasseNeSEcritPas) {
  TRef<TSansMetaInfo> objet = Nouveau<TSansMetaInfo>();
  TFluxMemoire flux;
  TRef<TFormateurBinaire> f = Ecrivain(flux);
  // Refused before any byte reaches the stream, whether the object is written through its
  // interface or as an object; the message names the class.
  EXPECT_THROW(f->EcrireInterface(objet->InterfaceDeBase(), Format), EWriteError);
  try {
    f->EcrireObjet(objet.Get(), Format);
    ADD_FAILURE() << "written";
  } catch (const EWriteError& AErreur) {
    EXPECT_NE(AErreur.Message().find(u"TSansMetaInfo"), std::u16string::npos);
  }
  EXPECT_EQ(flux.GetTaille(), 0);
  // A null format is refused as an invalid argument.
  EXPECT_THROW(f->EcrireInterface(objet->InterfaceDeBase(), nullptr), EArgumentInvalide);
}

// A node class whose instantiator makes nodes that free themselves, even from
// Instancier.
class TNoeudAutonome : public TNoeud {
  KV_CLASSE(TNoeudAutonome, TNoeud)

 public:
  using TNoeud::TNoeud;
  TRef<IMetaInfoClasse> GetMetaInfoClasse() override;
};

class TInstanciateurAutonome : public TObjetInterfacable, public IInstanciateur {
  KV_INTERFACES(TObjetInterfacable, IInstanciateur)

 public:
  TInstanciateurAutonome() : TObjetInterfacable(true) {}
  // The node made here frees itself, which LireObjet must refuse, since the caller owns what
  // LireObjet returns.
  TObjetInterfacable* Instancier() override { return Construire<TNoeudAutonome>(true); }
  TRef<IInterface> InstancierInterface() override {
    return TRef<IInterface>(Nouveau<TNoeudAutonome>(true)->InterfaceDeBase());
  }
};

// Adds the self-freeing instantiator to the class's meta information from TSingletonMetaInfo only
// when none is there yet, so repeated calls add nothing.
TRef<IMetaInfoClasse> TNoeudAutonome::GetMetaInfoClasse() {
  TRef<IMetaInfoClasse> metaInfo = TSingletonMetaInfo::GetMetaInfoClasse(&Classe());
  if (!Interroger<IInstanciateur>(metaInfo)) {
    metaInfo->AjouterExtension(IInstanciateur::IID, Nouveau<TInstanciateurAutonome>().Get());
  }
  return metaInfo;
}

TEST_F(FormateurBinaire, LireObjetRefuseUnObjetQuiSeLibereSeul) {
  TFluxMemoire flux;
  TRef<TNoeudAutonome> autonome = Nouveau<TNoeudAutonome>(true, 8);
  Ecrivain(flux)->EcrireObjet(autonome.Get(), Format);
  flux.SetPosition(0);
  // Refused without moving the stream, which is then read again from 0.
  EXPECT_THROW(Lecteur(flux)->LireObjet(Format), Exception);
  EXPECT_EQ(flux.GetPosition(), 0);
  // A self-freeing object suits LireInterface, which returns it through a reference.
  TRef<INoeud> lu = Interroger<INoeud>(Lecteur(flux)->LireInterface(Format));
  ASSERT_TRUE(lu);
  EXPECT_EQ(lu->GetValeur(), 8) << "read through an interface reference instead";
}

TEST_F(FormateurBinaire, UnSensChacun) {
  TFluxMemoire flux(TypeEnregistrements{}.Octet(0x02).Nombre(1, 4).Octets);
  TRef<TFormateurBinaire> lecteur = Lecteur(flux);
  // A reader refuses writes, announced sizes included, and the stream's bytes stay as they were.
  EXPECT_THROW(lecteur->EcrireEntier(2), EWriteError);
  EXPECT_THROW(lecteur->AnnoncerTaille(1), EWriteError);
  EXPECT_EQ(flux.CopierOctets(), (TypeOctets{0x02, 1, 0, 0, 0})) << "the stream read is left alone";
  EXPECT_EQ(lecteur->LireEntier(), 1);

  TFluxMemoire sortie;
  TRef<TFormateurBinaire> ecrivain = Ecrivain(sortie);
  ecrivain->EcrireEntier(3);
  sortie.SetPosition(0);
  // A writer refuses reads, even when the stream holds a record.
  EXPECT_THROW(ecrivain->LireEntier(), EReadError);
}

TEST_F(FormateurBinaire, ElementsMalFormes) {
  TFluxMemoire flux;
  TRef<TFormateurBinaire> ecrivain = Ecrivain(flux);
  // A close with no element open and a negative size are refused before anything is written.
  EXPECT_THROW(ecrivain->FinElement(), EWriteError) << "no element open";
  EXPECT_THROW(ecrivain->AnnoncerTaille(-1), EArgumentInvalide);
  EXPECT_EQ(flux.GetTaille(), 0);
  ecrivain->DebutElement(u"Nom");
  ecrivain->EcrireEntier(1);
  ecrivain->FinElement();

  flux.SetPosition(0);
  // A wrong element name and a close with no element open both throw on reading.
  EXPECT_THROW(Lecteur(flux)->DebutElement(u"Autre"), EReadError);
  EXPECT_THROW(Lecteur(flux)->FinElement(), EReadError);
  TRef<TFormateurBinaire> lecteur = Lecteur(flux);
  lecteur->DebutElement(u"Nom");
  // Closing an element does not skip what is still inside it: the integer must be read first.
  EXPECT_THROW(lecteur->FinElement(), EReadError) << "the integer comes first";
  EXPECT_EQ(lecteur->LireEntier(), 1);
  lecteur->FinElement();
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// Three 3-byte values, one every 4 bytes, the fourth byte of each marked so
// that a read that writes it shows.
constexpr std::size_t NombreSuite = 3;
std::array<std::uint8_t, 12> Suite() { return {1, 2, 3, 0xEE, 4, 5, 6, 0xEE, 7, 8, 9, 0xEE}; }

// A suite is the same bytes as its values written one by one, and reads back
// whatever else a writer put between them (an announced size, an element),
// leaving the bytes between the values alone.
TEST_F(FormateurBinaire, SuiteDOctetsCommeSesValeursUneAUne) {
  const std::array<std::uint8_t, 12> valeurs = Suite();
  TFluxMemoire enSuite, uneAUne;
  // Three values of 3 bytes, taken every 4 bytes.
  Ecrivain(enSuite)->EcrireSuiteOctets(valeurs.data(), 3, 4, NombreSuite);
  {
    auto ecrivain = Ecrivain(uneAUne);
    for (std::size_t i = 0; i < NombreSuite; ++i) ecrivain->EcrireOctets(&valeurs[4 * i], 3);
  }
  EXPECT_EQ(enSuite.CopierOctets(), uneAUne.CopierOctets()) << "a suite writes other bytes";

  // The second writing puts announced sizes and an element between the values, and the suite read
  // must pass over them.
  const std::function<void(IFormatter&)> ecritures[] = {
      [&](IFormatter& F) { F.EcrireSuiteOctets(valeurs.data(), 3, 4, NombreSuite); },
      [&](IFormatter& F) {
        F.AnnoncerTaille(12);
        F.EcrireOctets(&valeurs[0], 3);
        F.DebutElement(u"E");
        F.EcrireOctets(&valeurs[4], 3);
        F.FinElement();
        F.AnnoncerTaille(4);
        F.EcrireOctets(&valeurs[8], 3);
      },
  };
  for (const auto& ecrire : ecritures) {
    TFluxMemoire flux;
    ecrire(*Ecrivain(flux));
    flux.SetPosition(0);
    std::array<std::uint8_t, 12> lues{};
    // 0x55 in the gaps shows whether the read wrote there.
    lues.fill(0x55);
    auto lecteur = Lecteur(flux);
    lecteur->LireSuiteOctets(lues.data(), 3, 4, NombreSuite);
    EXPECT_EQ(lues, (std::array<std::uint8_t, 12>{1, 2, 3, 0x55, 4, 5, 6, 0x55, 7, 8, 9, 0x55}))
        << "each value in its place, the bytes between them untouched";
    EXPECT_EQ(flux.GetPosition(), flux.GetTaille()) << "the suite read ends where it was written";
  }
}

// Longer than one packet of the formatter (64 KiB of records): the same bytes
// as one by one, and every value back in its place; in the memory stream's own
// bytes, and through the formatter's buffer for a file, which has none.
TEST_F(FormateurBinaire, LongueSuiteDOctetsEnPlusieursPaquets) {
  // 20000 values of 4 bytes, each record taking 1 + 8 + 4 = 13 bytes, make 260000 bytes, just
  // under four 64 KiB packets.
  std::vector<std::int32_t> valeurs(20000);
  for (std::size_t i = 0; i < valeurs.size(); ++i) valeurs[i] = static_cast<std::int32_t>(i * 7919);
  TFluxMemoire uneAUne;
  {
    auto ecrivain = Ecrivain(uneAUne);
    for (const std::int32_t& valeur : valeurs) ecrivain->EcrireOctets(&valeur, 4);
  }
  tests::TDossierTemporaire dossier;
  TFluxMemoire enMemoire;
  TFluxFichier enFichier((dossier.Chemin() / "suite.bin").u16string(),
                         TypeModeFluxFichier::mffCreation);
  // The same writing and reading on the memory stream, which lends its bytes, and on the file
  // stream, which goes through the formatter's buffer.
  for (TFlux* flux : {static_cast<TFlux*>(&enMemoire), static_cast<TFlux*>(&enFichier)}) {
    SCOPED_TRACE(flux == &enMemoire ? "en mémoire" : "dans un fichier");
    Ecrivain(*flux)->EcrireSuiteOctets(valeurs.data(), 4, 4, valeurs.size());
    // Read back raw, without a formatter, to compare with the bytes written one value at a time.
    TypeOctets ecrits(static_cast<std::size_t>(flux->GetTaille()));
    flux->SetPosition(0);
    flux->Lire(ecrits.data(), ecrits.size());
    ASSERT_EQ(ecrits, uneAUne.CopierOctets()) << "a long suite writes other bytes";
    flux->SetPosition(0);
    std::vector<std::int32_t> lues(valeurs.size());
    Lecteur(*flux)->LireSuiteOctets(lues.data(), 4, 4, lues.size());
    EXPECT_EQ(lues, valeurs) << "every value back in its place";
    EXPECT_EQ(flux->GetPosition(), flux->GetTaille()) << "the read ends where the writing did";
  }
}

// A damaged value in the middle: those before it are read, and the stream
// is left where it begins, as reading the values one by one would leave it.
TEST_F(FormateurBinaire, SuiteDOctetsEndommageeSArreteAvantLaValeurFautive) {
  const std::array<std::uint8_t, 12> valeurs = Suite();
  TFluxMemoire flux;
  Ecrivain(flux)->EcrireSuiteOctets(valeurs.data(), 3, 4, NombreSuite);
  // Each 3-byte value is a record of 1 kind byte, an 8-byte count and 3 bytes, 12 in all, so the
  // second record begins at 12.
  const std::int64_t debutDeuxieme = 9 + 3;
  for (const std::int64_t decalage : {std::int64_t{0}, std::int64_t{1}}) {
    TypeOctets octets = flux.CopierOctets();
    // Flipping bit 0x40 of the kind byte or of the count's first byte damages the second record
    // only.
    octets[static_cast<std::size_t>(debutDeuxieme + decalage)] ^= 0x40;  // kind, then count
    TFluxMemoire endommage(octets);
    std::array<std::uint8_t, 12> lues{};
    EXPECT_THROW(Lecteur(endommage)->LireSuiteOctets(lues.data(), 3, 4, NombreSuite), EReadError);
    EXPECT_EQ(lues[0], 1) << "the value before the damaged one was read";
    EXPECT_EQ(endommage.GetPosition(), debutDeuxieme) << "left where the damaged value begins";
  }
  // Cut short: the values the stream holds are read, the missing one raises.
  TypeOctets coupe = flux.CopierOctets();
  // Dropping the last byte cuts short the third record, which starts at 24.
  coupe.resize(coupe.size() - 1);
  TFluxMemoire tronque(coupe);
  std::array<std::uint8_t, 12> lues{};
  EXPECT_THROW(Lecteur(tronque)->LireSuiteOctets(lues.data(), 3, 4, NombreSuite), EReadError);
  // The second value, 4, was read before the failure.
  EXPECT_EQ(lues[4], 4) << "the values the stream holds are read";
  EXPECT_EQ(tronque.GetPosition(), 2 * (9 + 3));
}

}  // namespace
}  // namespace kv::test
