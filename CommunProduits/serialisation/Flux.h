#pragma once

// Streams of bytes that formatters write to and read from.
//
// Errors: EReadError and EWriteError below, EArgumentInvalide for a position
// outside the stream; each operation says what a failure leaves.
// Ownership: a stream is a plain object, not counted, owned by whoever made
// it; a formatter borrows it, and it must outlive the formatter.
// Threads: nothing is synchronised; one thread at a time. The rules the rest
// of the library shares are in I_Formatter.h.

#include <cstddef>
#include <cstdint>

#include "commun/Exception.h"

namespace kv {

// A stream, or a formatter reading one, cannot give what is asked: the bytes
// end too soon, or they are not what the reader expects. Messages begin with
// "Erreur de lecture du flux : ".
KV_DECLARER_EXCEPTION(EReadError, EInOutError);
// A stream, or a formatter writing one, cannot take what it is given. Messages
// begin with "Erreur d'écriture du flux : ".
KV_DECLARER_EXCEPTION(EWriteError, EInOutError);

// A sequence of bytes with a position. Reading past the end raises instead of
// answering fewer bytes: a reader never sees a value cut short.
class TFlux {
 public:
  virtual ~TFlux() = default;

  // Size in bytes of everything the stream holds.
  virtual std::int64_t GetTaille() const = 0;
  virtual std::int64_t GetPosition() const = 0;
  // Raises EArgumentInvalide for a position outside [0, size].
  virtual void SetPosition(std::int64_t APosition) = 0;

  // Copies ANombre bytes from the position on; raises EReadError, having read
  // nothing, when fewer remain.
  virtual void Lire(void* ADestination, std::size_t ANombre) = 0;
  // Writes ANombre bytes at the position, growing the stream as needed; raises
  // EWriteError when the medium refuses them.
  virtual void Ecrire(const void* ASource, std::size_t ANombre) = 0;

  // For readers and writers of long runs of records, which then skip a copy
  // through a buffer of their own. Streams without memory of their own answer
  // nullptr, and the caller uses Lire or Ecrire.
  //
  // The ANombre bytes from the position on, read in place: valid until the
  // next write, the position left where it is (the reader moves it with
  // SetPosition). nullptr also when fewer bytes remain.
  virtual const std::uint8_t* OctetsEnPlace(std::size_t ANombre) const;
  // Room for ANombre bytes (at least one) written at the position, which moves past them;
  // the caller fills all of them before any other call to the stream. Raises
  // as Ecrire does, having changed nothing.
  virtual std::uint8_t* PlaceEcriture(std::size_t ANombre);

  // Bytes left between the position and the end; never negative.
  std::int64_t Restant() const {
    const std::int64_t restant = GetTaille() - GetPosition();
    return restant > 0 ? restant : 0;
  }

 protected:
  // The checks every stream makes, with their messages: SetPosition's
  // (EArgumentInvalide) and Lire's (EReadError).
  void VerifierPosition(std::int64_t APosition) const;
  void VerifierLecture(std::size_t ANombre) const;
};

}  // namespace kv
