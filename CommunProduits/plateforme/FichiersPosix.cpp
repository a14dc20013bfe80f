#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plateforme/CheminsPosix.h"
#include "plateforme/Fichiers.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

#ifdef O_PATH
// Enough to look up, create and inspect what a folder holds, even without the
// right to list it.
constexpr int OptionsDossier = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int OptionsDossier = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The names of a native path, empty ones (repeated or trailing '/') left out.
std::vector<std::string> Noms(const std::string& AChemin) {
  std::vector<std::string> noms;
  std::size_t debut = 0;
  while (debut < AChemin.size()) {
    const std::size_t fin = std::min(AChemin.find('/', debut), AChemin.size());
    if (fin > debut) noms.emplace_back(AChemin, debut, fin - debut);
    debut = fin + 1;
  }
  return noms;
}

// The folder a path starts from: the root, or the current folder.
TDescripteur OuvrirDepart(const std::string& AChemin) {
  return TDescripteur(OuvrirSysteme(AChemin.front() == '/' ? "/" : ".", OptionsDossier));
}

// The folder holding the last name of AChemin, reached one name at a time, so
// that a path longer than the system's limit for whole paths is still found.
TDescripteur OuvrirParent(const std::string& AChemin, std::string& ADernier) {
  std::vector<std::string> noms = Noms(AChemin);
  ADernier = noms.empty() ? "." : noms.back();
  TDescripteur dossier = OuvrirDepart(AChemin);
  for (std::size_t i = 0; i + 1 < noms.size() && dossier.Valide(); ++i) {
    dossier = TDescripteur(OuvrirSystemeDans(dossier.Valeur(), noms[i].c_str(), OptionsDossier));
  }
  return dossier;
}

// The state of what is at the path, links followed; nothing when it cannot be read.
std::optional<struct stat> Etat(std::u16string_view AChemin) {
  const auto chemin = CheminSysteme(AChemin);
  struct stat etat {};
  if (!chemin || chemin->empty()) return std::nullopt;
  if (::stat(chemin->c_str(), &etat) == 0) return etat;
  if (errno != ENAMETOOLONG) return std::nullopt;
  std::string dernier;
  const TDescripteur parent = OuvrirParent(*chemin, dernier);
  if (!parent.Valide() || ::fstatat(parent.Valeur(), dernier.c_str(), &etat, 0) != 0) {
    return std::nullopt;
  }
  return etat;
}

