/*
 * Tests TGestionnaireInvocateursMultiples on method-pointer types and function types, and
 * TInvocateurMultiple on its own with a queue it owns. The manager hands out one invoker per type
 * as an IInterface reference. CommeInvocateurMultiple<TypePtrMethode> turns that reference into
 * the invoker view, where subscribers are added with Abonner. DepuisPtrMethode turns the
 * concentrator back into the notification type, and calling it broadcasts to each subscriber. The
 * exception policy given to the manager is the one its invokers follow. Kinds that cannot be
 * broadcast give an empty reference, and function types raise EInvocateurMultiple.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "OutilsInvocateurs.h"
#include "TypesMethodes.h"
#include "application/NotifFermetureApplication.h"
#include "invocation/GestionnaireInvocateursMultiples.h"
#include "invocation/PointeurMethode.h"

namespace kv::test {
namespace {

TEST(GestionnaireInvocateursMultiples, UnInvocateurParTypeLeMemeAChaqueDemande) {
  // geiAbandonner is the exception policy of every invoker this manager creates; the geiPoursuivre
  // test below shows that policy reaching the invoker.
  TGestionnaireInvocateursMultiples gestionnaire(geiAbandonner);
  const TRef<IInterface> premier = gestionnaire.GetInvocateur(InfoTypeDe<TNotifEntier>());
  ASSERT_TRUE(premier);
  // The manager caches by type, so a second request compares equal to the first reference.
  EXPECT_TRUE(premier == gestionnaire.GetInvocateur(InfoTypeDe<TNotifEntier>()))
      << "la seconde demande rend le même invocateur";
  // TNotifAutreEntier has the same signature as TNotifEntier but is a distinct type, so it gets an
  // invoker of its own: identity goes by type, not by shape.
  EXPECT_FALSE(premier == gestionnaire.GetInvocateur(InfoTypeDe<TNotifAutreEntier>()))
      << "un autre type de même signature a le sien";
}

TEST(GestionnaireInvocateursMultiples, LaFermetureDeLApplicationAtteintSesAbonnes) {
  struct TAbonne {
    int Appels = 0;
    void Fermer() { ++Appels; }
  };
  TAbonne un, deux;
  TGestionnaireInvocateursMultiples gestionnaire(geiAbandonner);
  auto* invocateur = CommeInvocateurMultiple<TypePtrMethode>(
      gestionnaire.GetInvocateur(InfoTypeDe<TNotifFermetureApplication>()));
  // false appends at the end of the list; true would put the subscriber at the head.
  invocateur->Abonner(EnPtrMethode(TNotifFermetureApplication::De<&TAbonne::Fermer>(&un)), false);
  invocateur->Abonner(EnPtrMethode(TNotifFermetureApplication::De<&TAbonne::Fermer>(&deux)), false);
  EXPECT_EQ(MasqueSseDe(invocateur->GetConcentrateur()), 0);
  // Calling the concentrator as a TNotifFermetureApplication runs each subscriber once, in list
  // order, so both counters go from 0 to 1.
  DepuisPtrMethode<TNotifFermetureApplication>(invocateur->GetConcentrateur())();
  EXPECT_EQ(un.Appels, 1);
  EXPECT_EQ(deux.Appels, 1);
}

TEST(GestionnaireInvocateursMultiples, LesInvocateursSuiventSaPolitique) {
  TGestionnaireInvocateursMultiples gestionnaire(geiPoursuivre);
  TypeJournal journal;
  TAbonneEntier a(journal, "A"), b(journal, "B");
  // A throws on every call; under geiPoursuivre the broadcast swallows it, goes on to B, and
  // nothing reaches the caller.
  a.Action = [](std::int32_t) { throw std::runtime_error("A"); };
  auto* invocateur = CommeInvocateurMultiple<TypePtrMethode>(
      gestionnaire.GetInvocateur(InfoTypeDe<TNotifEntier>()));
  invocateur->Abonner(EnPtrMethode(a.Methode<TNotifEntier>()), false);
  invocateur->Abonner(EnPtrMethode(b.Methode<TNotifEntier>()), false);
  EXPECT_NO_THROW(DepuisPtrMethode<TNotifEntier>(invocateur->GetConcentrateur())(1));
  // A's entry is still in the journal, which shows that A had run before it threw.
  EXPECT_EQ(journal, (TypeJournal{"A:1", "B:1"})) << "geiPoursuivre : B est appelé quand même";
}

TEST(GestionnaireInvocateursMultiples, UnGenreQuiNeSeDiffusePasDonneUneReferenceVideGardee) {
  TGestionnaireInvocateursMultiples gestionnaire(geiAbandonner);
  // A plain integer is not a method type, so the manager gives an empty reference instead of
  // raising.
  EXPECT_FALSE(gestionnaire.GetInvocateur(InfoTypeDe<std::int32_t>()));
  // The second request is also empty, so nothing was cached as an invoker for the refused type.
  EXPECT_FALSE(gestionnaire.GetInvocateur(InfoTypeDe<std::int32_t>())) << "et le reste";
  EXPECT_FALSE(gestionnaire.GetInvocateur(InfoTypeDe<TypeFiche>()));
}

// A function type cannot be multicast: refused with an internal error naming
// the type, every time.
TEST(GestionnaireInvocateursMultiples, UnTypeFonctionEstRefuseParUneErreurInterne) {
  TGestionnaireInvocateursMultiples gestionnaire(geiAbandonner);
  // Two rounds show that the refusal is not cached as a success: each request raises again.
  for (int demande = 0; demande < 2; ++demande) {
    try {
      (void)gestionnaire.GetInvocateur(InfoTypeDe<TFonctionEntier>());
      ADD_FAILURE() << "refus attendu, demande " << demande;
    } catch (const EInvocateurMultiple& e) {
      // rfind with a start position of 0 matches only at index 0, so this checks that the message
      // begins with the prefix.
      EXPECT_EQ(e.Message().rfind(u"Erreur interne", 0), 0u) << e.Message().size();
      EXPECT_NE(e.Message().find(u"TFonctionEntier"), std::u16string::npos)
          << "le message nomme le type";
    }
  }
}

TEST(InvocateurMultiple, UneFilePartageeEstLibereeAvecLInvocateurQuandIlLaPossede) {
  // Under the sanitizers, a queue left behind would be reported as a leak.
  auto* pile = new TPileInvocationsMultiples;
  TypeJournal journal;
  TAbonneEntier a(journal, "A");
  {
    const TRef<IInterface> ref =
        TInvocateurMultiple::CreerInvocateur(InfoTypeDe<TNotifEntier>(), geiAbandonner, pile, true);
    auto* invocateur = CommeInvocateurMultiple<TypePtrMethode>(ref);
    invocateur->Abonner(EnPtrMethode(a.Methode<TNotifEntier>()), false);
    // Broadcasts 4 to A, which logs "A:4" before the invoker and its queue go.
    DepuisPtrMethode<TNotifEntier>(invocateur->GetConcentrateur())(4);
  }
  EXPECT_EQ(journal, (TypeJournal{"A:4"}));
}

}  // namespace
}  // namespace kv::test
