#pragma once

// The registry: two hives (the local machine's and the current user's) of
// keys, each key holding named values and sub-keys. Key and value names are
// matched without regard to case and keep the case they were created with; a
// key path is written with backslashes, leading and trailing ones ignored
// ("Software\Korvel\X", "\Software\Korvel\X\"); the empty path is the hive's
// root key. A path with an empty name between two backslashes ("a\\b") is
// refused with EArgumentInvalide rather than guessed at. A value name may hold
// any character, backslashes among them; the empty name is the key's default
// value.
//
// Windows: the system's registry (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE).
// POSIX: a stand-in that keeps each hive in a file, atomically replaced, with
// a bounded lock between writers (RucheRegistre.h says where and how).
//
// Error rule: failures raise the exceptions below, or EArgumentInvalide for a
// path or value the registry would refuse; reading a value never raises.
// Threads: a key is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commun/Exception.h"

namespace kv::plateforme {

// A hive file that is not a hive (POSIX only).
KV_DECLARER_EXCEPTION(ERegistreCorrompu, Exception);
// A change that could not be written; the registry is unchanged.
KV_DECLARER_EXCEPTION(EEcritureRegistre, Exception);
// A change given up because another writer held the hive's lock for longer
// than a change takes (5 seconds); the hive on disk is unchanged (POSIX only).
KV_DECLARER_EXCEPTION(EVerrouRegistre, EEcritureRegistre);
// A key that is there but cannot be read: rights, or on POSIX a hive file
// that cannot be read (a folder in its place).
KV_DECLARER_EXCEPTION(ELectureRegistre, Exception);

enum class TypeRacineRegistre : std::uint8_t {
  rrUtilisateurCourant,  // HKEY_CURRENT_USER
  rrMachineLocale,       // HKEY_LOCAL_MACHINE
};

enum class TypeValeurRegistre : std::uint8_t {
  tvChaine,            // REG_SZ
  tvChaineExtensible,  // REG_EXPAND_SZ: a string whose %NAME% the reader may expand
  tvEntier32,          // REG_DWORD
};

struct TValeurRegistre {
  TypeValeurRegistre Type = TypeValeurRegistre::tvChaine;
  std::u16string Texte;      // both string types
  std::uint32_t Nombre = 0;  // tvEntier32

  bool operator==(const TValeurRegistre&) const = default;
};

// A key, open for reading (Ouvrir) or for writing (OuvrirOuCreer). A write to
// a key that has gone meanwhile (deleted by another program) creates it again.
// What reads see:
// - Windows: the key as it is at the moment of the read;
// - POSIX: the key as it was when it was opened, or when it was last changed
//   through this object: each write re-reads the hive under the lock, applies
//   the change, replaces the file and takes the key as it now is, changes made
//   meanwhile by other writers included.
class TCleRegistre {
 public:
  // The key if it exists; nothing when it does not or (POSIX) the hive has no
  // file. Raises ERegistreCorrompu, ELectureRegistre and, for a malformed path
  // or one beyond the registry's limits (512 levels, names of 255 units),
  // EArgumentInvalide.
  static std::optional<TCleRegistre> Ouvrir(TypeRacineRegistre ARacine,
                                            std::u16string_view AChemin);
  // The key, created with its missing parents (on POSIX the hive's folder
  // too). Raises ERegistreCorrompu, EEcritureRegistre (also when the key exists
  // but this account may not write it) and, for a malformed path or one beyond
  // the registry's limits, EArgumentInvalide.
  static TCleRegistre OuvrirOuCreer(TypeRacineRegistre ARacine, std::u16string_view AChemin);

  TCleRegistre(TCleRegistre&&) noexcept;
  TCleRegistre& operator=(TCleRegistre&&) noexcept;
  ~TCleRegistre();

  // Nothing when there is no such value, it has another type than those
  // below, or it cannot be read.
  std::optional<TValeurRegistre> LireValeur(std::u16string_view ANom) const;
  // Names as they were created. On POSIX in the order they were created; on
  // Windows in the registry's order (sub-keys sorted, values as stored), at
  // most 65,536 of them.
  std::vector<std::u16string> NomsValeurs() const;
  std::vector<std::u16string> NomsSousCles() const;

  // Each raises EEcritureRegistre (EVerrouRegistre when another writer holds
  // the lock too long) and ERegistreCorrompu with the registry unchanged;
  // on a key opened by Ouvrir, always EEcritureRegistre. A value name longer
  // than 16,383 units, or a type outside the enumeration, raises
  // EArgumentInvalide. Writing a value that exists under another case keeps
  // the name it had; the field that does not belong to the type (Nombre of a
  // string, Texte of a number) is stored as zero or empty.
  void EcrireValeur(std::u16string_view ANom, const TValeurRegistre& AValeur);
  // False when there was no such value.
  bool SupprimerValeur(std::u16string_view ANom);

 private:
  struct TypeEtat;
  explicit TCleRegistre(std::unique_ptr<TypeEtat> AEtat);
  std::unique_ptr<TypeEtat> FEtat;
};

}  // namespace kv::plateforme
