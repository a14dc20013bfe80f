#include <windows.h>

#include <chrono>
#include <utility>

#include "plateforme/Evenement.h"

namespace kv::plateforme {
namespace {

static_assert(TEvenement::DelaiInfini == INFINITE, "an infinite wait is the system's own");

HANDLE Poignee(std::intptr_t AValeur) { return reinterpret_cast<HANDLE>(AValeur); }

}  // namespace

std::optional<TEvenement> TEvenement::Creer() noexcept {
  // Automatic reset, not set, unnamed: no other process can reach it.
  const HANDLE evenement = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (evenement == nullptr) return std::nullopt;
  return TEvenement(reinterpret_cast<std::intptr_t>(evenement));
}

TEvenement::~TEvenement() {
  if (FPoignee != Aucune) ::CloseHandle(Poignee(FPoignee));
}

void TEvenement::Signaler() noexcept { ::SetEvent(Poignee(FPoignee)); }

bool TEvenement::Attendre(std::uint32_t ADelaiMs) noexcept {
  using namespace std::chrono;
  if (ADelaiMs == DelaiInfini)
    return ::WaitForSingleObject(Poignee(FPoignee), INFINITE) == WAIT_OBJECT_0;
  // The system counts a delay in clock ticks and may end it a little early:
  // the rest is waited for again, against the same deadline.
  const steady_clock::time_point echeance = steady_clock::now() + milliseconds(ADelaiMs);
  DWORD reste = ADelaiMs;
  for (;;) {
    const DWORD issue = ::WaitForSingleObject(Poignee(FPoignee), reste);
    if (issue != WAIT_TIMEOUT) return issue == WAIT_OBJECT_0;
    const auto manque = ceil<milliseconds>(echeance - steady_clock::now()).count();
    if (manque <= 0) return false;
    reste = static_cast<DWORD>(manque);
  }
}

}  // namespace kv::plateforme
