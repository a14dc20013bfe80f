#pragma once

// The block of arguments of a method-type call, and the code the compiler
// makes per signature to fill one and to empty it again; no executable memory
// is made at run time.
//
// A block is one run of 8-byte positions: position 0 holds the object of the
// method pointer that was called, the parameters follow in order, one position
// each (two for an open array: the address of the values, then the index of
// the last one). A position holds the value itself when the call layout of the
// service descriptions passes it by value (1, 2, 4 or 8 bytes, a set of up to
// 4 bytes, a const reference to such a value), else its address. A value whose
// copy is not a copy of its bytes (a string, a record holding one) always lies
// by address. The size of a block is 8 bytes per position, raised to 32 when
// smaller and otherwise rounded up to a multiple of 16; bit k of the mask (k
// from 1 to 3) says that position k is a floating-point value.
//
// ConcentrerArguments<A...> is the code of a TMethod<void(A...)> whose object
// is a TypeGestionnaireBloc: a call packs its arguments and hands the block to
// that handler. TRedistribution<A...>::Redistribuer calls a subscriber with the
// arguments of a block; a parameter taken by value is built anew for each
// subscriber from what the block designates, so that no subscriber sees what
// another did to its copy.
//
// No errors of their own; what the handler or the subscriber raises leaves
// unchanged. A block refers to the frame of the call that made it and lives as
// long as that call.
//
// Threads: no shared state: any thread. A block is valid only during the call
// that made it, as said above, whatever thread reads it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "objets/DescriptionType.h"
#include "objets/Methode.h"
#include "objets/Sortie.h"
#include "objets/TableauOuvert.h"

namespace kv {

// Receives the block of a call and its size in bytes.
using TypeGestionnaireBloc = TMethod<void(std::uint64_t* ABloc, std::int32_t ATaillePile)>;

namespace detail {

// Whether the call layout passes a value of type T in its position rather than
// by address; AConst for a const reference.
template <class T>
constexpr bool ValeurEnPosition(bool AConst) {
  if (!std::is_trivially_copyable_v<T>) return false;
  constexpr std::size_t taille = sizeof(T);
  const bool registre = taille == 1 || taille == 2 || taille == 4 || taille == 8;
  if (!EstEnsemble<T>) return registre;
  // The 32-bit rules of sets.
  return AConst ? taille <= 4 : (taille <= 4 || taille == 8);
}

inline std::uint64_t Adresse(const void* APointeur) noexcept {
  return reinterpret_cast<std::uintptr_t>(APointeur);
}

template <class T>
T* Pointeur(std::uint64_t AEmplacement) noexcept {
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(AEmplacement));
}

template <class T>
T CopieDe(const std::uint64_t* AEmplacement) noexcept {
  T valeur;
  std::memcpy(static_cast<void*>(std::addressof(valeur)), AEmplacement, sizeof(T));
  return valeur;
}

template <class T>
void RangerValeur(std::uint64_t* AEmplacement, const T& AValeur) noexcept {
  std::memcpy(AEmplacement, static_cast<const void*>(std::addressof(AValeur)), sizeof(T));
}

// A parameter of C++ form AParametre in a block. By value:
template <class AParametre>
struct TFormeBloc {
  static constexpr std::int32_t Positions = 1;
  static constexpr bool EnPosition = ValeurEnPosition<AParametre>(false);
  static constexpr bool Flottant = std::is_floating_point_v<AParametre>;

  static void Ranger(std::uint64_t* AEmplacement, AParametre& AValeur) noexcept {
    if constexpr (EnPosition) {
      RangerValeur(AEmplacement, AValeur);
    } else {
      *AEmplacement = Adresse(std::addressof(AValeur));
    }
  }
  // A copy, or the caller's value from which the subscriber's own is built.
  static decltype(auto) Reprendre(const std::uint64_t* AEmplacement) noexcept {
    if constexpr (EnPosition) {
      return CopieDe<AParametre>(AEmplacement);
    } else {
      return static_cast<const AParametre&>(*Pointeur<const AParametre>(*AEmplacement));
    }
  }
};

// const T& and T&.
template <class A>
struct TFormeBloc<A&> {
  using TypeValeur = std::remove_const_t<A>;
  static constexpr std::int32_t Positions = 1;
  static constexpr bool EnPosition = std::is_const_v<A> && ValeurEnPosition<TypeValeur>(true);
  static constexpr bool Flottant = EnPosition && std::is_floating_point_v<TypeValeur>;

  static void Ranger(std::uint64_t* AEmplacement, A& AValeur) noexcept {
    if constexpr (EnPosition) {
      RangerValeur(AEmplacement, AValeur);
    } else {
      *AEmplacement = Adresse(std::addressof(AValeur));
    }
  }
  static decltype(auto) Reprendre(const std::uint64_t* AEmplacement) noexcept {
    if constexpr (EnPosition) {
      return CopieDe<TypeValeur>(AEmplacement);
    } else {
      return static_cast<A&>(*Pointeur<A>(*AEmplacement));
    }
  }
};

template <class T>
struct TFormeBloc<TSortie<T>> {
  static constexpr std::int32_t Positions = 1;
  static constexpr bool EnPosition = false;
  static constexpr bool Flottant = false;

