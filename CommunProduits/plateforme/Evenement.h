#pragma once

// An event that one thread waits on and any thread sets: automatic reset,
// created non-signalled. Setting it wakes one wait, or the next one to come;
// a wait that sees it set resets it.
//
// Error rule: nothing raises. Creer answers nothing on failure and leaves the
// reason in the thread's last system error (ErreurSysteme.h), so that the
// caller can build its exception with CreerExceptionSysteme.
// Threads: Signaler from any thread; Attendre from one thread at a time. The
// event must outlive every call made on it.

#include <cstdint>
#include <optional>
#include <utility>

namespace kv::plateforme {

class TEvenement {
 public:
  // A wait that ends only when the event is set (the system's INFINITE).
  static constexpr std::uint32_t DelaiInfini = 0xFFFFFFFFu;

  [[nodiscard]] static std::optional<TEvenement> Creer() noexcept;

  TEvenement(TEvenement&& AAutre) noexcept : FPoignee(std::exchange(AAutre.FPoignee, Aucune)) {}
  TEvenement& operator=(TEvenement&& AAutre) noexcept {
    TEvenement ancien(std::move(*this));
    FPoignee = std::exchange(AAutre.FPoignee, Aucune);
    return *this;
  }
  TEvenement(const TEvenement&) = delete;
  TEvenement& operator=(const TEvenement&) = delete;
  ~TEvenement();

  void Signaler() noexcept;
  // True when the event was set (it is reset again); false when ADelaiMs
  // milliseconds passed first, or when the system refuses the wait (the
  // reason left as above). A signal does not end it early.
  [[nodiscard]] bool Attendre(std::uint32_t ADelaiMs) noexcept;

 private:
  static constexpr std::intptr_t Aucune = -1;  // once moved from

  explicit TEvenement(std::intptr_t APoignee) noexcept : FPoignee(APoignee) {}

  std::intptr_t FPoignee;
};

}  // namespace kv::plateforme
