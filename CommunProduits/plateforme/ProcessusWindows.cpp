#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "plateforme/Processus.h"
#include "plateforme/TexteWindows.h"

namespace kv::plateforme {
namespace {

using windows::DeLarge;

// The longest path the system handles, in UTF-16 units.
constexpr DWORD LongueurMaxChemin = 32768;

// The file of a loaded module, null for the executable; empty on failure.
std::u16string NomFichierModule(HMODULE AModule) {
  std::wstring tampon(MAX_PATH, L'\0');
  for (;;) {
    const DWORD longueur =
        ::GetModuleFileNameW(AModule, tampon.data(), static_cast<DWORD>(tampon.size()));
    if (longueur == 0) return {};
    // A result that fills the buffer has been cut: try again with more room.
    if (longueur < tampon.size()) return DeLarge({tampon.data(), longueur});
    if (tampon.size() >= LongueurMaxChemin) return {};
    tampon.assign(tampon.size() * 2, L'\0');
  }
}

// The words of the command line, split as every program of this system splits
// its own; the first, the name the program was called by, gives way to the
// executable's path.
std::vector<std::u16string> LireArguments() {
  std::vector<std::u16string> arguments{CheminModuleExecutable()};
  int nombre = 0;
  LPWSTR* mots = ::CommandLineToArgvW(::GetCommandLineW(), &nombre);
  if (mots == nullptr) return arguments;
  try {
    for (int i = 1; i < nombre; ++i) arguments.push_back(DeLarge(mots[i]));
  } catch (...) {
    ::LocalFree(mots);
    throw;
  }
  ::LocalFree(mots);
  return arguments;
}

}  // namespace

std::u16string CheminModuleExecutable() { return NomFichierModule(nullptr); }

const std::vector<std::u16string>& ArgumentsProcessus() {
  // Never freed: late finalisers and static destructors may still ask for it.
  static const auto* const arguments = new std::vector<std::u16string>(LireArguments());
  return *arguments;
}

std::u16string CheminModuleContenant(const void* AAdresse) {
  HMODULE module = nullptr;
  if (AAdresse == nullptr || !::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                       GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                                   static_cast<LPCWSTR>(AAdresse), &module)) {
    return {};
  }
  return NomFichierModule(module);
}

}  // namespace kv::plateforme
