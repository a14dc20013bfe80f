#include <windows.h>

#include <utility>

#include "plateforme/Evenement.h"

namespace kv::plateforme {
namespace {

constexpr std::intptr_t Aucune = -1;

static_assert(TEvenement::DelaiInfini == INFINITE, "an infinite wait is the system's own");

HANDLE Poignee(std::intptr_t AValeur) { return reinterpret_cast<HANDLE>(AValeur); }

}  // namespace

std::optional<TEvenement> TEvenement::Creer() noexcept {
  // Automatic reset, not set, unnamed: no other process can reach it.
  const HANDLE evenement = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (evenement == nullptr) return std::nullopt;
  return TEvenement(reinterpret_cast<std::intptr_t>(evenement));
}

TEvenement::TEvenement(TEvenement&& AAutre) noexcept
    : FPoignee(std::exchange(AAutre.FPoignee, Aucune)) {}

TEvenement& TEvenement::operator=(TEvenement&& AAutre) noexcept {
  TEvenement ancien(std::move(*this));
  FPoignee = std::exchange(AAutre.FPoignee, Aucune);
  return *this;
}

TEvenement::~TEvenement() {
  if (FPoignee != Aucune) ::CloseHandle(Poignee(FPoignee));
}

void TEvenement::Signaler() noexcept { ::SetEvent(Poignee(FPoignee)); }

bool TEvenement::Attendre(std::uint32_t ADelaiMs) noexcept {
  // The system's wait is not cut short by anything but the event, and resets it.
  return ::WaitForSingleObject(Poignee(FPoignee), ADelaiMs) == WAIT_OBJECT_0;
}

}  // namespace kv::plateforme
