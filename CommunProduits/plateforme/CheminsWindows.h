#pragma once

// Private to the Windows sources of the platform layer.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "plateforme/TexteWindows.h"

namespace kv::plateforme::windows {

// Every sharing right: other programs may read, write, rename and delete a
// file that this layer holds open.
inline constexpr DWORD PartageComplet = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The path as the wide API takes it; nothing when it holds a NUL, which would
// cut it short. Names are UTF-16 there, so every other text goes as it is.
inline std::optional<std::wstring> CheminSysteme(std::u16string_view AChemin) {
  if (AChemin.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  return Large(AChemin);
}

// The length of what starts a path and is no folder of it: "C:\", "C:", "\",
// "\\server\share\", "\\?\C:\", "\\?\UNC\server\share\"; 0 for a relative
// path.
std::size_t LongueurRacine(std::wstring_view AChemin);

// True for "C:\..." and "\\...": a path that the current folder does not move.
bool EstAbsolu(std::u16string_view AChemin);

// A handle, closed when the object goes.
class TPoignee {
 public:
  explicit TPoignee(HANDLE AValeur = INVALID_HANDLE_VALUE) noexcept : FValeur(AValeur) {}
  ~TPoignee() { Fermer(); }
  TPoignee(TPoignee&& AAutre) noexcept
      : FValeur(std::exchange(AAutre.FValeur, INVALID_HANDLE_VALUE)) {}
  TPoignee& operator=(TPoignee&& AAutre) noexcept {
    if (this != &AAutre) {
      Fermer();
      FValeur = std::exchange(AAutre.FValeur, INVALID_HANDLE_VALUE);
    }
    return *this;
  }

  HANDLE Valeur() const noexcept { return FValeur; }
  bool Valide() const noexcept { return FValeur != INVALID_HANDLE_VALUE && FValeur != nullptr; }
  HANDLE Lacher() noexcept { return std::exchange(FValeur, INVALID_HANDLE_VALUE); }
  void Fermer() noexcept {
    if (Valide()) ::CloseHandle(FValeur);
    FValeur = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE FValeur;
};

// What tells a file from another: its volume and its number there.
struct TypeIdentiteFichier {
  std::uint64_t Volume = 0;
  std::uint64_t Numero = 0;
  DWORD Attributs = 0;
};

// The identity of the open file; nothing with the last error set on failure.
std::optional<TypeIdentiteFichier> IdentiteDe(HANDLE AFichier);

}  // namespace kv::plateforme::windows
