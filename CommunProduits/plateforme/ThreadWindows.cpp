#include <windows.h>

#include <string>

#include "plateforme/EnregistrementNomThread.h"
#include "plateforme/Texte.h"
#include "plateforme/TexteWindows.h"
#include "plateforme/Thread.h"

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

}  // namespace

bool DebogueurPresent() { return ::IsDebuggerPresent() != 0; }

void AnnoncerNomThreadAuDebogueur(std::u16string_view ANom) {
  const std::string nom = VersUtf8(ANom);
  EnregistrerNomThread(nom);
  if (!::IsDebuggerPresent()) return;
  const PVOID gestionnaire = ::AddVectoredExceptionHandler(1, &AvalerNomThread);
  if (gestionnaire == nullptr) return;
  TypeInformationNomThread information;
  information.Nom = nom.c_str();
  ::RaiseException(ExceptionNomThread, 0, sizeof information / sizeof(ULONG_PTR),
                   reinterpret_cast<const ULONG_PTR*>(&information));
  ::RemoveVectoredExceptionHandler(gestionnaire);
}

TFonctionDescriptionThread TFonctionDescriptionThread::Chercher() {
  TFonctionDescriptionThread fonction;
  if (const HMODULE noyau = ::GetModuleHandleW(L"kernel32.dll")) {
    fonction.FAdresse = reinterpret_cast<void*>(::GetProcAddress(noyau, "SetThreadDescription"));
  }
  return fonction;
}

void TFonctionDescriptionThread::DecrireThreadCourant(std::u16string_view ANom) const {
  if (FAdresse == nullptr) return;
  // Every thread is recorded; a description never renames the process here,
  // so the main thread is described like the others.
  EnregistrerNomThread(VersUtf8(ANom));
  // A refusal leaves the thread described as it was: naming is a courtesy.
  reinterpret_cast<TypeSetThreadDescription>(FAdresse)(::GetCurrentThread(),
                                                       windows::Large(ANom).c_str());
}

}  // namespace kv::plateforme
