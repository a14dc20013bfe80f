#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "outils/DossierTemporaire.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/Fichiers.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class Fichiers : public testing::Test {
 protected:
  std::u16string Chemin(std::string_view ARelatif) const {
    return DepuisUtf8((FDossier.Chemin() / ARelatif).string());
  }
  void CreerFichier(std::string_view ARelatif) const {
    std::ofstream(FDossier.Chemin() / ARelatif) << "x";
  }

  tests::TDossierTemporaire FDossier;
};

TEST_F(Fichiers, CreeTousLesNiveauxManquants) {
  EXPECT_TRUE(CreerDossierEtParents(Chemin("a/b/c")).Reussie());
  EXPECT_TRUE(fs::is_directory(FDossier.Chemin() / "a/b/c"));
}

TEST_F(Fichiers, SeparateursEnFinEtRedoublesSontAdmis) {
  EXPECT_TRUE(CreerDossierEtParents(Chemin("a//b///")).Reussie());
  EXPECT_TRUE(fs::is_directory(FDossier.Chemin() / "a/b"));
}

TEST_F(Fichiers, DossierDejaPresentEstUnSucces) {
  fs::create_directories(FDossier.Chemin() / "a");
  EXPECT_TRUE(CreerDossierEtParents(Chemin("a")).Reussie());
  EXPECT_TRUE(CreerDossier(Chemin("a")).Reussie());
}

TEST_F(Fichiers, UnFichierSurLeCheminFaitEchouerSansRienCreerDessous) {
  CreerFichier("a");
  EXPECT_FALSE(CreerDossierEtParents(Chemin("a/b/c")).Reussie());
  EXPECT_FALSE(CreerDossier(Chemin("a")).Reussie());
  EXPECT_TRUE(fs::is_regular_file(FDossier.Chemin() / "a"));
}

TEST_F(Fichiers, CheminVideEchoue) {
  EXPECT_FALSE(CreerDossierEtParents(u"").Reussie());
  EXPECT_FALSE(CreerDossier(u"").Reussie());
  EXPECT_FALSE(DossierExiste(u""));
}

TEST_F(Fichiers, LeTestDeDossierSuitLesLiensSymboliques) {
  fs::create_directories(FDossier.Chemin() / "cible");
  CreerFichier("fichier");
  fs::create_directory_symlink(FDossier.Chemin() / "cible", FDossier.Chemin() / "lien");
  fs::create_directory_symlink(FDossier.Chemin() / "absent", FDossier.Chemin() / "brise");
  fs::create_symlink(FDossier.Chemin() / "fichier", FDossier.Chemin() / "vers-fichier");

  EXPECT_TRUE(DossierExiste(Chemin("cible")));
  EXPECT_TRUE(DossierExiste(Chemin("lien")));
  EXPECT_FALSE(DossierExiste(Chemin("brise")));
  EXPECT_FALSE(DossierExiste(Chemin("fichier")));
  EXPECT_FALSE(DossierExiste(Chemin("vers-fichier")));
  EXPECT_FALSE(DossierExiste(Chemin("absent")));
}

// A path the system calls cannot take unchanged must not reach them cut short
// or altered: the folder before the NUL exists, the one with U+FFFD would be
// created.
TEST_F(Fichiers, CheminNonTransmissibleEstRefuse) {
  fs::create_directories(FDossier.Chemin() / "a");
  const std::u16string avecNul = Chemin("a") + u"\0/b"s;
  const std::u16string avecSurrogat = Chemin("x") + u"\xD800"s;

  EXPECT_FALSE(DossierExiste(avecNul));
  EXPECT_FALSE(CreerDossier(avecNul).Reussie());
  EXPECT_FALSE(CreerDossierEtParents(avecSurrogat).Reussie());
  EXPECT_EQ(std::distance(fs::directory_iterator(FDossier.Chemin()), fs::directory_iterator()), 1);
}

