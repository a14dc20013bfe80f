// A console application that says on standard output which phases ran and
// fails where its first argument says: one or more of "initialisation",
// "traitement", "finalisation" joined by "+", or "etrangere" (processing raises
// an exception that is not a kv::Exception), "constructeur", "destructeur";
// "evenement" makes the system refuse every event (eventfd) with EMFILE, as
// when no descriptor is left.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "application/ApplicationKorvelConsole.h"
#include "application/PointEntree.h"
#include "commun/Exception.h"
#include "plateforme/Console.h"

namespace {

KV_DECLARER_EXCEPTION(EPanneInjectee, kv::Exception);

std::string Pannes;

bool EnPanne(const std::string& APhase) {
  return ("+" + Pannes + "+").find("+" + APhase + "+") != std::string::npos;
}

void Etape(const std::string& APhase, std::u16string_view ATrace) {
  kv::plateforme::EcrireLigneSortie(ATrace);
  if (EnPanne(APhase)) throw EPanneInjectee(u"panne injectée en " + std::u16string(ATrace));
}

class TApplicationPhases final : public kv::TApplicationKorvelConsole {
 public:
  TApplicationPhases() {
    if (EnPanne("constructeur")) throw EPanneInjectee(u"construction impossible");
  }
  // An exception leaving a destructor ends the program through the last-chance
  // handler.
  ~TApplicationPhases() override { Etape("destructeur", u"destruction"); }

 protected:
  void Initialiser() override {
    TApplicationKorvelConsole::Initialiser();
    Etape("initialisation", u"initialisation");
  }
  void Traiter() override {
    Etape("traitement", u"traitement");
    if (EnPanne("etrangere")) throw std::runtime_error("hors du cadre");
  }
  void Finaliser() override {
    Etape("finalisation", u"finalisation");
    TApplicationKorvelConsole::Finaliser();
  }
};

// A seccomp filter rather than a lowered descriptor limit: the sanitizers need
// descriptors of their own (a pipe to check that memory is readable).
void RefuserEvenements() {
  sock_filter filtre[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_eventfd2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EMFILE & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog programme{static_cast<unsigned short>(std::size(filtre)), filtre};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programme) != 0) {
    throw std::runtime_error("filtre seccomp refusé");
  }
}

std::unique_ptr<kv::TApplicationKorvel> Creer() { return std::make_unique<TApplicationPhases>(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) Pannes = argv[1];
  if (EnPanne("evenement")) RefuserEvenements();
  return kv::TPointEntree::Executer(&Creer);
}
