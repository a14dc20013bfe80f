// Registry hive files read from disk: whatever the bytes, the reader either
// refuses them as corrupt or gives a tree within the registry's limits, no
// larger than the text, that writes out to a text it reads back as the same
// tree; either way, in bounded time.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "Proprietes.h"
#include "plateforme/Registre.h"
#include "plateforme/RucheRegistre.h"

namespace {

namespace pf = kv::plateforme;

// The deepest key below AAcle (0 for a key without sub-keys), checking the
// names on the way; the depth is bounded once the tree was accepted.
std::size_t VerifierLimites(const pf::TCleRuche& ACle) {
  std::size_t profondeur = 0;
  for (const pf::TValeurNommee& valeur : ACle.Valeurs) {
    KV_VERIFIER(valeur.Nom.size() <= pf::LongueurMaxNomValeur);
  }
  for (const pf::TCleRuche& sousCle : ACle.SousCles) {
    KV_VERIFIER(sousCle.Nom.size() <= pf::LongueurMaxNomCle);
    const std::size_t dessous = VerifierLimites(sousCle) + 1;
    if (dessous > profondeur) profondeur = dessous;
  }
  return profondeur;
}

std::size_t NombreValeurs(const pf::TCleRuche& ACle) {
  std::size_t nombre = ACle.Valeurs.size();
  for (const pf::TCleRuche& sousCle : ACle.SousCles) nombre += NombreValeurs(sousCle);
  return nombre;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AOctets, std::size_t ATaille) {
  const std::string_view texte(reinterpret_cast<const char*>(AOctets), ATaille);
  pf::TCleRuche racine;
  const auto debut = std::chrono::steady_clock::now();
  try {
    racine = pf::AnalyserRuche(texte, u"fuzz");
  } catch (const pf::ERegistreCorrompu&) {
    KV_VERIFIER(std::chrono::steady_clock::now() - debut < std::chrono::seconds(2));
    return 0;
  }
  KV_VERIFIER(std::chrono::steady_clock::now() - debut < std::chrono::seconds(2));
  KV_VERIFIER(VerifierLimites(racine) <= pf::ProfondeurMaxCle);
  // Every key and every value stands for some bytes of the text: memory grows
  // with the text, whatever its shape.
  const std::size_t cles = pf::NombreCles(racine);
  KV_VERIFIER(cles <= pf::NombreMaxCles);
  KV_VERIFIER(cles + NombreValeurs(racine) <= ATaille + 1);

  const std::string ecrit = pf::TexteRuche(racine);
  pf::TCleRuche relue;
  try {
    relue = pf::AnalyserRuche(ecrit, u"fuzz");
  } catch (const pf::ERegistreCorrompu&) {
    KV_VERIFIER(!"une ruche écrite doit se relire");
  }
  KV_VERIFIER(pf::TexteRuche(relue) == ecrit);
  return 0;
}
