/*
 * Tests method types: bound member pointers, their type descriptions, and the argument block that
 * a generic handler receives when such a pointer is called. A typed method such as TNotifEntier
 * binds an object to a member with De; EnPtrMethode erases it to TypePtrMethode, and
 * DepuisPtrMethode restores it before a call. CreerPointeurMethode builds a pointer of a described
 * method type whose calls are packed into a block of 8-byte positions and handed to a
 * TypeGestionnaireBloc. The test checks that block against the layout the service descriptions
 * compute, and then frees the pointer with LibererPointeurMethode. Creating a pointer for a type
 * that returns a value raises EInvocateurMultiple.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TypesMethodes.h"
#include "application/NotifFermetureApplication.h"
#include "invocation/PointeurMethode.h"
#include "serialisation/InfoMethodeServiceInvocable.h"
#include "serialisation/InfoParametreServiceInvocable.h"
#include "serialisation/InfoServiceInvocableAuto.h"

namespace kv::test {
namespace {

// Two members share one signature, so comparisons can tell pointers apart by their code alone.
struct TCompteur {
  std::int32_t Total = 0;
  void Ajouter(std::int32_t AValeur) { Total += AValeur; }
  void Retirer(std::int32_t AValeur) { Total -= AValeur; }
};

TEST(TypeMethode, UnMembreLieSAppelleSurSonObjetEtSeCompareSurLesDeuxPointeurs) {
  TCompteur a, b;
  // Binds Ajouter to a. The call on the next line reaches a.Ajouter(5) and leaves b untouched.
  const TNotifEntier ajouterA = TNotifEntier::De<&TCompteur::Ajouter>(&a);
  ajouterA(5);
  EXPECT_EQ(a.Total, 5) << "l'appel atteint la méthode de l'objet lié";
  EXPECT_EQ(b.Total, 0) << "l'appel n'atteint que l'objet lié";

  // Equality needs both the object and the code to match: changing either one, as the next two
  // lines do, makes the pointers unequal.
  EXPECT_TRUE(ajouterA == TNotifEntier::De<&TCompteur::Ajouter>(&a)) << "même objet, même code";
  EXPECT_FALSE(ajouterA == TNotifEntier::De<&TCompteur::Ajouter>(&b)) << "objet différent";
  EXPECT_FALSE(ajouterA == TNotifEntier::De<&TCompteur::Retirer>(&a)) << "code différent";
  EXPECT_FALSE(static_cast<bool>(TNotifEntier())) << "une méthode vide est fausse";

  // The erased form keeps the object and the code but drops the parameter types. Converting it
  // back and calling it adds 2, so the total goes from 5 to 7.
  const TypePtrMethode gardee = EnPtrMethode(ajouterA);
  DepuisPtrMethode<TNotifEntier>(gardee)(2);
  EXPECT_EQ(a.Total, 7) << "une méthode gardée sans ses paramètres se rappelle une fois revenue "
                           "à son type";
}

TEST(TypeMethode, SaDescriptionPorteSonNomSesParametresEtUneIdentiteParDeclaration) {
  const TInfoType& fermeture = InfoTypeDe<TNotifFermetureApplication>();
  ASSERT_EQ(fermeture.Genre, TypeGenreType::gtMethode) << "un type méthode a son genre";
  const auto& methode = *fermeture.Comme<TInfoTypeMethode>();
  EXPECT_EQ(methode.Nom, u"TNotifFermetureApplication");
  EXPECT_TRUE(methode.Parametres.empty()) << "la notification de fermeture est sans paramètre";
  EXPECT_EQ(methode.TypeResultat(), nullptr) << "c'est une procédure";
  // A procedure with no parameters still gets a 32-byte block.
  EXPECT_EQ(methode.TaillePile, 32) << "le bloc a au moins 32 octets";

  // Descriptions are compared by address: each declaration has its own description even when two
  // signatures match.
  EXPECT_NE(&InfoTypeDe<TNotifEntier>(), &InfoTypeDe<TNotifAutreEntier>())
      << "deux déclarations de même signature sont deux types";

  const auto& toutes = *InfoTypeDe<TNotifToutesFormes>().Comme<TInfoTypeMethode>();
  // The size is asserted first so that indexing 6 through 16 below stays in range.
  ASSERT_EQ(toutes.Parametres.size(), 18u);
  EXPECT_EQ(toutes.Parametres[6].Nom, u"ATroisConst");
  EXPECT_TRUE(ContientDrapeau(toutes.Parametres[6].Drapeaux, TypeDrapeauParametre::dpConst));
  EXPECT_TRUE(ContientDrapeau(toutes.Parametres[12].Drapeaux, TypeDrapeauParametre::dpVar));
  EXPECT_TRUE(ContientDrapeau(toutes.Parametres[13].Drapeaux, TypeDrapeauParametre::dpSortie));
  EXPECT_TRUE(
      ContientDrapeau(toutes.Parametres[14].Drapeaux, TypeDrapeauParametre::dpTableauOuvert));
  // Parameter types are compared by the address of their unique description.
  EXPECT_EQ(&toutes.Parametres[16].Type(), &InfoTypeDe<TypeFiche>()) << "types des paramètres";

  const auto& fonction = *InfoTypeDe<TFonctionEntier>().Comme<TInfoTypeMethode>();
  EXPECT_EQ(fonction.TypeResultat(), &InfoTypeDe<std::int32_t>());
  // A type with a result gets no concentrator code, which is why CreerPointeurMethode refuses it
  // further down.
  EXPECT_EQ(fonction.CodeConcentrateur, nullptr) << "une fonction n'est jamais diffusée";
}

// The block of each method type matches the layout that the service
// descriptions compute for an interface method of the same parameters: size,
// mask, and which parameters lie by address.
TEST(BlocArguments, SuitLaDispositionDesDescriptionsDeServices) {
  // Pairs each method type with the index of the ISignatures method that has the same parameters.
  struct Cas {
    const char* Nom;
    const TInfoTypeMethode& Type;
    std::int32_t IndiceMethode;
  };
  auto type = [](const TInfoType& AType) -> const TInfoTypeMethode& {
    return *AType.Comme<TInfoTypeMethode>();
  };
  const auto service = InfoServiceInvocableDe<ISignatures>();
  for (const Cas& cas : {
           Cas{"entier", type(InfoTypeDe<TNotifEntier>()), 3},
           Cas{"texte", type(InfoTypeDe<TNotifTexte>()), 4},
           Cas{"fiche", type(InfoTypeDe<TNotifFiche>()), 5},
           Cas{"flottants", type(InfoTypeDe<TNotifFlottants>()), 6},
           Cas{"tableau ouvert puis réels", type(InfoTypeDe<TNotifTableauPuisReel>()), 7},
           Cas{"toutes les formes", type(InfoTypeDe<TNotifToutesFormes>()), 8},
       }) {
    // The size and mask of each type must equal those of the service method at that index.
    TInfoMethodeServiceInvocable* methode = service->GetMethode(cas.IndiceMethode);
    EXPECT_EQ(cas.Type.TaillePile, methode->GetTaillePile()) << cas.Nom << " : taille du bloc";
    EXPECT_EQ(cas.Type.MasqueSse, methode->GetMasqueSse()) << cas.Nom << " : masque";
  }
  // Bit n of the mask marks position n. For TNotifFlottants, 2|4|8 = 14 means positions 1 to 3 are
  // in floating-point registers.
  EXPECT_EQ(type(InfoTypeDe<TNotifFlottants>()).MasqueSse, 2 | 4 | 8)
      << "les positions 1 à 3 seules sont des registres";
  // The open array fills positions 1 and 2, so the real number after it lands in position 3 and
  // gives mask 8.
  EXPECT_EQ(type(InfoTypeDe<TNotifTableauPuisReel>()).MasqueSse, 8)
      << "un tableau ouvert prend deux positions : le réel qui suit est en position 3";
}

// Looks at a block while the call that made it runs: positions that hold an
// address designate the caller's frame.
struct TCaptureBloc {
  // Runs inside Recevoir while the call is still active, so addresses that point into the caller's
  // frame are still valid.
  std::function<void(const std::uint64_t*)> Inspecter;
  std::int32_t Taille = 0;
  int Appels = 0;
  void Recevoir(std::uint64_t* ABloc, std::int32_t ATaille) {
    // Counting calls lets the test check that one call through the pointer reaches the handler
    // exactly once.
    ++Appels;
    Taille = ATaille;
    if (Inspecter) Inspecter(ABloc);
  }
};

// What each position of a block holds, read back as the handler sees it.
TEST(BlocArguments, RangeLesValeursEnPlaceEtLesAutresParAdresse) {
  TCaptureBloc capture;
  const auto& type = *InfoTypeDe<TNotifToutesFormes>().Comme<TInfoTypeMethode>();
  // Wraps a handler that takes the raw block into a pointer of the described type; the next line
  // gives it the typed call operator.
  TypePtrMethode pointeur =
      CreerPointeurMethode(TypeGestionnaireBloc::De<&TCaptureBloc::Recevoir>(&capture), type);
  const auto appel = DepuisPtrMethode<TNotifToutesFormes>(pointeur);

  const std::u16string texteConst = u"constant";
  std::int32_t var = 4;
  std::u16string sortie;
  const std::array<std::int32_t, 3> valeurs{7, 8, 9};
  TypeLettres lettres;
  // A set holding only l23; at position 6 it reads back as 0x800000.
  lettres.Inclure(TypeLettre::l23);
  capture.Inspecter = [&](const std::uint64_t* b) {
    // Small integers, characters and enums sit in the low bits of their position and are read back
    // by narrowing casts.
    EXPECT_EQ(b[0], reinterpret_cast<std::uintptr_t>(pointeur.Objet()))
        << "position 0 : l'objet du pointeur de méthode";
    EXPECT_EQ(static_cast<std::int8_t>(b[1]), -3);
    EXPECT_EQ(static_cast<std::uint16_t>(b[2]), 65000);
    EXPECT_EQ(static_cast<std::uint8_t>(b[3]), 1);
    EXPECT_EQ(static_cast<char16_t>(b[4]), u'é');
    EXPECT_EQ(static_cast<std::uint16_t>(b[5]), 300);
    EXPECT_EQ(b[6], std::uint64_t{0x800000})
        << "un ensemble de 3 octets est en place (règles 32 bits)";
    // Records of 3 bytes travel by address. For the one passed by value, the address is that of a
    // copy.
    const auto* troisConst = reinterpret_cast<const TypeTrois*>(b[7]);
    EXPECT_EQ(troisConst->C, 3) << "const record de 3 octets : par adresse";
    const auto* trois = reinterpret_cast<const TypeTrois*>(b[8]);
    EXPECT_EQ(trois->C, 6) << "record de 3 octets par valeur : par adresse d'une copie";
    TypeHuit huit;
    // The 8-byte record is stored in place; memcpy reads its bytes without breaking aliasing
    // rules.
    std::memcpy(&huit, &b[9], sizeof huit);
    EXPECT_EQ(huit.X, -9) << "record de 8 octets : en place";
    EXPECT_EQ(static_cast<std::int64_t>(b[10]), -(std::int64_t{1} << 40));
    EXPECT_EQ(*reinterpret_cast<const std::u16string*>(b[11]), u"valeur") << "chaîne par adresse";
    // A const& parameter carries the address of the caller's own variable, not the address of a
    // copy.
    EXPECT_EQ(reinterpret_cast<const std::u16string*>(b[12]), &texteConst)
        << "const& : l'adresse de la variable de l'appelant";
    EXPECT_EQ(reinterpret_cast<std::int32_t*>(b[13]), &var) << "var : l'adresse de la variable";
    EXPECT_EQ(reinterpret_cast<std::u16string*>(b[14]), &sortie) << "sortie : l'adresse";
    EXPECT_EQ(reinterpret_cast<const std::int32_t*>(b[15]), valeurs.data())
        << "tableau ouvert : l'adresse des valeurs...";
    // The open array holds 3 values, so the index of the last one is 3 − 1 = 2.
    EXPECT_EQ(static_cast<std::int64_t>(b[16]), 2) << "... puis l'indice du dernier";
    EXPECT_EQ(*reinterpret_cast<const TypeFiche*>(b[18]), (TypeFiche{u"f", 3}))
        << "record géré : par adresse";
    double reel;
    // The double is stored bit for bit in position 19, the last position.
    std::memcpy(&reel, &b[19], sizeof reel);
    EXPECT_EQ(reel, 2.5);
  };
  // One argument per declared parameter, in declaration order. The {} argument is parameter 16 and
  // sits at position 17.
  appel(-3, 65000, true, u'é', TypeCouleur::cVert, lettres, TypeTrois{1, 2, 3}, TypeTrois{4, 5, 6},
        TypeHuit{-9, 0.5f}, -(std::int64_t{1} << 40), u"valeur", texteConst, var, TSortie(sortie),
        TTableauOuvert<const std::int32_t>(valeurs), {}, TypeFiche{u"f", 3}, 2.5);
  EXPECT_EQ(capture.Appels, 1);
  EXPECT_EQ(capture.Taille, type.TaillePile);
  // The block is position 0 (8 bytes) plus 19 positions of 8 bytes for 18 parameters, because the
  // open array takes two: 8 + 152 = 160, which is already a multiple of 16.
  EXPECT_EQ(capture.Taille, 160) << "8 + 19 positions de 8 octets, arrondi à 16";
  EXPECT_EQ(MasqueSseDe(pointeur), type.MasqueSse);
  // The pointer made by CreerPointeurMethode has to be freed explicitly; after that it tests
  // false.
  LibererPointeurMethode(pointeur);
  EXPECT_FALSE(static_cast<bool>(pointeur)) << "un pointeur libéré est vide";
}

TEST(PointeurMethode, UnTypeQuiRendUneValeurEstRefuse) {
  TCaptureBloc capture;
  try {
    (void)CreerPointeurMethode(TypeGestionnaireBloc::De<&TCaptureBloc::Recevoir>(&capture),
                               *InfoTypeDe<TFonctionEntier>().Comme<TInfoTypeMethode>());
    FAIL() << "une fonction ne se diffuse pas";
  } catch (const EInvocateurMultiple& e) {
    // rfind(…, 0) == 0 checks that the message starts with the prefix.
    EXPECT_EQ(e.Message().rfind(u"Erreur interne", 0), 0u) << "c'est une erreur interne";
    EXPECT_NE(e.Message().find(u"TFonctionEntier"), std::u16string::npos) << "qui nomme le type";
  }
}

}  // namespace
}  // namespace kv::test
