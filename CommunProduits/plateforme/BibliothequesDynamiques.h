#pragma once

// Shared libraries loaded while the program runs, and where this system keeps
// the ICU libraries.
//
// Error rule: nothing here raises but std::bad_alloc. A failure answers null
// or nothing; DerniereErreurBibliotheque tells the calling thread why.
// Threads: every function may be called from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace kv::plateforme {

// A loaded library; null stands for none.
using TypeModule = void*;

// Paths are this machine's own (see Fichiers.h).

// Loads the library at AChemin, which must be absolute, so that no library
// planted in the current folder is taken for it. Every symbol is resolved now,
// so that a missing dependency fails here and not at a later call. Its own
// dependencies are found the system's usual way, less the current folder on
// Windows, where they are looked for in the library's folder first, then in
// the system folder (on POSIX, a library deployed beside the program finds
// its neighbours through its run path). Null on failure.
TypeModule ChargerBibliotheque(std::u16string_view AChemin);

// The address of the exported symbol ANom; null when it is not there.
void* AdresseProcedure(TypeModule AModule, const std::string& ANom);

// Gives the library back; null is ignored.
void LibererBibliotheque(TypeModule AModule) noexcept;

// True when the library at AChemin is loaded in this process now.
bool BibliothequeChargee(std::u16string_view AChemin);

// The loader's text for the last failure of this thread; empty when there is
// none.
std::u16string DerniereErreurBibliotheque();

// The two library files of an ICU release: the common library, then the
// internationalisation (collation) one.
struct TypeFichiersIcu {
  std::u16string Commun;
  std::u16string Internationalisation;
};

// The file names of ICU release AVersion as an application deploys it beside
// its binaries.
TypeFichiersIcu FichiersIcuVersion(unsigned AVersion);

// The ICU that this system ships for every program.
struct TypeIcuSysteme {
  std::u16string Dossier;  // with a trailing separator
  TypeFichiersIcu Fichiers;
  // Appended to each ICU entry point's name in these files ("" when they are
  // exported under ICU's plain names).
  std::string SuffixeSymboles;
};

// Where the system's ICU should be; nothing when this system has no folder
// for it. The files are not opened, so they may still be missing.
std::optional<TypeIcuSysteme> EmplacementIcuSysteme();

}  // namespace kv::plateforme
