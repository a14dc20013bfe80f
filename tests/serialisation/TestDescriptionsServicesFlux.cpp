// Service descriptions written and read back through the binary formatter in
// each format, cut short at every byte, traced; and the formatter's value
// writer.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EntreesDisposition.h"
#include "InterfacesDecrites.h"
#include "OutilsSerialisateurs.h"
#include "objets/DescriptionType.h"
#include "serialisation/I_SerialisateurAvecSousParametres.h"
#include "serialisation/InfoMethodeServiceInvocable.h"
#include "serialisation/InfoParametreServiceInvocable.h"
#include "serialisation/InfoServiceInvocableAuto.h"

namespace kv::test {
namespace {

// Round-trips service descriptions through the binary formatter in the complete format (Tout) and
// the compact one (GeneriqueV1), then compares each read service with the written one field by
// field, down to nested serializer parameters. Ecrire and Lire wrap a memory stream and a
// formatter in each direction. ComparerServices and ComparerParametres do the comparison, and
// ComparerServices is told whether the host layout can be expected back. Further tests cut the
// written bytes at every length and expect a read error, and check the text a trace formatter
// gives for one method. The last tests drive the binary formatter's value writer directly: each
// value is read back with the matching primitive, or a write error is expected with nothing
// written.
const TypeClasseFormatSerialisation Tout = &TFSTout::Classe();
const TypeClasseFormatSerialisation GeneriqueV1 = &TFSSerialisationGeneriqueV1::Classe();

std::vector<std::uint8_t> Ecrire(IInfoServiceInvocable* AService,
                                 TypeClasseFormatSerialisation AFormat) {
  // The formatter is a temporary of the statement below, so it is gone before CopierOctets copies
  // the stream's bytes into the returned vector.
  TFluxMemoire flux;
  Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfEcriture)
      ->EcrireInterface(AService, AFormat);
  return flux.CopierOctets();
}

TRef<IInfoServiceInvocable> Lire(const std::vector<std::uint8_t>& AOctets,
                                 TypeClasseFormatSerialisation AFormat) {
  // The stream reads over AOctets' bytes. A cut-short input makes the read throw EReadError, which
  // ChaquePrefixeEchoueProprement relies on.
  TFluxMemoire flux{std::span<const std::uint8_t>(AOctets)};
  return Convertir<IInfoServiceInvocable>(
      Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture)->LireInterface(AFormat).Get());
}

std::u16string NomClasse(ISerialisateurParametre* ASerialisateur) {
  // The name comes from the serializer's class meta information; ComparerParametres compares these
  // names rather than the serializer objects themselves.
  return std::u16string(
      Convertir<IAvecMetaInfoClasse>(ASerialisateur)->GetMetaInfoClasse()->GetClasse()->GetNom());
}

