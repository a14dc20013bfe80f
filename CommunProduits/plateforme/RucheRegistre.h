#pragma once

// Private to the registry's sources: the rules of key paths and values that
// both systems' sources check before anything is touched; and, for the POSIX
// stand-in, one hive as a tree in memory and the text that stands for it on
// disk. No file is touched here.
//
// The POSIX stand-in keeps each hive in one file, rewritten as a whole on
// every change: written beside the old one, flushed to disk, then renamed over
// it, so that a crash or a full disk leaves either the old hive or the new
// one, never a mixture. Changes are serialised between processes by a lock
// file that only the accounts allowed to write the hive can open, waited for 5
// seconds at most. A change that changes nothing writes nothing and takes no
// lock. A hive file that cannot be read as a hive raises ERegistreCorrompu and
// is never overwritten. Reading creates nothing and takes no lock: a reader
// sees one whole hive, the old one or the new one.
//
// Where the hives live (DossierRuche):
// - current user: the folder in KV_REGISTRE_UTILISATEUR, else "korvel" in the
//   roaming application-data folder ($XDG_CONFIG_HOME, else $HOME/.config,
//   else the account's home folder followed by .config);
// - local machine: the folder in KV_REGISTRE_MACHINE, else /var/lib/korvel.
// A variable that is empty counts as not set.
//
// The text is UTF-8, one item per line:
//
//   kvr 1
//   ["Software\\Korvel\\SurchargeRepertoiresWindows"]
//   "DossierCommun" = chaine "/srv/donnees"
//   "" = extensible "%HOME%/korvel"
//   "Essais" = entier32 3
//
// The first line names the format and its version. A line [path] starts a key,
// created with its parents if the file has not named them yet (the root key is
// [""]); each following line "name" = type data is one value of that key, the
// type being chaine (REG_SZ), extensible (REG_EXPAND_SZ) or entier32 (REG_DWORD,
// in decimal, 0 to 4294967295). Paths, names and texts are quoted; inside the
// quotes \\ \" \n \r \t and \u{hex} (one UTF-16 unit or one code point, up to
// 10FFFF) are escapes and every other character stands for itself. Spaces and
// tabs between the parts of a line are free; empty lines and lines whose first
// visible character is '#' are skipped; a '\r' before a line's end is ignored.
// An empty file is an empty hive.
//
// The printer escapes the quote, the backslash, control characters (C0, DEL
// and C1) and lone surrogates, so that every UTF-16 text, whatever it holds,
// comes back unit for unit, and a line never holds more than one item. It
// leaves out the line of a key that has no values but has sub-keys, whose
// lines create it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plateforme/Registre.h"

namespace kv::plateforme {

// The limits of the registry itself: a hive beyond them is a damaged hive, and
// a key or value that would go beyond them is refused.
inline constexpr std::size_t ProfondeurMaxCle = 512;   // levels of a key path
inline constexpr std::size_t LongueurMaxNomCle = 255;  // UTF-16 units of a key name
inline constexpr std::size_t LongueurMaxNomValeur = 16383;
// Limits of this stand-in, far above what settings need, so that a hive is read
// in bounded memory: keys in one hive.
inline constexpr std::size_t NombreMaxCles = 65536;

// The names of a valid key path. Raises EArgumentInvalide for an empty name
// between two backslashes or a path beyond the limits above.
std::vector<std::u16string> CheminCleValide(std::u16string_view AChemin);

// The path's names joined by backslashes, for messages.
std::u16string TexteCheminCle(const std::vector<std::u16string>& AChemin);

// Raises EArgumentInvalide for a type outside the enumeration or a name longer
// than the registry takes.
void VerifierValeurAEcrire(std::u16string_view ANom, const TValeurRegistre& AValeur);

// Raises EEcritureRegistre for a change (AAction: "y être écrite", "en être
// supprimée") asked of a key opened for reading.
[[noreturn]] void RefuserLectureSeule(const std::vector<std::u16string>& AChemin,
                                      std::u16string_view ANom, std::u16string_view AAction);

// The folder holding a hive's file, as the rules above give it, in this
// machine's form (as Fichiers.h takes it). Empty when there is none: the
// variable is not UTF-8, or no home folder is known; the hive then reads as
// absent and writes to it raise EEcritureRegistre. POSIX only.
std::u16string DossierRuche(TypeRacineRegistre ARacine);

struct TValeurNommee {
  std::u16string Nom;
  TValeurRegistre Valeur;
};

// The positions of named elements, by their lower-case name: each name is
// lower-cased once, and found without going through the others. The first of
// two elements whose names differ only in case is the one found.
class TIndexNoms {
 public:
  // The position of the element named ANom in AElements. Elements appended
  // since the last call are indexed first; any other change of AElements must
  // be followed by Oublier.
  template <typename TypeElement>
  std::optional<std::size_t> Chercher(const std::vector<TypeElement>& AElements,
                                      std::u16string_view ANom) {
    if (AElements.size() < FIndexes) Oublier();
    for (; FIndexes < AElements.size(); ++FIndexes) Ajouter(AElements[FIndexes].Nom, FIndexes);
    return Position(ANom);
  }
  void Oublier() noexcept;