TEST_F(Fichiers, NomsNonAsciiSontTransmisTelsQuels) {
  const std::u16string dossier = Chemin("") + u"Données été/€";
  EXPECT_TRUE(CreerDossierEtParents(dossier).Reussie());
  EXPECT_TRUE(fs::is_directory(FDossier.Chemin() / "Donn\xC3\xA9"
                                                   "es \xC3\xA9t\xC3\xA9/\xE2\x82\xAC"));
}

TEST_F(Fichiers, SupprimerFichierNeSupprimeQueDesFichiers) {
  CreerFichier("fichier");
  fs::create_directories(FDossier.Chemin() / "dossier");
  EXPECT_TRUE(SupprimerFichier(Chemin("fichier")).Reussie());
  EXPECT_FALSE(fs::exists(FDossier.Chemin() / "fichier"));
  EXPECT_FALSE(SupprimerFichier(Chemin("fichier")).Reussie());
  EXPECT_FALSE(SupprimerFichier(Chemin("dossier")).Reussie());
  EXPECT_TRUE(fs::is_directory(FDossier.Chemin() / "dossier"));
  EXPECT_FALSE(SupprimerFichier(u"").Reussie());
}

// What was in the way, and not what looking at it afterwards left behind.
TEST_F(Fichiers, UnEchecDeCreationDitPourquoi) {
  CreerFichier("a");
  EXPECT_EQ(CreerDossierEtParents(Chemin("a/b/c")).Code, EEXIST) << "a file where a parent goes";
  EXPECT_EQ(CreerDossierEtParents(Chemin("a")).Code, EEXIST) << "a file where the folder goes";
  EXPECT_EQ(CreerDossier(Chemin("a")).Code, EEXIST) << "a file where the folder goes";
  EXPECT_EQ(CreerDossierEtParents(u"").Code, EINVAL) << "the empty path";
  EXPECT_EQ(CreerDossierEtParents(Chemin("x") + u"\xD800").Code, EINVAL) << "a lone surrogate";
}

unsigned DroitsDe(const fs::path& AChemin) {
  struct stat etat {};
  ::stat(AChemin.c_str(), &etat);
  return etat.st_mode & 07777;
}

// As "mkdir -p": parents made here stay writable and searchable by their owner
// whatever the umask, so that the next level can be made in them; the folder
// itself gets what the umask leaves.
TEST_F(Fichiers, LesParentsCreesRestentUtilisablesSousUnMasqueStrict) {
  const mode_t masque = ::umask(0277);
  const TypeIssueFichier issue = CreerDossierEtParents(Chemin("a/b/c"));
  ::umask(masque);
  EXPECT_TRUE(issue.Reussie()) << "code " << issue.Code;
  EXPECT_EQ(DroitsDe(FDossier.Chemin() / "a"), 0700u) << "a parent lost its owner's rights";
  EXPECT_EQ(DroitsDe(FDossier.Chemin() / "a/b"), 0700u) << "a parent lost its owner's rights";
  EXPECT_EQ(DroitsDe(FDossier.Chemin() / "a/b/c"), 0500u) << "the folder itself follows the umask";
}

// Each level is made inside the one before it, so a path longer than the
// system's limit for whole paths is made and then seen.
TEST_F(Fichiers, UnCheminPlusLongQuePathMaxEstCreeEtVu) {
  const std::string niveau(200, 'n');
  std::u16string profond = Chemin("long");
  while (profond.size() <= PATH_MAX) profond += u"/" + DepuisUtf8(niveau);
  const std::u16string cible = profond + u"/Microsoft/Spelling/";

  EXPECT_FALSE(DossierExiste(cible));
  const TypeIssueFichier issue = CreerDossierEtParents(cible);
  EXPECT_TRUE(issue.Reussie()) << "code " << issue.Code;
  EXPECT_TRUE(DossierExiste(cible)) << "a long path must be looked at one level at a time too";
  EXPECT_TRUE(CreerDossier(profond + u"/autre").Reussie());
  EXPECT_TRUE(DossierExiste(profond + u"/autre"));
}

