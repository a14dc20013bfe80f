#pragma once

// What both multiple invokers, of a method type and of an interface, must do
// alike: exception policies, nested suspensions, a steady call that allocates
// nothing, and a call with every kind of parameter reaching each subscriber.
// Each invoker's test file instantiates the suite with its side:
//
//   struct TCote {
//     // The invoker's policy and queue (TInvocateurMultiple::CreerInvocateur).
//     explicit TCote(TypeGestionExceptionInvocationMultiple AGestion = geiAbandonner,
//                    TPileInvocationsMultiples* APile = nullptr, bool ALibererPile = false);
//     // A new subscriber, held by the side and put at the end of the list;
//     // its Action (std::function<void(std::int32_t)>) runs after it writes
//     // to the journal.
//     TAbonneEssai& Abonne(std::string ANom);
//     void Appeler(std::int32_t AValeur);  // through the invoker
//     TypeJournal& Journal();
//     // What a subscriber named ANom writes when called with AValeur.
//     static std::string Entree(const std::string& ANom, std::int32_t AValeur);
//     IInvocateurMultiple<...>* Invocateur();
//   };
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Nom, SemantiqueInvocateurMultiple, TCote);

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "OutilsInvocateurs.h"
#include "TypesMethodes.h"
#include "outils/SurveillanceAllocations.h"

#if !defined(_WIN32)
#include <poll.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>
#endif

