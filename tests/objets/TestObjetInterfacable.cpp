#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Sondes.h"
#include "commun/Exception.h"
#include "objets/ObjetInterfacable.h"
#include "plateforme/Texte.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace kv::test {
namespace {

std::string Utf8(const std::u16string& ATexte) { return plateforme::VersUtf8(ATexte); }

// What Liberer raises on AObjet; nothing when it raises nothing.
std::optional<std::string> MessageDeLiberer(TObjetInterfacable* AObjet) {
  try {
    AObjet->Liberer();
  } catch (const Exception& e) {
    return Utf8(e.Message());
  }
  return std::nullopt;
}

// The refusal to free an object of class AClasse that a reference still reaches.
std::string RefusReferenceCommeInterface(const std::string& AClasse) {
  return "Erreur interne : tentative de destruction d'un objet de classe " + AClasse +
         " référencé comme interface.";
}

TEST(ObjetInterfacable, LibereAvecSaDerniereReference) {
  int destructions = 0;
  TRef<ISonde> premiere;
  {
    TRef<TSonde> objet = Nouveau<TSonde>(true, &destructions);
    premiere = objet->CommeSonde();
    TRef<IInterface> base(objet->InterfaceDeBase());
    EXPECT_EQ(objet->CompteurReferences(), 3);
  }
  EXPECT_EQ(destructions, 0);
  EXPECT_EQ(premiere->Valeur(), 7);
  premiere = nullptr;
  EXPECT_EQ(destructions, 1);
}

TEST(ObjetInterfacable, SansLiberationAutomatiqueSurvitASesReferences) {
  int destructions = 0;
  TSonde* objet = Construire<TSonde>(false, &destructions);
  { TRef<ISonde> reference(objet->CommeSonde()); }
  EXPECT_EQ(destructions, 0);
  EXPECT_EQ(objet->CompteurReferences(), 0);
  objet->Liberer();
  EXPECT_EQ(destructions, 1);
}

// Takes and drops a reference to itself while it is being built.
class TReferenceeDansSonConstructeur : public TSonde {
 public:
  explicit TReferenceeDansSonConstructeur(int* ADestructions) : TSonde(true, ADestructions) {
    TRef<IInterface> temporaire(InterfaceDeBase());
  }
};

TEST(ObjetInterfacable, UneReferencePriseDansLeConstructeurNeLibereRien) {
  int destructions = 0;
  TRef<TReferenceeDansSonConstructeur> objet =
      Nouveau<TReferenceeDansSonConstructeur>(&destructions);
  EXPECT_EQ(destructions, 0);
  EXPECT_EQ(objet->CompteurReferences(), 1);
  objet = nullptr;
  EXPECT_EQ(destructions, 1);
}

TEST(ObjetInterfacable, LibererUnObjetReferenceEstRefuseEtLeLaisseEntier) {
  int destructions = 0;
  TSonde* objet = Construire<TSonde>(false, &destructions);
  TRef<ISonde> reference(objet->CommeSonde());
  const std::optional<std::string> refus = MessageDeLiberer(objet);
  ASSERT_TRUE(refus) << "no exception";
  EXPECT_EQ(*refus, RefusReferenceCommeInterface("TSonde"));
  EXPECT_EQ(destructions, 0);
  EXPECT_EQ(reference->Valeur(), 7) << "the reference still reaches a whole object";
  reference = nullptr;
  objet->Liberer();
  EXPECT_EQ(destructions, 1);
}

struct TArgument {};

template <class A, class B = int>
class TGabarit : public TSonde {
 public:
  TGabarit() : TSonde(false, nullptr) {}
};

// Namespaces go from every part of the name, template arguments included.
TEST(ObjetInterfacable, LeNomDeClasseGardeSesArgumentsDeGabarit) {
  auto* objet = Construire<TGabarit<TGabarit<TArgument>>>();
  TRef<ISonde> reference(objet->CommeSonde());
  EXPECT_EQ(MessageDeLiberer(objet),
            RefusReferenceCommeInterface("TGabarit<TGabarit<TArgument, int>, int>"))
      << "the class name must be whole, without its namespaces";
  reference = nullptr;
  objet->Liberer();
}

// Its destructor frees it again, as an owner reached back through its parts would.
class TLibereeDeuxFois : public TObjetInterfacable {
 public:
  explicit TLibereeDeuxFois(std::u16string* AMessage)
      : TObjetInterfacable(false), FMessage(AMessage) {}

