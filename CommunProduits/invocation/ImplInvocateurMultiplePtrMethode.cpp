#include "invocation/ImplInvocateurMultiplePtrMethode.h"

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
                                                          std::int32_t ATaillePile) {
  Diffuser([&](const TypePtrMethode& AAbonne, TypePtrException APtrException) {
    return new TInvocationMultiplePtrMethode(FConcentrateur, AAbonne, APtrParametres, ATaillePile,
                                             APtrException, FTypeMethode.Redistribuer);
  });
}

}  // namespace kv
