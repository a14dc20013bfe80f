/*
 * Makes this process's event creation fail with CodeRefusEvenements from now on. On Windows the
 * main module's import address table is walked, and its CreateEventW and CreateEventExW slots are
 * pointed at stubs that set that error and answer null. On Linux a seccomp filter, installed after
 * no_new_privs, makes eventfd2 on x86-64 return EMFILE.
 */
#include "outils/RefusEvenements.h"

#include <stdexcept>

#ifdef _WIN32

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace kv::tests {
namespace {

HANDLE WINAPI CreateEventRefuse(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCWSTR) {
  SetLastError(CodeRefusEvenements);
  return nullptr;
}

HANDLE WINAPI CreateEventExRefuse(LPSECURITY_ATTRIBUTES, LPCWSTR, DWORD, DWORD) {
  SetLastError(CodeRefusEvenements);
  return nullptr;
}

void Remplacer(ULONG_PTR& AEntree, const void* AFonction) {
  DWORD ancienne = 0;
  // The import table's page may be read-only: it is made writable for this one slot, and its old
  // protection is restored afterwards.
  if (!VirtualProtect(&AEntree, sizeof AEntree, PAGE_READWRITE, &ancienne)) {
    throw std::runtime_error("VirtualProtect a échoué sur la table d'importation");
  }
  AEntree = reinterpret_cast<ULONG_PTR>(AFonction);
  VirtualProtect(&AEntree, sizeof AEntree, ancienne, &ancienne);
}

}  // namespace

// The program is linked statically, so every call of the platform layer goes
// through the main module's import table: entries are found by name.
void RefuserEvenementsSysteme() {
  auto* base = reinterpret_cast<std::uint8_t*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& repertoire =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  int remplacees = 0;
  // The descriptor list ends at the first entry whose Name is 0.
  for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + repertoire.VirtualAddress);
       import->Name != 0; ++import) {
    auto* noms = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
    auto* adresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
    // OriginalFirstThunk lists what was imported; FirstThunk, walked in step with it, holds the
    // addresses that calls go through, so only that slot is rewritten.
    for (; noms->u1.AddressOfData != 0; ++noms, ++adresses) {
      // An import by ordinal has no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(noms->u1.Ordinal)) continue;
      const char* nom = reinterpret_cast<const char*>(
          reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + noms->u1.AddressOfData)->Name);
      if (std::strcmp(nom, "CreateEventW") == 0) {
        Remplacer(adresses->u1.Function, reinterpret_cast<const void*>(&CreateEventRefuse));
        ++remplacees;
      } else if (std::strcmp(nom, "CreateEventExW") == 0) {
        Remplacer(adresses->u1.Function, reinterpret_cast<const void*>(&CreateEventExRefuse));
        ++remplacees;
      }
    }
  }
  // With no slot replaced, no event would be refused, so this is raised rather than left silent.
  if (remplacees == 0) throw std::runtime_error("le programme n'importe aucun CreateEvent");
}

}  // namespace kv::tests

#else

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <iterator>

namespace kv::tests {

void RefuserEvenementsSysteme() {
  sock_filter filtre[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_eventfd2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EMFILE & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  static_assert(EMFILE == CodeRefusEvenements);
  sock_fprog programme{static_cast<unsigned short>(std::size(filtre)), filtre};
  // no_new_privs lets an unprivileged process install a filter; the filter applies to the calling
  // thread, and threads and processes it creates afterwards inherit it.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programme) != 0) {
    throw std::runtime_error("filtre seccomp refusé");
  }
}

}  // namespace kv::tests

#endif
