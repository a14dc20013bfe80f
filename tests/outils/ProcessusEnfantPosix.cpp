#include "outils/ProcessusEnfant.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <map>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kv::tests {
namespace {

using Horloge = std::chrono::steady_clock;

struct TypeTube {
  int Lecture = -1;
  int Ecriture = -1;
};

TypeTube OuvrirTube() {
  int extremites[2];
  if (::pipe2(extremites, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 a échoué");
  return {extremites[0], extremites[1]};
}

void Fermer(int& ADescripteur) {
  if (ADescripteur >= 0) ::close(ADescripteur);
  ADescripteur = -1;
}

std::vector<std::string> Environnement(const TypeLancement& ALancement) {
  std::map<std::string, std::string> variables;
  for (char** entree = environ; *entree != nullptr; ++entree) {
    const std::string texte(*entree);
    const std::size_t egal = texte.find('=');
    if (egal != std::string::npos) variables[texte.substr(0, egal)] = texte.substr(egal + 1);
  }
  for (const auto& [nom, valeur] : ALancement.Environnement) {
    if (valeur) {
      variables[nom] = *valeur;
    } else {
      variables.erase(nom);
    }
  }
  std::vector<std::string> resultat;
  for (const auto& [nom, valeur] : variables) resultat.push_back(nom + "=" + valeur);
  return resultat;
}

std::vector<char*> Pointeurs(std::vector<std::string>& ATextes) {
  std::vector<char*> pointeurs;
  for (std::string& texte : ATextes) pointeurs.push_back(texte.data());
  pointeurs.push_back(nullptr);
  return pointeurs;
}

// Zeros that never run out, for an input without line end: a sparse file in
// memory far larger than any test reads, rather than /dev/zero, which a
// container may lack.
int OuvrirZeros() {
  const int zeros = ::memfd_create("zeros", MFD_CLOEXEC);
  if (zeros < 0) throw std::runtime_error("memfd_create a échoué");
  if (::ftruncate(zeros, off_t{1} << 40) != 0) {
    ::close(zeros);
    throw std::runtime_error("ftruncate a échoué");
  }
  return zeros;
}

// Every write to standard output answers ENOSPC, whatever the call. The
// descriptor is the low half of the first argument (little-endian).
bool RemplirSortie() {
  constexpr auto DescripteurBas = offsetof(seccomp_data, args[0]);
  constexpr auto Refus = SECCOMP_RET_ERRNO | (ENOSPC & SECCOMP_RET_DATA);
  sock_filter filtre[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 9),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 4, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_writev, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwrite64, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwritev, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwritev2, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, DescripteurBas),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, STDOUT_FILENO, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, Refus),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog programme{static_cast<unsigned short>(std::size(filtre)), filtre};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programme) == 0;
}

// Between fork and exec: only async-signal-safe calls.
[[noreturn]] void DevenirEnfant(const TypeLancement& ALancement, const TypeTube& AEntree,
                                const TypeTube& ASortie, const TypeTube& AErreur, int AZeros,
                                char** AArguments, char** AEnvironnement) {
  if (ALancement.Entree == TypeLancement::TypeEntree::Fermee) {
    ::close(STDIN_FILENO);
  } else if (ALancement.Entree == TypeLancement::TypeEntree::SansFin) {
    ::dup2(AZeros, STDIN_FILENO);
  } else {
    ::dup2(AEntree.Lecture, STDIN_FILENO);
    if (ALancement.Entree == TypeLancement::TypeEntree::TubeNonBloquant) {
      ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    }
  }
  if (ALancement.FichierSortie.empty()) {
    ::dup2(ASortie.Ecriture, STDOUT_FILENO);
  } else {
    const int fichier =
        ::open(ALancement.FichierSortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fichier < 0) ::_exit(126);
    ::dup2(fichier, STDOUT_FILENO);
  }
  ::dup2(AErreur.Ecriture, STDERR_FILENO);
  if (ALancement.SansPrivileges && ::geteuid() == 0) {
    const gid_t groupe = CompteSansPrivileges;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(groupe, groupe, groupe) != 0 ||
        ::setresuid(CompteSansPrivileges, CompteSansPrivileges, CompteSansPrivileges) != 0) {
      ::_exit(125);
    }
  }
  if (ALancement.Masque) ::umask(static_cast<mode_t>(*ALancement.Masque));
  if (ALancement.SortiePleine && !RemplirSortie()) ::_exit(CodeSansSortiePleine);
  ::execve(ALancement.Executable.c_str(), AArguments, AEnvironnement);
  ::_exit(127);
}

class TSurveillance {
 public:
  TSurveillance(pid_t AEnfant, TypeResultat& AResultat) : FEnfant(AEnfant), FResultat(AResultat) {}

  bool Termine() {
    if (FTermine) return true;
    int statut = 0;
    if (::waitpid(FEnfant, &statut, WNOHANG) == FEnfant) {
      FTermine = true;
      FFin = Horloge::now();
      if (WIFEXITED(statut)) FResultat.CodeSortie = WEXITSTATUS(statut);
      if (WIFSIGNALED(statut)) FResultat.Signal = WTERMSIG(statut);
    }
    return FTermine;
  }

