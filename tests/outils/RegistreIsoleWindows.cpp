#include <windows.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>

#include "outils/RegistreIsole.h"
#include "plateforme/Texte.h"
#include "plateforme/TexteWindows.h"

namespace kv::tests {
namespace {

constexpr const char* Variable = "KV_TESTS_REGISTRE";

std::string Utf8(const std::wstring& ATexte) {
  return plateforme::VersUtf8(plateforme::windows::DeLarge(ATexte));
}

// A key of this process's own, unique among the runs that may share the
// prefix.
std::wstring NouvelleCle() {
  static std::atomic<unsigned> compteur = 0;
  return L"Software\\talvane-tests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(++compteur) + L"-" + std::to_wstring(GetTickCount64());
}

HKEY Creer(const std::wstring& AChemin, DWORD AOptions) {
  HKEY cle = nullptr;
  const LSTATUS code = RegCreateKeyExW(HKEY_CURRENT_USER, AChemin.c_str(), 0, nullptr, AOptions,
                                       KEY_ALL_ACCESS, nullptr, &cle, nullptr);
  if (code != ERROR_SUCCESS) {
    throw std::runtime_error("RegCreateKeyExW(" + Utf8(AChemin) + ") : " + std::to_string(code));
  }
  return cle;
}

// The system keeps its own copy of the handle.
void Rediriger(HKEY ARacine, HKEY ACle) {
  const LSTATUS code = RegOverridePredefKey(ARacine, ACle);
  RegCloseKey(ACle);
  if (code != ERROR_SUCCESS) {
    throw std::runtime_error("RegOverridePredefKey : " + std::to_string(code));
  }
}

// Both hives to the two keys below ACle, which the real HKEY_CURRENT_USER
// holds: it is opened before its own redirection.
void RedirigerVers(const std::wstring& ACle) {
  const HKEY machine = Creer(ACle + L"\\machine", REG_OPTION_NON_VOLATILE);
  const HKEY utilisateur = Creer(ACle + L"\\utilisateur", REG_OPTION_NON_VOLATILE);
  Rediriger(HKEY_LOCAL_MACHINE, machine);
  Rediriger(HKEY_CURRENT_USER, utilisateur);
}

void Retablir() {
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
}

}  // namespace

TRegistreIsole::TRegistreIsole() : FCle(NouvelleCle()), FVariable(Variable, Utf8(FCle)) {
  try {
    RedirigerVers(FCle);
  } catch (...) {
    Retablir();
    RegDeleteTreeW(HKEY_CURRENT_USER, FCle.c_str());
    throw;
  }
}

TRegistreIsole::~TRegistreIsole() {
  Retablir();
  RegDeleteTreeW(HKEY_CURRENT_USER, FCle.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, FCle.c_str());
}

void TRegistreIsole::MachineSansCreation() {
  // Created through the real hive: the current user's is redirected now.
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  const HKEY passagere = Creer(FCle + L"\\volatile", REG_OPTION_VOLATILE);
  const HKEY utilisateur = Creer(FCle + L"\\utilisateur", REG_OPTION_NON_VOLATILE);
  Rediriger(HKEY_LOCAL_MACHINE, passagere);
  Rediriger(HKEY_CURRENT_USER, utilisateur);
}

void SuivreRegistreIsole() {
  const std::optional<std::string> cle = LireVariable(Variable);
  if (!cle || cle->empty()) return;
  RedirigerVers(plateforme::windows::Large(plateforme::DepuisUtf8(*cle)));
}

}  // namespace kv::tests