// Two parameter lists describe the same values: names, places, modes,
// serializer classes and sizes, and the same parts, recursively.
void ComparerParametres(const TypeListeInfoParametresServiceInvocable& AAttendu,
                        const TypeListeInfoParametresServiceInvocable& ALu) {
  // ASSERT leaves this helper on a count mismatch, so the loop never indexes past the shorter
  // list.
  ASSERT_EQ(ALu.GetNombre(), AAttendu.GetNombre());
  for (std::int32_t i = 0; i < AAttendu.GetNombre(); ++i) {
    TInfoParametreServiceInvocable* attendu = AAttendu.GetInfoParametre(i);
    TInfoParametreServiceInvocable* lu = ALu.GetInfoParametre(i);
    // Names the parameter in any failure below, including failures raised by the recursive call on
    // its parts.
    SCOPED_TRACE(std::string(attendu->GetNom().begin(), attendu->GetNom().end()));
    EXPECT_EQ(lu->GetNom(), attendu->GetNom());
    EXPECT_EQ(lu->GetOffset(), attendu->GetOffset());
    EXPECT_EQ(lu->GetModes(), attendu->GetModes());
    EXPECT_EQ(lu->GetNePasLibererLaValeur(), attendu->GetNePasLibererLaValeur());
    EXPECT_EQ(lu->GetPlusieursParametres(), attendu->GetPlusieursParametres());
    ASSERT_TRUE(lu->GetSerialisateur());
    EXPECT_EQ(NomClasse(lu->GetSerialisateur().Get()),
              NomClasse(attendu->GetSerialisateur().Get()));
    EXPECT_EQ(lu->GetTaille(), attendu->GetTaille());
    EXPECT_EQ(lu->GetNombreParametres(), attendu->GetNombreParametres());
    auto partiesAttendues =
        Interroger<ISerialisateurAvecSousParametres>(attendu->GetSerialisateur());
    auto partiesLues = Interroger<ISerialisateurAvecSousParametres>(lu->GetSerialisateur());
    // Either both serializers expose sub-parameters or neither does; when they do, the comparison
    // recurses into the two part lists.
    ASSERT_EQ(!partiesLues, !partiesAttendues);
    if (!partiesAttendues) continue;
    TypeListeInfoParametresServiceInvocable listeAttendue;
    TypeListeInfoParametresServiceInvocable listeLue;
    partiesAttendues->GetInfoSousParametres(listeAttendue);
    partiesLues->GetInfoSousParametres(listeLue);
    ComparerParametres(listeAttendue, listeLue);
  }
}

// The methods from 3 on, with their layouts; the three of IInterface by name.
// AAvecHote: the host's layout too, which only the complete format can give
// again (the compact one carries the Windows modes in force, in which a
// 16-byte value and a const one look alike).
void ComparerServices(IInfoServiceInvocable& AAttendu, IInfoServiceInvocable& ALu,
                      bool AAvecHote = true) {
  EXPECT_EQ(ALu.GetGuidService(), AAttendu.GetGuidService());
  EXPECT_EQ(ALu.GetNomService(), AAttendu.GetNomService());
  // ASSERT leaves the helper if the method counts differ, before GetMethode indexes the read
  // service.
  ASSERT_EQ(ALu.GetNombreMethodes(), AAttendu.GetNombreMethodes());
  for (std::int32_t i = 0; i < AAttendu.GetNombreMethodes(); ++i) {
    TInfoMethodeServiceInvocable* attendue = AAttendu.GetMethode(i);
    TInfoMethodeServiceInvocable* lue = ALu.GetMethode(i);
    SCOPED_TRACE(std::string(attendue->GetNom().begin(), attendue->GetNom().end()));
    EXPECT_EQ(lue->GetNom(), attendue->GetNom());
    EXPECT_EQ(lue->GetAvecValeurRetour(), attendue->GetAvecValeurRetour());
    ComparerParametres(attendue->GetParametres(), lue->GetParametres());
    if (i < 3) {
      // Laid out again when read: a method without parameters.
      EXPECT_EQ(lue->GetTaillePile(), 32);
      EXPECT_EQ(lue->GetOffsetInterface(), 24);
      continue;
    }
    // From method 3 on, stack size, SSE mask, interface offset and whether the result comes in a
    // register must all survive the round trip unchanged.
    EXPECT_EQ(lue->GetTaillePile(), attendue->GetTaillePile());
    EXPECT_EQ(lue->GetMasqueSse(), attendue->GetMasqueSse());
    EXPECT_EQ(lue->GetOffsetInterface(), attendue->GetOffsetInterface());
    EXPECT_EQ(lue->ResultatDansRegistre(), attendue->ResultatDansRegistre());
    // Callers pass false for the compact format, which by the note above cannot give the host's
    // slots back.
    if (AAvecHote) {
      EXPECT_EQ(lue->GetDispositionHote().Emplacements,
                attendue->GetDispositionHote().Emplacements);
    }
  }
}

