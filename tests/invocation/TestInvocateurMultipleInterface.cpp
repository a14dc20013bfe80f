/*
 * Tests the invoker for interface types. TInvocateurMultiple::CreerInvocateur builds an invoker
 * for a TRef of an interface. Its concentrator, taken with GetConcentrateur and adopted as that
 * interface by GenereeDe, is a generated interface: each call on it is broadcast to the subscribed
 * objects in list order. The tests cover order and head insertion, and calls made during a
 * broadcast that wait behind it, also across a shared TPileInvocationsMultiples. They cover a
 * subscriber list read before the first subscriber, per-subscriber argument copies,
 * register-carried arguments, zero results, both exception policies, lifetime through the
 * generated interface, QueryInterface, manager sharing by GUID, and the code heap outliving early
 * finalisation. TCoteInterface plugs this side into the shared typed suite.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OutilsInvocateurs.h"
#include "SemantiqueInvocateurMultiple.h"
#include "TypesMethodes.h"
#include "invocation/ConcentrateurDInterface.h"
#include "invocation/GestionnaireInvocateursMultiples.h"
#include "invocation/SingletonInjecteurCode.h"
#include "objets/SingletonDictionnaireExtensions.h"
#include "outils/ProjectionsMemoire.h"
#include "serialisation/I_AvecInfoServiceInvocable.h"

namespace kv::test {

// Event interface broadcast by most tests here. Its protected destructor means its objects go only
// through reference release, never through delete on the interface.
class IEvenements : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{5D3C8E41-2A6B-4F07-9C1D-8E2F3A4B5C61}");
  virtual void X(std::int32_t AValeur) = 0;
  virtual void Y(std::int32_t AValeur) = 0;
  virtual void Texte(std::u16string ATexte) = 0;
  virtual void Fiche(TypeFiche AFiche) = 0;

 protected:
  ~IEvenements() = default;
};
// The description lists each method with its parameter names; the generator builds the broadcast
// entries of the generated interface from it.
KV_DECRIRE_INTERFACE(IEvenements, IInterface, KV_METHODE(X, AValeur), KV_METHODE(Y, AValeur),
                     KV_METHODE(Texte, ATexte), KV_METHODE(Fiche, AFiche));

// Another C++ declaration of the same interface (same GUID).
class IEvenementsCopie : public IInterface {
 public:
  // Sharing the IID makes the manager map this type and IEvenements to a single invoker, as
  // checked in LesInterfacesDUnMemeGuidPartagentLeurInvocateur.
  static constexpr TGUID IID = IEvenements::IID;
  virtual void X(std::int32_t AValeur) = 0;

 protected:
  ~IEvenementsCopie() = default;
};
KV_DECRIRE_INTERFACE(IEvenementsCopie, IInterface, KV_METHODE(X, AValeur));

// Two interfaces without a GUID.
class ISansGuidUn : public IInterface {
 public:
  // With an empty IID the manager cannot key by GUID, so it falls back to one invoker per type.
  static constexpr TGUID IID{};
  virtual void X(std::int32_t AValeur) = 0;

 protected:
  ~ISansGuidUn() = default;
};
KV_DECRIRE_INTERFACE(ISansGuidUn, IInterface, KV_METHODE(X, AValeur));
class ISansGuidDeux : public IInterface {
 public:
  static constexpr TGUID IID{};
  virtual void X(std::int32_t AValeur) = 0;

 protected:
  ~ISansGuidDeux() = default;
};
KV_DECRIRE_INTERFACE(ISansGuidDeux, IInterface, KV_METHODE(X, AValeur));

// A method whose result comes back in XMM0: no concentrator implements it.
class IAvecReel : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{5D3C8E41-2A6B-4F07-9C1D-8E2F3A4B5C63}");
  // A double result is the case the generator refuses, raising EInterfaceNonGenerable that names
  // the interface and "méthode Reel ".
  virtual double Reel() = 0;

 protected:
  ~IAvecReel() = default;
};
KV_DECRIRE_INTERFACE(IAvecReel, IInterface, KV_METHODE(Reel));

// Calls carried by registers alone, each reaching a different last register
// (RDX, R9, XMM1, XMM7): the broadcast loads only those up to the last.
class IRegistres : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{5D3C8E41-2A6B-4F07-9C1D-8E2F3A4B5C64}");
  // With this in the first integer register, A and B take the next two, and B ends in RDX.
  virtual void Deux(std::int32_t A, std::int32_t B) = 0;
  // this plus five integers fill the six integer registers, so E lands in R9.
  virtual void Cinq(std::int32_t A, std::int32_t B, std::int32_t C, std::int32_t D,
                    std::int64_t E) = 0;
  // The doubles go to XMM0 and XMM1 and B goes to an integer register, so XMM1 is the last
  // register this call uses.
  virtual void Melange(double A, std::int32_t B, double C) = 0;
  // Eight doubles fill XMM0 to XMM7, and this plus five integers fill every integer register:
  // nothing is carried on the stack.
  virtual void Tous(std::int32_t A, std::int32_t B, std::int32_t C, std::int32_t D, std::int32_t E,
                    double F, double G, double H, double I, double J, double K, double L,
                    double M) = 0;

 protected:
  ~IRegistres() = default;
};
KV_DECRIRE_INTERFACE(IRegistres, IInterface, KV_METHODE(Deux, A, B),
                     KV_METHODE(Cinq, A, B, C, D, E), KV_METHODE(Melange, A, B, C),
                     KV_METHODE(Tous, A, B, C, D, E, F, G, H, I, J, K, L, M));

// Methods with a result, broadcast all the same.
class IResultats : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{5D3C8E41-2A6B-4F07-9C1D-8E2F3A4B5C65}");
  virtual std::int32_t Entier(std::int32_t AValeur) = 0;
  virtual std::u16string Texte(std::int32_t AValeur) = 0;

 protected:
  ~IResultats() = default;
};
KV_DECRIRE_INTERFACE(IResultats, IInterface, KV_METHODE(Entier, AValeur),
                     KV_METHODE(Texte, AValeur));

namespace {

// Answers 42 or "réponse", after writing its name and running its action.
class TRepondant : public TObjetInterfacable, public IResultats {
  KV_INTERFACES(TObjetInterfacable, IResultats)

 public:
  TRepondant(TypeJournal& AJournal, std::string ANom)
      : TObjetInterfacable(true), FJournal(AJournal), FNom(std::move(ANom)) {}

  std::function<void()> Action;

  // Returns a nonzero value, so a zero seen by the caller cannot come from a subscriber.
  std::int32_t Entier(std::int32_t) override {
    Recevoir();
    return 42;
  }
  // The long, nonempty text likewise tells a dropped result apart from the empty string that the
  // caller must receive.
  std::u16string Texte(std::int32_t) override {
    Recevoir();
    return u"réponse, assez longue pour être allouée hors de la chaîne";
  }

  TRef<IInterface> CommeAbonne() { return TRef<IInterface>(static_cast<IResultats*>(this)); }

 private:
  // Logs the name before running the action, so a throwing action still leaves its entry; under
  // geiAbandonner the journal stops at {"1"}.
  void Recevoir() {
    FJournal.push_back(FNom);
    if (Action) Action();
  }

  TypeJournal& FJournal;
  std::string FNom;
};

// The two result kinds: in RAX and at a hidden address.
struct TCasResultat {
  const char* Nom;
  // Calls through AGeneree; true when the result is its type's zero value.
  bool (*AppelerRendZero)(IResultats& AGeneree);
};
// One case per way a result travels back, so each result test runs over both.
const TCasResultat CasResultats[] = {
    {"Entier (RAX)", [](IResultats& AG) { return AG.Entier(1) == 0; }},
    {"Texte (adresse cachée)", [](IResultats& AG) { return AG.Texte(1).empty(); }},
};

// Writes "<name>:<method><value>" for each call, then runs its action, if any;
// keeps the texts it receives, taking them from its parameter.
class TAbonne : public TObjetInterfacable, public IEvenements {
  KV_INTERFACES(TObjetInterfacable, IEvenements)

 public:
  TAbonne(TypeJournal& AJournal, std::string ANom)
      : TObjetInterfacable(true), FJournal(AJournal), FNom(std::move(ANom)) {}

  std::function<void(std::int32_t AValeur)> Action;
  std::vector<std::u16string> Textes;

  void X(std::int32_t AValeur) override { Recevoir('X', AValeur); }
  void Y(std::int32_t AValeur) override { Recevoir('Y', AValeur); }
  // Moves the text out of its own parameter; if the copies were shared, the next subscriber would
  // see an emptied string.
  void Texte(std::u16string ATexte) override { Textes.push_back(std::move(ATexte)); }
  // Takes the name and zeroes the age of its copy of the record, the same check for a record
  // holding a string.
  void Fiche(TypeFiche AFiche) override {
    Textes.push_back(std::move(AFiche.Nom));
    AFiche.Age = 0;
  }

  // The subscriber as the invoker takes it: a reference of the interface itself.
  TRef<IInterface> CommeAbonne() { return TRef<IInterface>(static_cast<IEvenements*>(this)); }

 private:
  // For name "A", method 'X' and value 1 this writes "A:X1", the format every expected journal
  // uses.
  void Recevoir(char AMethode, std::int32_t AValeur) {
    FJournal.push_back(FNom + ":" + AMethode + std::to_string(AValeur));
    if (Action) Action(AValeur);
  }

  TypeJournal& FJournal;
  std::string FNom;
};

// Hands the concentrator's reference to a TRef<I> through Detacher and Adopter; the static_cast
// holds because the concentrator of an interface invoker is the generated interface I.
template <class I>
TRef<I> GenereeDe(IInvocateurMultiple<TRef<IInterface>>& AInvocateur) {
  return TRef<I>::Adopter(static_cast<I*>(AInvocateur.GetConcentrateur().Detacher()));
}

// Builds the invoker straight from TInvocateurMultiple, without a manager. Reference keeps it
// alive, and Invocateur is a plain view valid only as long as Reference holds it.
struct TEssai {
  TRef<IInterface> Reference;
  IInvocateurMultiple<TRef<IInterface>>* Invocateur;

  // APile lets several invokers share one queue; ALibererPile says whether the invoker frees that
  // queue when it goes.
  explicit TEssai(TypeGestionExceptionInvocationMultiple AGestion = geiAbandonner,
                  TPileInvocationsMultiples* APile = nullptr, bool ALibererPile = false)
      : Reference(TInvocateurMultiple::CreerInvocateur(InfoTypeDe<TRef<IEvenements>>(), AGestion,
                                                       APile, ALibererPile)),
        Invocateur(CommeInvocateurMultiple<TRef<IInterface>>(Reference)) {}

  TRef<IEvenements> Generee() const { return GenereeDe<IEvenements>(*Invocateur); }
  // Returns false when the subscriber is already present, whatever AEnTete says, as
  // AppelleLesAbonnesDansLOrdreDeLaListe checks.
  bool Abonner(TAbonne& AAbonne, bool AEnTete = false) const {
    return Invocateur->Abonner(AAbonne.CommeAbonne(), AEnTete);
  }
  bool Desabonner(TAbonne& AAbonne) const { return Invocateur->Desabonner(AAbonne.CommeAbonne()); }
};

// Subscribers made as the framework makes objects, held by the test.
struct TAbonnes {
  TypeJournal Journal;
  // Holds each subscriber for the whole test, so a subscriber count of 1 means that only this list
  // still refers to it.
  std::vector<TRef<TAbonne>> Liste;

  // Returns the object held by the TRef, not the vector slot, so the reference stays valid after
  // later push_back calls grow the vector.
  TAbonne& operator()(std::string ANom) {
    Liste.push_back(Nouveau<TAbonne>(Journal, std::move(ANom)));
    return *Liste.back();
  }
};

TEST(InvocateurMultipleInterface, AppelleLesAbonnesDansLOrdreDeLaListe) {
  TAbonnes abonnes;
  TAbonne &a = abonnes("A"), &b = abonnes("B"), &c = abonnes("C");
  TEssai essai;
  EXPECT_TRUE(essai.Abonner(a));
  EXPECT_TRUE(essai.Abonner(b));
  // With A, B and then C at the head, the order becomes C, A, B.
  EXPECT_TRUE(essai.Abonner(c, true)) << "C en tête";
  EXPECT_FALSE(essai.Abonner(a, true)) << "un abonné présent n'est pas ajouté une seconde fois";
  // Three, not four: the duplicate A was refused.
  EXPECT_EQ(essai.Invocateur->NombreAbonnes(), 3);

  const TRef<IEvenements> generee = essai.Generee();
  generee->X(1);
  generee->Y(2);
  EXPECT_EQ(abonnes.Journal, (TypeJournal{"C:X1", "A:X1", "B:X1", "C:Y2", "A:Y2", "B:Y2"}))
      << "C en tête, puis A et B ; chaque méthode atteint la même méthode des abonnés";

  EXPECT_TRUE(essai.Desabonner(a));
  EXPECT_FALSE(essai.Desabonner(a)) << "A n'est plus abonné";
  abonnes.Journal.clear();
  generee->X(3);
  EXPECT_EQ(abonnes.Journal, (TypeJournal{"C:X3", "B:X3"}));

  essai.Invocateur->DesabonnerTout();
  abonnes.Journal.clear();
  generee->X(4);
  EXPECT_TRUE(abonnes.Journal.empty()) << "plus personne après DesabonnerTout";
  // The count is back to 1, the test's own reference, so DesabonnerTout released the reference the
  // invoker held.
  EXPECT_EQ(a.CompteurReferences(), 1) << "les abonnés retirés sont relâchés";
}

// A subscriber of X that calls Y of the same generated interface: the rest of
// X runs first, and its call of Y returns once everything has run.
TEST(InvocateurMultipleInterface, UnAppelPendantUneDiffusionPasseDerriereCeuxQuiAttendent) {
  TAbonnes abonnes;
  TAbonne &a = abonnes("A"), &b = abonnes("B"), &c = abonnes("C");
  TEssai essai;
  const TRef<IEvenements> generee = essai.Generee();
  a.Action = [&](std::int32_t AValeur) {
    // The action runs for Y too; this guard keeps A's own Y(2) from calling Y again without end.
    if (AValeur != 1) return;  // its own call of Y
    generee->Y(2);
    abonnes.Journal.push_back("A revient");
  };
  for (TAbonne* abonne : {&a, &b, &c}) essai.Abonner(*abonne);
  // Y(2) waits until X(1) has reached A, B and C, then runs for all three before it returns into
  // A's action, which only then logs "A revient".
  generee->X(1);
  EXPECT_EQ(abonnes.Journal,
            (TypeJournal{"A:X1", "B:X1", "C:X1", "A:Y2", "B:Y2", "C:Y2", "A revient"}));

  // The same across two invokers sharing one queue.
  TPileInvocationsMultiples pile;
  // x and y share pile, so XA's call through y waits for x's broadcast even though it targets
  // another invoker.
  TEssai x(geiAbandonner, &pile), y(geiAbandonner, &pile);
  TAbonnes autres;
  TAbonne &xa = autres("XA"), &xb = autres("XB"), &ya = autres("YA");
  const TRef<IEvenements> generee_y = y.Generee();
  xa.Action = [&](std::int32_t) { generee_y->Y(5); };
  x.Abonner(xa);
  x.Abonner(xb);
  y.Abonner(ya);
  x.Generee()->X(4);
  // YA:Y5 comes after XB:X4: the queued call ran once x's broadcast had finished.
  EXPECT_EQ(autres.Journal, (TypeJournal{"XA:X4", "XB:X4", "YA:Y5"}));
  // Once every queued call has run, the shared queue is empty again.
  EXPECT_TRUE(pile.EstVide());
}

TEST(InvocateurMultipleInterface, LesChangementsDAbonnesPendantUnAppelValentPourLeSuivant) {
  TAbonnes abonnes;
  TAbonne &a = abonnes("A"), &b = abonnes("B"), &c = abonnes("C"), &nouveau = abonnes("N");
  TEssai essai;
  // A changes the list during the call; none of these changes may touch the running broadcast.
  a.Action = [&](std::int32_t AValeur) {
    if (AValeur != 1) return;
    essai.Desabonner(a);
    essai.Desabonner(c);
    essai.Abonner(nouveau);
  };
  for (TAbonne* abonne : {&a, &b, &c}) essai.Abonner(*abonne);
  // Only the list holds C now: the running call must keep it alive.
  abonnes.Liste[2] = nullptr;
  essai.Generee()->X(1);
  // C is still called with 1 because the list was read before A ran; the same read keeps C alive
  // through the call.
  EXPECT_EQ(abonnes.Journal, (TypeJournal{"A:X1", "B:X1", "C:X1"}))
      << "la liste est lue avant le premier abonné";
  abonnes.Journal.clear();
  essai.Generee()->X(2);
  // The next call sees the new list: A and C gone, N appended after B.
  EXPECT_EQ(abonnes.Journal, (TypeJournal{"B:X2", "N:X2"}));
}

TEST(InvocateurMultipleInterface, ChaqueAbonneRecoitSaPropreCopieDesArgumentsParValeur) {
  TAbonnes abonnes;
  TAbonne &premier = abonnes("1"), &second = abonnes("2");
  TEssai essai;
  essai.Abonner(premier);
  essai.Abonner(second);
  const std::u16string texte = u"un texte assez long pour être alloué hors de l'objet";
  // The first subscriber moves the text away, yet the second still receives it whole, so each
  // subscriber is given a fresh copy.
  essai.Generee()->Texte(texte);
  EXPECT_EQ(premier.Textes, std::vector<std::u16string>{texte});
  EXPECT_EQ(second.Textes, std::vector<std::u16string>{texte})
      << "le second abonné voit le texte, bien que le premier ait pris le sien";

  essai.Generee()->Fiche(TypeFiche{texte, 30});
  EXPECT_EQ(second.Textes, (std::vector<std::u16string>{texte, texte}))
      << "de même pour un record qui tient une chaîne";
}

// Every parameter kind through one multicast interface to two real
// subscribers: the copies made for each leave var, out and shared values
// where the caller expects them.
TEST(InvocateurMultipleInterface, ToutesLesFormesDeParametresArriventAChaqueAbonne) {
  // A subscriber whose only real method is ToutesFormes, which hands every argument to its
  // TRecepteurToutesFormes; the other methods do nothing.
  class TSignatures : public TObjetInterfacable, public ISignatures {
    KV_INTERFACES(TObjetInterfacable, ISignatures)

   public:
    TSignatures() : TObjetInterfacable(true) {}
    TRecepteurToutesFormes Recepteur;
    void Entier(std::int32_t) override {}
    void Texte(std::u16string) override {}
    void Fiche(TypeFiche) override {}
    void Flottants(float, double, float, double) override {}
    void TableauPuisReel(TTableauOuvert<const std::int32_t>, double, double) override {}
    void ToutesFormes(std::int8_t AOctet, std::uint16_t AMot, bool ABooleen, char16_t ACaractere,
                      TypeCouleur ACouleur, TypeLettres ALettres, const TypeTrois& ATroisConst,
                      TypeTrois ATrois, TypeHuit AHuit, std::int64_t AGrand, std::u16string ATexte,
                      const std::u16string& ATexteConst, std::int32_t& AVar,
                      TSortie<std::u16string> ASortie, TTableauOuvert<const std::int32_t> AValeurs,
                      TTableauDynamique<std::int32_t> ADynamique, TypeFiche AFiche,
                      double AReel) override {
      Recepteur.Recevoir(AOctet, AMot, ABooleen, ACaractere, ACouleur, ALettres, ATroisConst,
                         ATrois, AHuit, AGrand, std::move(ATexte), ATexteConst, AVar, ASortie,
                         AValeurs, std::move(ADynamique), std::move(AFiche), AReel);
    }
  };
  const TRef<TSignatures> un = Nouveau<TSignatures>(), deux = Nouveau<TSignatures>();
  const TRef<IInterface> reference =
      TInvocateurMultiple::CreerInvocateur(InfoTypeDe<TRef<ISignatures>>(), geiAbandonner);
  auto* invocateur = CommeInvocateurMultiple<TRef<IInterface>>(reference);
  invocateur->Abonner(TRef<IInterface>(static_cast<ISignatures*>(un.Get())), false);
  invocateur->Abonner(TRef<IInterface>(static_cast<ISignatures*>(deux.Get())), false);

  const TRef<ISignatures> generee = GenereeDe<ISignatures>(*invocateur);
  // DiffuserToutesFormes gets both receivers and a callable that makes the call through the
  // generated interface, so one call reaches two real subscribers.
  DiffuserToutesFormes(un->Recepteur, deux->Recepteur, [&](auto&&... AArguments) {
    generee->ToutesFormes(std::forward<decltype(AArguments)>(AArguments)...);
  });
}

// "1.00 2.50 " for (1, 2.5).
template <class... AValeurs>
std::string Ligne(AValeurs... AValeur) {
  std::string ligne;
  ((ligne += std::to_string(static_cast<double>(AValeur)).substr(0, 4) + " "), ...);
  return ligne;
}

// Each subscriber of a call that registers alone carry receives every
// argument, whichever register is the last the method uses.
TEST(InvocateurMultipleInterface, ChaqueAbonneRecoitTousLesRegistresDeLAppel) {
  class TRegistres : public TObjetInterfacable, public IRegistres {
    KV_INTERFACES(TObjetInterfacable, IRegistres)

   public:
    explicit TRegistres(TypeJournal& AJournal) : TObjetInterfacable(true), FJournal(AJournal) {}
    void Deux(std::int32_t A, std::int32_t B) override { FJournal.push_back(Ligne(A, B)); }
    void Cinq(std::int32_t A, std::int32_t B, std::int32_t C, std::int32_t D,
              std::int64_t E) override {
      FJournal.push_back(Ligne(A, B, C, D, E));
    }
    void Melange(double A, std::int32_t B, double C) override {
      FJournal.push_back(Ligne(A, B, C));
    }
    void Tous(std::int32_t A, std::int32_t B, std::int32_t C, std::int32_t D, std::int32_t E,
              double F, double G, double H, double I, double J, double K, double L,
              double M) override {
      FJournal.push_back(Ligne(A, B, C, D, E, F, G, H, I, J, K, L, M));
    }

   private:
    TypeJournal& FJournal;
  };
  struct TCas {
    const char* Nom;
    void (*Appeler)(IRegistres& AGeneree);
    const char* Attendu;
  };
  // Each case ends in a different last register; the expected line is the same for both
  // subscribers.
  const TCas cas[] = {
      {"jusqu'à RDX", [](IRegistres& AG) { AG.Deux(1, 2); }, "1.00 2.00 "},
      {"jusqu'à R9", [](IRegistres& AG) { AG.Cinq(1, 2, 3, 4, 5); }, "1.00 2.00 3.00 4.00 5.00 "},
      {"jusqu'à XMM1", [](IRegistres& AG) { AG.Melange(1.5, 2, 3.5); }, "1.50 2.00 3.50 "},
      {"jusqu'à XMM7",
       [](IRegistres& AG) { AG.Tous(1, 2, 3, 4, 5, 6.5, 7.5, 8.5, 9.5, 1.25, 2.25, 3.25, 4.25); },
       "1.00 2.00 3.00 4.00 5.00 6.50 7.50 8.50 9.50 1.25 2.25 3.25 4.25 "},
  };
  TypeJournal journal;
  // Both subscribers log into the same journal, so every case expects its line twice, once per
  // subscriber.
  const TRef<TRegistres> un = Nouveau<TRegistres>(journal), deux = Nouveau<TRegistres>(journal);
  const TRef<IInterface> reference =
      TInvocateurMultiple::CreerInvocateur(InfoTypeDe<TRef<IRegistres>>(), geiAbandonner);
  auto* invocateur = CommeInvocateurMultiple<TRef<IInterface>>(reference);
  invocateur->Abonner(TRef<IInterface>(static_cast<IRegistres*>(un.Get())), false);
  invocateur->Abonner(TRef<IInterface>(static_cast<IRegistres*>(deux.Get())), false);
  const TRef<IRegistres> generee = GenereeDe<IRegistres>(*invocateur);
  for (const TCas& c : cas) {
    journal.clear();
    c.Appeler(*generee);
    EXPECT_EQ(journal, (TypeJournal{c.Attendu, c.Attendu}))
        << c.Nom << " : un registre de l'appel n'arrive pas à chaque abonné";
  }
}

// The caller holds the generated interface by a plain pointer; a subscriber
// drops the invoker's last reference: the call ends normally (AddressSanitizer
// checks that nothing freed is touched on the way back).
TEST(InvocateurMultipleInterface, UnAbonneQuiRelacheLaDerniereReferenceNInterromptPasLAppel) {
  TAbonnes abonnes;
  TAbonne &a = abonnes("A"), &b = abonnes("B");
  auto essai = std::make_unique<TEssai>();
  essai->Abonner(a);
  essai->Abonner(b);
  // The TRef from Generee is a temporary that goes at the end of this line, so from here on only
  // the TEssai holds the invoker.
  IEvenements* generee = essai->Generee().Get();
  // Destroying the TEssai drops the invoker's last reference while its broadcast is still running.
  a.Action = [&](std::int32_t) { essai.reset(); };
  generee->X(1);
  EXPECT_EQ(abonnes.Journal, (TypeJournal{"A:X1", "B:X1"}))
      << "l'invocateur vit jusqu'à la fin de l'appel";
  // After the call the invoker is gone, and with it the reference it held to b.
  EXPECT_EQ(b.CompteurReferences(), 1) << "puis part, relâchant ses abonnés";
}

// The subscribers' results are dropped; the caller receives the type's zero
// value, not what a register held.
TEST(InvocateurMultipleInterface, UneMethodeAvecResultatRendLaValeurNulleDeSonType) {
  TypeJournal journal;
  const TRef<TRepondant> un = Nouveau<TRepondant>(journal, "1"), deux = Nouveau<TRepondant>(journal, "2");
  const TRef<IInterface> reference =
      TInvocateurMultiple::CreerInvocateur(InfoTypeDe<TRef<IResultats>>(), geiAbandonner);
  auto* invocateur = CommeInvocateurMultiple<TRef<IInterface>>(reference);
  invocateur->Abonner(un->CommeAbonne(), false);
  invocateur->Abonner(deux->CommeAbonne(), false);
  const TRef<IResultats> generee = GenereeDe<IResultats>(*invocateur);
  for (const TCasResultat& cas : CasResultats) {
    journal.clear();
    // Both subscribers return 42 or a long text, yet the caller receives 0 or an empty string.
    EXPECT_TRUE(cas.AppelerRendZero(*generee)) << cas.Nom << " : la valeur nulle du type est rendue";
    EXPECT_EQ(journal, (TypeJournal{"1", "2"})) << cas.Nom;
  }
}

// A subscriber drops the invoker's last reference, then raises: under
// geiAbandonner the caller receives that very exception, whichever way the
// result travels (a hidden one is ended with the invoker's description, which
// must still be there); under geiPoursuivre, the zero value.
TEST(InvocateurMultipleInterface, UnAbonneQuiLacheLInvocateurPuisLeveRendSonExceptionALAppelant) {
  // Two policies, two result kinds and two lifetimes: eight runs, each with fresh subscribers and
  // invoker.
  for (const auto gestion : {geiAbandonner, geiPoursuivre}) {
    for (const TCasResultat& cas : CasResultats) {
      for (const bool lache : {false, true}) {
        const std::string nom = std::string(cas.Nom) + (gestion == geiAbandonner ? ", abandonner" : ", poursuivre") +
                                (lache ? ", dernière référence lâchée" : ", gardée");
        TypeJournal journal;
        const TRef<TRepondant> un = Nouveau<TRepondant>(journal, "1"),
                               deux = Nouveau<TRepondant>(journal, "2");
        // Not const, because the action may clear it to drop the invoker's last reference.
        TRef<IInterface> reference =
            TInvocateurMultiple::CreerInvocateur(InfoTypeDe<TRef<IResultats>>(), gestion);
        auto* invocateur = CommeInvocateurMultiple<TRef<IInterface>>(reference);
        invocateur->Abonner(un->CommeAbonne(), false);
        invocateur->Abonner(deux->CommeAbonne(), false);
        // The pointer holds no reference, so clearing reference leaves nothing keeping the invoker
        // alive.
        IResultats* generee = GenereeDe<IResultats>(*invocateur).Get();  // counts nothing
        un->Action = [&] {
          if (lache) reference = nullptr;
          throw EEssai("levée par 1");
        };
        try {
          EXPECT_TRUE(cas.AppelerRendZero(*generee)) << nom << " : la valeur nulle du type";
          // Reaching this line means no exception left the call, which is right only under
          // geiPoursuivre.
          EXPECT_EQ(gestion, geiPoursuivre) << nom << " : l'exception de l'abonné devait sortir";
          EXPECT_EQ(journal, (TypeJournal{"1", "2"})) << nom << " : l'abonné suivant est appelé";
        } catch (const EEssai& e) {
          EXPECT_EQ(gestion, geiAbandonner) << nom << " : l'exception devait être ignorée";
          EXPECT_STREQ(e.what(), "levée par 1") << nom << " : l'exception même de l'abonné";
          EXPECT_EQ(journal, (TypeJournal{"1"})) << nom << " : l'abonné suivant est sauté";
        }
        // 2 counts the test's reference plus the invoker's; 1 means the invoker has already gone
        // and released its subscribers.
        EXPECT_EQ(deux->CompteurReferences(), lache ? 1 : 2)
            << nom << " : l'invocateur part avec sa dernière référence, et avec lui ses abonnés";
      }
    }
  }
}

TEST(InvocateurMultipleInterface, LInterfaceGenereeRepondAQueryInterfaceEtFaitVivreLInvocateur) {
  TAbonnes abonnes;
  TRef<IEvenements> generee;
  {
    TEssai essai;
    essai.Abonner(abonnes("A"));
    // Takes its own reference before the TEssai and its Reference go at the end of the block.
    generee = essai.Generee();
  }
  // Only the generated interface holds the invoker now.
  generee->X(1);
  EXPECT_EQ(abonnes.Journal, (TypeJournal{"A:X1"})) << "l'invocateur vit par son interface générée";

  void* obtenue = nullptr;
  // The described GUID returns the generated interface itself and adds a reference, which the
  // _Release below balances.
  ASSERT_EQ(generee->QueryInterface(IEvenements::IID, &obtenue), 0);
  EXPECT_EQ(obtenue, generee.Get()) << "le GUID décrit donne l'interface générée elle-même";
  generee->_Release();

  IInterface* base = nullptr;
  ASSERT_EQ(generee->QueryInterface(IInterface::IID, reinterpret_cast<void**>(&base)), 0);
  // IInterface does not give the generated interface: it gives the concentrator's, a different
  // pointer.
  EXPECT_NE(static_cast<void*>(base), static_cast<void*>(generee.Get()))
      << "IInterface : celle du concentrateur";
  base->_Release();

  // Starts at a nonzero value so that the check below proves the call set it to null.
  void* aucune = reinterpret_cast<void*>(1);
  EXPECT_EQ(static_cast<std::uint32_t>(generee->QueryInterface(ISignatures::IID, &aucune)),
            0x80004002u)
      << "E_NOINTERFACE pour un GUID étranger";
  EXPECT_EQ(aucune, nullptr);
  // Dropping the last reference frees the invoker, which releases A, leaving only the test list's
  // reference.
  generee = nullptr;
  EXPECT_EQ(abonnes.Liste[0]->CompteurReferences(), 1)
      << "l'invocateur libéré avec sa dernière référence relâche ses abonnés";
}

TEST(InvocateurMultipleInterface, LInvocateurPorteLaDescriptionDeSonInterface) {
  TEssai essai;
  const TRef<IAvecInfoServiceInvocable> avecInfo =
      Interroger<IAvecInfoServiceInvocable>(essai.Reference);
  ASSERT_TRUE(avecInfo);
  EXPECT_TRUE(avecInfo->GetInfoServiceInvocable()->GetGuidService() == IEvenements::IID);
  // Seven methods against the four declared, so the count also covers what the description takes
  // from IInterface.
  EXPECT_EQ(avecInfo->GetInfoServiceInvocable()->GetNombreMethodes(), 7);
}

// Refused with the concentrator's internal error naming the interface and
// the method, at each request: the manager keeps nothing for it.
TEST(GestionnaireInvocateursMultiples, UneInterfaceQuOnNePeutGenererEstRefuseeAChaqueDemande) {
  TGestionnaireInvocateursMultiples gestionnaire(geiAbandonner);
  // Two requests: the refusal raises each time, so nothing is kept for a failed interface.
  for (int demande = 0; demande < 2; ++demande) {
    try {
      (void)gestionnaire.GetInvocateur(InfoTypeDe<TRef<IAvecReel>>());
      ADD_FAILURE() << "refus attendu, demande " << demande;
    } catch (const EInterfaceNonGenerable& e) {
      EXPECT_EQ(e.Message().rfind(u"Erreur interne", 0), 0u) << "demande " << demande;
      EXPECT_NE(e.Message().find(u"IAvecReel"), std::u16string::npos) << "nomme l'interface";
      EXPECT_NE(e.Message().find(u"méthode Reel "), std::u16string::npos) << "nomme la méthode";
    }
  }
}

TEST(GestionnaireInvocateursMultiples, LesInterfacesDUnMemeGuidPartagentLeurInvocateur) {
  TGestionnaireInvocateursMultiples gestionnaire(geiAbandonner);
  const TRef<IInterface> evenements = gestionnaire.GetInvocateur(InfoTypeDe<TRef<IEvenements>>());
  ASSERT_TRUE(evenements);
  EXPECT_TRUE(evenements == gestionnaire.GetInvocateur(InfoTypeDe<TRef<IEvenements>>()))
      << "la seconde demande rend le même invocateur";
  EXPECT_TRUE(evenements == gestionnaire.GetInvocateur(InfoTypeDe<TRef<IEvenementsCopie>>()))
      << "une autre déclaration du même GUID partage l'invocateur";
  // Both types have an empty IID, so each gets its own invoker and the second request for
  // ISansGuidUn returns the cached one.
  const TRef<IInterface> un = gestionnaire.GetInvocateur(InfoTypeDe<TRef<ISansGuidUn>>());
  const TRef<IInterface> deux = gestionnaire.GetInvocateur(InfoTypeDe<TRef<ISansGuidDeux>>());
  ASSERT_TRUE(un && deux);
  EXPECT_FALSE(un == deux) << "sans GUID, un invocateur par type";
  EXPECT_TRUE(un == gestionnaire.GetInvocateur(InfoTypeDe<TRef<ISansGuidUn>>()));

  TAbonnes abonnes;
  CommeInvocateurMultiple<TRef<IInterface>>(evenements)->Abonner(abonnes("A").CommeAbonne(), false);
  // Broadcasts through the invoker shared by both declarations; A logs "A:X7".
  GenereeDe<IEvenements>(*CommeInvocateurMultiple<TRef<IInterface>>(evenements))->X(7);
  EXPECT_EQ(abonnes.Journal, (TypeJournal{"A:X7"}));
}

// A service of the extension dictionary that holds an interface invoker's
// generated interface and calls it once more as it goes, as a service left
// registered after a failed finalisation does.
class TServiceAvecInvocateur : public TObjetInterfacable {
 public:
  static constexpr TGUID IID = GuidLitteral("{5D3C8E41-2A6B-4F07-9C1D-8E2F3A4B5C62}");

  TServiceAvecInvocateur(TRef<IEvenements> AGeneree, bool& ATasFinaliseAvant)
      : TObjetInterfacable(true),
        FGeneree(std::move(AGeneree)),
        FTasFinaliseAvant(ATasFinaliseAvant) {}

 protected:
  // Records whether the shared code heap was already finalised at this point, then makes one more
  // call through the generated interface.
  ~TServiceAvecInvocateur() override {
    FTasFinaliseAvant = TSingletonInjecteurCode::Instance() == nullptr;
    FGeneree->X(9);
  }

 private:
  TRef<IEvenements> FGeneree;
  bool& FTasFinaliseAvant;
};

// The early phase runs newest first: the code heap, made after the
// dictionary, is finalised before it, while the dictionary still holds a
// service whose invoker's stubs live in the heap. The heap stays until that
// invoker is released, so its last call runs and its traps are written into
// mapped memory; then the heap goes.
TEST(InvocateurMultipleInterface, LeTasDeCodeSurvitAuxServicesFinalisesApresLui) {
  // A first finalisation starts the test with no code heap, so the next request creates the heap
  // after the dictionary.
  TClasseFinalisable::FinaliserTout(TypeGenreClasseFinalisable::cfFinalisationPrecoce);
  ASSERT_EQ(TSingletonInjecteurCode::Instance(), nullptr);
  (void)TSingletonDictionnaireExtensions::GetDictionnaireExtensions();  // registered first

  TAbonnes abonnes;
  bool tasFinaliseAvant = false;
  const void* cellule = nullptr;
  {
    TEssai essai;
    essai.Abonner(abonnes("A"));
    TRef<IEvenements> generee = essai.Generee();
    // Keeps the address to check later whether its pages are still mapped.
    cellule = generee.Get();  // the generated reference lies in the heap's block
    // The service takes the generated reference; once the block ends and the TEssai goes, only the
    // service keeps the invoker alive.
    TSingletonDictionnaireExtensions::AjouterExtension(
        TServiceAvecInvocateur::IID,
        Construire<TServiceAvecInvocateur>(std::move(generee), tasFinaliseAvant)
            ->InterfaceDeBase());
  }
  ASSERT_FALSE(tests::CodeRetire(cellule)) << "la référence générée est dans le code du tas";

  // Runs the heap's finalisation, then the dictionary's, whose service destructor records the heap
  // state and calls X(9).
  TClasseFinalisable::FinaliserTout(TypeGenreClasseFinalisable::cfFinalisationPrecoce);
  EXPECT_TRUE(tasFinaliseAvant) << "le tas est finalisé avant le dictionnaire qui tient le service";
  EXPECT_EQ(abonnes.Journal, (TypeJournal{"A:X9"}))
      << "le dernier appel du service passe par le code gardé du tas finalisé";
  EXPECT_TRUE(tests::CodeRetire(cellule)) << "le tas gardé part avec son dernier tableau";
}

// The side the shared suite sees: subscribers of IEvenements, called through
// X of the generated interface, so that what a subscriber raises reaches the
// caller through the entry's unwind information.
class TCoteInterface {
 public:
  // Builds the invoker with the given policy and queue, and keeps the generated interface for
  // every call.
  explicit TCoteInterface(TypeGestionExceptionInvocationMultiple AGestion = geiAbandonner,
                          TPileInvocationsMultiples* APile = nullptr, bool ALibererPile = false)
      : FEssai(AGestion, APile, ALibererPile), FGeneree(FEssai.Generee()) {}

  // Creates a subscriber held by the internal list, appends it, and returns it so that the suite
  // can set its Action.
  TAbonne& Abonne(std::string ANom) {
    TAbonne& abonne = FAbonnes(std::move(ANom));
    FEssai.Abonner(abonne);
    return abonne;
  }
  void Appeler(std::int32_t AValeur) const { FGeneree->X(AValeur); }
  TypeJournal& Journal() { return FAbonnes.Journal; }
  // Builds the journal entry the way TAbonne writes it: name "A" and value 3 give "A:X3".
  static std::string Entree(const std::string& ANom, std::int32_t AValeur) {
    return ANom + ":X" + std::to_string(AValeur);
  }
  IInvocateurMultiple<TRef<IInterface>>* Invocateur() const { return FEssai.Invocateur; }

 private:
  TAbonnes FAbonnes;
  TEssai FEssai;
  TRef<IEvenements> FGeneree;
};

}  // namespace

// Runs every test of the shared SemantiqueInvocateurMultiple suite with TCoteInterface as the
// invoker side.
INSTANTIATE_TYPED_TEST_SUITE_P(Interface, SemantiqueInvocateurMultiple, TCoteInterface);

}  // namespace kv::test
