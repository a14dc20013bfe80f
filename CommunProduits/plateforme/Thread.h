#pragma once

// Naming threads for debuggers and the operating system.
//
// Error rule: nothing here raises but std::bad_alloc. Naming is a courtesy to
// debuggers and system tools: when the system refuses a name, the thread goes
// on unnamed.
//
// Every named thread keeps its name, as UTF-8 cut to 63 bytes on a character
// boundary, in a per-thread record that a debugger reads: `kv_nom_thread`, a
// thread-local array of 64 chars with C linkage (`print kv_nom_thread` shows
// the selected thread's name). The system is told the name too, except for the
// process's main thread on a system where that thread's name is the process's
// own (the name that process lists and lookups by name go by): that thread is
// only recorded, so that naming it never renames the program.
//
// Threads: each call names, or reads the name of, the calling thread only.

#include <string>
#include <string_view>

namespace kv::plateforme {

bool DebogueurPresent();

// Tells an attached debugger the calling thread's name.
void AnnoncerNomThreadAuDebogueur(std::u16string_view ANom);

// The calling thread's recorded name; empty when it was never named.
std::u16string NomThreadCourant();

// The system's optional function that gives the calling thread a description,
// looked up at run time: an older system may lack it.
class TFonctionDescriptionThread {
 public:
  static TFonctionDescriptionThread Chercher();

  bool Presente() const { return FAdresse != nullptr; }
  // Does nothing when the function is absent.
  void DecrireThreadCourant(std::u16string_view ANom) const;

 private:
  void* FAdresse = nullptr;
};

}  // namespace kv::plateforme
