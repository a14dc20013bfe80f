#include "invocation/InvocateurMultiple.h"

#include <string>

#include "invocation/ImplInvocateurMultiplePtrMethode.h"
#include "invocation/PointeurMethode.h"

namespace kv {

TRef<IInterface> TInvocateurMultiple::CreerInvocateur(
    const TInfoType& ATypeInfo, TypeGestionExceptionInvocationMultiple AGestionException,
    TPileInvocationsMultiples* APile, bool ALibererPile) {
  if (const auto* methode = ATypeInfo.Comme<TInfoTypeMethode>()) {
    // Refused before anything is made.
    if (methode->TypeResultat()) {
      throw EInvocateurMultiple(u"Erreur interne : le type méthode " +
                                std::u16string(methode->Nom) +
                                u" rend une valeur ; seule une procédure peut être diffusée.");
    }
    auto* invocateur = Construire<TObjInvocateurMultiplePtrMethode>(*methode, AGestionException,
                                                                    APile, ALibererPile);
    return TRef<IInterface>(static_cast<IInvocateurMultiple<TypePtrMethode>*>(invocateur));
  }
  if (const auto* interface = ATypeInfo.Comme<TInfoTypeInterface>()) {
    throw EInvocateurMultiple(u"Erreur interne : l'invocateur multiple de l'interface " +
                              std::u16string(interface->Nom) +
                              u" n'est pas encore disponible dans ce programme.");
  }
  return nullptr;
}

}  // namespace kv
