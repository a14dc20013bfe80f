#pragma once

// The multiple invoker of a method type: its concentrator is a method of that
// type (made by CreerPointeurMethode) whose calls are broadcast to the
// subscribed methods of the same type, each receiving its own copy of the
// arguments taken by value.
//
// Errors: as TObjInvocateurMultiple; constructing raises EInvocateurMultiple
// for a method type that returns a value.
// Lifetime: the concentrator holds no reference to the invoker and must not
// be called once the invoker is gone.

#include <cstdint>

#include "invocation/ObjInvocateurMultiple.h"
#include "objets/InfoType.h"
#include "objets/Methode.h"

namespace kv {

class TObjInvocateurMultiplePtrMethode final : public TObjInvocateurMultiple<TypePtrMethode> {
 public:
  TObjInvocateurMultiplePtrMethode(const TInfoTypeMethode& ATypeMethode,
                                   TypeGestionExceptionInvocationMultiple AGestionException,
                                   TPileInvocationsMultiples* APile, bool ALibererPile);

  TypePtrMethode GetConcentrateur() override { return FConcentrateur; }
  const TInfoTypeMethode& TypeMethode() const noexcept { return FTypeMethode; }

 protected:
  ~TObjInvocateurMultiplePtrMethode() override;

 private:
  // The handler of the concentrator's blocks; the block is used in place, so
  // its size, fixed by the type, is not needed.
  void DiffuserPtrMethode(std::uint64_t* APtrParametres, std::int32_t ATaillePile);

  const TInfoTypeMethode& FTypeMethode;
  TypePtrMethode FConcentrateur;
};

}  // namespace kv
