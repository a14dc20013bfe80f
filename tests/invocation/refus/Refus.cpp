// Uses of the concentrator that refuse at compile time: each REFUS_* case
// must fail to compile with the message its test expects
// (tests/invocation/CMakeLists.txt); without a case, the correct uses compile.

#include <cstdint>

#include "invocation/ConcentrateurDInterface.h"

namespace kv::refus {

class IGeneree : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{0E0E0E0E-4444-4555-8666-777788889999}");
  virtual std::int32_t Valeur() = 0;

 protected:
  ~IGeneree() = default;
};

struct TSansInterface {};

void Utiliser(TConcentrateurDInterface& AConcentrateur) {
#if defined(REFUS_CLASSE)
  (void)AConcentrateur.InterfaceGeneree<TSansInterface>();
#elif defined(REFUS_OBJET)
  (void)AConcentrateur.InterfaceGeneree<TConcentrateurDInterface>();
#else
  (void)AConcentrateur.InterfaceGeneree<IGeneree>();
  (void)AConcentrateur.InterfaceGeneree<IInterface>();
#endif
}

}  // namespace kv::refus
