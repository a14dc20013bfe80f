#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

#include "outils/SurveillanceAllocations.h"
#include "OutilsInvocateurs.h"
#include "TypesMethodes.h"
#include "invocation/PointeurMethode.h"

namespace kv::test {
namespace {

TEST(InvocateurMultiplePtrMethode, AppelleLesAbonnesDansLOrdreDeLaListe) {
  TypeJournal journal;
  TAbonneEntier a(journal, "A"), b(journal, "B"), c(journal, "C");
  TInvocateurEssai<TNotifEntier> essai;
  EXPECT_TRUE(essai.Abonner(a.Methode<TNotifEntier>()));
  EXPECT_TRUE(essai.Abonner(b.Methode<TNotifEntier>()));
  EXPECT_TRUE(essai.Abonner(c.Methode<TNotifEntier>(), true)) << "C en tête";
  EXPECT_FALSE(essai.Abonner(a.Methode<TNotifEntier>(), true))
      << "un abonné présent n'est pas ajouté une seconde fois";
  EXPECT_EQ(essai.Invocateur->NombreAbonnes(), 3);

  essai.Concentrateur()(1);
  EXPECT_EQ(journal, (TypeJournal{"C:1", "A:1", "B:1"}))
      << "C en tête, puis A et B ; A garde sa place malgré sa seconde inscription";

  EXPECT_TRUE(essai.Desabonner(a.Methode<TNotifEntier>()));
  EXPECT_FALSE(essai.Desabonner(a.Methode<TNotifEntier>())) << "A n'est plus abonné";
  journal.clear();
  essai.Concentrateur()(2);
  EXPECT_EQ(journal, (TypeJournal{"C:2", "B:2"}));

  essai.Invocateur->DesabonnerTout();
  journal.clear();
  essai.Concentrateur()(3);
  EXPECT_TRUE(journal.empty()) << "plus personne après DesabonnerTout";
  EXPECT_THROW(essai.Abonner(TNotifEntier()), EArgumentInvalide)
      << "une méthode vide ne peut pas être appelée : elle n'est pas abonnée";
}

struct EEssai : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Policies: which subscribers run when B raises, and what reaches the caller.
TEST(InvocateurMultiplePtrMethode, UneExceptionArreteOuNonLAppelSelonLaPolitique) {
  struct Cas {
    TypeGestionExceptionInvocationMultiple Gestion;
    TypeJournal Attendu;
    bool ExceptionAttendue;
  };
  for (const Cas& cas : {Cas{geiAbandonner, {"A:1", "B:1"}, true},
                         Cas{geiPoursuivre, {"A:1", "B:1", "C:1", "D:1"}, false}}) {
    TypeJournal journal;
    TAbonneEntier a(journal, "A"), b(journal, "B"), c(journal, "C"), d(journal, "D");
    std::exception_ptr levee;
    b.Action = [&](std::int32_t) {
      levee = std::make_exception_ptr(EEssai("B"));
      std::rethrow_exception(levee);
    };
    c.Action = [](std::int32_t) { throw 42; };
    TInvocateurEssai<TNotifEntier> essai(cas.Gestion);
    for (TAbonneEntier* abonne : {&a, &b, &c, &d}) essai.Abonner(abonne->Methode<TNotifEntier>());

    const EEssai* recue = nullptr;
    try {
      essai.Concentrateur()(1);
    } catch (const EEssai& e) {
      recue = &e;
      const EEssai* originale = nullptr;
      try {
        std::rethrow_exception(levee);
      } catch (const EEssai& o) {
        originale = &o;
      }
      EXPECT_EQ(recue, originale) << "l'appelant reçoit l'objet même levé par B, pas une copie";
    }
    EXPECT_EQ(journal, cas.Attendu) << "politique " << static_cast<int>(cas.Gestion);
    EXPECT_EQ(recue != nullptr, cas.ExceptionAttendue)
        << "politique " << static_cast<int>(cas.Gestion);
  }
}

TEST(InvocateurMultiplePtrMethode, ChaqueAbonneRecoitSaPropreCopieDesArgumentsParValeur) {
  struct TAbonneTexte {
    std::vector<std::u16string> Recus;
    void Voler(std::u16string ATexte) {
      Recus.push_back(std::move(ATexte));  // leaves the parameter empty
    }
    void VolerFiche(TypeFiche AFiche) {
      Recus.push_back(std::move(AFiche.Nom));
      AFiche.Age = 0;
    }
  };
  TAbonneTexte premier, second;
  TInvocateurEssai<TNotifTexte> textes;
  textes.Abonner(TNotifTexte::De<&TAbonneTexte::Voler>(&premier));
  textes.Abonner(TNotifTexte::De<&TAbonneTexte::Voler>(&second));
  const std::u16string texte = u"un texte assez long pour être alloué hors de l'objet";
  textes.Concentrateur()(texte);
  EXPECT_EQ(second.Recus, std::vector<std::u16string>{texte})
      << "le second abonné voit le texte, bien que le premier ait pris le sien";

  TAbonneTexte premiereFiche, secondeFiche;
  TInvocateurEssai<TNotifFiche> fiches;
  fiches.Abonner(TNotifFiche::De<&TAbonneTexte::VolerFiche>(&premiereFiche));
  fiches.Abonner(TNotifFiche::De<&TAbonneTexte::VolerFiche>(&secondeFiche));
  fiches.Concentrateur()(TypeFiche{texte, 30});
  EXPECT_EQ(secondeFiche.Recus, std::vector<std::u16string>{texte})
      << "de même pour un record qui tient une chaîne";
}

TEST(InvocateurMultiplePtrMethode, ToutesLesFormesDeParametresArriventAChaqueAbonne) {
  struct TAbonne {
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
      EXPECT_EQ(ATexteConst, u"constant");
      AVar += 10;  // each subscriber adds to the caller's variable
      *ASortie += u"x";
      ASSERT_EQ(AValeurs.Valeurs().size(), 3u);
      EXPECT_EQ(AValeurs.Valeurs()[2], 9);
      ASSERT_EQ(ADynamique.Valeurs().size(), 2u);
      EXPECT_EQ(ADynamique.Valeurs()[1], 21);
      EXPECT_EQ(AFiche, (TypeFiche{u"f", 3}));
      EXPECT_EQ(AReel, 2.5);
    }
  };
  TAbonne un, deux;
  TInvocateurEssai<TNotifToutesFormes> essai;
  essai.Abonner(TNotifToutesFormes::De<&TAbonne::Recevoir>(&un));
  essai.Abonner(TNotifToutesFormes::De<&TAbonne::Recevoir>(&deux));

