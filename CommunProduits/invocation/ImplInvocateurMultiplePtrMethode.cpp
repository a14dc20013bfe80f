/*
 * Builds a multicast for a method type. The constructor gets a concentrator from
 * CreerPointeurMethode whose block handler is DiffuserPtrMethode bound to this invoker, and the
 * destructor releases it. Each call through the concentrator hands its parameter block to
 * Diffuser, which wraps the subscriber list in a TInvocationMultiplePtrMethode.
 */
#include "invocation/ImplInvocateurMultiplePtrMethode.h"

#include <utility>

#include "invocation/InvocationMultiplePtrMethode.h"
#include "invocation/PointeurMethode.h"

namespace kv {

TObjInvocateurMultiplePtrMethode::TObjInvocateurMultiplePtrMethode(
    const TInfoTypeMethode& ATypeMethode, TypeGestionExceptionInvocationMultiple AGestionException,
    TPileInvocationsMultiples* APile, bool ALibererPile)
    : TObjInvocateurMultiple(AGestionException, APile, ALibererPile),
      FTypeMethode(ATypeMethode),
      FConcentrateur(CreerPointeurMethode(
          TypeGestionnaireBloc::De<&TObjInvocateurMultiplePtrMethode::DiffuserPtrMethode>(this),
          ATypeMethode)) {}

TObjInvocateurMultiplePtrMethode::~TObjInvocateurMultiplePtrMethode() {
  LibererPointeurMethode(FConcentrateur);
}

void TObjInvocateurMultiplePtrMethode::DiffuserPtrMethode(std::uint64_t* APtrParametres,
                                                          std::int32_t /*ATaillePile*/) {
  Diffuser([&](TypeListeAbonnes AAbonnes, TypePtrException APtrException) {
    // The block is passed by pointer and used in place for the broadcast, together with the method
    // type's Redistribuer.
    return new TInvocationMultiplePtrMethode(std::move(AAbonnes), APtrParametres, APtrException,
                                             FTypeMethode.Redistribuer);
  });
}

}  // namespace kv