namespace kv::test {

struct EEssai : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <class ACote>
class SemantiqueInvocateurMultiple : public ::testing::Test {};
TYPED_TEST_SUITE_P(SemantiqueInvocateurMultiple);

// Policies: which subscribers run when B raises, and what reaches the caller.
TYPED_TEST_P(SemantiqueInvocateurMultiple, UneExceptionArreteOuNonLAppelSelonLaPolitique) {
  struct Cas {
    TypeGestionExceptionInvocationMultiple Gestion;
    std::vector<std::string> Appeles;
    bool ExceptionAttendue;
  };
  for (const Cas& cas :
       {Cas{geiAbandonner, {"A", "B"}, true}, Cas{geiPoursuivre, {"A", "B", "C", "D"}, false}}) {
    TypeParam cote(cas.Gestion);
    cote.Abonne("A");
    auto& b = cote.Abonne("B");
    auto& c = cote.Abonne("C");
    cote.Abonne("D");
    std::exception_ptr levee;
    b.Action = [&](std::int32_t) {
      levee = std::make_exception_ptr(EEssai("B"));
      std::rethrow_exception(levee);
    };
    c.Action = [](std::int32_t) { throw 42; };

    bool recue = false;
    try {
      cote.Appeler(1);
    } catch (const EEssai& e) {
      recue = true;
      const EEssai* originale = nullptr;
      try {
        std::rethrow_exception(levee);
      } catch (const EEssai& o) {
        originale = &o;
      }
      EXPECT_EQ(&e, originale) << "l'appelant reçoit l'objet même levé par B, pas une copie";
    }
    TypeJournal attendu;
    for (const std::string& nom : cas.Appeles) attendu.push_back(TypeParam::Entree(nom, 1));
    EXPECT_EQ(cote.Journal(), attendu) << "politique " << static_cast<int>(cas.Gestion);
    EXPECT_EQ(recue, cas.ExceptionAttendue) << "politique " << static_cast<int>(cas.Gestion);
  }
}

TYPED_TEST_P(SemantiqueInvocateurMultiple, LesSuspensionsSImbriquent) {
  struct Cas {
    int Suspensions;
    int Reprises;
    bool Transmis;
  };
  for (const Cas& cas :
       {Cas{0, 0, true}, Cas{1, 0, false}, Cas{2, 1, false}, Cas{2, 2, true}, Cas{0, 1, false}}) {
    TypeParam cote;
    cote.Abonne("A");
    for (int i = 0; i < cas.Suspensions; ++i) cote.Invocateur()->Suspendre();
    for (int i = 0; i < cas.Reprises; ++i) cote.Invocateur()->Reprendre();
    cote.Appeler(1);
    EXPECT_EQ(!cote.Journal().empty(), cas.Transmis)
        << cas.Suspensions << " suspensions, " << cas.Reprises << " reprises";
  }
}

TYPED_TEST_P(SemantiqueInvocateurMultiple, UnAppelEnRegimeEtabliNAllouePasParAbonne) {
  TypeParam cote;
  cote.Journal().reserve(64);
  for (int i = 0; i < 10; ++i) cote.Abonne("A");
  cote.Appeler(1);  // the first call fills the thread's reserve of items
  cote.Journal().clear();
  const std::int64_t avant = TSurveillanceAllocations::Allocations();
  cote.Appeler(2);
  EXPECT_EQ(TSurveillanceAllocations::Allocations() - avant, 0)
      << "les éléments de la file sont recyclés";
  EXPECT_EQ(cote.Journal().size(), 10u);
}

// I1 frees the queue it shares with I2; a subscriber of I2 drops I1's last
// reference during I2's run: the queue stays for that run and for I2's
// later calls, and goes with I2 (AddressSanitizer watches both).
TYPED_TEST_P(SemantiqueInvocateurMultiple, UneFilePartageeSurvitASonProprietaire) {
  auto* pile = new TPileInvocationsMultiples;
  auto proprietaire = std::make_unique<TypeParam>(geiAbandonner, pile, true);
  TypeParam partage(geiAbandonner, pile, false);
  proprietaire->Abonne("P");
  partage.Abonne("A").Action = [&](std::int32_t AValeur) {
    if (AValeur == 1) proprietaire.reset();
  };
  partage.Abonne("B");
  partage.Appeler(1);
  EXPECT_EQ(partage.Journal(), (TypeJournal{TypeParam::Entree("A", 1), TypeParam::Entree("B", 1)}))
      << "l'appel en cours finit sur la file de l'invocateur parti";
  EXPECT_FALSE(proprietaire) << "l'invocateur propriétaire est parti pendant l'appel";
  partage.Appeler(2);
  EXPECT_EQ(partage.Journal().size(), 4u) << "l'invocateur qui reste se sert toujours de la file";
}

// A thread cancelled at a cancellation point inside a subscriber ends alone:
// the cancellation goes through the invoker (the subscriber's own clean-up
// runs), the rest of that call is not made, and the invoker and its queue
// serve the next call from another thread. Under either policy.
TYPED_TEST_P(SemantiqueInvocateurMultiple, UnThreadAnnuleDansUnAbonneFinitSeul) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows n'a pas d'annulation de thread qui déroule la pile en C++ "
                  "(TerminateThread ne déroule rien) : rien ne peut atteindre le catch (...) de la file";
#else
  for (const auto gestion : {geiAbandonner, geiPoursuivre}) {
    TypeParam cote(gestion);
    cote.Abonne("A");
    std::atomic<bool> entre{false};
    bool nettoye = false;
    cote.Abonne("B").Action = [&](std::int32_t AValeur) {
      if (AValeur != 1) return;
      struct TNettoyage {
        bool& Fait;
        ~TNettoyage() { Fait = true; }
      } nettoyage{nettoye};
      entre = true;
      ::poll(nullptr, 0, 10000);  // a cancellation point, bounded
    };
    cote.Abonne("C");
    struct TAppel {
      TypeParam& Cote;
      static void* Executer(void* AAppel) {
        static_cast<TAppel*>(AAppel)->Cote.Appeler(1);
        return nullptr;
      }
    } appel{cote};
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, &TAppel::Executer, &appel), 0);
    while (!entre) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(pthread_cancel(thread), 0);
    void* fin = nullptr;
    ASSERT_EQ(pthread_join(thread, &fin), 0);
    EXPECT_EQ(fin, PTHREAD_CANCELED) << "politique " << static_cast<int>(gestion)
                                     << " : le thread finit annulé, dans l'abonné";
    EXPECT_TRUE(nettoye) << "le déroulement de l'annulation traverse l'abonné";
    EXPECT_EQ(cote.Journal(), (TypeJournal{TypeParam::Entree("A", 1), TypeParam::Entree("B", 1)}))
        << "l'appel annulé ne va pas plus loin";
    cote.Journal().clear();
    cote.Appeler(2);
    EXPECT_EQ(cote.Journal(), (TypeJournal{TypeParam::Entree("A", 2), TypeParam::Entree("B", 2),
                                           TypeParam::Entree("C", 2)}))
        << "politique " << static_cast<int>(gestion) << " : la file sert l'appel suivant";
  }
#endif
}

