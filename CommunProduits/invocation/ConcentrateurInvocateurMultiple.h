#pragma once

// The concentrator of an interface invoker: the three IInterface methods are
// answered as by any concentrator (counting goes to the invoker it is
// attached to), every other call is broadcast by the invoker to its
// subscribers. Their results are dropped: a method with a result gives the
// caller its type's zero value (0, false, an empty string or reference).
//
// Errors: a call raises what the invoker's broadcast raises.
// Lifetime: made and freed by its invoker, which it does not count.

#include <cstdint>

#include "invocation/ConcentrateurDInterface.h"

namespace kv {

class TObjInvocateurMultipleInterface;

class TConcentrateurInvocateurMultiple final : public TConcentrateurDInterface {
 public:
  explicit TConcentrateurInvocateurMultiple(TObjInvocateurMultipleInterface& AInvocateur) noexcept
      : TConcentrateurDInterface(false), FInvocateur(AInvocateur) {}

  void TraiterAppel(std::int32_t AIndiceMethode, void* APtrPile) override;

 protected:
  ~TConcentrateurInvocateurMultiple() override = default;

 private:
  TObjInvocateurMultipleInterface& FInvocateur;
};

}  // namespace kv
