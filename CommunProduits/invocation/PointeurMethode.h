#pragma once

// Method pointers made at run time for a described method type: calling one
// with the type's arguments packs them into a block (objets/BlocArguments.h)
// and hands the block and its size to a handler. The code is the one the
// compiler made for the type's signature; only a small record holding the
// handler is allocated.
//
// Errors: CreerPointeurMethode raises EInvocateurMultiple for a method type
// that returns a value; the others never raise. A pointer given to
// LibererPointeurMethode or MasqueSseDe must come from CreerPointeurMethode.
// Lifetime: the pointer must not be called once released.

#include <cstdint>

#include "commun/Exception.h"
#include "objets/BlocArguments.h"
#include "objets/InfoType.h"
#include "objets/Methode.h"

namespace kv {

// A multicast that cannot be made: an internal error.
KV_DECLARER_EXCEPTION(EInvocateurMultiple, Exception);

[[nodiscard]] TypePtrMethode CreerPointeurMethode(const TypeGestionnaireBloc& AGestionnaire,
                                                  const TInfoTypeMethode& ATypeMethode);
// Frees what CreerPointeurMethode made and empties AMethode; an empty one is left alone.
void LibererPointeurMethode(TypePtrMethode& AMethode) noexcept;
// Bit k (1 to 3) set when argument position k of the pointer's type is floating point.
std::uint8_t MasqueSseDe(const TypePtrMethode& AMethode) noexcept;

}  // namespace kv
