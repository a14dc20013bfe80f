// Types that InvocateurEvenement refuses at compile time: each REFUS_* case
// must fail to compile with the message its test expects
// (tests/application/CMakeLists.txt); without a case, a correct use compiles.

#include <cstdint>

#include "application/I_GestionGlobaleEvenements.h"
#include "application/NotifFermetureApplication.h"
#include "objets/DescriptionInterface.h"

namespace kv::refus {

class IEvenementsRefus : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{0E0E0E0E-2222-4333-8444-555566667777}");
  virtual void M(std::int32_t AValeur) = 0;

 protected:
  ~IEvenementsRefus() = default;
};
KV_DECRIRE_INTERFACE(IEvenementsRefus, IInterface, KV_METHODE(M, AValeur));

KV_DECLARER_TYPE_METHODE(TNotifRendant, std::int32_t(std::int32_t), AValeur);

#if defined(REFUS_ENTIER)
using TypeRefuse = std::int32_t;
#elif defined(REFUS_INTERFACE)
using TypeRefuse = TRef<IEvenementsRefus>;
#elif defined(REFUS_RESULTAT)
using TypeRefuse = TNotifRendant;
#else
using TypeRefuse = TNotifFermetureApplication;
#endif

[[maybe_unused]] IInvocateurMultiple<TypePtrMethode>& Invocateur(IGestionGlobaleEvenements& AGestion) {
  return InvocateurEvenement<TypeRefuse>(AGestion);
}

}  // namespace kv::refus
