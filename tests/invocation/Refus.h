#pragma once

// An interface that a concentrator must refuse, under either convention: the
// message it raises, and what that message must say.

#include <gtest/gtest.h>

#include <string>

#include "InterfacesSondes.h"

namespace kv::test {

// A result in XMM0: neither convention's concentrator can return it.
class IResDouble : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{8A0F3C21-6D57-4E19-B2A4-7C3E1F905D71}");
  virtual double Lire() = 0;

 protected:
  ~IResDouble() = default;
};
KV_DECRIRE_INTERFACE(IResDouble, IInterface, KV_METHODE(Lire));

// The message GenererInterface raises for I under AConvention, having
// checked that nothing was kept; "(accepté)" when it did not raise.
template <class I>
std::string MessageRefus(TypeConventionAppel AConvention = ConventionHote) {
  TRef<TConcentrateurSonde> concentrateur = Nouveau<TConcentrateurSonde>(true, AConvention);
  try {
    concentrateur->GenererInterface(InfoServiceInvocableDe<I>(), typeid(I));
  } catch (const EInterfaceNonGenerable& e) {
    EXPECT_FALSE(concentrateur->GetTableauCodes()) << "a refused interface keeps no code";
    EXPECT_FALSE(concentrateur->InterfaceGeneree()) << "a refused interface hands nothing out";
    return std::string(e.Message().begin(), e.Message().end());
  }
  return "(accepté)";
}

// A refusal is an internal error naming the interface, the method Lire and
// the reason.
inline void VerifierRefus(const char* ANom, const std::string& AMessage, const char* AInterface,
                          const char* ARaison) {
  EXPECT_EQ(AMessage.rfind("Erreur interne", 0), 0u) << ANom << ": " << AMessage;
  EXPECT_NE(AMessage.find(AInterface), std::string::npos)
      << ANom << ": names the interface: " << AMessage;
  EXPECT_NE(AMessage.find("Lire"), std::string::npos) << ANom << ": names the method";
  EXPECT_NE(AMessage.find(ARaison), std::string::npos) << ANom << ": the reason: " << AMessage;
}

}  // namespace kv::test