// A subscriber of every parameter kind. It checks what DiffuserToutesFormes
// sends, empties its by-value texts (each subscriber must have its own copy)
// and writes to the caller's var and out parameters.
struct TRecepteurToutesFormes {
  int Appels = 0;

  void Recevoir(std::int8_t AOctet, std::uint16_t AMot, bool ABooleen, char16_t ACaractere,
                TypeCouleur ACouleur, TypeLettres ALettres, const TypeTrois& ATroisConst,
                TypeTrois ATrois, TypeHuit AHuit, std::int64_t AGrand, std::u16string ATexte,
                const std::u16string& ATexteConst, std::int32_t& AVar,
                TSortie<std::u16string> ASortie, TTableauOuvert<const std::int32_t> AValeurs,
                TTableauDynamique<std::int32_t> ADynamique, TypeFiche AFiche, double AReel) {
    ++Appels;
    EXPECT_EQ(AOctet, -3);
    EXPECT_EQ(AMot, 65000);
    EXPECT_TRUE(ABooleen);
    EXPECT_EQ(ACaractere, u'é');
    EXPECT_EQ(ACouleur, TypeCouleur::cVert);
    EXPECT_TRUE(ALettres.Contient(TypeLettre::l23) && !ALettres.Contient(TypeLettre::l1));
    EXPECT_EQ(ATroisConst.C, 3);
    EXPECT_EQ(ATrois.A + ATrois.B + ATrois.C, 15);
    EXPECT_EQ(AHuit.X, -9);
    EXPECT_EQ(AHuit.Y, 0.5f);
    EXPECT_EQ(AGrand, -(std::int64_t{1} << 40));
    EXPECT_EQ(ATexte, u"valeur");
    ATexte.clear();
    EXPECT_EQ(ATexteConst, u"constant");
    AVar += 10;  // each subscriber adds to the caller's variable
    *ASortie += u"x";
    ASSERT_EQ(AValeurs.Valeurs().size(), 3u);
    EXPECT_EQ(AValeurs.Valeurs()[2], 9);
    ASSERT_EQ(ADynamique.Valeurs().size(), 2u);
    EXPECT_EQ(ADynamique.Valeurs()[1], 21);
    EXPECT_EQ(AFiche, (TypeFiche{u"f", 3}));
    AFiche.Nom.clear();
    EXPECT_EQ(AReel, 2.5);
  }
};

// Calls AAppeler, the multicast to AUn and ADeux, with the values their
// Recevoir expects; then the copies made for each must have left var, out and
// shared values where the caller expects them.
template <class AAppel>
void DiffuserToutesFormes(const TRecepteurToutesFormes& AUn, const TRecepteurToutesFormes& ADeux,
                          const AAppel& AAppeler) {
  std::int32_t var = 1;
  std::u16string sortie;
  const std::array<std::int32_t, 3> valeurs{7, 8, 9};
  TTableauDynamique<std::int32_t> dynamique(2);
  dynamique.Valeurs()[1] = 21;
  TypeLettres lettres;
  lettres.Inclure(TypeLettre::l23);
  AAppeler(-3, 65000, true, u'é', TypeCouleur::cVert, lettres, TypeTrois{1, 2, 3},
           TypeTrois{4, 5, 6}, TypeHuit{-9, 0.5f}, -(std::int64_t{1} << 40), u"valeur", u"constant",
           var, TSortie(sortie), TTableauOuvert<const std::int32_t>(valeurs), dynamique,
           TypeFiche{u"f", 3}, 2.5);
  EXPECT_EQ(AUn.Appels + ADeux.Appels, 2) << "chaque abonné est appelé une fois";
  EXPECT_EQ(var, 21) << "var : les deux abonnés écrivent dans la variable de l'appelant";
  EXPECT_EQ(sortie, u"xx") << "sortie : de même";
  EXPECT_EQ(dynamique.NombreReferences(), 1) << "les copies du tableau dynamique sont rendues";
}

REGISTER_TYPED_TEST_SUITE_P(SemantiqueInvocateurMultiple,
                            UneExceptionArreteOuNonLAppelSelonLaPolitique,
                            LesSuspensionsSImbriquent, UnAppelEnRegimeEtabliNAllouePasParAbonne,
                            UneFilePartageeSurvitASonProprietaire, UnThreadAnnuleDansUnAbonneFinitSeul);

}  // namespace kv::test
