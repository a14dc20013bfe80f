#include "serialisation/EntreeDispositionParametre.h"

#include "objets/Reference.h"
#include "serialisation/I_SerialisateurParametreInterface.h"
#include "serialisation/InfoParametreServiceInvocable.h"

namespace kv {
namespace {

constexpr std::int32_t TailleClassee = 16;

bool CopieDOctets(ISerialisateurParametre& ASerialisateur, bool AResultat) {
  // What needs releasing has a copy of its own in C++ (std::u16string, TRef,
  // TTableauDynamique and what holds them), except an interface passed as
  // I* by value.
  if (!ASerialisateur.GetEstGere()) return true;
  return !AResultat && Interroger<ISerialisateurParametreInterface>(&ASerialisateur);
}

}  // namespace

std::vector<TypeFeuilleScalaire> FeuillesScalaires(ISerialisateurParametre& ASerialisateur) {
  std::vector<TypeFeuilleScalaire> feuilles;
  if (ASerialisateur.GetTaille() > TailleClassee) return feuilles;
  ASerialisateur.AjouterFeuillesScalaires(0, feuilles);
  return feuilles;
}

TypeEntreeDisposition EntreeDisposition(TInfoParametreServiceInvocable& AInfo, bool AResultat) {
  TypeEntreeDisposition entree;
  entree.ModesAPriori = AInfo.GetModesAPriori();
  entree.Taille = AInfo.GetTaille();  // raises without a serializer
  ISerialisateurParametre& serialisateur = *AInfo.GetSerialisateur();
  entree.Gere = serialisateur.GetEstGere();
  entree.Flottant = serialisateur.GetEstFlottant();
  entree.NombreParametres = serialisateur.GetNombreParametres();
  entree.TrivialementCopiable = CopieDOctets(serialisateur, AResultat);
  entree.Feuilles = FeuillesScalaires(serialisateur);
  return entree;
}

}  // namespace kv