  std::int32_t var = 1;
  std::u16string sortie;
  const std::array<std::int32_t, 3> valeurs{7, 8, 9};
  TTableauDynamique<std::int32_t> dynamique(2);
  dynamique.Valeurs()[1] = 21;
  TypeLettres lettres;
  lettres.Inclure(TypeLettre::l23);
  essai.Concentrateur()(
      -3, 65000, true, u'é', TypeCouleur::cVert, lettres, TypeTrois{1, 2, 3}, TypeTrois{4, 5, 6},
      TypeHuit{-9, 0.5f}, -(std::int64_t{1} << 40), u"valeur", u"constant", var, TSortie(sortie),
      TTableauOuvert<const std::int32_t>(valeurs), dynamique, TypeFiche{u"f", 3}, 2.5);
  EXPECT_EQ(un.Appels + deux.Appels, 2) << "chaque abonné est appelé une fois";
  EXPECT_EQ(var, 21) << "var : les deux abonnés écrivent dans la variable de l'appelant";
  EXPECT_EQ(sortie, u"xx") << "sortie : de même";
  EXPECT_EQ(dynamique.NombreReferences(), 1) << "les copies du tableau dynamique sont rendues";
}

TEST(InvocateurMultiplePtrMethode, LesFlottantsArriventDansToutesLesPositions) {
  struct TAbonne {
    std::vector<double> Recus;
    void Recevoir(float A, double B, float C, double D) { Recus = {A, B, C, D}; }
    void Tableau(TTableauOuvert<const std::int32_t> AValeurs, double A, double B) {
      Recus = {static_cast<double>(AValeurs.Valeurs().size()), A, B};
    }
  };
  TAbonne abonne;
  TInvocateurEssai<TNotifFlottants> flottants;
  flottants.Abonner(TNotifFlottants::De<&TAbonne::Recevoir>(&abonne));
  flottants.Concentrateur()(1.5f, -2.25, 3.75f, 1e300);
  EXPECT_EQ(abonne.Recus, (std::vector<double>{1.5, -2.25, 3.75, 1e300}));

  TInvocateurEssai<TNotifTableauPuisReel> tableau;
  tableau.Abonner(TNotifTableauPuisReel::De<&TAbonne::Tableau>(&abonne));
  tableau.Concentrateur()({}, 0.125, -8.0);
  EXPECT_EQ(abonne.Recus, (std::vector<double>{0, 0.125, -8.0}))
      << "tableau ouvert vide, puis réels";
}

// A subscriber of X that calls Y, through an invoker sharing X's queue: the
// rest of X runs first, and the call of Y returns once everything has run.
TEST(InvocateurMultiplePtrMethode, UnAppelPendantUneDiffusionPasseDerriereCeuxQuiAttendent) {
  TPileInvocationsMultiples pile;
  TypeJournal journal;
  TInvocateurEssai<TNotifEntier> x(geiAbandonner, &pile);
  TInvocateurEssai<TNotifAutreEntier> y(geiAbandonner, &pile);
  TAbonneEntier xa(journal, "XA"), xb(journal, "XB"), xc(journal, "XC");
  TAbonneEntier ya(journal, "YA"), yb(journal, "YB");
  xa.Action = [&](std::int32_t) {
    y.Concentrateur()(2);
    journal.push_back("XA revient");
  };
  for (TAbonneEntier* abonne : {&xa, &xb, &xc}) x.Abonner(abonne->Methode<TNotifEntier>());
  for (TAbonneEntier* abonne : {&ya, &yb}) y.Abonner(abonne->Methode<TNotifAutreEntier>());

  x.Concentrateur()(1);
  EXPECT_EQ(journal, (TypeJournal{"XA:1", "XB:1", "XC:1", "YA:2", "YB:2", "XA revient"}));
  EXPECT_TRUE(pile.EstVide());

  // The same through one invoker calling itself once more.
  journal.clear();
  TInvocateurEssai<TNotifEntier> seul;
  TAbonneEntier a(journal, "A"), b(journal, "B");
  a.Action = [&](std::int32_t AValeur) {
    if (AValeur == 1) seul.Concentrateur()(2);
  };
  seul.Abonner(a.Methode<TNotifEntier>());
  seul.Abonner(b.Methode<TNotifEntier>());
  seul.Concentrateur()(1);
  EXPECT_EQ(journal, (TypeJournal{"A:1", "B:1", "A:2", "B:2"})) << "jamais imbriqué";
}

TEST(InvocateurMultiplePtrMethode, LExceptionDUnAppelInterieurEstCelleDeLAbonneQuiLaFait) {
  TypeJournal journal;
  TInvocateurEssai<TNotifEntier> essai(geiAbandonner);
  TAbonneEntier a(journal, "A"), b(journal, "B");
  a.Action = [&](std::int32_t AValeur) {
    if (AValeur == 1) essai.Concentrateur()(2);
  };
  b.Action = [&](std::int32_t AValeur) {
    if (AValeur == 2) throw EEssai("intérieur");
  };
  essai.Abonner(a.Methode<TNotifEntier>());
  essai.Abonner(b.Methode<TNotifEntier>());
  try {
    essai.Concentrateur()(1);
    FAIL() << "l'exception de l'appel intérieur sort de A, donc de l'appel extérieur";
  } catch (const EEssai& e) {
    EXPECT_STREQ(e.what(), "intérieur");
  }
  EXPECT_EQ(journal, (TypeJournal{"A:1", "B:1", "A:2", "B:2"}));
  journal.clear();
  essai.Concentrateur()(3);
  EXPECT_EQ(journal, (TypeJournal{"A:3", "B:3"})) << "rien n'est resté dans la file";
}

TEST(InvocateurMultiplePtrMethode, LesSuspensionsSImbriquent) {
  struct Cas {
    int Suspensions;
    int Reprises;
    bool Transmis;
  };
  for (const Cas& cas :
       {Cas{0, 0, true}, Cas{1, 0, false}, Cas{2, 1, false}, Cas{2, 2, true}, Cas{0, 1, false}}) {
    TypeJournal journal;
    TAbonneEntier a(journal, "A");
    TInvocateurEssai<TNotifEntier> essai;
    essai.Abonner(a.Methode<TNotifEntier>());
    for (int i = 0; i < cas.Suspensions; ++i) essai.Invocateur->Suspendre();
    for (int i = 0; i < cas.Reprises; ++i) essai.Invocateur->Reprendre();
    essai.Concentrateur()(1);
    EXPECT_EQ(!journal.empty(), cas.Transmis)
        << cas.Suspensions << " suspensions, " << cas.Reprises << " reprises";
  }
}

TEST(InvocateurMultiplePtrMethode, LesChangementsDAbonnesPendantUnAppelValentPourLeSuivant) {
  TypeJournal journal;
  TInvocateurEssai<TNotifEntier> essai;
  TAbonneEntier a(journal, "A"), b(journal, "B"), c(journal, "C"), nouveau(journal, "N");
  a.Action = [&](std::int32_t AValeur) {
    if (AValeur != 1) return;
    essai.Desabonner(a.Methode<TNotifEntier>());
    essai.Desabonner(c.Methode<TNotifEntier>());
    essai.Abonner(nouveau.Methode<TNotifEntier>());
  };
  for (TAbonneEntier* abonne : {&a, &b, &c}) essai.Abonner(abonne->Methode<TNotifEntier>());
  essai.Concentrateur()(1);
  EXPECT_EQ(journal, (TypeJournal{"A:1", "B:1", "C:1"}))
      << "la liste est lue avant le premier abonné";
  journal.clear();
  essai.Concentrateur()(2);
  EXPECT_EQ(journal, (TypeJournal{"B:2", "N:2"}));
}

TEST(InvocateurMultiplePtrMethode, UnAbonneQuiRelacheLaDerniereReferenceNInterromptPasLAppel) {
  TypeJournal journal;
  auto essai = std::make_unique<TInvocateurEssai<TNotifEntier>>();
  const TNotifEntier concentrateur = essai->Concentrateur();
  TAbonneEntier a(journal, "A"), b(journal, "B");
  a.Action = [&](std::int32_t) { essai.reset(); };
  essai->Abonner(a.Methode<TNotifEntier>());
  essai->Abonner(b.Methode<TNotifEntier>());
  concentrateur(1);
  EXPECT_EQ(journal, (TypeJournal{"A:1", "B:1"}))
      << "l'invocateur vit jusqu'à la fin de l'appel (AddressSanitizer vérifie le reste)";
}

TEST(InvocateurMultiplePtrMethode, UnAppelEnRegimeEtabliNAllouePasParAbonne) {
  TypeJournal journal;
  journal.reserve(64);
  std::vector<std::unique_ptr<TAbonneEntier>> abonnes;
  TInvocateurEssai<TNotifEntier> essai;
  for (int i = 0; i < 10; ++i) {
    abonnes.push_back(std::make_unique<TAbonneEntier>(journal, "A"));
    essai.Abonner(abonnes.back()->Methode<TNotifEntier>());
  }
  essai.Concentrateur()(1);  // the first call fills the thread's reserve of items
  journal.clear();
  const std::int64_t avant = TSurveillanceAllocations::Allocations();
  essai.Concentrateur()(2);
  EXPECT_EQ(TSurveillanceAllocations::Allocations() - avant, 0) << "les éléments de la file sont recyclés";
  EXPECT_EQ(journal.size(), 10u);
}

}  // namespace
}  // namespace kv::test