  static void Ranger(std::uint64_t* AEmplacement, TSortie<T>& AValeur) noexcept {
    *AEmplacement = Adresse(std::addressof(*AValeur));
  }
  static TSortie<T> Reprendre(const std::uint64_t* AEmplacement) noexcept {
    return TSortie<T>(*Pointeur<T>(*AEmplacement));
  }
};

template <class AElement>
struct TFormeBloc<TTableauOuvert<AElement>> {
  static constexpr std::int32_t Positions = 2;
  static constexpr bool EnPosition = true;
  static constexpr bool Flottant = false;

  static void Ranger(std::uint64_t* AEmplacement, TTableauOuvert<AElement>& AValeur) noexcept {
    AEmplacement[0] = Adresse(AValeur.PtrValeurs);
    AEmplacement[1] = static_cast<std::uint64_t>(static_cast<std::int64_t>(AValeur.TailleMoinsUn));
  }
  static TTableauOuvert<AElement> Reprendre(const std::uint64_t* AEmplacement) noexcept {
    TTableauOuvert<AElement> tableau;
    tableau.PtrValeurs = Pointeur<AElement>(AEmplacement[0]);
    tableau.TailleMoinsUn = static_cast<std::int32_t>(static_cast<std::int64_t>(AEmplacement[1]));
    return tableau;
  }
};

}  // namespace detail

// Where the parameters of a signature lie in its block.
template <class... AParametres>
struct TBlocArguments {
  static constexpr std::size_t NombreParametres = sizeof...(AParametres);
  // The first position of each parameter.
  static constexpr std::array<std::int32_t, NombreParametres> Positions = [] {
    const std::int32_t tailles[] = {detail::TFormeBloc<AParametres>::Positions..., 0};
    std::array<std::int32_t, NombreParametres> positions{};
    std::int32_t position = 1;
    for (std::size_t i = 0; i < NombreParametres; ++i) {
      positions[i] = position;
      position += tailles[i];
    }
    return positions;
  }();
  static constexpr std::int32_t NombrePositions =
      (1 + ... + detail::TFormeBloc<AParametres>::Positions);
  static constexpr std::int32_t TaillePile =
      NombrePositions * 8 < 32 ? 32 : (NombrePositions * 8 + 15) / 16 * 16;
  static constexpr std::uint8_t MasqueSse = [] {
    const bool flottants[] = {(detail::TFormeBloc<AParametres>::Flottant &&
                               detail::TFormeBloc<AParametres>::EnPosition)...,
                              false};
    unsigned masque = 0;
    for (std::size_t i = 0; i < NombreParametres; ++i) {
      if (flottants[i] && Positions[i] <= 3) masque |= 1u << Positions[i];
    }
    return static_cast<std::uint8_t>(masque);
  }();
};

// The code of a TMethod<void(AParametres...)> whose object is a
// TypeGestionnaireBloc.
template <class... AParametres>
void ConcentrerArguments(void* AGestionnaire, AParametres... AArguments) {
  using TypeBloc = TBlocArguments<AParametres...>;
  std::uint64_t bloc[TypeBloc::TaillePile / 8]{};
  bloc[0] = detail::Adresse(AGestionnaire);
  [&]<std::size_t... ARangs>(std::index_sequence<ARangs...>) {
    (detail::TFormeBloc<AParametres>::Ranger(bloc + TypeBloc::Positions[ARangs], AArguments), ...);
  }
  (std::index_sequence_for<AParametres...>());
  (*static_cast<const TypeGestionnaireBloc*>(AGestionnaire))(bloc, TypeBloc::TaillePile);
}

template <class... AParametres>
struct TRedistribution {
  // AAbonne must be a TMethod<void(AParametres...)> kept as a TypePtrMethode.
  static void Redistribuer(const TypePtrMethode& AAbonne, const std::uint64_t* ABloc) {
    Appeler(AAbonne, ABloc, std::index_sequence_for<AParametres...>());
  }

 private:
  template <std::size_t... ARangs>
  static void Appeler(const TypePtrMethode& AAbonne, [[maybe_unused]] const std::uint64_t* ABloc,
                      std::index_sequence<ARangs...>) {
    const auto abonne = DepuisPtrMethode<TMethod<void(AParametres...)>>(AAbonne);
    abonne.Code()(abonne.Objet(),
                  detail::TFormeBloc<AParametres>::Reprendre(
                      ABloc + TBlocArguments<AParametres...>::Positions[ARangs])...);
  }
};

}  // namespace kv
