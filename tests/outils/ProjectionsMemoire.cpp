/*
 * Answers, for an address, whether its page is mapped and with what permissions, in the
 * four-letter form of /proc/self/maps. On Windows each answer comes from one VirtualQuery call,
 * and only committed regions count as mapped. Elsewhere the permissions come from scanning
 * /proc/self/maps, mapping is tested with msync, and code counts as gone once its mapping loses
 * 'x'.
 */
#include "outils/ProjectionsMemoire.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#endif

#include <cstdint>

namespace kv::tests {

#ifdef _WIN32

namespace {

// The region's state, or nothing when the address is outside every region.
bool Region(const void* AAdresse, MEMORY_BASIC_INFORMATION& ARegion) {
  return VirtualQuery(AAdresse, &ARegion, sizeof ARegion) == sizeof ARegion &&
         ARegion.State == MEM_COMMIT;
}

}  // namespace

std::string PermissionsProjection(const void* AAdresse) {
  MEMORY_BASIC_INFORMATION region;
  if (!Region(AAdresse, region)) return "(absent)";
  // The low byte holds the base protection; modifier bits such as PAGE_GUARD sit above it and are
  // masked off, so a guarded read-write page still reads "rw-p".
  switch (region.Protect & 0xFF) {
    case PAGE_READONLY:
      return "r--p";
    case PAGE_READWRITE:
    case PAGE_WRITECOPY:
      return "rw-p";
    case PAGE_EXECUTE:
      return "--xp";
    case PAGE_EXECUTE_READ:
      return "r-xp";
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY:
      return "rwxp";
    default:
      return "---p";
  }
}

bool Projete(const void* AAdresse) {
  MEMORY_BASIC_INFORMATION region;
  return Region(AAdresse, region);
}

bool CodeRetire(const void* AAdresse) { return !Projete(AAdresse); }

#else

std::string PermissionsProjection(const void* AAdresse) {
  std::ifstream maps("/proc/self/maps");
  const auto adresse = reinterpret_cast<std::uintptr_t>(AAdresse);
  for (std::string ligne; std::getline(maps, ligne);) {
    std::istringstream flux(ligne);
    std::uintptr_t debut = 0, fin = 0;
    char tiret = 0;
    std::string permissions;
    // Each line begins "start-end perms": hex parsing reads the start, the dash into tiret, the
    // end, then the permissions word.
    flux >> std::hex >> debut >> tiret >> fin >> permissions;
    if (adresse >= debut && adresse < fin) return permissions;
  }
  return "(absent)";
}

bool Projete(const void* AAdresse) {
  const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Rounds down to the page start: with 4096-byte pages, 0x1234 becomes 0x1000; msync fails on a
  // range that is not mapped.
  void* debut = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(AAdresse) / page * page);
  return ::msync(debut, page, MS_ASYNC) == 0;
}

bool CodeRetire(const void* AAdresse) {
  return PermissionsProjection(AAdresse).find('x') == std::string::npos;
}

#endif

}  // namespace kv::tests
