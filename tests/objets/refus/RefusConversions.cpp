// Conversions that would hand out a value under a type it does not have: each
// REFUS_* case must fail to compile with the message its test expects
// (tests/objets/CMakeLists.txt); without a case, the correct uses compile.

#include <cstdint>

#include "objets/DescriptionMethode.h"
#include "objets/DictionnaireExtensions.h"
#include "objets/Methode.h"
#include "objets/ObjetInterfacable.h"
#include "objets/Reference.h"

namespace kv::refus {

class IConvertie : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{0E0E0E0E-3333-4444-8555-666677778888}");
  virtual std::int32_t Valeur() = 0;

 protected:
  ~IConvertie() = default;
};

// Looks like a method (object, code, signature) without being one.
struct TFausseMethode {
  using TypeSignature = void();
  using TypeCode = void (*)(void*);
  TFausseMethode(void*, TypeCode) {}
  void* Objet() const { return nullptr; }
  TypeCode Code() const { return nullptr; }
};

// A method type that carries more than the object and the code.
struct TMethodeEtDonnees : TMethod<void()> {
  using TMethod::TMethod;
  std::int32_t Plus = 0;
};

// Derives from IInterface, but answers queries for IInterface's IID.
class ISansIID : public IInterface {
 protected:
  ~ISansIID() = default;
};

KV_DECLARER_TYPE_METHODE(TNotifConvertie, void(std::int32_t), AValeur);

class TConvertie : public TObjetInterfacable, public IConvertie {
#if defined(REFUS_INTERFACES)
  KV_INTERFACES(TObjetInterfacable, ISansIID)
#else
  KV_INTERFACES(TObjetInterfacable, IConvertie)
#endif
 public:
  using TObjetInterfacable::TObjetInterfacable;
  std::int32_t Valeur() override { return 1; }
  void Notifier(std::int32_t) {}
};

void Utiliser(TConvertie& AObjet, const TDictionnaireExtensions& ADictionnaire) {
#if defined(REFUS_METHODE_EN)
  (void)EnPtrMethode(TFausseMethode(nullptr, nullptr));
#elif defined(REFUS_METHODE_DEPUIS)
  (void)DepuisPtrMethode<TFausseMethode>(TypePtrMethode());
#elif defined(REFUS_METHODE_DONNEES)
  (void)DepuisPtrMethode<TMethodeEtDonnees>(TypePtrMethode());
#elif defined(REFUS_INTERROGER)
  (void)Interroger<ISansIID>(static_cast<IConvertie*>(&AObjet));
#elif defined(REFUS_EXTENSION)
  TRef<ISansIID> extension;
  (void)TryGetExtension(ADictionnaire, extension);
#else
  const TypePtrMethode gardee = EnPtrMethode(TNotifConvertie::De<&TConvertie::Notifier>(&AObjet));
  DepuisPtrMethode<TNotifConvertie>(gardee)(1);
  (void)DepuisPtrMethode<TMethod<void(std::int32_t)> >(gardee);
  (void)Interroger<IConvertie>(static_cast<IConvertie*>(&AObjet));
  (void)Interroger<IInterface>(static_cast<IConvertie*>(&AObjet));
  TRef<IConvertie> extension;
  (void)TryGetExtension(ADictionnaire, extension);
  (void)GetExtension<IConvertie>(ADictionnaire);
#endif
  (void)AObjet;
  (void)ADictionnaire;
}

}  // namespace kv::refus