TEST_F(Fichiers, RenommerRemplaceLaDestination) {
  std::ofstream(FDossier.Chemin() / "a") << "nouveau";
  std::ofstream(FDossier.Chemin() / "b") << "ancien";
  EXPECT_TRUE(RenommerFichier(Chemin("a"), Chemin("b")).Reussie());
  EXPECT_FALSE(fs::exists(FDossier.Chemin() / "a"));
  EXPECT_EQ(fs::file_size(FDossier.Chemin() / "b"), 7u);
  EXPECT_EQ(RenommerFichier(Chemin("a"), Chemin("c")).Code, ENOENT);
}

class EcritureAtomique : public Fichiers {
 protected:
  std::string Lire(std::string_view ARelatif) const {
    std::ifstream fichier(FDossier.Chemin() / ARelatif, std::ios::binary);
    std::ostringstream contenu;
    contenu << fichier.rdbuf();
    return contenu.str();
  }
  std::set<std::string> Entrees() const {
    std::set<std::string> noms;
    for (const auto& entree : fs::directory_iterator(FDossier.Chemin())) {
      noms.insert(entree.path().filename().string());
    }
    return noms;
  }
  unsigned Droits(std::string_view ARelatif) const {
    struct stat etat {};
    ::stat((FDossier.Chemin() / ARelatif).c_str(), &etat);
    return etat.st_mode & 07777;
  }
};

TEST_F(EcritureAtomique, UnNouveauFichierPrendLesDroitsDemandesSansTemporaireRestant) {
  const mode_t masque = ::umask(022);
  const TypeIssueFichier issue = EcrireFichierAtomique(Chemin("f.xml"), "contenu\n", 0664);
  ::umask(masque);
  EXPECT_TRUE(issue.Reussie()) << issue.Code;
  EXPECT_EQ(Lire("f.xml"), "contenu\n");
  EXPECT_EQ(Droits("f.xml"), 0644u);
  EXPECT_EQ(Entrees(), std::set<std::string>{"f.xml"});
}