TEST(DescriptionServiceFlux, AllerRetourToutAvecCouplages) {
  TRef<TInfoServiceInvocable> service = InfoServiceInvocableDe<IComplet>();
  // Special authorisations on the service (7) and on one method (-3, a negative one) are set so
  // the reader must find them again.
  service->SetAutorisationsSpeciales(7);
  TInfoMethodeServiceInvocable* decrire = service->GetMethodeParNom(u"Decrire");
  decrire->SetAutorisationsSpeciales(-3);
  // A coupling from parameter path {3} to the index field inside ANoms' elements.
  // GetCheminParametre turns the dotted name into a path of indices, which must come back as {2,
  // 1}.
  decrire->InfoCouplages().emplace_back(
      std::vector<std::int32_t>{3},
      decrire->GetParametres().GetCheminParametre(u"ANoms.Elements.@Indice"));
  TRef<IInfoServiceInvocable> lu = Lire(Ecrire(service.Get(), Tout), Tout);
  ASSERT_TRUE(lu);
  ComparerServices(*service, *lu);
  EXPECT_EQ(lu->GetAutorisationsSpeciales(), 7);
  TInfoMethodeServiceInvocable* decrireLue = lu->GetMethodeParNom(u"Decrire");
  EXPECT_EQ(decrireLue->GetAutorisationsSpeciales(), -3);
  ASSERT_EQ(decrireLue->InfoCouplages().size(), 1u);
  EXPECT_EQ(decrireLue->InfoCouplages()[0].CheminParamUtilisateur, std::vector<std::int32_t>{3});
  EXPECT_EQ(decrireLue->InfoCouplages()[0].CheminParamUtilise, (std::vector<std::int32_t>{2, 1}));
  // The declared modes travel in this format.
  EXPECT_EQ(lu->GetMethodeParNom(u"Trouver")->GetInfoParametre(3)->GetModesAPriori(),
            mpsER | mpsRegles32En64);
}

// The compact format: without fixed-size arrays, whose element count it does
// not carry.
struct TypeCompacte {
  std::u16string Nom;
  TypeLettres Lettres;
  TTableauDynamique<TypeTrois> Trios;
  TRef<IUnEntier> Service;
};
KV_DECRIRE_RECORD(TypeCompacte, KV_CHAMP(Nom), KV_CHAMP(Lettres), KV_CHAMP(Trios),
                  KV_CHAMP(Service));

class ICompacte : public IUnEntier {
 public:
  static constexpr TGUID IID = GuidLitteral("{3C1E7A52-8D44-4B0F-A1C2-5E6F7A8B9C31}");
  // Gathers a record by const reference and as output, an open array of strings, a set by
  // reference and a double in one method; none is a fixed-size array.
  virtual TRef<IUnEntier> Echanger(const TypeCompacte& AEntree, TSortie<TypeCompacte> ASortie,
                                   TTableauOuvert<const std::u16string> ANoms,
                                   TypeDrapeaux& ADrapeaux, double AReel) = 0;
  virtual bool Tester(const TypeLettres& ALettres, TTableauDynamique<double>& AValeurs,
                      TObjetEssai* AObjet) = 0;

 protected:
  ~ICompacte() = default;
};
KV_DECRIRE_INTERFACE(ICompacte, IUnEntier,
                     KV_METHODE(Echanger, AEntree, ASortie, ANoms, ADrapeaux, AReel),
                     KV_METHODE(Tester, ALettres, AValeurs, AObjet));

TEST(DescriptionServiceFlux, AllerRetourGeneriqueV1) {
  // Each service gets an authorisation and a coupling that the compact format does not bring back,
  // then goes through GeneriqueV1 both ways.
  for (const TRef<TInfoServiceInvocable>& service :
       {InfoServiceInvocableDe<ICompacte>(), InfoServiceInvocableDe<IDisposition>()}) {
    service->SetAutorisationsSpeciales(7);
    service->GetMethode(3)->InfoCouplages().emplace_back(std::vector<std::int32_t>{0},
                                                         std::vector<std::int32_t>{0});
    TRef<IInfoServiceInvocable> lu = Lire(Ecrire(service.Get(), GeneriqueV1), GeneriqueV1);
    ASSERT_TRUE(lu);
    // false: the host layout is not compared for the compact format.
    ComparerServices(*service, *lu, false);
    // 7 was written, yet the compact reader reports 256, and the coupling list comes back empty.
    EXPECT_EQ(lu->GetAutorisationsSpeciales(), 256);
    EXPECT_TRUE(lu->GetMethode(3)->InfoCouplages().empty());
  }
}

