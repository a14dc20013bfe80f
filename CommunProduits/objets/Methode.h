#pragma once

// Method types: "object + code" called as one, the framework's events.
// TMethod<void(A...)> is a value of 16 bytes, the object first; calling it
// calls the code with the object and the arguments. Two values are the same
// method when both pointers are equal.
//
//   TMethod<void(std::int32_t)> m = TMethod<void(std::int32_t)>::De<&TCompteur::Ajouter>(&c);
//   m(3);   // c.Ajouter(3)
//
// A method type that is described (and can then be multicast) is declared with
// KV_DECLARER_TYPE_METHODE (objets/DescriptionMethode.h). TypePtrMethode is the
// method type without parameters in which subscribers of any method type are
// kept; EnPtrMethode and DepuisPtrMethode convert, and a value must go back to
// its own type before it is called.
//
// No error of its own: calling an empty method is a null call; converting
// anything but a method type does not compile.
//
// Threads: a value without shared state; a call runs on the caller's thread,
// under the thread rule of the object it designates.

#include <cstdint>
#include <type_traits>
#include <utility>

namespace kv {

template <class ASignature>
class TMethod;

template <class AResultat, class... AParametres>
class TMethod<AResultat(AParametres...)> {
 public:
  using TypeSignature = AResultat(AParametres...);
  using TypeCode = AResultat (*)(void* AObjet, AParametres... AArguments);

  constexpr TMethod() noexcept = default;
  constexpr TMethod(void* AObjet, TypeCode ACode) noexcept : FObjet(AObjet), FCode(ACode) {}

  // The method AMethodeMembre of the object AObjet (which must outlive every call).
  template <auto AMethodeMembre, class AClasse>
  static TMethod De(AClasse* AObjet) noexcept {
    return TMethod(static_cast<void*>(AObjet), &AppelerMembre<AMethodeMembre, AClasse>);
  }

  AResultat operator()(AParametres... AArguments) const {
    return FCode(FObjet, std::forward<AParametres>(AArguments)...);
  }

  void* Objet() const noexcept { return FObjet; }
  TypeCode Code() const noexcept { return FCode; }
  explicit operator bool() const noexcept { return FCode != nullptr; }

  friend bool operator==(const TMethod&, const TMethod&) noexcept = default;

 private:
  template <auto AMethodeMembre, class AClasse>
  static AResultat AppelerMembre(void* AObjet, AParametres... AArguments) {
    return (static_cast<AClasse*>(AObjet)->*AMethodeMembre)(
        std::forward<AParametres>(AArguments)...);
  }

  void* FObjet = nullptr;
  TypeCode FCode = nullptr;
};

namespace detail {

// The code of one function type as that of another, through the one function
// type that the compiler takes as standing for any other.
template <class ACible, class ASource>
ACible ConvertirCode(ASource ACode) noexcept {
  return reinterpret_cast<ACible>(reinterpret_cast<void (*)()>(ACode));
}

}  // namespace detail

// Subscribers of any method type, kept without their parameters.
using TypePtrMethode = TMethod<void()>;
static_assert(sizeof(TypePtrMethode) == 16);

namespace detail {

// A TMethod, or a method type declared from one (KV_DECLARER_TYPE_METHODE):
// nothing more than the object and the code, which the conversions keep.
template <class AMethode>
concept EstMethode =
    requires { typename AMethode::TypeSignature; } &&
    std::is_convertible_v<const AMethode*, const TMethod<typename AMethode::TypeSignature>*> &&
    sizeof(AMethode) == sizeof(TypePtrMethode);

}  // namespace detail

template <class AMethode>
TypePtrMethode EnPtrMethode(const AMethode& AValeur) noexcept {
  static_assert(detail::EstMethode<AMethode>,
                "EnPtrMethode : la valeur doit être une méthode TMethod<...> ou d'un type méthode "
                "déclaré");
  return {AValeur.Objet(), detail::ConvertirCode<TypePtrMethode::TypeCode>(AValeur.Code())};
}

// AValeur must have been made by EnPtrMethode from an AMethode: nothing here
// can tell (a TypePtrMethode carries no type).
template <class AMethode>
AMethode DepuisPtrMethode(const TypePtrMethode& AValeur) noexcept {
  static_assert(detail::EstMethode<AMethode>,
                "DepuisPtrMethode : le type demandé doit être un TMethod<...> ou un type méthode "
                "déclaré");
  return AMethode(AValeur.Objet(),
                  detail::ConvertirCode<typename AMethode::TypeCode>(AValeur.Code()));
}

}  // namespace kv
