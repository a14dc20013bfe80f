#include <windows.h>

#include <cstring>

#include "plateforme/MemoireExecutable.h"

namespace kv::plateforme {

// The heap itself: its blocks are readable, writable and executable at once,
// which is the system's own private executable heap (see MemoireExecutable.h).
struct TTasExecutable {
  HANDLE Tas;
};

namespace {

// Far beyond any generated code; keeps a size near the top of the address
// space from wrapping in the heap's own arithmetic.
constexpr std::size_t TailleMaxBloc = std::size_t{1} << 40;

// A block of the heap starts where HeapAlloc put it and HeapSize knows it.
bool EstBloc(const TTasExecutable& ATas, const void* ABloc) noexcept {
  if (ABloc == nullptr) return false;
  bool trouve = false;
  if (!::HeapLock(ATas.Tas)) return false;
  PROCESS_HEAP_ENTRY entree{};
  while (!trouve && ::HeapWalk(ATas.Tas, &entree)) {
    trouve = (entree.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0 && entree.lpData == ABloc;
  }
  ::HeapUnlock(ATas.Tas);
  return trouve;
}

}  // namespace

TTasExecutable* CreerTasExecutable() noexcept {
  const HANDLE tas = ::HeapCreate(HEAP_CREATE_ENABLE_EXECUTE, 0, 0);
  if (tas == nullptr) return nullptr;
  auto* resultat = static_cast<TTasExecutable*>(::HeapAlloc(tas, 0, sizeof(TTasExecutable)));
  if (resultat == nullptr) {
    ::HeapDestroy(tas);
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  resultat->Tas = tas;
  return resultat;
}

void* AllouerBlocExecutable(TTasExecutable& ATas, std::size_t ATaille) noexcept {
  if (ATaille == 0 || ATaille > TailleMaxBloc) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The heap's blocks are aligned on 16 bytes on x64.
  void* bloc = ::HeapAlloc(ATas.Tas, HEAP_ZERO_MEMORY, ATaille);
  if (bloc == nullptr) ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return bloc;
}

bool LibererBlocExecutable(TTasExecutable& ATas, void* ABloc) noexcept {
  // An address that is not a block would corrupt the heap: looked up first.
  if (ABloc == &ATas || !EstBloc(ATas, ABloc)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return ::HeapFree(ATas.Tas, 0, ABloc) != 0;
}

bool DetruireTasExecutable(TTasExecutable* ATas) noexcept {
  // The record lives in the heap it describes, and goes with it.
  return ::HeapDestroy(ATas->Tas) != 0;
}

bool EcrireCodeExecutable(void* ADestination, const void* ASource, std::size_t ATaille) noexcept {
  if (ATaille == 0) return true;
  std::memcpy(ADestination, ASource, ATaille);
  // Other processors may hold the old instructions.
  return ::FlushInstructionCache(::GetCurrentProcess(), ADestination, ATaille) != 0;
}

}  // namespace kv::plateforme