// Sets of 5 to 8 bytes passed const stay by address under the 32-bit rules;
// the compact format carries only the modes in force, from which the reader
// must not conclude that they go by value.
enum class TypeGrand : std::uint8_t { g0, g63 = 63 };
using TypeGrands = TEnsemble<TypeGrand, TypeGrand::g0, TypeGrand::g63>;
class IGrandEnsemble : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{3C1E7A52-8D44-4B0F-A1C2-5E6F7A8B9C30}");
  virtual void Prendre(const TypeGrands& AEnsemble, std::int64_t AValeur) = 0;

 protected:
  ~IGrandEnsemble() = default;
};
KV_DECRIRE_INTERFACE(IGrandEnsemble, IInterface, KV_METHODE(Prendre, AEnsemble, AValeur));

TEST(DescriptionServiceFlux, EnsembleConstDeHuitOctetsParGeneriqueV1) {
  TRef<TInfoServiceInvocable> service = InfoServiceInvocableDe<IGrandEnsemble>();
  TInfoMethodeServiceInvocable* prendre = service->GetMethode(3);
  // The const 8-byte set is ER, by address, on the written side. ComparerServices then checks that
  // the read modes match, so the reader has not turned it into a by-value parameter.
  ASSERT_EQ(prendre->GetInfoParametre(0)->GetModes(), mpsER);
  EXPECT_EQ(prendre->GetInfoParametre(1)->GetModes(), mpsE);
  TRef<IInfoServiceInvocable> lu = Lire(Ecrire(service.Get(), GeneriqueV1), GeneriqueV1);
  ComparerServices(*service, *lu, false);
}

TEST(DescriptionServiceFlux, ChaquePrefixeEchoueProprement) {
  TRef<TInfoServiceInvocable> service = InfoServiceInvocableDe<IComplet>();
  service->GetMethode(4)->InfoCouplages().emplace_back(std::vector<std::int32_t>{1},
                                                       std::vector<std::int32_t>{2});
  // Each format is cut at every length from 0 to one byte short of the whole, and every such
  // prefix must make Lire throw EReadError.
  for (TypeClasseFormatSerialisation format : {Tout, GeneriqueV1}) {
    const std::vector<std::uint8_t> octets = Ecrire(service.Get(), format);
    // Guards against an almost empty output, for which the prefix loop would prove little.
    ASSERT_GT(octets.size(), 100u);
    for (std::size_t taille = 0; taille < octets.size(); ++taille) {
      const std::vector<std::uint8_t> prefixe(octets.begin(),
                                              octets.begin() + static_cast<std::ptrdiff_t>(taille));
      // The streamed length names the failing prefix.
      EXPECT_THROW(Lire(prefixe, format), EReadError) << taille;
    }
    // The full byte sequence still reads, so the failures above come from the cut alone.
    EXPECT_TRUE(Lire(octets, format));
  }
}

