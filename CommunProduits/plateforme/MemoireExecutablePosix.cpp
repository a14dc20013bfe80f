/*
 * Each block is an anonymous read-execute mapping of whole pages, recorded in Blocs by its start
 * address with its mapped length. Freeing and destroying unmap using that recorded length.
 * EcrireCodeExecutable switches the covering pages to read-write around the copy and then back to
 * read-execute. Lookups are by exact start, so only addresses that AllouerBlocExecutable answered
 * are accepted.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>

#include "plateforme/MemoireExecutable.h"

namespace kv::plateforme {

// Each block is a mapping of its own, so that switching its pages never
// touches another block.
struct TTasExecutable {
  std::map<std::uintptr_t, std::size_t> Blocs;  // start -> mapped length
};

namespace {

std::size_t TaillePage() noexcept {
  static const std::size_t taille = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return taille;
}

std::size_t ArrondirPage(std::size_t ATaille) noexcept {
  const std::size_t page = TaillePage();
  // With 4096-byte pages, 5000 becomes 8192.
  return (ATaille + page - 1) / page * page;
}

}  // namespace

TTasExecutable* CreerTasExecutable() noexcept {
  TTasExecutable* tas = new (std::nothrow) TTasExecutable;
  if (!tas) errno = ENOMEM;
  return tas;
}

void* AllouerBlocExecutable(TTasExecutable& ATas, std::size_t ATaille) noexcept {
  // Zero is refused, and the bound keeps the rounding from overflowing. An anonymous mapping is
  // page aligned and zero filled, which gives the promised 16-byte alignment and zeros.
  if (ATaille == 0 || ATaille > (std::size_t{1} << 40)) {
    errno = EINVAL;
    return nullptr;
  }
  const std::size_t longueur = ArrondirPage(ATaille);
  void* bloc = ::mmap(nullptr, longueur, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (bloc == MAP_FAILED) return nullptr;
  try {
    // If recording the block fails, the mapping is undone, so the heap never holds a mapping it
    // does not know.
    ATas.Blocs.emplace(reinterpret_cast<std::uintptr_t>(bloc), longueur);
  } catch (const std::bad_alloc&) {
    ::munmap(bloc, longueur);
    errno = ENOMEM;
    return nullptr;
  }
  return bloc;
}

bool LibererBlocExecutable(TTasExecutable& ATas, void* ABloc) noexcept {
  const auto bloc = ATas.Blocs.find(reinterpret_cast<std::uintptr_t>(ABloc));
  if (bloc == ATas.Blocs.end()) {
    errno = EINVAL;
    return false;
  }
  // The entry is erased only once the unmap succeeds, so a block that could not be unmapped stays
  // listed and is tried again on destruction.
  if (::munmap(ABloc, bloc->second) != 0) return false;
  ATas.Blocs.erase(bloc);
  return true;
}

bool DetruireTasExecutable(TTasExecutable* ATas) noexcept {
  bool reussi = true;
  int erreur = 0;
  for (const auto& [debut, longueur] : ATas->Blocs) {
    // Every block is still tried after a failure. Only the first errno is kept, because later
    // calls could overwrite it; it is set again after delete.
    if (::munmap(reinterpret_cast<void*>(debut), longueur) != 0 && reussi) {
      reussi = false;
      erreur = errno;
    }
  }
  delete ATas;
  if (!reussi) errno = erreur;
  return reussi;
}

bool EcrireCodeExecutable(void* ADestination, const void* ASource, std::size_t ATaille) noexcept {
  if (ATaille == 0) return true;
  const std::uintptr_t page = TaillePage();
  // mprotect needs a page-aligned start. With 4096-byte pages, a destination at 0x10FF0 and 0x20
  // bytes give debut 0x10000 and fin 0x11010, which rounds to 0x2000: two pages.
  const std::uintptr_t debut = reinterpret_cast<std::uintptr_t>(ADestination) / page * page;
  const std::uintptr_t fin = reinterpret_cast<std::uintptr_t>(ADestination) + ATaille;
  void* const pages = reinterpret_cast<void*>(debut);
  const std::size_t longueur = ArrondirPage(fin - debut);
  // If this fails, nothing has been copied.
  if (::mprotect(pages, longueur, PROT_READ | PROT_WRITE) != 0) return false;
  std::memcpy(ADestination, ASource, ATaille);
  return ::mprotect(pages, longueur, PROT_READ | PROT_EXEC) == 0;
}

}  // namespace kv::plateforme
