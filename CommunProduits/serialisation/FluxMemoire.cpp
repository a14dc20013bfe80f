/*
 * Keeps a stream's bytes in one heap block, with FTaille bytes held out of FCapacite allocated and
 * FPosition never past FTaille. Ecrire goes through PlaceEcriture, which grows the block first and
 * only then moves size and position, so a write that memory refuses leaves the stream as it was.
 * Reads copy from the block, or show it in place through OctetsEnPlace.
 */
#include "serialisation/FluxMemoire.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace kv {
namespace {

// A stream is written in many small records: room for a few hundred bytes at
// once spares the first reallocations.
constexpr std::size_t CapaciteInitiale = 256;
// Sizes stay within std::ptrdiff_t, so pointer offsets into the block and the std::int64_t sizes
// GetTaille answers can hold them.
constexpr std::size_t TailleMaximale = std::numeric_limits<std::ptrdiff_t>::max();

}  // namespace

TFluxMemoire::TFluxMemoire(std::span<const std::uint8_t> AOctets)
    : FOctets(std::make_unique_for_overwrite<std::uint8_t[]>(AOctets.size())),
      FTaille(AOctets.size()),
      FCapacite(AOctets.size()) {
  if (FTaille > 0) std::memcpy(FOctets.get(), AOctets.data(), FTaille);
}

std::int64_t TFluxMemoire::GetTaille() const { return static_cast<std::int64_t>(FTaille); }

std::int64_t TFluxMemoire::GetPosition() const { return static_cast<std::int64_t>(FPosition); }

void TFluxMemoire::SetPosition(std::int64_t APosition) {
  VerifierPosition(APosition);
  FPosition = static_cast<std::size_t>(APosition);
}

void TFluxMemoire::Lire(void* ADestination, std::size_t ANombre) {
  VerifierLecture(ANombre);
  if (ANombre == 0) return;
  std::memcpy(ADestination, FOctets.get() + FPosition, ANombre);
  FPosition += ANombre;
}

void TFluxMemoire::Ecrire(const void* ASource, std::size_t ANombre) {
  if (ANombre == 0) return;
  std::memcpy(PlaceEcriture(ANombre), ASource, ANombre);
}

const std::uint8_t* TFluxMemoire::OctetsEnPlace(std::size_t ANombre) const {
  // FPosition never passes FTaille, so the min only keeps the subtraction from wrapping; with 10
  // bytes held, position 7 and 4 asked, 3 remain and the answer is nullptr.
  if (ANombre > FTaille - std::min(FPosition, FTaille)) return nullptr;
  return FOctets.get() + FPosition;
}

std::uint8_t* TFluxMemoire::PlaceEcriture(std::size_t ANombre) {
  // A subtraction, so the sum below is formed only once it cannot pass TailleMaximale.
  if (ANombre > TailleMaximale - FPosition) {
    throw EWriteError(u"Erreur d'écriture du flux : le flux en mémoire ne peut grandir autant.");
  }
  const std::size_t fin = FPosition + ANombre;
  if (fin > FCapacite) {
    // The first growth takes at least 256 bytes, and later ones double. An empty stream written 10
    // bytes gets max(10, 256, 0) = 256; one of capacity 256 written up to 300 gets 512.
    Agrandir(std::max({fin, CapaciteInitiale, std::min(2 * FCapacite, TailleMaximale)}));
  }
  FTaille = std::max(FTaille, fin);
  std::uint8_t* place = FOctets.get() + FPosition;
  FPosition = fin;
  return place;
}

void TFluxMemoire::Agrandir(std::size_t ACapacite) {
  std::unique_ptr<std::uint8_t[]> octets;
  try {
    // For overwrite: the new room is written before it is read.
    octets = std::make_unique_for_overwrite<std::uint8_t[]>(ACapacite);
  } catch (const std::bad_alloc&) {
    throw EWriteError(u"Erreur d'écriture du flux : mémoire insuffisante.");
  }
  if (FTaille > 0) std::memcpy(octets.get(), FOctets.get(), FTaille);
  FOctets = std::move(octets);
  FCapacite = ACapacite;
}

}  // namespace kv