TEST(DescriptionServiceFlux, TraceDUneMethode) {
  TRef<TInfoServiceInvocable> service = InfoServiceInvocableDe<IUnEntier>();
  // The coupling {0} -> {0} shows up in the trace as the two t:0, paths.
  service->GetMethode(3)->InfoCouplages().emplace_back(std::vector<std::int32_t>{0},
                                                       std::vector<std::int32_t>{0});
  auto trace = Nouveau<TFormateurTrace>();
  service->SerialiserPourTrace(*trace, Tout);
  const std::u16string tout = trace->Tout();
  // The trace opens with the service's GUID, name and authorisations, then the first method,
  // QueryInterface.
  const std::u16string debut =
      u"<GuidService> g:{3C1E7A52-8D44-4B0F-A1C2-5E6F7A8B9C01} </> <NomService> s:IUnEntier "
      u"</> <AutorisationsSpeciales> i:0 </> <Methodes> <Methode> <Classe> "
      u"s:TInfoMethodeServiceInvocable </> <Nom> s:QueryInterface </>";
  EXPECT_EQ(tout.substr(0, debut.size()), debut);
  // Prendre, method 3: stack 32, interface offset 24, and one 4-byte raw parameter AValeur at
  // offset 32.
  const std::u16string methode =
      u"<Methode> <Classe> s:TInfoMethodeServiceInvocable </> <Nom> s:Prendre </> "
      u"<AvecValeurRetour> b:0 </> <TaillePile> i:32 </> <AutorisationsSpeciales> i:0 </> "
      u"<OffsetInterface> i:24 </> <MasqueSse> o:0 </> <Parametres> <Parametre> <Classe> "
      u"s:TInfoParametreServiceInvocable </> <Nom> s:AValeur </> <Offset> i:32 </> "
      u"<ModesAPriori> <Mode> v1:0 </> </> <Modes> <Mode> v1:0 </> </> <Serialisateur> "
      u"<Classe> s:TSerialisateurParametreRaw </> <TailleUtile> i:4 </> <Taille> i:4 </> "
      u"<Alignement> i:4 </> </> <NePasLibererLaValeur> b:0 </> <PlusieursParametres> b:0 </> "
      u"</> </> <InfoCouplages> <InfoCouplage> <CheminParamUtilisateur> t:0, </> "
      u"<CheminParamUtilise> t:0, </> </> </> </> </>";
  // The find check prints the whole trace when it fails. The suffix check then pins Prendre's
  // block as the last thing written.
  EXPECT_NE(tout.find(methode), std::u16string::npos) << std::string(tout.begin(), tout.end());
  EXPECT_EQ(tout.substr(tout.size() - methode.size()), methode);
}

// The value writer of the binary formatter: each value reads back through
// the operation of its record.
enum class TypeSigne : std::int16_t { sMoins = -300 };

