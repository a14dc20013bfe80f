// Registry hive files read from disk: whatever the bytes, the reader either
// refuses them as corrupt or gives a tree within the registry's limits, no
// larger than the text; either way, in bounded time. The text the registry
// would write of the tree is within the size it reads and reads back as the
// same tree, or the registry refuses to write it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Generateur.h"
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

// Keys nested to about the depth limit, about as many keys as a hive may
// hold, and values made of runs of what the printer escapes (control
// characters of C0 and C1, quotes, backslashes).
std::string RucheGeneree(kv::fuzz::TGenerateur& AGenerateur) {
  static constexpr std::string_view Runs[] = {"\x01", "\xC2\x85", "\\\"", "\t", "\x7f"};
  const std::size_t taille = AGenerateur.Taille();
  std::string texte = "kvr 1\n[\"";
  for (std::size_t i = AGenerateur.Nombre({pf::ProfondeurMaxCle, 8}); i > 0; --i) texte += "a\\\\";
  texte += "b\"]\n";
  const std::size_t cles = AGenerateur.Nombre({pf::NombreMaxCles - 1, 100});
  for (std::size_t i = 0; i < cles && texte.size() < taille; ++i) {
    texte += "[\"k" + std::to_string(i) + "\"]\n";
  }
  texte += "[\"v\"]\n";
  const std::string_view run = Runs[AGenerateur.Tirer(std::size(Runs))];
  while (texte.size() < taille) {
    const std::size_t reste = taille - texte.size();
    texte += "\"" + std::to_string(texte.size()) + "\" = chaine \"";
    for (std::size_t n = 1 + AGenerateur.Tirer(reste); n > 0; --n) texte += run;
    texte += "\"\n";
  }
  return texte;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AOctets, std::size_t ATaille) {
  // The registry reads no more of a file.
  if (ATaille > pf::TailleMaxRuche) return 0;
  const std::string_view texte(reinterpret_cast<const char*>(AOctets), ATaille);
  pf::TCleRuche racine;
  const double debut = kv::fuzz::SecondesProcesseur();
  try {
    racine = pf::AnalyserRuche(texte, u"fuzz");
  } catch (const pf::ERegistreCorrompu&) {
    KV_VERIFIER(kv::fuzz::SecondesProcesseur() - debut < 2);
    return 0;
  }
  KV_VERIFIER(kv::fuzz::SecondesProcesseur() - debut < 2);
  KV_VERIFIER(VerifierLimites(racine) <= pf::ProfondeurMaxCle);
  // Every key and every value stands for some bytes of the text: memory grows
  // with the text, whatever its shape.
  const std::size_t cles = pf::NombreCles(racine);
  KV_VERIFIER(cles <= pf::NombreMaxCles);
  KV_VERIFIER(cles + NombreValeurs(racine) <= ATaille + 1);

  // What the registry would write; nothing when it refuses to.
  const std::optional<std::string> ecrit = pf::TexteRucheLisible(racine);
  if (!ecrit) return 0;
  KV_VERIFIER(ecrit->size() <= pf::TailleMaxRuche);
  pf::TCleRuche relue;
  try {
    relue = pf::AnalyserRuche(*ecrit, u"fuzz");
  } catch (const pf::ERegistreCorrompu&) {
    KV_VERIFIER(!"une ruche écrite doit se relire");
  }
  KV_VERIFIER(pf::TexteRuche(relue) == *ecrit);
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* AOctets, std::size_t ATaille,
                                               std::size_t ATailleMax, unsigned int AGraine) {
  return kv::fuzz::Generer(AOctets, ATaille, ATailleMax, AGraine, RucheGeneree);
}
