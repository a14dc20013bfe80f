#pragma once

// The calling thread's last operating-system error: how the platform layer
// tells why a call failed, and how code above it builds the framework's
// system-error exception.
//
// Errors: nothing here raises; CreerExceptionSysteme builds an exception for
// its caller to raise.

#include <string>
#include <string_view>

#include "commun/Exception.h"

namespace kv::plateforme {

// Reasons that code above this layer may leave as the last error itself.
enum class TypeRaisonErreur {
  reParametreInvalide,
  reDepassement,  // a size or count beyond what the call can take
  reMemoireInsuffisante,
};

// The calling thread's last operating-system error code.
int DerniereErreurSysteme() noexcept;
// Sets the calling thread's last error, as a failing system call would.
void DefinirDerniereErreurSysteme(int ACode) noexcept;
// This system's own code for ARaison (never 0).
int CodeErreurSysteme(TypeRaisonErreur ARaison) noexcept;
inline void DefinirDerniereErreurSysteme(TypeRaisonErreur ARaison) noexcept {
  DefinirDerniereErreurSysteme(CodeErreurSysteme(ARaison));
}

// The operating system's text for an error code, on one line; the thread's
// last error is left as it was.
std::u16string MessageErreurSysteme(int ACode);

// The usual format of CreerExceptionSysteme.
inline constexpr std::u16string_view FormatErreurInterneSysteme =
    u"Erreur interne (%2:s, 0x%0:.8x) : %1:s";

// Builds, without raising it, the failure of the system call AApi: AFormat
// filled with the thread's last system error code (argument 0), the system's
// text for it (1) and AApi (2).
Exception CreerExceptionSysteme(std::u16string_view AFormat, std::u16string_view AApi);

}  // namespace kv::plateforme
