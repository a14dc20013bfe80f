#pragma once

// Method types that are described, and so can be multicast: each is declared
// once, at namespace scope, with its signature and the names of its
// parameters:
//
//   KV_DECLARER_TYPE_METHODE(TNotifTexte, void(const std::u16string&, std::int32_t),
//                            ATexte, ANombre);
//
// declares the method type TNotifTexte (a TMethod<void(...)>, objets/Methode.h,
// that converts from and to it), and InfoTypeDe<TNotifTexte>() is its
// description: a TInfoTypeMethode with its parameters, described with the
// forms of interface methods (objets/DescriptionInterface.h), and the code
// that packs and unpacks its calls (objets/BlocArguments.h). Two declarations
// with the same signature are two types, each with its own description.
//
// Errors: a type or form that descriptions refuse does not compile, nor does
// a list of names that does not name each parameter.
//
// Threads: a description is made on first use under the language's guard of
// local statics, immutable afterwards: any thread.

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "objets/BlocArguments.h"
#include "objets/DescriptionInterface.h"
#include "objets/InfoType.h"
#include "objets/Methode.h"

namespace kv {
namespace detail {

template <class ASignature>
struct TSignatureTypeMethode;

template <class AResultat, class... AParametres>
struct TSignatureTypeMethode<AResultat(AParametres...)> {
  using TypeResultat = AResultat;
  using TypeParametres = std::tuple<AParametres...>;
  using TypeBloc = TBlocArguments<AParametres...>;
  static constexpr bool Procedure = std::is_void_v<AResultat>;

  static TypePtrMethode::TypeCode CodeConcentrateur() noexcept {
    if constexpr (Procedure) {
      return ConvertirCode<TypePtrMethode::TypeCode>(&ConcentrerArguments<AParametres...>);
    } else {
      return nullptr;
    }
  }
  static constexpr auto Redistribuer() noexcept {
    using TypeRedistribuer = void (*)(const TypePtrMethode&, const std::uint64_t*);
    if constexpr (Procedure) {
      return static_cast<TypeRedistribuer>(&TRedistribution<AParametres...>::Redistribuer);
    } else {
      return static_cast<TypeRedistribuer>(nullptr);
    }
  }
};

// A method type declared with KV_DECLARER_TYPE_METHODE.
template <class T>
concept EstTypeMethodeDecrit = requires {
  typename T::TypeSignature;
  T::NomTypeMethodeKv;
} && std::is_base_of_v<TMethod<typename T::TypeSignature>, T>;

// A described method type without a result.
template <class AMethode>
inline constexpr bool EstProcedure = [] {
  if constexpr (EstTypeMethodeDecrit<AMethode>) {
    return TSignatureTypeMethode<typename AMethode::TypeSignature>::Procedure;
  } else {
    return false;
  }
}();

}  // namespace detail

template <class AMethode>
const TInfoTypeMethode& InfoTypeMethodeDe() {
  using TypeSignature = detail::TSignatureTypeMethode<typename AMethode::TypeSignature>;
  using TypeParametres = typename TypeSignature::TypeParametres;
  constexpr std::size_t nombre = std::tuple_size_v<TypeParametres>;
  static_assert(detail::NomsComplets<nombre>(AMethode::NomsParametresKv),
                "KV_DECLARER_TYPE_METHODE : nommez chaque paramètre, dans l'ordre de la signature");
  static constexpr std::array<TypeInfoParametre, nombre> parametres = detail::InfoParametres(
      detail::DecouperNoms<nombre>(AMethode::NomsParametresKv),
      static_cast<TypeParametres*>(nullptr), std::make_index_sequence<nombre>());
  static const TInfoTypeMethode info{
      {TypeGenreType::gtMethode},
      AMethode::NomTypeMethodeKv,
      detail::AccesTypeResultat<typename TypeSignature::TypeResultat>(),
      parametres,
      TypeSignature::TypeBloc::TaillePile,
      TypeSignature::TypeBloc::MasqueSse,
      TypeSignature::CodeConcentrateur(),
      TypeSignature::Redistribuer()};
  return info;
}

}  // namespace kv

// Declares the method type ANom of signature ASignature (a function type), its
// parameters named by the list that follows. At namespace scope.
#define KV_DECLARER_TYPE_METHODE(ANom, ASignature, ...)                                     \
  struct ANom : ::kv::TMethod<ASignature> {                                                 \
    using TypeBaseMethode = ::kv::TMethod<ASignature>;                                      \
    using TypeBaseMethode::TypeBaseMethode;                                                 \
    constexpr ANom() noexcept = default;                                                    \
    constexpr ANom(const TypeBaseMethode& AMethode) noexcept : TypeBaseMethode(AMethode) {} \
    static constexpr std::u16string_view NomTypeMethodeKv = KV_TEXTE_UTF16(#ANom);          \
    static constexpr std::u16string_view NomsParametresKv = KV_TEXTE_UTF16(#__VA_ARGS__);   \
  }
