#include <windows.h>

#include <cstring>
#include <string>

#include "plateforme/Texte.h"
#include "plateforme/TexteWindows.h"
#include "plateforme/Thread.h"

// The record a debugger reads (see Thread.h): C linkage keeps its name stable.
extern "C" {
thread_local char kv_nom_thread[64] = {};
}

namespace kv::plateforme {
namespace {

// Not declared by every SDK: kernel32 has had it since Windows 10 1607.
using TypeSetThreadDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);

// The notification debuggers have long read thread names from.
constexpr DWORD ExceptionNomThread = 0x406D1388;

struct TypeInformationNomThread {
  DWORD Type = 0x1000;
  LPCSTR Nom = nullptr;
  DWORD Thread = static_cast<DWORD>(-1);  // the calling thread
  DWORD Drapeaux = 0;
};

// The debugger reads the name on the first chance; this handler then takes
// the exception back, so that the program goes on.
LONG WINAPI AvalerNomThread(EXCEPTION_POINTERS* AException) {
  return AException->ExceptionRecord->ExceptionCode == ExceptionNomThread
             ? EXCEPTION_CONTINUE_EXECUTION
             : EXCEPTION_CONTINUE_SEARCH;
}

// Cut on a character boundary so that the kept part stays valid UTF-8.
std::string Couper(std::string ANom, std::size_t AMaximum) {
  if (ANom.size() <= AMaximum) return ANom;
  std::size_t fin = AMaximum;
  while (fin > 0 && (static_cast<unsigned char>(ANom[fin]) & 0xC0) == 0x80) --fin;
  ANom.resize(fin);
  return ANom;
}

// Every thread is recorded; a description never renames the process here, so
// the main thread is described like the others.
void Enregistrer(const std::string& ANom) {
  const std::string enregistre = Couper(ANom, sizeof kv_nom_thread - 1);
  std::memcpy(kv_nom_thread, enregistre.c_str(), enregistre.size() + 1);
}

}  // namespace

bool DebogueurPresent() { return ::IsDebuggerPresent() != 0; }

void AnnoncerNomThreadAuDebogueur(std::u16string_view ANom) {
  const std::string nom = VersUtf8(ANom);
  Enregistrer(nom);
  if (!::IsDebuggerPresent()) return;
  const PVOID gestionnaire = ::AddVectoredExceptionHandler(1, &AvalerNomThread);
  if (gestionnaire == nullptr) return;
  TypeInformationNomThread information;
  information.Nom = nom.c_str();
  ::RaiseException(ExceptionNomThread, 0, sizeof information / sizeof(ULONG_PTR),
                   reinterpret_cast<const ULONG_PTR*>(&information));
  ::RemoveVectoredExceptionHandler(gestionnaire);
}

std::u16string NomThreadCourant() { return DepuisUtf8(kv_nom_thread); }

TFonctionDescriptionThread TFonctionDescriptionThread::Chercher() {
  TFonctionDescriptionThread fonction;
  if (const HMODULE noyau = ::GetModuleHandleW(L"kernel32.dll")) {
    fonction.FAdresse = reinterpret_cast<void*>(::GetProcAddress(noyau, "SetThreadDescription"));
  }
  return fonction;
}

void TFonctionDescriptionThread::DecrireThreadCourant(std::u16string_view ANom) const {
  if (FAdresse == nullptr) return;
  Enregistrer(VersUtf8(ANom));
  // A refusal leaves the thread described as it was: naming is a courtesy.
  reinterpret_cast<TypeSetThreadDescription>(FAdresse)(::GetCurrentThread(),
                                                       windows::Large(ANom).c_str());
}

}  // namespace kv::plateforme
