#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <utility>

#include "commun/Format.h"
#include "plateforme/CheminsPosix.h"
#include "plateforme/DossiersConnus.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/Fichiers.h"
#include "plateforme/Registre.h"
#include "plateforme/RucheRegistre.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

constexpr std::u16string_view NomFichierRuche = u"registre.kvr";
constexpr std::u16string_view SuffixeVerrou = u".verrou";
constexpr std::u16string_view SuffixeTemporaire = u".tmp";
// How long a writer waits for another one; far longer than a change takes.
constexpr std::chrono::seconds AttenteMaxVerrou{5};

// Where one hive's files are, as the system calls take them.
struct TypeEmplacement {
  std::u16string Dossier;  // empty when the hive has no folder
  std::u16string Fichier;
  std::string VerrouSysteme;
  // The rights of a new hive: the user's own hive is private to the account.
  mode_t Droits = 0600;
};

TypeEmplacement Emplacement(TypeRacineRegistre ARacine) {
  TypeEmplacement lieu;
  const std::u16string dossier = DossierRuche(ARacine);
  const auto dossierSysteme = CheminSysteme(dossier);
  if (dossier.empty() || !dossierSysteme) return lieu;
  lieu.Dossier = dossier;
  lieu.Fichier = Joindre(dossier, NomFichierRuche);
  lieu.VerrouSysteme = *CheminSysteme(lieu.Fichier) + VersUtf8(SuffixeVerrou);
  if (ARacine == TypeRacineRegistre::rrMachineLocale) lieu.Droits = 0644;
  return lieu;
}

// ---- Files ----

// The hive's text; nothing when it has no file (AErreur zero) or when it
// cannot be read (AErreur says why). A file too long to be a hive is a corrupt
// one.
std::optional<std::string> LireRuche(const TypeEmplacement& ALieu, int& AErreur) {
  TypeLectureFichier lecture = LireFichier(ALieu.Fichier, TailleMaxRuche);
  AErreur = lecture.Issue.Code;
  if (AErreur == EFBIG && lecture.Present) {
    throw ERegistreCorrompu(
        Formater(u"La ruche du registre « %0:s » est illisible : elle dépasse %1:d octets.",
                 {ALieu.Fichier, static_cast<long long>(TailleMaxRuche)}));
  }
  if (AErreur != 0 || !lecture.Present) return std::nullopt;
  return std::move(lecture.Contenu);
}

// ---- Writing ----

[[noreturn]] void EchouerEcriture(const TypeEmplacement& ALieu, std::u16string_view AEtape,
                                  int ACode) {
  throw EEcritureRegistre(
      Formater(u"Impossible d'enregistrer la ruche du registre « %0:s » (%1:s) : %2:s.",
               {ALieu.Fichier, AEtape, MessageErreurSysteme(ACode)}));
}

