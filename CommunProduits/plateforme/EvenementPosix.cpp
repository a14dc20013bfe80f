#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <utility>

#include "plateforme/Evenement.h"

namespace kv::plateforme {
namespace {

int Descripteur(std::intptr_t APoignee) { return static_cast<int>(APoignee); }

// Takes the counter's value, which resets the event; false when it was not set.
bool Consommer(int ADescripteur) noexcept {
  eventfd_t valeur;
  return eventfd_read(ADescripteur, &valeur) == 0;
}

}  // namespace

std::optional<TEvenement> TEvenement::Creer() noexcept {
  const int descripteur = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (descripteur < 0) return std::nullopt;
  return TEvenement(descripteur);
}

TEvenement::~TEvenement() {
  if (FPoignee != Aucune) close(Descripteur(FPoignee));
}

void TEvenement::Signaler() noexcept {
  // Only an overflow of the counter can fail (EAGAIN), and then it is set already.
  eventfd_write(Descripteur(FPoignee), 1);
}

bool TEvenement::Attendre(std::uint32_t ADelaiMs) noexcept {
  using namespace std::chrono;
  const int descripteur = Descripteur(FPoignee);
  const bool infini = ADelaiMs == DelaiInfini;
  const steady_clock::time_point echeance = steady_clock::now() + milliseconds(ADelaiMs);
  for (;;) {
    // Another waiter may have taken the value between poll and read.
    if (Consommer(descripteur)) return true;
    // Rounded up, so that the wait never ends before its delay.
    std::int64_t reste = infini ? -1 : ceil<milliseconds>(echeance - steady_clock::now()).count();
    if (!infini && reste <= 0) return false;
    if (reste > INT_MAX) reste = INT_MAX;  // the rest on the next turn
    pollfd attente{descripteur, POLLIN, 0};
    // A signal (EINTR) or a value taken by another waiter goes round again,
    // against the same deadline; any other failure would go round for ever.
    const int pret = poll(&attente, 1, static_cast<int>(reste));
    if ((pret < 0 && errno != EINTR) || (pret > 0 && (attente.revents & POLLNVAL))) return false;
  }
}

}  // namespace kv::plateforme