 private:
  void Ajouter(std::u16string_view ANom, std::size_t APosition);
  std::optional<std::size_t> Position(std::u16string_view ANom) const;

  std::unordered_map<std::u16string, std::size_t> FPositions;
  std::size_t FIndexes = 0;
};

// One key: its name as it was created, its values and sub-keys in the order
// they were created. Names are matched without regard to case. The lists may
// be appended to directly; only the methods below remove. A tree is used by one
// thread at a time: even a lookup brings the indexes up to date.
struct TCleRuche {
  TCleRuche() = default;
  explicit TCleRuche(std::u16string ANom) : Nom(std::move(ANom)) {}

  std::u16string Nom;
  std::vector<TValeurNommee> Valeurs;
  std::vector<TCleRuche> SousCles;

  const TCleRuche* SousCle(std::u16string_view ANom) const;
  TCleRuche* SousCle(std::u16string_view ANom);
  const TValeurRegistre* Valeur(std::u16string_view ANom) const;

  // Sets the value, under the name it already has if it exists. The field that
  // does not belong to the type is stored as zero or empty. False when the
  // value was already that.
  bool Ecrire(std::u16string_view ANom, const TValeurRegistre& AValeur);
  // False when there was no such value.
  bool Supprimer(std::u16string_view ANom);

 private:
  mutable TIndexNoms FIndexValeurs;
  mutable TIndexNoms FIndexSousCles;
};

// The names of a key path, leading and trailing backslashes ignored; nothing
// when an empty name stands between two backslashes. The empty path is the
// root key.
std::optional<std::vector<std::u16string>> DecouperCheminCle(std::u16string_view AChemin);

// Why a key path is beyond the registry's limits (too deep, a name too long),
// in French; empty when it is within them.
std::u16string_view DepassementCheminCle(const std::vector<std::u16string>& AChemin);

// The number of keys of the tree under ARacine, ARacine included.
std::size_t NombreCles(const TCleRuche& ARacine);

// The key at the path below ARacine, or nothing.
const TCleRuche* TrouverCle(const TCleRuche& ARacine, const std::vector<std::u16string>& AChemin);
TCleRuche* TrouverCle(TCleRuche& ARacine, const std::vector<std::u16string>& AChemin);
// The key at the path, created with its missing parents under the names given.
// ACrees grows by the number of keys created.
TCleRuche& TrouverOuCreerCle(TCleRuche& ARacine, const std::vector<std::u16string>& AChemin,
                             std::size_t& ACrees);

// The root key of the hive the text describes. Raises ERegistreCorrompu,
// naming AFichier and the line, when the text is not a hive or is one beyond
// the limits above. Time and memory grow linearly with the text.
TCleRuche AnalyserRuche(std::string_view ATexte, std::u16string_view AFichier);

// The text of the hive whose root key is ARacine; AnalyserRuche reads it back
// as the same tree.
std::string TexteRuche(const TCleRuche& ARacine);

// A hive holds settings, a few kilobytes; far past that, it is a damaged one,
// which would only cost memory to read: a hive's file is read up to this size.
inline constexpr std::size_t TailleMaxRuche = 4 << 20;

// The text of the hive as above, or nothing when a reader would refuse it
// (longer than TailleMaxRuche, more than NombreMaxCles keys): such a hive is
// never written.
std::optional<std::string> TexteRucheLisible(const TCleRuche& ARacine);

}  // namespace kv::plateforme
