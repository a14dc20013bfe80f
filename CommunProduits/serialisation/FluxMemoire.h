#pragma once

// A stream over memory.
//
// Errors: as TFlux (Flux.h); a write that memory cannot take raises
// EWriteError having written nothing.
// Ownership: the stream owns its buffer. The bytes GetOctets and OctetsEnPlace
// show are valid while the stream lives and until the next write, which may
// move them; CopierOctets gives a copy of its own.
// Threads: as TFlux, one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "serialisation/Flux.h"

namespace kv {

// A stream over a byte buffer of its own, which grows as it is written past
// its end. Room added by growing is left unset, not zero-filled: a stream
// holds only bytes written (its position never passes its end), and writing
// past the end is writing the room just added.
class TFluxMemoire : public TFlux {
 public:
  TFluxMemoire() = default;
  // Starts with a copy of AOctets, at position 0.
  explicit TFluxMemoire(std::span<const std::uint8_t> AOctets);

  std::int64_t GetTaille() const override;
  std::int64_t GetPosition() const override;
  void SetPosition(std::int64_t APosition) override;
  void Lire(void* ADestination, std::size_t ANombre) override;
  // Raises EWriteError when memory runs out, having written nothing.
  void Ecrire(const void* ASource, std::size_t ANombre) override;
  const std::uint8_t* OctetsEnPlace(std::size_t ANombre) const override;
  // Raises as Ecrire does.
  std::uint8_t* PlaceEcriture(std::size_t ANombre) override;

  // Everything the stream holds; valid until the next write.
  std::span<const std::uint8_t> GetOctets() const noexcept { return {FOctets.get(), FTaille}; }
  std::vector<std::uint8_t> CopierOctets() const {
    return {GetOctets().begin(), GetOctets().end()};
  }

 private:
  // Room for ACapacite bytes at least, the bytes held kept.
  void Agrandir(std::size_t ACapacite);

  std::unique_ptr<std::uint8_t[]> FOctets;
  std::size_t FTaille = 0;
  std::size_t FCapacite = 0;
  std::size_t FPosition = 0;
};

}  // namespace kv
