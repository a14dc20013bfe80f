#pragma once

// The process-wide place where notifications of general interest are
// published and subscribed to: one multiple invoker per notification type.
//
// Errors: InvocateurEvenement raises what GetInvocateur raises
// (GestionnaireInvocateursMultiples.h); a publication raises what its
// subscribers raise, as the service's policy says
// (ImplGestionGlobaleEvenements.h).
// Threads: the main thread only, like the extension dictionary that holds the
// service. Lifetime: the manager belongs to the service; hold neither it nor
// an invoker beyond the service's life.

#include "invocation/GestionnaireInvocateursMultiples.h"
#include "invocation/I_InvocateurMultiple.h"
#include "objets/DescriptionMethode.h"
#include "objets/DescriptionType.h"
#include "objets/GuidsServices.h"
#include "objets/Interface.h"
#include "objets/Methode.h"

namespace kv {

class IGestionGlobaleEvenements : public IInterface {
 public:
  static constexpr TGUID IID = GUID_IGestionGlobaleEvenements;

  virtual TGestionnaireInvocateursMultiples& GetGestionnaireInvocateurs() = 0;

 protected:
  ~IGestionGlobaleEvenements() = default;
};

// The invoker of the described method type AMethode: subscribe with
// Abonner(EnPtrMethode(methode), ...); publish by calling
// DepuisPtrMethode<AMethode>(GetConcentrateur()). Any other type, or a
// method type with a result, does not compile.
template <class AMethode>
IInvocateurMultiple<TypePtrMethode>& InvocateurEvenement(IGestionGlobaleEvenements& AGestion) {
  static_assert(detail::EstTypeMethodeDecrit<AMethode>,
                "InvocateurEvenement : le type doit être un type méthode déclaré avec "
                "KV_DECLARER_TYPE_METHODE (une interface se diffuse par son propre invocateur)");
  static_assert(!detail::EstTypeMethodeDecrit<AMethode> || detail::EstProcedure<AMethode>,
                "InvocateurEvenement : le type méthode rend une valeur ; seule une procédure peut "
                "être diffusée");
  // The manager keeps the invoker as long as the service lives.
  return *CommeInvocateurMultiple<TypePtrMethode>(
      AGestion.GetGestionnaireInvocateurs().GetInvocateur(InfoTypeDe<AMethode>()));
}

}  // namespace kv
