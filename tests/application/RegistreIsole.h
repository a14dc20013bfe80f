#pragma once

// The local machine's hive, as this process sees it, moved into a fresh key
// for one test. On POSIX the hives are files that TEnvironnementIsole already
// moves, and this does nothing. On Windows the registry is the system's own:
// HKEY_LOCAL_MACHINE is pointed at a new key under the current user's
// Software\talvane-tests (RegOverridePredefKey, for this process only), and
// the key is deleted with everything written in it when the object goes. The
// current user's hive stays the real one: the shell reads the profile's
// folders from it.
//
// Errors: a key that cannot be made or put in place raises std::runtime_error.
// Threads: one object at a time, made and destroyed on one thread, while no
// other thread uses the registry.

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>
#endif

namespace kv::tests {

#ifdef _WIN32
class TRegistreIsole {
 public:
  TRegistreIsole() {
    static std::atomic<unsigned> compteur = 0;
    FChemin = L"Software\\talvane-tests\\machine-" + std::to_wstring(::GetCurrentProcessId()) +
              L"-" + std::to_wstring(++compteur);
    LSTATUS code =
        ::RegCreateKeyExW(HKEY_CURRENT_USER, FChemin.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, &FCle, nullptr);
    if (code != ERROR_SUCCESS) Echouer("RegCreateKeyExW", code);
    code = ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, FCle);
    if (code != ERROR_SUCCESS) {
      Supprimer();
      Echouer("RegOverridePredefKey", code);
    }
  }
  ~TRegistreIsole() {
    ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    Supprimer();
  }
  TRegistreIsole(const TRegistreIsole&) = delete;
  TRegistreIsole& operator=(const TRegistreIsole&) = delete;

 private:
  [[noreturn]] static void Echouer(const char* AEtape, LSTATUS ACode) {
    throw std::runtime_error(std::string(AEtape) + " a échoué : " + std::to_string(ACode));
  }
  void Supprimer() {
    ::RegCloseKey(FCle);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, FChemin.c_str());
    // The common parent goes once no other run holds a key in it.
    ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\talvane-tests");
  }

  std::wstring FChemin;
  HKEY FCle = nullptr;
};
#else
class TRegistreIsole {};
#endif

}  // namespace kv::tests
