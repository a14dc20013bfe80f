#include "serialisation/FluxMemoire.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace kv {
namespace {

constexpr std::size_t CapaciteInitiale = 256;

}  // namespace

TFluxMemoire::TFluxMemoire(std::span<const std::uint8_t> AOctets)
    : FOctets(AOctets.begin(), AOctets.end()) {}

std::int64_t TFluxMemoire::GetTaille() const { return static_cast<std::int64_t>(FOctets.size()); }

std::int64_t TFluxMemoire::GetPosition() const { return static_cast<std::int64_t>(FPosition); }

void TFluxMemoire::SetPosition(std::int64_t APosition) {
  VerifierPosition(APosition);
  FPosition = static_cast<std::size_t>(APosition);
}

void TFluxMemoire::Lire(void* ADestination, std::size_t ANombre) {
  VerifierLecture(ANombre);
  if (ANombre == 0) return;
  std::memcpy(ADestination, FOctets.data() + FPosition, ANombre);
  FPosition += ANombre;
}

void TFluxMemoire::Ecrire(const void* ASource, std::size_t ANombre) {
  if (ANombre == 0) return;
  std::memcpy(PlaceEcriture(ANombre), ASource, ANombre);
}

const std::uint8_t* TFluxMemoire::OctetsEnPlace(std::size_t ANombre) const {
  if (ANombre > FOctets.size() - std::min(FPosition, FOctets.size())) return nullptr;
  return FOctets.data() + FPosition;
}

std::uint8_t* TFluxMemoire::PlaceEcriture(std::size_t ANombre) {
  if (ANombre > FOctets.max_size() - FPosition) {
    throw EWriteError(u"Erreur d'écriture du flux : le flux en mémoire ne peut grandir autant.");
  }
  const std::size_t fin = FPosition + ANombre;
  if (fin > FOctets.size()) {
    try {
      // A stream is written in many small records: room for a few hundred
      // bytes at once spares the first reallocations.
      if (FOctets.capacity() < CapaciteInitiale) FOctets.reserve(std::max(fin, CapaciteInitiale));
      FOctets.resize(fin);
    } catch (const std::bad_alloc&) {
      throw EWriteError(u"Erreur d'écriture du flux : mémoire insuffisante.");
    } catch (const std::length_error&) {
      throw EWriteError(u"Erreur d'écriture du flux : le flux en mémoire ne peut grandir autant.");
    }
  }
  std::uint8_t* place = FOctets.data() + FPosition;
  FPosition = fin;
  return place;
}

}  // namespace kv
