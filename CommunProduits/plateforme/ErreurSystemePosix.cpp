/*
 * Gives the platform layer's last-error calls their POSIX form: the thread's last error is errno,
 * each reason maps to an errno value, and message lookup leaves errno untouched.
 */
#include <cerrno>
#include <cstring>

#include "plateforme/ErreurSysteme.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {

int DerniereErreurSysteme() noexcept { return errno; }

void DefinirDerniereErreurSysteme(int ACode) noexcept { errno = ACode; }

int CodeErreurSysteme(TypeRaisonErreur ARaison) noexcept {
  switch (ARaison) {
    case TypeRaisonErreur::reDepassement: return EOVERFLOW;
    case TypeRaisonErreur::reMemoireInsuffisante: return ENOMEM;
    case TypeRaisonErreur::reParametreInvalide: break;
  }
  return EINVAL;
}

std::u16string MessageErreurSysteme(int ACode) {
  // Saved first and put back last, as the header promises; the lookup and the UTF-8 conversion may
  // both set errno.
  const int sauvee = errno;
  char tampon[256];
  // The GNU variant may return a static text instead of filling the buffer.
  const char* texte = strerror_r(ACode, tampon, sizeof tampon);
  std::u16string resultat = DepuisUtf8(texte);
  errno = sauvee;
  return resultat;
}

}  // namespace kv::plateforme
