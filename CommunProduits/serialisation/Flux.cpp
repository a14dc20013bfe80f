/*
 * Default bodies shared by every stream: no memory of their own, so formatters fall back to Lire
 * and Ecrire; and the two checks that raise with the library's messages.
 */
#include "serialisation/Flux.h"

#include "commun/Format.h"

namespace kv {

const std::uint8_t* TFlux::OctetsEnPlace(std::size_t) const { return nullptr; }

std::uint8_t* TFlux::PlaceEcriture(std::size_t) { return nullptr; }

void TFlux::VerifierPosition(std::int64_t APosition) const {
  if (APosition < 0 || APosition > GetTaille()) {
    throw EArgumentInvalide(
        Formater(u"Position %0:d hors du flux de %1:d octets.",
                 {static_cast<long long>(APosition), static_cast<long long>(GetTaille())}));
  }
}

void TFlux::VerifierLecture(std::size_t ANombre) const {
  // Restant is never negative, so widening it to unsigned is exact; a request for 0 bytes always
  // passes, even at the end.
  if (ANombre > static_cast<std::uint64_t>(Restant())) {
    throw EReadError(
        Formater(u"Erreur de lecture du flux : %0:u octets demandés, %1:d restants.",
                 {static_cast<unsigned long long>(ANombre), static_cast<long long>(Restant())}));
  }
}

}  // namespace kv
