// Writing a record of ten mixed fields, one of them a 1,000-element dynamic
// array, through its serializer and the binary formatter over a memory stream,
// then reading it back into a second record; next to hand-written code that
// copies the same data into a byte buffer with memcpy and back, and to the same
// round trip through two general-purpose binary formats (PairsSerialisation.cpp),
// in the same run. The report ends with the ratios, in processor time (the
// steadier one on a shared machine).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "MesureBanc.h"
#include "RapportTemps.h"
#include "serialisation/ConteneurParametre.h"
#include "serialisation/CreationSerialisateur.h"
#include "serialisation/FluxMemoire.h"
#include "serialisation/FormatSerialisation.h"
#include "serialisation/FormateurBinaire.h"

namespace kv::banc {
namespace {

// The serializer the description builder makes for it.
TRef<ISerialisateurParametre> SerialisateurMesure() {
  return CreerSerialisateur(InfoTypeDe<TypeMesure>());
}

// One round trip; out of line, so that an instruction count can be divided
// by its calls (scripts/compter-instructions.sh).
[[gnu::noinline]] std::size_t AllerRetourSerialiseur(ISerialisateurParametre& ASerialisateur,
                                                     const TypeMesure& ASource,
                                                     TypeMesure& ADestination) {
  const TypeClasseFormatSerialisation format = &TFSTout::Classe();
  TFluxMemoire flux;
  {
    auto ecrivain = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfEcriture);
    TConteneurParametre* conteneur = ASerialisateur.CreerConteneur(u"Mesure");
    ASerialisateur.CopierValeur(&ASource, conteneur->GetAdresseValeur(), false);
    ASerialisateur.SerialiserValeur(conteneur, *ecrivain, format, false);
    ASerialisateur.LibererConteneur(conteneur, false);
  }
  flux.SetPosition(0);
  auto lecteur = Nouveau<TFormateurBinaire>(flux, TypeSensFormateur::sfLecture);
  TConteneurParametre* conteneur = ASerialisateur.CreerConteneur(u"Mesure");
  ASerialisateur.DeserialiserValeur(conteneur, *lecteur, format, false);
  ASerialisateur.CopierValeur(conteneur->GetAdresseValeur(), &ADestination, false);
  ASerialisateur.LibererConteneur(conteneur, true);
  return flux.GetOctets().size();
}

void BM_Serialiseur(benchmark::State& AEtat) {
  const TypeMesure source = Exemple();
  TypeMesure destination{};
  TRef<ISerialisateurParametre> serialisateur = SerialisateurMesure();
  std::size_t octets = 0;
  for (auto _ : AEtat) {
    octets = AllerRetourSerialiseur(*serialisateur, source, destination);
    benchmark::DoNotOptimize(destination);
  }
  if (!Egales(source, destination)) AEtat.SkipWithError("la mesure relue diffère de l'originale");
  AEtat.counters["octets"] = static_cast<double>(octets);
}

template <class AValeur>
void Ajouter(std::vector<std::uint8_t>& ATampon, const AValeur& AValeurAjoutee) {
  const std::size_t position = ATampon.size();
  ATampon.resize(position + sizeof(AValeur));
  std::memcpy(ATampon.data() + position, &AValeurAjoutee, sizeof(AValeur));
}

template <class AValeur>
void Extraire(const std::uint8_t*& ACurseur, AValeur& AValeurLue) {
  std::memcpy(&AValeurLue, ACurseur, sizeof(AValeur));
  ACurseur += sizeof(AValeur);
}

// What a program would write by hand for this one record: each field copied
// into a growing buffer, then copied back out.
[[gnu::noinline]] std::size_t AllerRetourMemcpy(const TypeMesure& ASource,
                                                TypeMesure& ADestination) {
  std::vector<std::uint8_t> tampon;
  Ajouter(tampon, ASource.Identifiant);
  Ajouter(tampon, ASource.Valeur);
  Ajouter(tampon, ASource.Etat);
  Ajouter(tampon, ASource.Horodatage);
  Ajouter(tampon, ASource.Poids);
  Ajouter(tampon, ASource.Canal);
  Ajouter(tampon, static_cast<std::uint32_t>(ASource.Libelle.size()));
  const std::size_t debutLibelle = tampon.size();
  tampon.resize(debutLibelle + ASource.Libelle.size() * sizeof(char16_t));
  std::memcpy(tampon.data() + debutLibelle, ASource.Libelle.data(),
              ASource.Libelle.size() * sizeof(char16_t));
  Ajouter(tampon, ASource.Source);
  Ajouter(tampon, ASource.Drapeaux);
  Ajouter(tampon, ASource.Echantillons.Taille());
  const std::size_t debutEchantillons = tampon.size();
  const std::size_t tailleEchantillons = sizeof(std::int32_t) * ASource.Echantillons.Taille();
  tampon.resize(debutEchantillons + tailleEchantillons);
  std::memcpy(tampon.data() + debutEchantillons, ASource.Echantillons.data(), tailleEchantillons);

  const std::uint8_t* curseur = tampon.data();
  Extraire(curseur, ADestination.Identifiant);
  Extraire(curseur, ADestination.Valeur);
  Extraire(curseur, ADestination.Etat);
  Extraire(curseur, ADestination.Horodatage);
  Extraire(curseur, ADestination.Poids);
  Extraire(curseur, ADestination.Canal);
  std::uint32_t longueur = 0;
  Extraire(curseur, longueur);
  ADestination.Libelle.assign(reinterpret_cast<const char16_t*>(curseur), longueur);
  curseur += longueur * sizeof(char16_t);
  Extraire(curseur, ADestination.Source);
  Extraire(curseur, ADestination.Drapeaux);
  std::int32_t nombre = 0;
  Extraire(curseur, nombre);
  ADestination.Echantillons = TTableauDynamique<std::int32_t>(nombre);
  std::memcpy(ADestination.Echantillons.data(), curseur, sizeof(std::int32_t) * nombre);
  return tampon.size();
}

void BM_Memcpy(benchmark::State& AEtat) {
  const TypeMesure source = Exemple();
  TypeMesure destination{};
  std::size_t octets = 0;
  for (auto _ : AEtat) {
    octets = AllerRetourMemcpy(source, destination);
    benchmark::DoNotOptimize(destination);
  }
  if (!Egales(source, destination)) AEtat.SkipWithError("la mesure relue diffère de l'originale");
  AEtat.counters["octets"] = static_cast<double>(octets);
}

BENCHMARK(BM_Serialiseur);
BENCHMARK(BM_Memcpy);

// ANumerateur / ADenominateur in processor time, or a negative number when
// either is missing.
double Rapport(const TRapportTemps& ARapport, const char* ANumerateur, const char* ADenominateur) {
  const TypeTemps* numerateur = ARapport.Temps(ANumerateur);
  const TypeTemps* denominateur = ARapport.Temps(ADenominateur);
  if (!numerateur || !denominateur || denominateur->Processeur <= 0) return -1;
  return numerateur->Processeur / denominateur->Processeur;
}

void ImprimerRapport(const TRapportTemps& ARapport) {
  const double memcpy = Rapport(ARapport, "BM_Serialiseur", "BM_Memcpy");
  if (memcpy >= 0) std::printf("Rapport sérialiseur / memcpy : %.2f\n", memcpy);
  double meilleur = -1;
  for (const char* pair : {"BM_Msgpack", "BM_Protobuf"}) {
    const double rapport = Rapport(ARapport, "BM_Serialiseur", pair);
    if (rapport < 0) continue;
    std::printf("Rapport sérialiseur / %s : %.2f\n", pair + 3, rapport);
    if (meilleur < 0 || rapport > meilleur) meilleur = rapport;  // the faster peer
  }
  if (meilleur >= 0) {
    std::printf("Rapport sérialiseur / pair le plus rapide : %.2f (objectif : au plus 0.5)\n",
                meilleur);
  }
}

}  // namespace
}  // namespace kv::banc

int main(int argc, char** argv) {
  return kv::banc::ExecuterPuisImprimer(argc, argv, kv::banc::ImprimerRapport);
}