// Zero when this account may replace the hive: a rename in its folder, of a
// file that keeps its own rights. Otherwise the reason.
int EcritureImpossible(const TypeEmplacement& ALieu) {
  const std::string dossier = *CheminSysteme(ALieu.Dossier);
  const std::string fichier = *CheminSysteme(ALieu.Fichier);
  if (::faccessat(AT_FDCWD, dossier.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
  if (::faccessat(AT_FDCWD, fichier.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
    return errno;
  }
  return 0;
}

// Only the accounts that may write the hive may open its lock file, so no
// other account can hold the lock and keep the writers waiting.
mode_t DroitsVerrou(mode_t ADroitsRuche) {
  const mode_t ecriture = ADroitsRuche & 0222;
  return ecriture | (ecriture << 1);
}

// Held until the object goes: closing the descriptor lets the lock go. A
// writer that holds it longer than AttenteMaxVerrou is taken for stuck: the
// change is given up rather than the program kept waiting.
TDescripteur Verrouiller(const TypeEmplacement& ALieu) {
  const mode_t droits = DroitsVerrou(ALieu.Droits);
  TDescripteur verrou(OuvrirSysteme(ALieu.VerrouSysteme.c_str(),
                                    O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, droits));
  if (!verrou.Valide()) EchouerEcriture(ALieu, u"ouverture du verrou", errno);
  // A lock file made readable to all by an older writer is closed to them now.
  struct stat etat {};
  if (::fstat(verrou.Valeur(), &etat) == 0 && etat.st_uid == ::geteuid() &&
      (etat.st_mode & 07777) != droits) {
    // Best effort: the lock works all the same; only its readers are not shut out.
    (void)SansInterruption([&] { return ::fchmod(verrou.Valeur(), droits); });
  }
  const int erreur = VerrouillerAuPlus(verrou.Valeur(), AttenteMaxVerrou);
  if (erreur == EWOULDBLOCK) {
    throw EVerrouRegistre(
        Formater(u"Impossible d'enregistrer la ruche du registre « %0:s » : un autre programme la "
                 u"modifie depuis plus de %1:d secondes.",
                 {ALieu.Fichier, static_cast<long long>(AttenteMaxVerrou.count())}));
  }
  if (erreur != 0) EchouerEcriture(ALieu, u"verrouillage", erreur);
  return verrou;
}

// The temporary file is the writers' own: the lock keeps the others away from
// it, so one left behind by a writer that died is simply replaced. A new hive
// gets the rights of its kind; an existing one keeps its own.
void RemplacerFichier(const TypeEmplacement& ALieu, std::string_view ATexte) {
  const TypeIssueFichier issue = EcrireFichierAtomique(
      ALieu.Fichier, ATexte, ALieu.Droits, ALieu.Fichier + std::u16string(SuffixeTemporaire));
  if (!issue.Reussie()) EchouerEcriture(ALieu, issue.Etape, issue.Code);
}

// The hive as it is on disk, read without the lock: it is only ever replaced
// whole, so this is the old file or the new one. An empty hive when it has no
// file.
TCleRuche LireRucheEcriture(const TypeEmplacement& ALieu) {
  int erreur = 0;
  const std::optional<std::string> texte = LireRuche(ALieu, erreur);
  if (erreur != 0) EchouerEcriture(ALieu, u"lecture", erreur);
  return texte ? AnalyserRuche(*texte, ALieu.Fichier) : TCleRuche{};
}

// Applies AChangement to the hive as it is on disk and gives the hive as it is
// afterwards. When AChangement changes nothing in the hive read without the
// lock, nothing is written and no lock is taken; otherwise it is applied again,
// under the lock, to the hive read afresh, and the result is put in place.
// Either way, an account that may not write the hive is refused.
TCleRuche ModifierRuche(TypeRacineRegistre ARacine,
                        const std::function<bool(TCleRuche&)>& AChangement) {
  const TypeEmplacement lieu = Emplacement(ARacine);
  if (lieu.Dossier.empty()) {
    throw EEcritureRegistre(
        u"Impossible d'enregistrer la ruche du registre : aucun dossier ne peut l'accueillir "
        u"(variable KV_REGISTRE_UTILISATEUR ou KV_REGISTRE_MACHINE qui n'est pas de l'UTF-8, "
        u"ou dossier personnel inconnu).");
  }
  TCleRuche racine = LireRucheEcriture(lieu);
  if (!AChangement(racine)) {
    const int erreur = EcritureImpossible(lieu);
    if (erreur == 0) return racine;
    // A hive without a folder yet: the folder is made below, then checked.
    if (erreur != ENOENT) EchouerEcriture(lieu, u"accès en écriture", erreur);
  }
  if (const TypeIssueFichier issue = CreerDossierEtParents(lieu.Dossier); !issue.Reussie()) {
    EchouerEcriture(lieu, issue.Etape, issue.Code);
  }
  if (const int erreur = EcritureImpossible(lieu))
    EchouerEcriture(lieu, u"accès en écriture", erreur);
  const TDescripteur verrou = Verrouiller(lieu);
  racine = LireRucheEcriture(lieu);
  if (AChangement(racine)) {
    // Written beyond the limits, the hive would read back as a damaged one.
    const std::optional<std::string> nouveau = TexteRucheLisible(racine);
    if (!nouveau) EchouerEcriture(lieu, u"taille de la ruche", EFBIG);
    RemplacerFichier(lieu, *nouveau);
  }
  return racine;
}

}  // namespace

std::u16string DossierRuche(TypeRacineRegistre ARacine) {
  const bool utilisateur = ARacine == TypeRacineRegistre::rrUtilisateurCourant;
  const char* variable =
      std::getenv(utilisateur ? "KV_REGISTRE_UTILISATEUR" : "KV_REGISTRE_MACHINE");
  // A value that is not UTF-8 names a folder that cannot be handed back to the
  // system; falling back to the usual folder would write where nobody asked.
  if (variable != nullptr && variable[0] != '\0') return DepuisUtf8Strict(variable).value_or(u"");
  if (!utilisateur) return u"/var/lib/korvel";
  auto base = DossierDonneesItinerantes();
  if (!base) base = DossierDonneesApplicationShell();
  return base ? Joindre(std::move(*base), u"korvel") : std::u16string();
}

struct TCleRegistre::TypeEtat {
  TypeRacineRegistre Racine;
  std::vector<std::u16string> Chemin;
  bool Ecriture = false;
  // The key's values and the names of its sub-keys, without what lies deeper.
  TCleRuche Instantane;

  // The key as it is in the hive just read.
  void Prendre(const TCleRuche& ACle) {
    Instantane = TCleRuche(ACle.Nom);
    Instantane.Valeurs = ACle.Valeurs;
    for (const TCleRuche& sousCle : ACle.SousCles) Instantane.SousCles.emplace_back(sousCle.Nom);
  }
};

TCleRegistre::TCleRegistre(std::unique_ptr<TypeEtat> AEtat) : FEtat(std::move(AEtat)) {}
TCleRegistre::TCleRegistre(TCleRegistre&&) noexcept = default;
TCleRegistre& TCleRegistre::operator=(TCleRegistre&&) noexcept = default;
TCleRegistre::~TCleRegistre() = default;

std::optional<TCleRegistre> TCleRegistre::Ouvrir(TypeRacineRegistre ARacine,
                                                 std::u16string_view AChemin) {
  auto chemin = CheminCleValide(AChemin);
  const TypeEmplacement lieu = Emplacement(ARacine);
  if (lieu.Dossier.empty()) return std::nullopt;
  int erreur = 0;
  const std::optional<std::string> texte = LireRuche(lieu, erreur);
  if (erreur != 0) {
    throw ELectureRegistre(Formater(u"Impossible de lire la ruche du registre « %0:s » : %1:s.",
                                    {lieu.Fichier, MessageErreurSysteme(erreur)}));
  }
  if (!texte) return std::nullopt;
  const TCleRuche racine = AnalyserRuche(*texte, lieu.Fichier);
  const TCleRuche* cle = TrouverCle(racine, chemin);
  if (cle == nullptr) return std::nullopt;
  auto etat = std::make_unique<TypeEtat>(TypeEtat{ARacine, std::move(chemin), false, {}});
  etat->Prendre(*cle);
  return TCleRegistre(std::move(etat));
}

TCleRegistre TCleRegistre::OuvrirOuCreer(TypeRacineRegistre ARacine, std::u16string_view AChemin) {
  auto chemin = CheminCleValide(AChemin);
  const TCleRuche racine = ModifierRuche(ARacine, [&chemin](TCleRuche& ARuche) {
    std::size_t crees = 0;
    TrouverOuCreerCle(ARuche, chemin, crees);
    return crees > 0;
  });
  auto etat = std::make_unique<TypeEtat>(TypeEtat{ARacine, std::move(chemin), true, {}});
  etat->Prendre(*TrouverCle(racine, etat->Chemin));
  return TCleRegistre(std::move(etat));
}

std::optional<TValeurRegistre> TCleRegistre::LireValeur(std::u16string_view ANom) const {
  const TValeurRegistre* valeur = FEtat->Instantane.Valeur(ANom);
  return valeur ? std::optional(*valeur) : std::nullopt;
}

std::vector<std::u16string> TCleRegistre::NomsValeurs() const {
  std::vector<std::u16string> noms;
  for (const TValeurNommee& valeur : FEtat->Instantane.Valeurs) noms.push_back(valeur.Nom);
  return noms;
}

std::vector<std::u16string> TCleRegistre::NomsSousCles() const {
  std::vector<std::u16string> noms;
  for (const TCleRuche& sousCle : FEtat->Instantane.SousCles) noms.push_back(sousCle.Nom);
  return noms;
}

void TCleRegistre::EcrireValeur(std::u16string_view ANom, const TValeurRegistre& AValeur) {
  if (!FEtat->Ecriture) RefuserLectureSeule(FEtat->Chemin, ANom, u"y être écrite");
  VerifierValeurAEcrire(ANom, AValeur);
  const TCleRuche racine = ModifierRuche(FEtat->Racine, [&](TCleRuche& ARuche) {
    std::size_t crees = 0;
    const bool change = TrouverOuCreerCle(ARuche, FEtat->Chemin, crees).Ecrire(ANom, AValeur);
    return crees > 0 || change;
  });
  FEtat->Prendre(*TrouverCle(racine, FEtat->Chemin));
}

bool TCleRegistre::SupprimerValeur(std::u16string_view ANom) {
  if (!FEtat->Ecriture) RefuserLectureSeule(FEtat->Chemin, ANom, u"en être supprimée");
  bool supprimee = false;
  const TCleRuche racine = ModifierRuche(FEtat->Racine, [&](TCleRuche& ARuche) {
    TCleRuche* cle = TrouverCle(ARuche, FEtat->Chemin);
    supprimee = cle != nullptr && cle->Supprimer(ANom);
    return supprimee;
  });
  if (const TCleRuche* cle = TrouverCle(racine, FEtat->Chemin)) FEtat->Prendre(*cle);
  return supprimee;
}

}  // namespace kv::plateforme