  // Only a child not yet reaped: its id may be another process's by now.
  void Tuer() {
    if (Termine()) return;
    ::kill(FEnfant, SIGKILL);
    FResultat.DelaiDepasse = true;
    while (!Termine()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // A process the child started may keep its streams open after it ended:
  // they are read for a short while more, not until the deadline.
  bool FluxAbandonnes() { return Termine() && Horloge::now() - FFin > std::chrono::seconds(2); }

 private:
  pid_t FEnfant;
  TypeResultat& FResultat;
  bool FTermine = false;
  Horloge::time_point FFin;
};

int EnMillisecondes(Horloge::duration ADuree) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(ADuree).count());
}

// Reads what is there; false at end of stream.
bool Lire(int ADescripteur, std::string& ADestination) {
  char tampon[4096];
  const ssize_t lus = ::read(ADescripteur, tampon, sizeof tampon);
  if (lus > 0) {
    ADestination.append(tampon, static_cast<std::size_t>(lus));
    return true;
  }
  return lus < 0 && errno == EINTR;
}

}  // namespace

bool EstAdministrateur() { return ::geteuid() == 0; }

TypeResultat Lancer(const TypeLancement& ALancement) {
  ::signal(SIGPIPE, SIG_IGN);  // a child that ends without reading its input
  std::vector<std::string> arguments{ALancement.Executable};
  arguments.insert(arguments.end(), ALancement.Arguments.begin(), ALancement.Arguments.end());
  std::vector<std::string> environnement = Environnement(ALancement);
  std::vector<char*> pointeursArguments = Pointeurs(arguments);
  std::vector<char*> pointeursEnvironnement = Pointeurs(environnement);

  TypeTube entree = OuvrirTube();
  TypeTube sortie = OuvrirTube();
  TypeTube erreur = OuvrirTube();
  // The child's copy of the reading end goes at exec (close-on-exec).
  if (ALancement.SortieSansLecteur) Fermer(sortie.Lecture);
  int zeros = ALancement.Entree == TypeLancement::TypeEntree::SansFin ? OuvrirZeros() : -1;
  const pid_t enfant = ::fork();
  if (enfant < 0) throw std::runtime_error("fork a échoué");
  if (enfant == 0) {
    DevenirEnfant(ALancement, entree, sortie, erreur, zeros, pointeursArguments.data(),
                  pointeursEnvironnement.data());
  }
  Fermer(zeros);
  Fermer(entree.Lecture);
  Fermer(sortie.Ecriture);
  Fermer(erreur.Ecriture);

  TypeResultat resultat;
  TSurveillance surveillance(enfant, resultat);
  const auto debut = Horloge::now();
  const auto limite = debut + ALancement.Delai;
  const auto momentEntree = debut + ALancement.DelaiAvantEntree;
  for (;;) {
    const auto maintenant = Horloge::now();
    if (entree.Ecriture >= 0 && maintenant >= momentEntree &&
        resultat.Sortie.find(ALancement.EntreeApres) != std::string::npos) {
      if (ALancement.AvantEntree) ALancement.AvantEntree(enfant);
      resultat.TermineAvantEntree = surveillance.Termine();
      if (!ALancement.TexteEntree.empty()) {
        [[maybe_unused]] const ssize_t ecrits =
            ::write(entree.Ecriture, ALancement.TexteEntree.data(), ALancement.TexteEntree.size());
      }
      Fermer(entree.Ecriture);
    }
    if (maintenant >= limite) {
      surveillance.Tuer();
      break;
    }
    if (sortie.Lecture < 0 && erreur.Lecture < 0 && surveillance.Termine()) break;
    if (surveillance.FluxAbandonnes()) break;

    // The child's end is seen between two polls: they are short, for streams
    // that a process it left behind keeps open.
    auto attente = std::min<Horloge::duration>(limite - maintenant, std::chrono::milliseconds(100));
    // Past its moment, input that waits for a text waits for output instead.
    if (entree.Ecriture >= 0 && maintenant < momentEntree) {
      attente = std::min(attente, momentEntree - maintenant);
    }
    pollfd flux[2] = {{sortie.Lecture, POLLIN, 0}, {erreur.Lecture, POLLIN, 0}};
    // With both streams closed, poll is only a short sleep while the child ends.
    const bool fluxOuverts = sortie.Lecture >= 0 || erreur.Lecture >= 0;
    if (::poll(flux, 2, fluxOuverts ? EnMillisecondes(attente) + 1 : 1) > 0) {
      if (flux[0].revents != 0 && !Lire(sortie.Lecture, resultat.Sortie)) Fermer(sortie.Lecture);
      if (flux[1].revents != 0 && !Lire(erreur.Lecture, resultat.Erreur)) Fermer(erreur.Lecture);
    }
  }
  // A child that ended on its own before its input was due never got it.
  if (entree.Ecriture >= 0 && !resultat.DelaiDepasse) resultat.TermineAvantEntree = true;
  Fermer(entree.Ecriture);
  Fermer(sortie.Lecture);
  Fermer(erreur.Lecture);
  return resultat;
}

}  // namespace kv::tests
