#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "invocation/InvocationMultiple.h"
#include "invocation/ObjetEmpilable.h"

namespace kv::test {
namespace {

// Counts its destructions in a shared counter.
class TObjetCompte : public TObjetEmpilable {
 public:
  TObjetCompte(int ANumero, int* ADetruits) : Numero(ANumero), FDetruits(ADetruits) {}
  ~TObjetCompte() override { ++*FDetruits; }
  const int Numero;

 private:
  int* FDetruits;
};

std::vector<int> Depiler(TPileObjetsEmpilables& APile) {
  std::vector<int> numeros;
  TObjetEmpilable* objet = nullptr;
  while (APile.TryDepiler(objet, nullptr)) {
    numeros.push_back(static_cast<TObjetCompte*>(objet)->Numero);
    delete objet;
  }
  return numeros;
}

TEST(PileObjetsEmpilables, PremierEntrePremierSorti) {
  int detruits = 0;
  TPileObjetsEmpilables pile;
  EXPECT_TRUE(pile.EstVide());
  pile.Empiler(new TObjetCompte(1, &detruits));
  pile.Empiler(nullptr);
  pile.Empiler(new TObjetCompte(2, &detruits));
  EXPECT_FALSE(pile.EstVide());
  EXPECT_EQ(Depiler(pile), (std::vector<int>{1, 2})) << "ordre d'entrée ; null ignoré";
  EXPECT_TRUE(pile.EstVide());
  pile.Empiler(new TObjetCompte(3, &detruits));
  EXPECT_EQ(Depiler(pile), (std::vector<int>{3})) << "la pile vidée reprend comme neuve";
}

TEST(PileObjetsEmpilables, TryDepilerSArreteDevantAPasLui) {
  int detruits = 0;
  TPileObjetsEmpilables pile;
  auto* premier = new TObjetCompte(1, &detruits);
  pile.Empiler(premier);
  pile.Empiler(new TObjetCompte(2, &detruits));
  TObjetEmpilable* objet = nullptr;
  EXPECT_FALSE(pile.TryDepiler(objet, premier)) << "la tête est APasLui";
  EXPECT_EQ(objet, nullptr) << "rien n'est rendu";
  EXPECT_TRUE(pile.TryDepiler(objet, nullptr));
  EXPECT_EQ(objet, premier) << "la pile n'avait pas changé";
  delete objet;
  EXPECT_FALSE(pile.TryDepiler(objet, nullptr) && static_cast<TObjetCompte*>(objet)->Numero != 2);
  delete objet;
  EXPECT_FALSE(pile.TryDepiler(objet, nullptr)) << "pile vide";
}

TEST(PileObjetsEmpilables, TransfererDepuisAjouteToutALaFinEtVideLaSource) {
  int detruits = 0;
  TPileObjetsEmpilables cible, source, vide;
  cible.Empiler(new TObjetCompte(1, &detruits));
  source.Empiler(new TObjetCompte(2, &detruits));
  source.Empiler(new TObjetCompte(3, &detruits));
  cible.TransfererDepuis(source);
  cible.TransfererDepuis(vide);
  EXPECT_TRUE(source.EstVide());
  cible.Empiler(new TObjetCompte(4, &detruits));
  EXPECT_EQ(Depiler(cible), (std::vector<int>{1, 2, 3, 4}))
      << "la queue transférée devient celle de la cible";

  vide.TransfererDepuis(source);
  EXPECT_TRUE(vide.EstVide()) << "transférer une pile vide ne change rien";
  source.Empiler(new TObjetCompte(5, &detruits));
  vide.TransfererDepuis(source);
  EXPECT_EQ(Depiler(vide), (std::vector<int>{5})) << "dans une pile vide";
}

TEST(PileObjetsEmpilables, ViderLibereOuOublieEtLeDestructeurLibere) {
  int detruits = 0;
  TObjetCompte* oublies[2];
  {
    TPileObjetsEmpilables pile;
    pile.Empiler(new TObjetCompte(1, &detruits));
    pile.Empiler(new TObjetCompte(2, &detruits));
    pile.Vider(true);
    EXPECT_EQ(detruits, 2) << "Vider(true) libère";
    EXPECT_TRUE(pile.EstVide());

    oublies[0] = new TObjetCompte(3, &detruits);
    oublies[1] = new TObjetCompte(4, &detruits);
    pile.Empiler(oublies[0]);
    pile.Empiler(oublies[1]);
    pile.Vider(false);
    EXPECT_EQ(detruits, 2) << "Vider(false) ne libère rien";
    EXPECT_TRUE(pile.EstVide());

    // An object forgotten with its link comes back alone.
    pile.Empiler(oublies[0]);
    pile.Empiler(new TObjetCompte(5, &detruits));
    EXPECT_EQ(Depiler(pile), (std::vector<int>{3, 5}))
        << "le lien d'une file oubliée ne ramène pas les objets qui suivaient";
    pile.Empiler(new TObjetCompte(6, &detruits));
  }
  EXPECT_EQ(detruits, 5) << "le destructeur libère ce qui reste";
  delete oublies[1];
}

class TInvocationEssai : public TInvocationMultiple {
 public:
  TInvocationEssai(std::vector<std::string>& AJournal, std::string ANom, bool ALever,
                   TPileInvocationsMultiples* AAjouterA = nullptr)
      : TInvocationMultiple(nullptr),
        FJournal(AJournal),
        FNom(std::move(ANom)),
        FLever(ALever),
        FAjouterA(AAjouterA) {}
  ~TInvocationEssai() override { FJournal.push_back("~" + FNom); }
  void Traiter() override {
    FJournal.push_back(FNom);
    if (FAjouterA) FAjouterA->Empiler(new TInvocationEssai(FJournal, FNom + "+", false));
    if (FLever) throw std::runtime_error(FNom);
  }

 private:
  std::vector<std::string>& FJournal;
  std::string FNom;
  bool FLever;
  TPileInvocationsMultiples* FAjouterA;
};

TEST(PileInvocationsMultiples, TraiterLibereChaqueElementMemeQuandIlLeve) {
  std::vector<std::string> journal;
  {
    TPileInvocationsMultiples pile;
    pile.Empiler(new TInvocationEssai(journal, "a", false, &pile));
    pile.Empiler(new TInvocationEssai(journal, "b", true));
    pile.Empiler(new TInvocationEssai(journal, "c", false));
    EXPECT_THROW(pile.Traiter(), std::runtime_error) << "l'exception de b sort de Traiter";
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "~a", "b", "~b"}))
        << "b est libéré malgré son exception";
    EXPECT_FALSE(pile.EstVide()) << "a+ et c attendent encore";
    journal.clear();
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"c", "~c", "a+", "~a+"}))
      << "le destructeur traite ce qui reste, dans l'ordre d'arrivée";
}

}  // namespace
}  // namespace kv::test