// Values are written one after another, then read back in the same order with the primitive each
// type maps to; the read order must match the write order.
TEST(EcrivainValeursBinaire, OrdinauxEtValeursSimples) {
  const std::uint8_t octet = 200;
  const std::int8_t petit = -5;
  const TypeSigne signe = TypeSigne::sMoins;
  const std::uint16_t mot = 60000;
  const std::int32_t entier = -70000;
  const std::uint32_t cardinal = 4000000000u;
  const bool vrai = true;
  const TypeModeParametre mode = TypeModeParametre::mpRegles32En64;
  const std::u16string texte = u"Télé";
  const std::int64_t grand = -1234567890123;
  const double reel = 2.5;
  const TypeLettres lettres{TypeLettre::l1, TypeLettre::l23};
  const TGUID guid = IComplet::IID;
  const void* indirect = &entier;

  TFluxMemoire flux;
  {
    // The writing formatter lives in this block only, so it is gone before the stream is rewound
    // and read.
    auto ecrivain = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfEcriture);
    IEcrivainValeurs& valeurs = ecrivain->GetEcrivainValeurs();
    valeurs.EcrireValeur(&octet, false, InfoTypeDe<std::uint8_t>());
    valeurs.EcrireValeur(&petit, false, InfoTypeDe<std::int8_t>());
    valeurs.EcrireValeur(&signe, false, InfoTypeDe<TypeSigne>());
    valeurs.EcrireValeur(&mot, false, InfoTypeDe<std::uint16_t>());
    valeurs.EcrireValeur(&entier, false, InfoTypeDe<std::int32_t>());
    valeurs.EcrireValeur(&cardinal, false, InfoTypeDe<std::uint32_t>());
    valeurs.EcrireValeur(&vrai, false, InfoTypeDe<bool>());
    valeurs.EcrireValeur(&mode, false, InfoTypeDe<TypeModeParametre>());
    valeurs.EcrireValeur(&texte, false, InfoTypeDe<std::u16string>());
    valeurs.EcrireValeur(&grand, false, InfoTypeDe<std::int64_t>());
    valeurs.EcrireValeur(&reel, false, InfoTypeDe<double>());
    valeurs.EcrireValeur(&lettres, false, InfoTypeDe<TypeLettres>());
    valeurs.EcrireValeur(&guid, false, InfoTypeDe<TGUID>());
    // The true flag makes the writer follow the pointer: the int32 it points to, -70000, is
    // written and read back at the end like the plain int32.
    valeurs.EcrireValeur(&indirect, true, InfoTypeDe<std::int32_t>());
  }
  flux.SetPosition(0);
  auto lecteur = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture);
  EXPECT_EQ(lecteur->LireOctet(), 200);
  // Signed ordinals of 1, 2 and 4 bytes and the unsigned 16-bit one all come back through
  // LireEntier. Only the 32-bit unsigned value needs LireCardinal, since 4000000000 is above the
  // int32 range.
  EXPECT_EQ(lecteur->LireEntier(), -5);
  EXPECT_EQ(lecteur->LireEntier(), -300);
  EXPECT_EQ(lecteur->LireEntier(), 60000);
  EXPECT_EQ(lecteur->LireEntier(), -70000);
  EXPECT_EQ(lecteur->LireCardinal(), 4000000000u);
  // The bool reads back as one byte holding 1, and the mode enumeration as one byte holding 3.
  EXPECT_EQ(lecteur->LireOctet(), 1);
  EXPECT_EQ(lecteur->LireOctet(), 3);
  EXPECT_EQ(lecteur->LireChaine(), texte);
  std::int64_t grandLu = 0;
  // The int64 and the double are raw 8-byte copies, and the set TypeLettres takes 3 raw bytes.
  lecteur->LireOctets(&grandLu, 8);
  EXPECT_EQ(grandLu, grand);
  double reelLu = 0;
  lecteur->LireOctets(&reelLu, 8);
  EXPECT_EQ(reelLu, reel);
  TypeLettres lettresLues;
  lecteur->LireOctets(&lettresLues, 3);
  EXPECT_EQ(lettresLues, lettres);
  EXPECT_EQ(lecteur->LireGuid(), guid);
  EXPECT_EQ(lecteur->LireEntier(), -70000);
  // Nothing was written beyond the values read: the stream is exhausted.
  EXPECT_EQ(flux.Restant(), 0);
}

TEST(EcrivainValeursBinaire, GenresRefusesSansRienEcrire) {
  const TypePoint point{1.0, 2};
  IUnEntier* interface = nullptr;
  TObjetEssai* objet = nullptr;
  const TTableauDynamique<std::int32_t> dynamique;
  const std::int32_t fixe[2] = {1, 2};
  // A record, an interface reference, an object pointer, a dynamic array and a fixed array are
  // each refused with EWriteError.
  const std::pair<const void*, const TInfoType*> refuses[] = {
      {&point, &InfoTypeDe<TypePoint>()},
      {&interface, &InfoTypeDe<TRef<IUnEntier>>()},
      {&objet, &InfoTypeDe<TObjetEssai*>()},
      {&dynamique, &InfoTypeDe<TTableauDynamique<std::int32_t>>()},
      {&fixe, &InfoTypeDe<std::int32_t[2]>()},
  };
  TFluxMemoire flux;
  auto ecrivain = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfEcriture);
  for (const auto& [adresse, type] : refuses) {
    EXPECT_THROW(ecrivain->GetEcrivainValeurs().EcrireValeur(adresse, false, *type), EWriteError);
  }
  // The size stays 0, so each refusal happens before any byte reaches the stream.
  EXPECT_EQ(flux.GetTaille(), 0);
  // A reading formatter writes nothing either.
  const std::int32_t entier = 1;
  // A formatter in read direction refuses even a plain int32 through its value writer.
  auto lecteur = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture);
  EXPECT_THROW(
      lecteur->GetEcrivainValeurs().EcrireValeur(&entier, false, InfoTypeDe<std::int32_t>()),
      EWriteError);
}

}  // namespace
}  // namespace kv::test