TEST_F(EcritureAtomique, UnFichierRemplaceGardeSesDroits) {
  std::ofstream(FDossier.Chemin() / "f") << "ancien contenu, plus long";
  fs::permissions(FDossier.Chemin() / "f", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(EcrireFichierAtomique(Chemin("f"), "neuf", 0666).Reussie());
  EXPECT_EQ(Lire("f"), "neuf");
  EXPECT_EQ(Droits("f"), 0600u);
  EXPECT_EQ(Entrees(), std::set<std::string>{"f"});
}

// A writer that holds a lock names its temporary file; one left there by a
// writer that died is replaced and gone afterwards.
TEST_F(EcritureAtomique, UnTemporaireNommeEstRemplace) {
  std::ofstream(FDossier.Chemin() / "f.tmp") << "reste d'un écrivain mort";
  EXPECT_TRUE(EcrireFichierAtomique(Chemin("f"), "neuf", 0666, Chemin("f.tmp")).Reussie());
  EXPECT_EQ(Lire("f"), "neuf");
  EXPECT_EQ(Entrees(), std::set<std::string>{"f"});
}

// A writer killed between its temporary file and the rename leaves the file
// behind; the next save of the same file removes it, and only it.
TEST_F(EcritureAtomique, LesRestesDesEcrivainsMortsPartentALaSauvegardeSuivante) {
  const pid_t mort = ::fork();
  ASSERT_GE(mort, 0);
  if (mort == 0) ::_exit(0);
  ::waitpid(mort, nullptr, 0);
  const std::string deMort = "f.tmp-" + std::to_string(mort) + "-0-1";
  const std::string deVivant = "f.tmp-" + std::to_string(::getppid()) + "-0-1";
  const std::string autreFichier = "g.tmp-" + std::to_string(mort) + "-0-1";
  const std::string sansNumero = "f.tmp-x-0-1";
  for (const std::string& nom : {deMort, deVivant, autreFichier, sansNumero}) {
    std::ofstream(FDossier.Chemin() / nom) << "reste";
  }
  EXPECT_TRUE(EcrireFichierAtomique(Chemin("f"), "neuf", 0666).Reussie());
  EXPECT_EQ(Lire("f"), "neuf");
  EXPECT_EQ(Entrees(), (std::set<std::string>{"f", deVivant, autreFichier, sansNumero}))
      << "only the dead writer's file of this one may go";
}

TEST_F(EcritureAtomique, UnEchecLaisseLAncienContenuEtDitLEtape) {
  fs::create_directories(FDossier.Chemin() / "dossier");
  TypeIssueFichier issue = EcrireFichierAtomique(Chemin("dossier"), "neuf", 0666);
  EXPECT_EQ(issue.Etape, u"remplacement");
  EXPECT_EQ(issue.Code, EISDIR);
  EXPECT_TRUE(fs::is_directory(FDossier.Chemin() / "dossier"));
  EXPECT_EQ(Entrees(), std::set<std::string>{"dossier"});

  issue = EcrireFichierAtomique(Chemin("absent/f"), "neuf", 0666);
  EXPECT_EQ(issue.Etape, u"création du fichier temporaire");
  EXPECT_EQ(issue.Code, ENOENT);
  EXPECT_EQ(Entrees(), std::set<std::string>{"dossier"});
}

// ---- Reading untrusted files ----

struct TypeCasLecture {
  const char* Nom;
  std::function<void(const fs::path&)> Preparer;
  int Code;
  bool Present;
  std::string Contenu;
};

class LectureBornee : public Fichiers, public testing::WithParamInterface<TypeCasLecture> {};

constexpr std::size_t TailleMaxEssai = 16;

TEST_P(LectureBornee, NeLitQueDesFichiersOrdinairesDeTailleBornee) {
  const fs::path chemin = FDossier.Chemin() / "f";
  GetParam().Preparer(chemin);
  const TypeLectureFichier lecture = LireFichier(Chemin("f"), TailleMaxEssai);
  EXPECT_EQ(lecture.Issue.Code, GetParam().Code) << "the reason given";
  EXPECT_EQ(lecture.Present, GetParam().Present) << "whether a regular file is there";
  EXPECT_EQ(lecture.Contenu, GetParam().Contenu) << "nothing is handed back from a failed read";
}

void EcrireOctets(const fs::path& AChemin, std::size_t ATaille) {
  std::ofstream(AChemin, std::ios::binary) << std::string(ATaille, 'o');
}

INSTANTIATE_TEST_SUITE_P(
    Cas, LectureBornee,
    testing::Values(
        TypeCasLecture{"Absent", [](const fs::path&) {}, 0, false, ""},
        TypeCasLecture{"ALaLimite", [](const fs::path& AChemin) { EcrireOctets(AChemin, 16); }, 0,
                       true, std::string(16, 'o')},
        TypeCasLecture{"AuDela", [](const fs::path& AChemin) { EcrireOctets(AChemin, 17); }, EFBIG,
                       true, ""},
        TypeCasLecture{"Tube", [](const fs::path& AChemin) { ::mkfifo(AChemin.c_str(), 0600); },
                       EINVAL, false, ""},
        TypeCasLecture{"LienVersDevZero",
                       [](const fs::path& AChemin) { fs::create_symlink("/dev/zero", AChemin); },
                       EINVAL, false, ""},
        TypeCasLecture{"Dossier", [](const fs::path& AChemin) { fs::create_directory(AChemin); },
                       EISDIR, false, ""}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

TEST(CheminNatif, RemplaceLesBarresObliquesInverses) {
  EXPECT_EQ(CheminNatif(u"Microsoft\\Spelling\\"), u"Microsoft/Spelling/");
  EXPECT_EQ(CheminNatif(u""), u"");
}

}  // namespace
}  // namespace kv::plateforme
