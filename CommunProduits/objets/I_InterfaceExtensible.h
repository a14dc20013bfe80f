#pragma once

// Errors: nothing raises; a refused extension answers false. Ownership: an
// attached extension becomes a part of the object (its counting goes to the
// object) and goes with it, as ObjetInterfacable.h says of extensions.
// Threads: as ObjetInterfacable.h, one thread.

#include "objets/I_AvecConteneur.h"
#include "objets/Interface.h"

namespace kv {

// An object that other objects can extend at run time: an extension answers
// the interface queries of its GUID on the object's behalf.
class IInterfaceExtensible : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{E9500582-8844-43F5-AF12-3923B0E5892D}");

  // Attaches AExtension, which must implement AGuid, as the answer to queries
  // for AGuid. False, and nothing changes, when it does not, when AGuid is
  // already extended, or when the extension already has a container.
  virtual bool AjouterExtension(const TGUID& AGuid, IAvecConteneur* AExtension) noexcept = 0;

 protected:
  ~IInterfaceExtensible() = default;
};

}  // namespace kv
