#pragma once

// The formatter: writes and reads typed values to and from a medium. The
// format (FormatSerialisation.h) chooses which description of an object is
// written; the formatter chooses the encoding.
//
// The rules below hold for the whole serialisation library; its other headers
// refer to them ("as I_Formatter.h") and add their own.
//
// Errors: a stream or formatter that cannot read what is asked raises
// EReadError ("Erreur de lecture du flux : ..."), one that cannot write
// EWriteError ("Erreur d'écriture du flux : ..."), both EInOutError
// (Flux.h); a caller's misuse raises EArgumentInvalide (a null format with an
// object, a negative count or size) or EListError (an index out of range);
// what an object's own description raises passes through unchanged. A write
// that fails leaves in the stream what went before it (a file may also keep
// part of the failed write). A read that fails (a Deserialiser, a list or a
// value read) leaves what it was reading partly read, unless its header
// promises more: safe to release or free, not to be used.
// Ownership: interfaced objects follow objets/ObjetInterfacable.h (a TRef
// keeps its object; one made with automatic freeing goes with its last
// reference, one made without is freed by its owner with Liberer). A formatter
// or a stream passed by reference is borrowed for the call. A raw pointer a
// getter answers (a description's method or parameter, a container's
// sub-container) is borrowed from its owner: valid until the owner is freed or
// replaces that part (a SetNombre..., a Vider, a Deserialiser).
// Threads: nothing here is synchronised, and reference counts are not atomic:
// a formatter, its stream and the objects it writes or reads stay on one
// thread. Reading an object (LireInterface, LireObjet) and asking a class for
// its meta information (ObjetSerialisable.h) use the process's meta-information
// registry, which has no lock of its own: a program that serialises objects on
// several threads holds that registry's lock around them
// (objets/SingletonMetaInfo.h). The format class objects and the call layouts
// hold no state: any thread may use them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "objets/Guid.h"
#include "objets/Interface.h"
#include "objets/Reference.h"

namespace kv {

class IEcrivainValeurs;
class TFlux;
class TObjetInterfacable;
class TCustomFormatSerialisation;

// A format "class": formats are stateless, and a format is passed as the
// address of its one static instance.
using TypeClasseFormatSerialisation = const TCustomFormatSerialisation*;

// What callers rely on: every reading operation returns what the matching
// writing operation wrote, in the same order. Reading anything else (another
// kind of value, or past the end) raises EReadError and never reads outside the
// medium.
class IFormatter : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{C69B3581-A8CD-40B4-A22A-2E1B4DFB30B3}");

  // The stream read from; its size bounds what can still be read.
  virtual TFlux& GetFlux() = 0;

  // The writer of values described by type information; owned by the
  // formatter, valid as long as it is.
  virtual IEcrivainValeurs& GetEcrivainValeurs() = 0;

  virtual void EcrireBooleen(bool AValeur) = 0;
  virtual bool LireBooleen() = 0;
  virtual void EcrireEntier(std::int32_t AValeur) = 0;
  virtual std::int32_t LireEntier() = 0;
  virtual void EcrireOctet(std::uint8_t AValeur) = 0;
  virtual std::uint8_t LireOctet() = 0;
  virtual void EcrireCardinal(std::uint32_t AValeur) = 0;
  virtual std::uint32_t LireCardinal() = 0;
  virtual void EcrireChaine(std::u16string_view AValeur) = 0;
  virtual std::u16string LireChaine() = 0;
  virtual void EcrireGuid(const TGUID& AValeur) = 0;
  virtual TGUID LireGuid() = 0;
  virtual void EcrireTableauEntiers(std::span<const std::int32_t> AValeurs) = 0;
  virtual std::vector<std::int32_t> LireTableauEntiers() = 0;
  // Raw bytes: the reader names the count it expects, which must be the count
  // written.
  virtual void EcrireOctets(const void* ASource, std::size_t ANombre) = 0;
  virtual void LireOctets(void* ADestination, std::size_t ANombre) = 0;
  // ANombre values of ATaille bytes each, placed every APas bytes from
  // ASource (array elements): the same as ANombre EcrireOctets in a row, and
  // read back by as many LireOctets or by one LireSuiteOctets. A formatter
  // may do it faster than one value at a time; the bytes written are the same.
  virtual void EcrireSuiteOctets(const void* ASource, std::size_t ATaille, std::size_t APas,
                                 std::size_t ANombre) {
    const auto* source = static_cast<const std::uint8_t*>(ASource);
    for (std::size_t i = 0; i < ANombre; ++i) EcrireOctets(source + i * APas, ATaille);
  }
  // Reads what ANombre EcrireOctets of ATaille bytes wrote into the places
  // every APas bytes from ADestination, leaving the bytes between them alone.
  // On failure, the values before the faulty one are read and the stream is
  // where that value begins, as with LireOctets one by one.
  virtual void LireSuiteOctets(void* ADestination, std::size_t ATaille, std::size_t APas,
                               std::size_t ANombre) {
    auto* destination = static_cast<std::uint8_t*>(ADestination);
    for (std::size_t i = 0; i < ANombre; ++i) LireOctets(destination + i * APas, ATaille);
  }

  // Named elements, nested; they structure traces.
  virtual void DebutElement(std::u16string_view ANom) = 0;
  virtual void FinElement() = 0;

  // An object written is read back as a new object of the same class, made by
  // the instantiator its class meta information carries, then filled by the
  // format's Deserialiser. Null is written and read as null.
  virtual void EcrireInterface(IInterface* AObjet, TypeClasseFormatSerialisation AFormat) = 0;
  virtual TRef<IInterface> LireInterface(TypeClasseFormatSerialisation AFormat) = 0;
  // Same, for a plain object; the object read belongs to the caller, who frees
  // it (Liberer) unless it frees itself with its last reference.
  virtual void EcrireObjet(TObjetInterfacable* AObjet, TypeClasseFormatSerialisation AFormat) = 0;
  virtual TObjetInterfacable* LireObjet(TypeClasseFormatSerialisation AFormat) = 0;

  // Announces the raw size of the array elements about to be written.
  virtual void AnnoncerTaille(std::int64_t ATaille) = 0;

 protected:
  ~IFormatter() = default;
};

}  // namespace kv
