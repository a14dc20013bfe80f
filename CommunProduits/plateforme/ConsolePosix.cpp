#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "commun/Exception.h"
#include "plateforme/Console.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {

const std::u16string_view FinLigneSysteme = u"\n";

namespace {

// False with errno set when the bytes could not all be written.
bool EcrireTout(int ADescripteur, std::string_view AOctets) {
  while (!AOctets.empty()) {
    const ssize_t ecrits = ::write(ADescripteur, AOctets.data(), AOctets.size());
    if (ecrits < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    AOctets.remove_prefix(static_cast<std::size_t>(ecrits));
  }
  return true;
}

std::string Ligne(std::u16string_view ATexte) {
  std::string ligne = VersUtf8(ATexte);
  ligne += '\n';
  return ligne;
}

// Waits without spinning when standard input was left non-blocking.
bool AttendreEntree() {
  pollfd attente{STDIN_FILENO, POLLIN, 0};
  int resultat;
  do {
    resultat = ::poll(&attente, 1, -1);
  } while (resultat < 0 && errno == EINTR);
  return resultat > 0;
}

// The next byte of standard input, seen without being taken, when it is
// there already: a socket shows it, a pipe lends a copy of it (tee).
bool OctetEnAttente(char& AOctet) {
  if (::recv(STDIN_FILENO, &AOctet, 1, MSG_PEEK | MSG_DONTWAIT) == 1) return true;
  int copie[2];
  if (::pipe(copie) != 0) return false;
  const bool vu =
      ::tee(STDIN_FILENO, copie[1], 1, SPLICE_F_NONBLOCK) == 1 && ::read(copie[0], &AOctet, 1) == 1;
  ::close(copie[0]);
  ::close(copie[1]);
  return vu;
}

// After a CR: the LF of a CR LF pair is taken with it when it is there
// already; any other byte is left where it is (a file steps back). A
// terminal's Enter is one byte: nothing more is waited for.
void PrendreFinCrLf() {
  char octet = 0;
  if (::lseek(STDIN_FILENO, 0, SEEK_CUR) >= 0) {
    if (::read(STDIN_FILENO, &octet, 1) == 1 && octet != '\n') {
      (void)::lseek(STDIN_FILENO, -1, SEEK_CUR);
    }
    return;
  }
  if (OctetEnAttente(octet) && octet == '\n') (void)::read(STDIN_FILENO, &octet, 1);
}

}  // namespace

bool AllouerConsole() noexcept { return false; }

void PreparerFluxStandard() { ::signal(SIGPIPE, SIG_IGN); }

void EcrireLigneSortie(std::u16string_view ALigne) {
  if (EcrireTout(STDOUT_FILENO, Ligne(ALigne))) return;
  const int code = DerniereErreurSysteme();
  throw EInOutError(u"Échec de l'écriture sur la sortie standard : " + MessageErreurSysteme(code));
}

void EcrireLigneErreur(std::u16string_view ALigne) noexcept {
  try {
    EcrireTout(STDERR_FILENO, Ligne(ALigne));
  } catch (...) {
    // Out of memory while converting: nothing is left to report with.
  }
}

void IgnorerLigneEntree() {
  char octet;
  // One byte at a time, so that nothing after the line is taken from others
  // who share the input. A terminal left without line input by an earlier
  // program delivers Enter as a lone CR, which ends the line too.
  for (std::size_t ignores = 0; ignores < LongueurLigneEntreeMaximale;) {
    const ssize_t lus = ::read(STDIN_FILENO, &octet, 1);
    if (lus == 1) {
      if (octet == '\n') return;
      if (octet == '\r') return PrendreFinCrLf();
      ++ignores;
      continue;
    }
    if (lus < 0 && errno == EINTR) continue;
    if (lus < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && AttendreEntree()) continue;
    return;  // end of input or a failure: either way nobody is left to press Enter
  }
  // A line this long is no person's answer: an endless input (/dev/zero)
  // must not keep the program reading for ever.
}

}  // namespace kv::plateforme