 protected:
  ~TLibereeDeuxFois() override {
    try {
      Liberer();
    } catch (const Exception& e) {
      *FMessage = e.Message();
    }
  }

 private:
  std::u16string* FMessage;
};

TEST(ObjetInterfacable, UneDoubleDestructionEstSignalee) {
  std::u16string message;
  Construire<TLibereeDeuxFois>(&message)->Liberer();
  EXPECT_EQ(Utf8(message),
            "Erreur interne : double destruction d'un objet de classe TLibereeDeuxFois.");
}

// Hands out a reference to itself during its destruction and never gets it back.
class TReferenceQuiSEchappe : public TObjetInterfacable {
 public:
  explicit TReferenceQuiSEchappe(IInterface** AEchappee)
      : TObjetInterfacable(false), FEchappee(AEchappee) {}

 protected:
  ~TReferenceQuiSEchappe() override { *FEchappee = TRef<IInterface>(InterfaceDeBase()).Detacher(); }

 private:
  IInterface** FEchappee;
};

// A whole that implements IAutre and holds one part.
class TTout : public TAutre {
 public:
  explicit TTout(int* ADestructions) : TAutre(ADestructions) {}
};

// Also for a part: a reference taken during its destruction is counted on the
// part itself, never on its container, which would keep the memory of nothing.
TEST(ObjetInterfacable, UneReferenceQuiSurvitALaDestructionGardeLaMemoire) {
  for (const bool partie : {false, true}) {
    SCOPED_TRACE(partie ? "partie d'un conteneur" : "objet seul");
    int destructionsTout = 0;
    TRef<TTout> tout = Nouveau<TTout>(&destructionsTout);
    IInterface* echappee = nullptr;
    TReferenceQuiSEchappe* objet = Construire<TReferenceQuiSEchappe>(&echappee);
    if (partie) {
      ASSERT_TRUE(objet->SetConteneur(tout->InterfaceDeBase(), false));
    }
    void* bloc = dynamic_cast<void*>(objet);
    EXPECT_EQ(MessageDeLiberer(objet), RefusReferenceCommeInterface("TReferenceQuiSEchappe"));
    EXPECT_EQ(static_cast<void*>(echappee), bloc);
    EXPECT_EQ(tout->CompteurReferences(), 1) << "the container's count is left alone";
    // The memory is deliberately kept so that the stray reference never reaches
    // reused memory; under the leak checker, say that it is known.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object(bloc);
#endif
  }
}

// A part that holds a reference to itself, taken before its destruction and
// dropped with its members.
class TSeRetenant : public TObjetInterfacable {
 public:
  TSeRetenant() : TObjetInterfacable(false) {}
  void Retenir() { FSoiMeme = InterfaceDeBase(); }

 protected:
  ~TSeRetenant() override = default;

 private:
  TRef<IInterface> FSoiMeme;
};

TEST(ObjetInterfacable, UnePartieRendASonConteneurCeQuIlComptaitPourElle) {
  int destructions = 0;
  TRef<TTout> tout = Nouveau<TTout>(&destructions);
  TSeRetenant* partie = Construire<TSeRetenant>();
  ASSERT_TRUE(partie->SetConteneur(tout->InterfaceDeBase(), false));
  partie->Retenir();
  EXPECT_EQ(tout->CompteurReferences(), 2);
  EXPECT_NO_THROW(partie->Liberer());
  EXPECT_EQ(tout->CompteurReferences(), 1);
}

// A part that holds a reference to itself and, while it is being destroyed,
// hands one out before its members (the reference it held) go.
class TSeRetenantQuiSEchappe : public TSeRetenant {
 public:
  explicit TSeRetenantQuiSEchappe(IInterface** AEchappee) : FEchappee(AEchappee) {}

 protected:
  ~TSeRetenantQuiSEchappe() override {
    *FEchappee = TRef<IInterface>(InterfaceDeBase()).Detacher();
  }