// A folder just made inside AParent gets the owner's write and search rights
// that the umask may have taken, as "mkdir -p" gives its parents.
int RendreUtilisable(int AParent, const std::string& ANom) {
  struct stat etat {};
  if (::fstatat(AParent, ANom.c_str(), &etat, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if ((etat.st_mode & S_IRWXU) == S_IRWXU) return 0;
  return ::fchmodat(AParent, ANom.c_str(), (etat.st_mode & 07777) | S_IRWXU, 0) == 0 ? 0 : errno;
}

// Makes the folder ANom inside AParent; a directory that is there, or
// appears, counts as made. What is in the way is the reason given.
TypeIssueFichier CreerNiveau(int AParent, const std::string& ANom) {
  if (::mkdirat(AParent, ANom.c_str(), 0777) == 0) return {};
  const int erreur = errno;
  struct stat etat {};
  if (erreur == EEXIST && ::fstatat(AParent, ANom.c_str(), &etat, 0) == 0 &&
      S_ISDIR(etat.st_mode)) {
    return {};
  }
  return {erreur, u"création du dossier"};
}

// The folder ANom inside AParent, made when it is missing.
TDescripteur OuvrirOuCreerNiveau(int AParent, const std::string& ANom, int& AErreur) {
  TDescripteur dossier(OuvrirSystemeDans(AParent, ANom.c_str(), OptionsDossier));
  if (!dossier.Valide() && errno == ENOENT) {
    // One made meanwhile by another writer is taken as it is.
    if (::mkdirat(AParent, ANom.c_str(), 0777) == 0) {
      if ((AErreur = RendreUtilisable(AParent, ANom)) != 0) return dossier;
    } else if (errno != EEXIST) {
      AErreur = errno;
      return dossier;
    }
    dossier = TDescripteur(OuvrirSystemeDans(AParent, ANom.c_str(), OptionsDossier));
  }
  // A file in the way is reported as the creation of a folder there would be.
  AErreur = dossier.Valide() ? 0 : errno == ENOTDIR ? EEXIST : errno;
  return dossier;
}

// In the framework's form; empty when it cannot be read or is not UTF-8.
std::u16string DossierCourant() {
  std::vector<char> tampon(256);
  while (::getcwd(tampon.data(), tampon.size()) == nullptr) {
    if (errno != ERANGE) return {};
    tampon.resize(tampon.size() * 2);
  }
  return CheminCadriciel(DepuisUtf8Strict(tampon.data()).value_or(u""));
}

bool EstSeparateur(char16_t ACaractere) { return ACaractere == u'\\' || ACaractere == u'/'; }

// The levels of a path from the root, "." and ".." resolved.
std::vector<std::u16string_view> Niveaux(std::u16string_view AChemin) {
  std::vector<std::u16string_view> niveaux;
  std::size_t debut = 0;
  while (debut < AChemin.size()) {
    std::size_t fin = debut;
    while (fin < AChemin.size() && !EstSeparateur(AChemin[fin])) ++fin;
    const std::u16string_view niveau = AChemin.substr(debut, fin - debut);
    if (niveau == u"..") {
      if (!niveaux.empty()) niveaux.pop_back();
    } else if (!niveau.empty() && niveau != u".") {
      niveaux.push_back(niveau);
    }
    debut = fin + 1;
  }
  return niveaux;
}

// Zero, or the error of the write.
int EcrireTout(int ADescripteur, std::string_view ADonnees) {
  std::size_t ecrits = 0;
  while (ecrits < ADonnees.size()) {
    const ssize_t n = ::write(ADescripteur, ADonnees.data() + ecrits, ADonnees.size() - ecrits);
    if (n > 0) {
      ecrits += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      return errno;
    } else if (n == 0) {
      return EIO;
    }
  }
  return 0;
}

// The folder part of a path, for flushing and searching it: "." for a bare name.
std::string DossierDe(const std::string& AFichier) {
  const std::size_t barre = AFichier.rfind('/');
  if (barre == std::string::npos) return ".";
  return barre == 0 ? "/" : AFichier.substr(0, barre);
}

constexpr std::string_view MarqueTemporaire = ".tmp-";

// A name beside AFichier that no other writer of this machine picks at the same
// time: the process, a counter and the clock. The process comes first, so that
// a file left by a writer that died can be told by its name (RestesDe).
std::string NomTemporaire(const std::string& AFichier) {
  static std::atomic<unsigned> compteur{0};
  timespec maintenant{};
  ::clock_gettime(CLOCK_REALTIME, &maintenant);
  return AFichier + std::string(MarqueTemporaire) + std::to_string(::getpid()) + "-" +
         std::to_string(compteur.fetch_add(1, std::memory_order_relaxed)) + "-" +
         std::to_string(maintenant.tv_nsec);
}

// The writer named by a temporary file of ABase ("<ABase>.tmp-<process>-..."),
// or 0 when ANom is not one.
pid_t EcrivainDe(std::string_view ANom, std::string_view ABase) {
  if (ANom.substr(0, ABase.size()) != ABase) return 0;
  ANom.remove_prefix(ABase.size());
  if (ANom.substr(0, MarqueTemporaire.size()) != MarqueTemporaire) return 0;
  ANom.remove_prefix(MarqueTemporaire.size());
  long long processus = 0;
  std::size_t chiffres = 0;
  for (; chiffres < ANom.size() && chiffres < 10 && ANom[chiffres] >= '0' && ANom[chiffres] <= '9';
       ++chiffres) {
    processus = processus * 10 + (ANom[chiffres] - '0');
  }
  if (chiffres == 0 || chiffres == ANom.size() || ANom[chiffres] != '-') return 0;
  return processus > 0 && processus <= INT32_MAX ? static_cast<pid_t>(processus) : 0;
}

// Removes the temporary files of AFichier whose writer is no longer running:
// a writer killed between writing its file and the rename leaves it behind,
// under a name nobody else will ever pick. The files of a running writer, and
// any other file, are left alone.
void SupprimerRestes(const std::string& AFichier) {
  const std::size_t barre = AFichier.rfind('/');
  const std::string base = barre == std::string::npos ? AFichier : AFichier.substr(barre + 1);
  const TDescripteur lecture(
      OuvrirSysteme(DossierDe(AFichier).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!lecture.Valide()) return;
  // The listing takes a copy of the descriptor as its own, once it is made;
  // a child started meanwhile must not inherit it.
  const int copie = ::fcntl(lecture.Valeur(), F_DUPFD_CLOEXEC, 0);
  DIR* dossier = copie < 0 ? nullptr : ::fdopendir(copie);
  if (dossier == nullptr) {
    if (copie >= 0) ::close(copie);
    return;
  }
  while (const dirent* entree = ::readdir(dossier)) {
    const pid_t ecrivain = EcrivainDe(entree->d_name, base);
    if (ecrivain == 0 || ecrivain == ::getpid()) continue;
    struct stat etat {};
    if (::kill(ecrivain, 0) != 0 && errno == ESRCH &&
        ::fstatat(lecture.Valeur(), entree->d_name, &etat, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(etat.st_mode)) {
      ::unlinkat(lecture.Valeur(), entree->d_name, 0);
    }
  }
  ::closedir(dossier);
}

// The new temporary file, open for writing; -1 with errno on failure.
int CreerTemporaire(const std::string& AFichier, const std::string& ADonne, std::uint32_t ADroits,
                    std::string& ATemporaire) {
  constexpr int Options = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
  const auto droits = static_cast<mode_t>(ADroits & 07777);
  if (!ADonne.empty()) {
    ATemporaire = ADonne;
    ::unlink(ATemporaire.c_str());
    return OuvrirSysteme(ATemporaire.c_str(), Options, droits);
  }
  for (int essai = 0; essai < 100; ++essai) {
    ATemporaire = NomTemporaire(AFichier);
    const int descripteur = OuvrirSysteme(ATemporaire.c_str(), Options, droits);
    if (descripteur >= 0 || errno != EEXIST) return descripteur;
  }
  return -1;
}

TypeIssueFichier EcrireEtRemplacer(int ADescripteur, const std::string& ATemporaire,
                                   const std::string& AFichier, std::string_view AContenu) {
  TDescripteur ouvert(ADescripteur);
  const auto echouer = [&](std::u16string_view AEtape, int ACode) {
    ouvert.Fermer();
    ::unlink(ATemporaire.c_str());
    return TypeIssueFichier{ACode, AEtape};
  };
  // The file keeps the rights it had; a new one keeps those of its creation.
  // Rights that cannot be read are not guessed: the file would lose its own.
  struct stat ancien {};
  if (::stat(AFichier.c_str(), &ancien) != 0) {
    if (errno != ENOENT) return echouer(u"droits", errno);
  } else if (SansInterruption([&] { return ::fchmod(ouvert.Valeur(), ancien.st_mode & 07777); }) !=
             0) {
    return echouer(u"droits", errno);
  }
  if (const int erreur = EcrireTout(ouvert.Valeur(), AContenu)) return echouer(u"écriture", erreur);
  if (SynchroniserSysteme(ouvert.Valeur()) != 0) return echouer(u"écriture sur le disque", errno);
  // The descriptor is gone whatever close answers. Interrupted, it has lost
  // nothing: the bytes are on disk since the fsync above.
  if (const int erreur = ouvert.Fermer(); erreur != 0 && erreur != EINTR)
    return echouer(u"fermeture", erreur);
  if (::rename(ATemporaire.c_str(), AFichier.c_str()) != 0) return echouer(u"remplacement", errno);
  const TDescripteur dossier(
      OuvrirSysteme(DossierDe(AFichier).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dossier.Valide()) SynchroniserSysteme(dossier.Valeur());
  return {};
}

}  // namespace

std::optional<std::string> CheminSysteme(std::u16string_view AChemin) {
  if (AChemin.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  return VersUtf8Strict(AChemin);
}

int OuvrirSysteme(const char* AChemin, int AOptions, mode_t ADroits) {
  return SansInterruption([&] { return ::open(AChemin, AOptions, ADroits); });
}

int OuvrirSystemeDans(int ADossier, const char* AChemin, int AOptions, mode_t ADroits) {
  return SansInterruption([&] { return ::openat(ADossier, AChemin, AOptions, ADroits); });
}

int SynchroniserSysteme(int ADescripteur) {
  return SansInterruption([&] { return ::fsync(ADescripteur); });
}

// The clock is read only once the lock is found held: most calls get it at once.
int VerrouillerAuPlus(int ADescripteur, std::chrono::milliseconds AAttenteMax) {
  std::optional<std::chrono::steady_clock::time_point> limite;
  while (::flock(ADescripteur, LOCK_EX | LOCK_NB) != 0) {
    const int erreur = errno;
    if (erreur == EINTR) continue;
    if (erreur != EWOULDBLOCK) return erreur;
    const auto maintenant = std::chrono::steady_clock::now();
    if (!limite) limite = maintenant + AAttenteMax;
    if (maintenant >= *limite) return erreur;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

std::u16string Joindre(std::u16string ADossier, std::u16string_view ANom) {
  if (!ADossier.empty() && ADossier.back() != SeparateurChemin()) ADossier += SeparateurChemin();
  return ADossier.append(ANom);
}

char16_t SeparateurChemin() { return u'/'; }

std::u16string CheminComplet(std::u16string_view AChemin) {
  if (AChemin.empty()) return {};
  std::u16string absolu;
  if (!EstSeparateur(AChemin.front())) {
    absolu = DossierCourant();
    if (absolu.empty()) return {};
    absolu += u'\\';
  }
  absolu += AChemin;
  std::u16string resultat;
  for (const std::u16string_view niveau : Niveaux(absolu)) {
    resultat += u'\\';
    resultat += niveau;
  }
  if (resultat.empty() || EstSeparateur(AChemin.back())) resultat += u'\\';
  return resultat;
}

bool DossierExiste(std::u16string_view AChemin) {
  const auto etat = Etat(AChemin);
  return etat && S_ISDIR(etat->st_mode);
}

bool FichierExiste(std::u16string_view AChemin) {
  const auto etat = Etat(AChemin);
  return etat && !S_ISDIR(etat->st_mode);
}

bool CheminExiste(std::u16string_view AChemin) { return Etat(AChemin).has_value(); }

// The framework asks the machine-wide setting whether long paths are enabled,
// and prefixes long paths with "\\?\" when they are not. This file system has no
// 260-character limit and would take the prefix as part of the name, so the
// answer is always yes.
bool CheminsLongsActives() { return true; }

TypeIssueFichier CreerDossier(std::u16string_view AChemin) {
  const auto chemin = CheminSysteme(AChemin);
  if (!chemin || chemin->empty()) return {EINVAL, u"nom du dossier"};
  std::string dernier;
  const TDescripteur parent = OuvrirParent(*chemin, dernier);
  if (!parent.Valide()) return {errno, u"ouverture du dossier parent"};
  return CreerNiveau(parent.Valeur(), dernier);
}

TypeIssueFichier CreerDossierEtParents(std::u16string_view AChemin) {
  const auto chemin = CheminSysteme(AChemin);
  if (!chemin || chemin->empty()) return {EINVAL, u"nom du dossier"};
  const std::vector<std::string> noms = Noms(*chemin);
  TDescripteur dossier = OuvrirDepart(*chemin);
  if (!dossier.Valide()) return {errno, u"ouverture du dossier de départ"};
  for (std::size_t i = 0; i + 1 < noms.size(); ++i) {
    int erreur = 0;
    dossier = OuvrirOuCreerNiveau(dossier.Valeur(), noms[i], erreur);
    if (erreur != 0) return {erreur, u"création du dossier"};
  }
  return noms.empty() ? TypeIssueFichier{} : CreerNiveau(dossier.Valeur(), noms.back());
}

TypeIssueFichier RenommerFichier(std::u16string_view AAncien, std::u16string_view ANouveau) {
  const auto ancien = CheminSysteme(AAncien);
  const auto nouveau = CheminSysteme(ANouveau);
  if (!ancien || !nouveau || ancien->empty() || nouveau->empty())
    return {EINVAL, u"nom du fichier"};
  if (::rename(ancien->c_str(), nouveau->c_str()) != 0) return {errno, u"renommage"};
  return {};
}

TypeIssueFichier EcrireFichierAtomique(std::u16string_view AChemin, std::string_view AContenu,
                                       std::uint32_t ADroitsNouveau,
                                       std::u16string_view ATemporaire) {
  const auto fichier = CheminSysteme(AChemin);
  const auto temporaireDonne = CheminSysteme(ATemporaire);
  if (!fichier || fichier->empty() || !temporaireDonne) return {EINVAL, u"nom du fichier"};
  if (temporaireDonne->empty()) SupprimerRestes(*fichier);
  std::string temporaire;
  const int descripteur = CreerTemporaire(*fichier, *temporaireDonne, ADroitsNouveau, temporaire);
  if (descripteur < 0) return {errno, u"création du fichier temporaire"};
  return EcrireEtRemplacer(descripteur, temporaire, *fichier, AContenu);
}

TypeIssueFichier SupprimerFichier(std::u16string_view AChemin) {
  const auto chemin = CheminSysteme(AChemin);
  if (!chemin || chemin->empty()) return {EINVAL, u"nom du fichier"};
  if (::unlink(chemin->c_str()) != 0) return {errno, u"suppression"};
  return {};
}

// Not blocking only matters for a FIFO or a device, refused right after.
TypeLectureFichier LireFichier(std::u16string_view AChemin, std::size_t ATailleMax) {
  TypeLectureFichier lecture;
  const auto chemin = CheminSysteme(AChemin);
  if (!chemin || chemin->empty()) {
    lecture.Issue = {EINVAL, u"nom du fichier"};
    return lecture;
  }
  const TDescripteur fichier(
      OuvrirSysteme(chemin->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fichier.Valide()) {
    if (errno != ENOENT && errno != ENOTDIR) lecture.Issue = {errno, u"ouverture"};
    return lecture;
  }
  struct stat etat {};
  if (::fstat(fichier.Valeur(), &etat) != 0) {
    lecture.Issue = {errno, u"ouverture"};
    return lecture;
  }
  if (!S_ISREG(etat.st_mode)) {
    lecture.Issue = {S_ISDIR(etat.st_mode) ? EISDIR : EINVAL, u"ouverture"};
    return lecture;
  }
  lecture.Present = true;
  if (etat.st_size < 0 || static_cast<std::uint64_t>(etat.st_size) > ATailleMax) {
    lecture.Issue = {EFBIG, u"taille"};
    lecture.TropGrand = true;
    return lecture;
  }
  lecture.Contenu.reserve(static_cast<std::size_t>(etat.st_size));
  // The size may change as the file is read: the limit holds for what is read.
  char tampon[65536];
  while (true) {
    const ssize_t lus = ::read(fichier.Valeur(), tampon, sizeof tampon);
    if (lus == 0) return lecture;
    if (lus < 0 && errno == EINTR) continue;
    if (lus < 0 || lecture.Contenu.size() + static_cast<std::size_t>(lus) > ATailleMax) {
      lecture.Issue =
          lus < 0 ? TypeIssueFichier{errno, u"lecture"} : TypeIssueFichier{EFBIG, u"taille"};
      lecture.TropGrand = lus >= 0;
      lecture.Contenu.clear();
      return lecture;
    }
    lecture.Contenu.append(tampon, static_cast<std::size_t>(lus));
  }
}

}  // namespace kv::plateforme
