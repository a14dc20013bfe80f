/*
 * Builds method pointers at run time: each one pairs a heap record, which starts with the handler,
 * with the type's CodeConcentrateur. The pointer's object is the record's address, so freeing the
 * pointer and reading its mask get the record back by casting that object.
 */
#include "invocation/PointeurMethode.h"

#include <string>

namespace kv {
namespace {

struct TypePointeurMethodeCree {
  TypeGestionnaireBloc Gestionnaire;  // first: the object of the method pointer points at it
  const TInfoTypeMethode* Type;
};
// Standard layout puts Gestionnaire at offset 0, so the cast in Enregistrement lands on the whole
// record.
static_assert(std::is_standard_layout_v<TypePointeurMethodeCree>);

const TypePointeurMethodeCree* Enregistrement(const TypePtrMethode& AMethode) noexcept {
  return reinterpret_cast<const TypePointeurMethodeCree*>(AMethode.Objet());
}

}  // namespace

TypePtrMethode CreerPointeurMethode(const TypeGestionnaireBloc& AGestionnaire,
                                    const TInfoTypeMethode& ATypeMethode) {
  if (!ATypeMethode.CodeConcentrateur) {
    throw EInvocateurMultiple(u"Erreur interne : le type méthode " +
                              std::u16string(ATypeMethode.Nom) +
                              u" rend une valeur ; seule une procédure peut être diffusée.");
  }
  auto* enregistrement = new TypePointeurMethodeCree{AGestionnaire, &ATypeMethode};
  return {static_cast<void*>(&enregistrement->Gestionnaire), ATypeMethode.CodeConcentrateur};
}

void LibererPointeurMethode(TypePtrMethode& AMethode) noexcept {
  delete Enregistrement(AMethode);
  AMethode = {};
}

std::uint8_t MasqueSseDe(const TypePtrMethode& AMethode) noexcept {
  return Enregistrement(AMethode)->Type->MasqueSse;
}

}  // namespace kv
