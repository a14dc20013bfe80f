/*
 * Exercises a multicast invoker whose subscribers are method pointers, through the
 * TInvocateurEssai helper: Abonner and Desabonner edit the subscriber list, and calling the value
 * returned by Concentrateur sends one call to every subscriber. The tests pin down head insertion
 * and duplicate refusal, a private copy of by-value arguments for each subscriber, float and
 * open-array parameters, and the queuing of calls made during a broadcast through a shared
 * TPileInvocationsMultiples. They also cover exception propagation, the list being read once per
 * call, and the invoker staying alive when it is destroyed mid-call. TCotePtrMethode adapts the
 * same invoker to the shared typed suite SemantiqueInvocateurMultiple, which is instantiated at
 * the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OutilsInvocateurs.h"
#include "SemantiqueInvocateurMultiple.h"
#include "TypesMethodes.h"
#include "invocation/PointeurMethode.h"

namespace kv::test {
namespace {

// Abonner with true puts the subscriber at the head, so after C is added the order is C, A, B;
// subscribing A again returns false and leaves A where it was.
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

  // Each TAbonneEntier logs "name:value", so a single call with 1 yields one entry per subscriber
  // in list order.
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

// Each subscriber moves out of its by-value parameter, so if one object were shared, the second
// subscriber would receive an emptied string. The text is long enough to live outside the string
// object, which makes the move really take its buffer.
TEST(InvocateurMultiplePtrMethode, ChaqueAbonneRecoitSaPropreCopieDesArgumentsParValeur) {
  struct TAbonneTexte {
    std::vector<std::u16string> Recus;
    void Voler(std::u16string ATexte) {
      Recus.push_back(std::move(ATexte));  // leaves the parameter empty
    }
    void VolerFiche(TypeFiche AFiche) {
      Recus.push_back(std::move(AFiche.Nom));
      // Writing to the record shows it is this call's own mutable copy.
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
  TRecepteurToutesFormes un, deux;
  TInvocateurEssai<TNotifToutesFormes> essai;
  essai.Abonner(TNotifToutesFormes::De<&TRecepteurToutesFormes::Recevoir>(&un));
  essai.Abonner(TNotifToutesFormes::De<&TRecepteurToutesFormes::Recevoir>(&deux));
  // The lambda forwards its whole argument pack unchanged, so reference and by-value forms reach
  // the concentrator as DiffuserToutesFormes passes them to it.
  DiffuserToutesFormes(un, deux, [&](auto&&... AArguments) {
    essai.Concentrateur()(std::forward<decltype(AArguments)>(AArguments)...);
  });
}

// Floats and doubles alternate, and 1e300 cannot fit in a float, so an argument narrowed or read
// from the wrong position changes the recorded values.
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
  // {} builds an empty open array, recorded as size 0, and the two doubles must still arrive after
  // it in order.
  tableau.Concentrateur()({}, 0.125, -8.0);
  EXPECT_EQ(abonne.Recus, (std::vector<double>{0, 0.125, -8.0}))
      << "tableau ouvert vide, puis réels";
}

// A subscriber of X that calls Y, through an invoker sharing X's queue: the
// rest of X runs first, and the call of Y returns once everything has run.
TEST(InvocateurMultiplePtrMethode, UnAppelPendantUneDiffusionPasseDerriereCeuxQuiAttendent) {
  // Both invokers share one queue, so the call to Y made inside XA is queued behind XB and XC
  // instead of running nested.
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
  // Trace: XA logs XA:1 and calls Y, and that call waits; XB and XC run, then YA and YB; only then
  // does Y's call return to XA, which logs "XA revient"; after that the queue is empty.
  EXPECT_EQ(journal, (TypeJournal{"XA:1", "XB:1", "XC:1", "YA:2", "YB:2", "XA revient"}));
  EXPECT_TRUE(pile.EstVide());

  // The same through one invoker calling itself once more.
  journal.clear();
  // Without an explicit queue, the invoker still defers a call to itself: A:2 only comes after
  // B:1.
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
  // Trace: A:1 makes the inner call with 2, which waits while B:1 runs; then A:2 runs, and B:2
  // throws; the exception comes out of the inner call inside A, and so out of the outer call.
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
  // The next call reaches only its own two subscribers, which shows the failed call left nothing
  // queued.
  EXPECT_EQ(journal, (TypeJournal{"A:3", "B:3"})) << "rien n'est resté dans la file";
}

// During call 1, A unsubscribes itself and C and adds N; C still receives 1 because the list was
// read before the first subscriber. Call 2 sees B and then N, which was appended at the end.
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
  // The invoker lives on the heap so that A can destroy it mid-call, and the concentrator is
  // copied first because essai is null after reset; B still receiving 1 shows the call keeps the
  // invoker alive until it ends.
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

// The side the shared suite sees: subscribers of TNotifEntier, held here.
class TCotePtrMethode {
 public:
  // The exception policy, the optional shared queue and ALibererPile go unchanged to
  // TInvocateurEssai.
  explicit TCotePtrMethode(TypeGestionExceptionInvocationMultiple AGestion = geiAbandonner,
                           TPileInvocationsMultiples* APile = nullptr, bool ALibererPile = false)
      : FEssai(AGestion, APile, ALibererPile) {}

  // Each subscriber sits behind a unique_ptr, so its address, held by the registered method
  // pointer, stays fixed as the vector grows.
  TAbonneEntier& Abonne(std::string ANom) {
    FAbonnes.push_back(std::make_unique<TAbonneEntier>(FJournal, std::move(ANom)));
    FEssai.Abonner(FAbonnes.back()->Methode<TNotifEntier>());
    return *FAbonnes.back();
  }
  void Appeler(std::int32_t AValeur) const { FEssai.Concentrateur()(AValeur); }
  TypeJournal& Journal() { return FJournal; }
  // Builds the same "name:value" form the subscribers log; for example, Entree("A", 3) gives
  // "A:3".
  static std::string Entree(const std::string& ANom, std::int32_t AValeur) {
    return ANom + ":" + std::to_string(AValeur);
  }
  IInvocateurMultiple<TypePtrMethode>* Invocateur() const { return FEssai.Invocateur; }

 private:
  // Members are destroyed in reverse order, so FEssai goes first, then the subscribers it points
  // at, and the journal they write to goes last.
  TypeJournal FJournal;
  std::vector<std::unique_ptr<TAbonneEntier>> FAbonnes;
  TInvocateurEssai<TNotifEntier> FEssai;
};

}  // namespace

// Runs every SemantiqueInvocateurMultiple test on TCotePtrMethode, with the prefix PtrMethode.
INSTANTIATE_TYPED_TEST_SUITE_P(PtrMethode, SemantiqueInvocateurMultiple, TCotePtrMethode);

}  // namespace kv::test
