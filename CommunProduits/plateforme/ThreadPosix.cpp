#include <dlfcn.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "plateforme/EnregistrementNomThread.h"
#include "plateforme/Texte.h"
#include "plateforme/Thread.h"

namespace kv::plateforme {
namespace {

// The kernel keeps at most 15 bytes of a thread name.
constexpr std::size_t TailleNomNoyau = 15;

// The main thread's kernel name is the process's name (ps, pgrep -x and
// killall read it), so that thread is only recorded; the others are given
// their name through ADonnerAuNoyau as well.
template <class ADonner>
void Nommer(std::u16string_view ANom, ADonner ADonnerAuNoyau) {
  const std::string nom = VersUtf8(ANom);
  EnregistrerNomThread(nom);
  if (::gettid() != ::getpid()) {
    ADonnerAuNoyau(std::string(CouperUtf8(nom, TailleNomNoyau)).c_str());
  }
}

using TypeNommerThread = int (*)(pthread_t, const char*);

}  // namespace

bool DebogueurPresent() {
  std::ifstream etat("/proc/self/status");
  std::string ligne;
  while (std::getline(etat, ligne)) {
    if (ligne.rfind("TracerPid:", 0) == 0) {
      return ligne.find_first_not_of("0 \t", sizeof "TracerPid:" - 1) != std::string::npos;
    }
  }
  return false;
}

// Debuggers read thread names from the record and, for every thread but the
// main one, from the kernel.
void AnnoncerNomThreadAuDebogueur(std::u16string_view ANom) {
  Nommer(ANom, [](const char* ANomNoyau) { ::prctl(PR_SET_NAME, ANomNoyau, 0, 0, 0); });
}

TFonctionDescriptionThread TFonctionDescriptionThread::Chercher() {
  TFonctionDescriptionThread fonction;
  fonction.FAdresse = ::dlsym(RTLD_DEFAULT, "pthread_setname_np");
  return fonction;
}

void TFonctionDescriptionThread::DecrireThreadCourant(std::u16string_view ANom) const {
  if (FAdresse == nullptr) return;
  const auto nommer = reinterpret_cast<TypeNommerThread>(FAdresse);
  Nommer(ANom, [nommer](const char* ANomNoyau) { nommer(::pthread_self(), ANomNoyau); });
}

}  // namespace kv::plateforme
