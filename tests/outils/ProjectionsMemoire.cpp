#include "outils/ProjectionsMemoire.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>

namespace kv::tests {

std::string PermissionsProjection(const void* AAdresse) {
  std::ifstream maps("/proc/self/maps");
  const auto adresse = reinterpret_cast<std::uintptr_t>(AAdresse);
  for (std::string ligne; std::getline(maps, ligne);) {
    std::istringstream flux(ligne);
    std::uintptr_t debut = 0, fin = 0;
    char tiret = 0;
    std::string permissions;
    flux >> std::hex >> debut >> tiret >> fin >> permissions;
    if (adresse >= debut && adresse < fin) return permissions;
  }
  return "(absent)";
}

bool Projete(const void* AAdresse) {
  const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  void* debut = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(AAdresse) / page * page);
  return ::msync(debut, page, MS_ASYNC) == 0;
}

}  // namespace kv::tests
