/*
 * Implements TPath's operations on backslash-separated names. Most are text-only: PartieLecteur
 * finds the drive or "\\server\share" part, and Make and Combine use it to tell when a piece
 * starts a path afresh. Exists, Search, Make with expansion and CheminsLongsActives ask the
 * machine through plateforme. AjouterExtendedPrefix sorts a name into device, UNC, drive-absolute
 * or other, then rewrites the first two rooted kinds with Normaliser, because the prefix stops the
 * system from resolving the name itself.
 */
#include "environnement/KVPath.h"

#include <algorithm>
#include <vector>

#include "commun/Exception.h"
#include "plateforme/Casse.h"
#include "plateforme/Environnement.h"
#include "plateforme/Fichiers.h"

namespace kv {
namespace {

// Every unit up to U+0020 counts as blank, so control characters are trimmed along with spaces.
bool EstBlanc(char16_t ACaractere) { return ACaractere <= u' '; }

// White space and control characters removed at both ends.
std::u16string_view Rogner(std::u16string_view ATexte) {
  while (!ATexte.empty() && EstBlanc(ATexte.front())) ATexte.remove_prefix(1);
  while (!ATexte.empty() && EstBlanc(ATexte.back())) ATexte.remove_suffix(1);
  return ATexte;
}

bool FinitParBarre(std::u16string_view ATexte) { return !ATexte.empty() && ATexte.back() == u'\\'; }

std::u16string AvecBarreFinale(std::u16string_view AChemin) {
  std::u16string resultat(AChemin);
  if (!FinitParBarre(resultat)) resultat += u'\\';
  return resultat;
}

// "\\?\..." has the prefix already and "\\.\..." names a device: neither
// takes it. A device name is no UNC name: "\\?\UNC\.\..." would send it to a
// server called ".".
bool EstCheminPeripherique(std::u16string_view AChemin) {
  return AChemin.starts_with(TPath::PrefixeEtendu) || AChemin.starts_with(u"\\\\.\\");
}

// "\\server\share..." with nothing but path characters.
bool EstCheminUnc(std::u16string_view AChemin) {
  return AChemin.size() > 2 && AChemin.starts_with(u"\\\\") &&
         std::none_of(AChemin.begin(), AChemin.end(), TPath::EstCaractereInterdit);
}

// "X:\...": the only other form the extended-length prefix can be put on; it
// takes the name as it is, so a relative name would no longer be found.
bool EstCheminAbsoluSurLecteur(std::u16string_view AChemin) {
  return AChemin.size() > 2 && AChemin[1] == u':' && AChemin[2] == u'\\';
}

bool EstSeparateur(char16_t ACaractere) { return ACaractere == u'\\' || ACaractere == u'/'; }

// The name as the system reads it without the prefix, which turns that reading
// off: '/' is a separator, empty and "." levels go, ".." takes the level before
// it away but never the root (the first ARacine characters, kept as they are).
std::u16string Normaliser(std::u16string_view AChemin, std::size_t ARacine) {
  // These views point into AChemin, which must outlive them until the result is built.
  std::vector<std::u16string_view> niveaux;
  for (std::size_t debut = ARacine, fin; debut < AChemin.size(); debut = fin + 1) {
    fin = debut;
    while (fin < AChemin.size() && !EstSeparateur(AChemin[fin])) ++fin;
    const std::u16string_view niveau = AChemin.substr(debut, fin - debut);
    // A ".." with no level before it is dropped, so the root can never be climbed out of.
    if (niveau == u"..") {
      if (!niveaux.empty()) niveaux.pop_back();
    } else if (!niveau.empty() && niveau != u".") {
      niveaux.push_back(niveau);
    }
  }
  std::u16string resultat(AChemin.substr(0, ARacine));
  for (std::size_t i = 0; i < niveaux.size(); ++i) {
    if (i > 0) resultat += u'\\';
    resultat += niveaux[i];
  }
  // A trailing separator is kept only when some level remains. "C:\a\.\b\..\c\" with ARacine 3
  // gives "C:\a\c\", but "C:\a\..\" gives "C:\" rather than a doubled backslash.
  if (!niveaux.empty() && EstSeparateur(AChemin.back())) resultat += u'\\';
  return resultat;
}

}  // namespace

bool TPath::EstCaractereInterdit(char16_t ACaractere) {
  return std::find(CaracteresInterdits.begin(), CaracteresInterdits.end(), ACaractere) !=
         CaracteresInterdits.end();
}

std::u16string_view TPath::PartieLecteur(std::u16string_view AChemin) {
  if (AChemin.size() >= 2 && AChemin[1] == u':') return AChemin.substr(0, 2);
  if (!AChemin.starts_with(u"\\\\")) return {};
  // For "\\srv\share\dir", finServeur is 5 and the next backslash is at 11, giving "\\srv\share".
  // "\\srv" alone has no second backslash and is answered whole.
  const std::size_t finServeur = AChemin.find(u'\\', 2);
  if (finServeur == AChemin.npos) return AChemin;
  return AChemin.substr(0, AChemin.find(u'\\', finServeur + 1));
}

std::u16string_view TPath::PartieDossier(std::u16string_view AChemin) {
  // The colon is searched too, so "C:fichier" splits into "C:" and "fichier".
  const std::size_t fin = AChemin.find_last_of(u"\\:");
  return fin == AChemin.npos ? std::u16string_view() : AChemin.substr(0, fin + 1);
}

std::u16string_view TPath::PartieNom(std::u16string_view AChemin) {
  return AChemin.substr(PartieDossier(AChemin).size());
}

std::u16string TPath::Make(std::u16string_view ADirectory, std::u16string_view AFileName,
                           bool AExpand) {
  std::u16string resultat;
  if (ADirectory.empty() || !PartieLecteur(AFileName).empty()) {
    resultat = AFileName;
  } else {
    resultat = AvecBarreFinale(ADirectory);
    resultat += AFileName;
  }
  return AExpand ? plateforme::CheminComplet(resultat) : resultat;
}

std::u16string TPath::Combine(std::span<const std::u16string> AChemins) {
  // The first pass checks every piece, including those before a restart, and remembers the last
  // rooted piece. It also sizes the result: {"a", "C:\b", "c"} starts again at index 1 and gives
  // "C:\b\c".
  std::size_t debut = 0;
  std::size_t estimation = 0;
  for (std::size_t i = 0; i < AChemins.size(); ++i) {
    const std::u16string& piece = AChemins[i];
    if (piece.empty()) continue;
    if (std::any_of(piece.begin(), piece.end(), EstCaractereInterdit)) {
      throw EArgumentInvalide(piece + u" contient des caractères interdits.");
    }
    if (!PartieLecteur(piece).empty()) {
      debut = i;
      estimation = 0;
    }
    estimation += piece.size() + (FinitParBarre(piece) ? 0 : 1);
  }
  std::u16string resultat;
  resultat.reserve(estimation);
  for (std::size_t i = debut; i < AChemins.size(); ++i) {
    if (AChemins[i].empty()) continue;
    if (!resultat.empty() && !FinitParBarre(resultat)) resultat += u'\\';
    resultat += AChemins[i];
  }
  return resultat;
}

std::u16string TPath::AjouterExtendedPrefix(std::u16string_view AFileName) {
  return AjouterExtendedPrefix(AFileName, CheminsLongsActives());
}

std::u16string TPath::AjouterExtendedPrefix(std::u16string_view AFileName,
                                            bool ACheminsLongsActives) {
  std::u16string resultat;
  // Short names, machines with long paths enabled, and names already prefixed or naming a device
  // come back unchanged.
  if (AFileName.size() < LongueurCheminLong || ACheminsLongsActives ||
      EstCheminPeripherique(AFileName)) {
    resultat = AFileName;
  } else if (EstCheminUnc(AFileName)) {
    // The root is the share part plus its following backslash. "\\srv\share\a\..\b" normalises to
    // "\\srv\share\b", and its two leading backslashes give way to PrefixeEtenduUnc:
    // "\\?\UNC\srv\share\b".
    const std::size_t racine = std::min(PartieLecteur(AFileName).size() + 1, AFileName.size());
    resultat = PrefixeEtenduUnc;
    resultat += Normaliser(AFileName, racine).substr(2);
  } else if (EstCheminAbsoluSurLecteur(AFileName)) {
    resultat = PrefixeEtendu;
    resultat += Normaliser(AFileName, 3);
  } else {
    resultat = AFileName;
  }
  return resultat;
}

bool TPath::CheminsLongsActives() {
  // This function-local static asks the machine only on the first call.
  static const bool actives = plateforme::CheminsLongsActives();
  return actives;
}

bool TPath::Exists(std::u16string_view APath) {
  return plateforme::CheminExiste(plateforme::CheminNatif(APath));
}

std::u16string TPath::Search(std::u16string_view AFileName, std::u16string_view APath) {
  // The added ';' makes the last folder a segment of its own, so the find in the loop always
  // succeeds. Blank segments are skipped.
  const std::u16string dossiers = std::u16string(APath) + u';';
  for (std::size_t debut = 0, fin; debut < dossiers.size(); debut = fin + 1) {
    fin = dossiers.find(u';', debut);
    const std::u16string_view dossier =
        Rogner(std::u16string_view(dossiers).substr(debut, fin - debut));
    if (dossier.empty()) continue;
    std::u16string candidat = Make(dossier, AFileName, true);
    if (plateforme::FichierExiste(plateforme::CheminNatif(candidat))) return candidat;
  }
  return {};
}

std::u16string TPath::RepertoireCommun(std::u16string_view APath1, std::u16string_view APath2) {
  // An empty path names no folder; with a backslash added it would name the root.
  if (APath1.empty() || APath2.empty()) return {};
  const std::u16string chemin1 = AvecBarreFinale(APath1);
  const std::u16string minuscules1 = plateforme::EnMinuscules(chemin1);
  const std::u16string minuscules2 = plateforme::EnMinuscules(AvecBarreFinale(APath2));
  // "C:\Abc\d" and "c:\abd" lower to "c:\abc\d\" and "c:\abd\", which first differ at index 5. The
  // backslash before that is at 2, giving "C:\". Two identical paths give the whole path with its
  // trailing backslash.
  const std::size_t commun = static_cast<std::size_t>(
      std::mismatch(minuscules1.begin(), minuscules1.end(), minuscules2.begin(), minuscules2.end())
          .first -
      minuscules1.begin());
  const std::size_t barre =
      commun == 0 ? std::u16string::npos : minuscules1.rfind(u'\\', commun - 1);
  if (barre == std::u16string::npos) return {};
  return chemin1.substr(0, barre + 1);
}

std::u16string TPath::SubstituerVariablesDEnvironnement(std::u16string_view APath) {
  std::u16string resultat = plateforme::DevelopperVariablesEnvironnement(APath);
  // Trailing NUL units are cut off the expansion; an answer made only of NULs becomes empty.
  const std::size_t fin = resultat.find_last_not_of(u'\0');
  resultat.resize(fin == resultat.npos ? 0 : fin + 1);
  return resultat;
}

}  // namespace kv