 private:
  IInterface** FEchappee;
};

// The reference held before the destruction goes back to the container; the
// one taken during it is the part's own and must keep the memory.
TEST(ObjetInterfacable, UnePartieQuiSeRetientEtSEchappeGardeSaMemoire) {
  int destructions = 0;
  TRef<TTout> tout = Nouveau<TTout>(&destructions);
  IInterface* echappee = nullptr;
  TSeRetenantQuiSEchappe* partie = Construire<TSeRetenantQuiSEchappe>(&echappee);
  ASSERT_TRUE(partie->SetConteneur(tout->InterfaceDeBase(), false));
  partie->Retenir();
  void* bloc = dynamic_cast<void*>(partie);
  EXPECT_THROW(partie->Liberer(), Exception)
      << "a reference outlives the destruction: Liberer must say so";
  EXPECT_EQ(static_cast<void*>(echappee), bloc) << "the reference handed out reaches the part";
  EXPECT_EQ(tout->CompteurReferences(), 1)
      << "the container gets back the reference it counted for the part, no more, no less";
#if defined(__SANITIZE_ADDRESS__)
  __lsan_ignore_object(bloc);
#endif
}

TEST(ObjetInterfacable, RequetesDInterface) {
  int destructions = 0;
  TRef<TSonde> objet = Nouveau<TSonde>(true, &destructions);
  struct Cas {
    TGUID Guid;
    bool Attendu;
  };
  for (const Cas& cas : {Cas{IInterface::IID, true}, Cas{IAvecConteneur::IID, true},
                         Cas{ISonde::IID, true}, Cas{IAutre::IID, false}}) {
    void* interface = reinterpret_cast<void*>(1);
    const THResult resultat = objet->QueryInterface(cas.Guid, &interface);
    EXPECT_EQ(resultat, cas.Attendu ? S_OK : E_NOINTERFACE) << Utf8(GuidVersTexte(cas.Guid));
    EXPECT_EQ(interface != nullptr, cas.Attendu);
    if (interface) static_cast<IInterface*>(interface)->_Release();
  }
  EXPECT_EQ(Interroger<ISonde>(objet->InterfaceDeBase()).Get(), objet->CommeSonde());
  EXPECT_EQ(objet->CompteurReferences(), 1) << "every query reference was given back";
}

TEST(ObjetInterfacable, UnePartieTransmetSesReferencesASonConteneur) {
  int destructionsTout = 0, destructionsPartie = 0;
  TTout* tout = Construire<TTout>(&destructionsTout);
  TRef<IInterface> referenceTout(tout->InterfaceDeBase());
  TSonde* partie = Construire<TSonde>(true, &destructionsPartie);
  TRef<ISonde> r1(partie->CommeSonde()), r2(r1), r3(r1);

  ASSERT_TRUE(partie->SetConteneur(tout->InterfaceDeBase(), false));
  EXPECT_EQ(partie->CompteurReferences(), 0);
  EXPECT_EQ(tout->CompteurReferences(), 4);
  EXPECT_FALSE(partie->SetConteneur(nullptr, false)) << "attached once only";
  EXPECT_EQ(partie->GetConteneur().Get(), tout->InterfaceDeBase());
  EXPECT_FALSE(Interroger<IAutre>(r1.Get())) << "no delegation asked";

  r2 = nullptr;
  r3 = nullptr;
  referenceTout = nullptr;
  EXPECT_EQ(tout->CompteurReferences(), 1);
  EXPECT_EQ(destructionsTout + destructionsPartie, 0);
  r1 = nullptr;  // the whole's count reaches zero through its part
  EXPECT_EQ(destructionsPartie, 1);
  EXPECT_EQ(destructionsTout, 1);
}

TEST(ObjetInterfacable, AvecDelegationLesRequetesVontAuConteneur) {
  int destructions = 0;
  TRef<TTout> tout = Nouveau<TTout>(&destructions);
  TSonde* partie = Construire<TSonde>(true, &destructions);
  ASSERT_TRUE(partie->SetConteneur(tout->InterfaceDeBase(), true));
  TRef<ISonde> sonde(partie->CommeSonde());
  TRef<IAutre> autre = Interroger<IAutre>(sonde.Get());
  ASSERT_TRUE(autre);
  EXPECT_EQ(autre->Autre(), 3);
  EXPECT_FALSE(Interroger<ISonde>(sonde.Get())) << "the container does not implement it";
  sonde = nullptr;
  autre = nullptr;
  EXPECT_EQ(destructions, 0);
  tout = nullptr;
  // A part goes with its whole only when the last release comes through the
  // part; this one is freed by hand.
  EXPECT_EQ(destructions, 1);
  partie->Liberer();
  EXPECT_EQ(destructions, 2);
}

}  // namespace
}  // namespace kv::test
