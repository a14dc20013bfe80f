#include <windows.h>
// After windows.h, which it needs.
#include <rpc.h>

#include "plateforme/ErreurSysteme.h"
#include "plateforme/Identifiants.h"

namespace kv::plateforme {

TypeOctetsIdentifiant NouvelIdentifiantAleatoire() {
  UUID uuid{};
  // RPC_S_UUID_LOCAL_ONLY would mean an identifier unique to this machine
  // only: with random identifiers it is never answered, and is refused.
  const RPC_STATUS statut = ::UuidCreate(&uuid);
  if (statut != RPC_S_OK) {
    ::SetLastError(static_cast<DWORD>(statut));
    throw CreerExceptionSysteme(FormatErreurInterneSysteme, u"UuidCreate");
  }
  // The first three fields are integers in memory: the text form writes them
  // most significant byte first.
  TypeOctetsIdentifiant octets;
  for (int i = 0; i < 4; ++i) octets[i] = static_cast<std::uint8_t>(uuid.Data1 >> (24 - 8 * i));
  for (int i = 0; i < 2; ++i) {
    octets[4 + i] = static_cast<std::uint8_t>(uuid.Data2 >> (8 - 8 * i));
    octets[6 + i] = static_cast<std::uint8_t>(uuid.Data3 >> (8 - 8 * i));
  }
  for (int i = 0; i < 8; ++i) octets[8 + i] = uuid.Data4[i];
  // The system's identifiers are of version 4 already; set again, the promise
  // of the header does not hang on it.
  octets[6] = static_cast<std::uint8_t>((octets[6] & 0x0F) | 0x40);
  octets[8] = static_cast<std::uint8_t>((octets[8] & 0x3F) | 0x80);
  return octets;
}

}  // namespace kv::plateforme
