#include <windows.h>

#include <memory>

#include "commun/Format.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/TexteWindows.h"

namespace kv::plateforme {

int DerniereErreurSysteme() noexcept { return static_cast<int>(::GetLastError()); }

void DefinirDerniereErreurSysteme(int ACode) noexcept {
  ::SetLastError(static_cast<DWORD>(ACode));
}

int CodeErreurSysteme(TypeRaisonErreur ARaison) noexcept {
  switch (ARaison) {
    case TypeRaisonErreur::reDepassement: return ERROR_ARITHMETIC_OVERFLOW;
    case TypeRaisonErreur::reMemoireInsuffisante: return ERROR_NOT_ENOUGH_MEMORY;
    case TypeRaisonErreur::reParametreInvalide: break;
  }
  return ERROR_INVALID_PARAMETER;
}

std::u16string MessageErreurSysteme(int ACode) {
  const DWORD sauvee = ::GetLastError();
  wchar_t* tampon = nullptr;
  // The system sizes the text itself: some are long.
  DWORD longueur = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(ACode), 0, reinterpret_cast<wchar_t*>(&tampon), 0, nullptr);
  const std::unique_ptr<wchar_t, decltype(&::LocalFree)> garde(tampon, &::LocalFree);
  if (tampon == nullptr) longueur = 0;
  // The system's texts end with a full stop and a line break, which have no
  // place inside a message (they would read "... : File exists..").
  while (longueur > 0 && (tampon[longueur - 1] == L'\r' || tampon[longueur - 1] == L'\n' ||
                          tampon[longueur - 1] == L' ' || tampon[longueur - 1] == L'.')) {
    --longueur;
  }
  std::u16string resultat =
      longueur > 0 ? windows::DeLarge(std::wstring_view(tampon, longueur))
                   : Formater(u"Erreur syst\u00E8me inconnue (%0:d)", {ACode});
  ::SetLastError(sauvee);
  return resultat;
}

}  // namespace kv::plateforme
