#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#endif
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <vector>

#include "outils/DossierTemporaire.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/Fichiers.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The reasons each system gives.
#ifdef _WIN32
constexpr int CodeDejaLa = ERROR_ALREADY_EXISTS;
constexpr int CodeNomInvalide = ERROR_INVALID_NAME;
constexpr int CodeAbsent = ERROR_FILE_NOT_FOUND;
constexpr int CodeDossierAbsent = ERROR_PATH_NOT_FOUND;
constexpr int CodeDossierPasFichier = ERROR_ACCESS_DENIED;
constexpr int CodeTropGrand = ERROR_FILE_TOO_LARGE;
#else
constexpr int CodeDejaLa = EEXIST;
constexpr int CodeNomInvalide = EINVAL;
constexpr int CodeAbsent = ENOENT;
constexpr int CodeDossierAbsent = ENOENT;
constexpr int CodeDossierPasFichier = EISDIR;
constexpr int CodeTropGrand = EFBIG;
#endif

class Fichiers : public testing::Test {
 protected:
  std::u16string Chemin(std::string_view ARelatif) const {
    return (FDossier.Chemin() / ARelatif).u16string();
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
  std::error_code erreur;
  fs::create_directory_symlink(FDossier.Chemin() / "cible", FDossier.Chemin() / "lien", erreur);
#ifdef _WIN32
  if (erreur) GTEST_SKIP() << "making a symbolic link takes a privilege here: " << erreur.message();
#endif
  ASSERT_FALSE(erreur) << erreur.message();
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

  EXPECT_FALSE(DossierExiste(avecNul));
  EXPECT_FALSE(CreerDossier(avecNul).Reussie());
  EXPECT_FALSE(CreerDossierEtParents(avecNul).Reussie());
#ifndef _WIN32
  // Windows names are UTF-16 units, a lone surrogate included; POSIX names
  // are UTF-8 bytes, which cannot hold one.
  EXPECT_FALSE(CreerDossierEtParents(Chemin("x") + u"\xD800"s).Reussie());
#endif
  EXPECT_EQ(std::distance(fs::directory_iterator(FDossier.Chemin()), fs::directory_iterator()), 1);
}

TEST_F(Fichiers, NomsNonAsciiSontTransmisTelsQuels) {
  const std::u16string dossier = (FDossier.Chemin() / u"Données été" / u"€").u16string();
  EXPECT_TRUE(CreerDossierEtParents(dossier).Reussie());
  EXPECT_TRUE(fs::is_directory(FDossier.Chemin() / u"Donn\u00E9es \u00E9t\u00E9" / u"\u20AC"));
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
  EXPECT_EQ(CreerDossierEtParents(Chemin("a/b/c")).Code, CodeDejaLa) << "a file where a parent goes";
  EXPECT_EQ(CreerDossierEtParents(Chemin("a")).Code, CodeDejaLa) << "a file where the folder goes";
  EXPECT_EQ(CreerDossier(Chemin("a")).Code, CodeDejaLa) << "a file where the folder goes";
  EXPECT_EQ(CreerDossierEtParents(u"").Code, CodeNomInvalide) << "the empty path";
#ifndef _WIN32
  EXPECT_EQ(CreerDossierEtParents(Chemin("x") + u"\xD800").Code, EINVAL) << "a lone surrogate";
#endif
}

#ifndef _WIN32
unsigned DroitsDe(const fs::path& AChemin) {
  struct stat etat {};
  ::stat(AChemin.c_str(), &etat);
  return etat.st_mode & 07777;
}
#endif

// As "mkdir -p": parents made here stay writable and searchable by their owner
// whatever the umask, so that the next level can be made in them; the folder
// itself gets what the umask leaves.
TEST_F(Fichiers, LesParentsCreesRestentUtilisablesSousUnMasqueStrict) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no umask: a folder takes its parent's access rules";
#else
  const mode_t masque = ::umask(0277);
  const TypeIssueFichier issue = CreerDossierEtParents(Chemin("a/b/c"));
  ::umask(masque);
  EXPECT_TRUE(issue.Reussie()) << "code " << issue.Code;
  EXPECT_EQ(DroitsDe(FDossier.Chemin() / "a"), 0700u) << "a parent lost its owner's rights";
  EXPECT_EQ(DroitsDe(FDossier.Chemin() / "a/b"), 0700u) << "a parent lost its owner's rights";
  EXPECT_EQ(DroitsDe(FDossier.Chemin() / "a/b/c"), 0500u) << "the folder itself follows the umask";
#endif
}

// Each level is made inside the one before it, so a path longer than the
// system's limit for whole paths is made and then seen.
TEST_F(Fichiers, UnCheminPlusLongQuePathMaxEstCreeEtVu) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows a long path takes the extended-length prefix, which the "
                  "framework's paths add, not this layer";
#else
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
#endif
}

#ifdef _WIN32
// The framework's paths give a long path the extended-length prefix; each
// level of it is made in turn from the drive after the prefix.
TEST_F(Fichiers, UnCheminLongPrefixeEstCreeNiveauParNiveau) {
  std::u16string profond = u"\\\\?\\" + FDossier.Chemin().u16string();
  while (profond.size() <= 300) profond += u"\\" + std::u16string(100, u'n');
  const std::u16string cible = profond + u"\\Microsoft\\Spelling\\";
  const TypeIssueFichier issue = CreerDossierEtParents(cible);
  EXPECT_TRUE(issue.Reussie()) << "code " << issue.Code;
  EXPECT_TRUE(DossierExiste(cible));
  EXPECT_TRUE(CreerDossier(profond + u"\\autre").Reussie());
  EXPECT_TRUE(DossierExiste(profond + u"\\autre"));
  // The temporary folder's removal does not take such paths: each level goes
  // here, deepest first.
  ::RemoveDirectoryW(reinterpret_cast<const wchar_t*>((profond + u"\\autre").c_str()));
  std::u16string niveau = cible.substr(0, cible.size() - 1);
  while (niveau.size() > FDossier.Chemin().u16string().size() + 4) {
    EXPECT_TRUE(::RemoveDirectoryW(reinterpret_cast<const wchar_t*>(niveau.c_str())));
    niveau.resize(niveau.rfind(u'\\'));
  }
}
#endif

TEST_F(Fichiers, RenommerRemplaceLaDestination) {
  std::ofstream(FDossier.Chemin() / "a") << "nouveau";
  std::ofstream(FDossier.Chemin() / "b") << "ancien";
  EXPECT_TRUE(RenommerFichier(Chemin("a"), Chemin("b")).Reussie());
  EXPECT_FALSE(fs::exists(FDossier.Chemin() / "a"));
  EXPECT_EQ(fs::file_size(FDossier.Chemin() / "b"), 7u);
  EXPECT_EQ(RenommerFichier(Chemin("a"), Chemin("c")).Code, CodeAbsent);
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
#ifndef _WIN32
  unsigned Droits(std::string_view ARelatif) const {
    struct stat etat {};
    ::stat((FDossier.Chemin() / ARelatif).c_str(), &etat);
    return etat.st_mode & 07777;
  }
#endif
};

TEST_F(EcritureAtomique, UnNouveauFichierPrendLesDroitsDemandesSansTemporaireRestant) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files take their folder's access rules, not permission bits";
#else
  const mode_t masque = ::umask(022);
  const TypeIssueFichier issue = EcrireFichierAtomique(Chemin("f.xml"), "contenu\n", 0664);
  ::umask(masque);
  EXPECT_TRUE(issue.Reussie()) << issue.Code;
  EXPECT_EQ(Lire("f.xml"), "contenu\n");
  EXPECT_EQ(Droits("f.xml"), 0644u);
  EXPECT_EQ(Entrees(), std::set<std::string>{"f.xml"});
#endif
}

TEST_F(EcritureAtomique, UnFichierRemplaceGardeSesDroits) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files take their folder's access rules, not permission bits";
#else
  std::ofstream(FDossier.Chemin() / "f") << "ancien contenu, plus long";
  fs::permissions(FDossier.Chemin() / "f", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(EcrireFichierAtomique(Chemin("f"), "neuf", 0666).Reussie());
  EXPECT_EQ(Lire("f"), "neuf");
  EXPECT_EQ(Droits("f"), 0600u);
  EXPECT_EQ(Entrees(), std::set<std::string>{"f"});
#endif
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
// The number of a process that has ended, and of one still running.
#ifdef _WIN32
unsigned long ProcessusTermine() {
  wchar_t ligne[] = L"cmd.exe /c exit 0";
  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  PROCESS_INFORMATION processus{};
  if (!::CreateProcessW(nullptr, ligne, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &demarrage, &processus)) {
    return 0;
  }
  ::WaitForSingleObject(processus.hProcess, 20000);
  ::CloseHandle(processus.hThread);
  ::CloseHandle(processus.hProcess);
  return processus.dwProcessId;
}
// Another process that runs until the object goes.
class TProcessusVivant {
 public:
  TProcessusVivant() {
    wchar_t ligne[] = L"cmd.exe /c exit 0";
    STARTUPINFOW demarrage{};
    demarrage.cb = sizeof demarrage;
    if (!::CreateProcessW(nullptr, ligne, nullptr, nullptr, FALSE,
                          CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &demarrage,
                          &FProcessus)) {
      FProcessus = {};
    }
  }
  ~TProcessusVivant() {
    if (FProcessus.hProcess == nullptr) return;
    ::TerminateProcess(FProcessus.hProcess, 0);
    ::CloseHandle(FProcessus.hThread);
    ::CloseHandle(FProcessus.hProcess);
  }
  unsigned long Numero() const { return FProcessus.dwProcessId; }

 private:
  PROCESS_INFORMATION FProcessus{};
};
#else
unsigned long ProcessusTermine() {
  const pid_t mort = ::fork();
  if (mort < 0) return 0;
  if (mort == 0) ::_exit(0);
  ::waitpid(mort, nullptr, 0);
  return static_cast<unsigned long>(mort);
}
class TProcessusVivant {
 public:
  unsigned long Numero() const { return static_cast<unsigned long>(::getppid()); }
};
#endif

TEST_F(EcritureAtomique, LesRestesDesEcrivainsMortsPartentALaSauvegardeSuivante) {
  const unsigned long mort = ProcessusTermine();
  ASSERT_NE(mort, 0u);
  const std::string deMort = "f.tmp-" + std::to_string(mort) + "-0-1";
  const TProcessusVivant vivant;
  ASSERT_NE(vivant.Numero(), 0u);
  const std::string deVivant = "f.tmp-" + std::to_string(vivant.Numero()) + "-0-1";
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
#ifdef _WIN32
  EXPECT_EQ(issue.Code, ERROR_ACCESS_DENIED);
#else
  EXPECT_EQ(issue.Code, EISDIR);
#endif
  EXPECT_TRUE(fs::is_directory(FDossier.Chemin() / "dossier"));
  EXPECT_EQ(Entrees(), std::set<std::string>{"dossier"});

  issue = EcrireFichierAtomique(Chemin("absent/f"), "neuf", 0666);
  EXPECT_EQ(issue.Etape, u"création du fichier temporaire");
  EXPECT_EQ(issue.Code, CodeDossierAbsent);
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
  if (fs::is_symlink(chemin) && !fs::exists(chemin)) {
    GTEST_SKIP() << "the device the link names is missing here (a container may lack /dev/zero)";
  }
  const TypeLectureFichier lecture = LireFichier(Chemin("f"), TailleMaxEssai);
  EXPECT_EQ(lecture.Issue.Code, GetParam().Code) << "the reason given";
  EXPECT_EQ(lecture.Present, GetParam().Present) << "whether a regular file is there";
  EXPECT_EQ(lecture.TropGrand, GetParam().Code == CodeTropGrand) << "whether it was too large";
  EXPECT_EQ(lecture.Contenu, GetParam().Contenu) << "nothing is handed back from a failed read";
}

void EcrireOctets(const fs::path& AChemin, std::size_t ATaille) {
  std::ofstream(AChemin, std::ios::binary) << std::string(ATaille, 'o');
}

std::vector<TypeCasLecture> CasLecture() {
  std::vector<TypeCasLecture> cas{
      {"Absent", [](const fs::path&) {}, 0, false, ""},
      {"ALaLimite", [](const fs::path& AChemin) { EcrireOctets(AChemin, 16); }, 0, true,
       std::string(16, 'o')},
      {"AuDela", [](const fs::path& AChemin) { EcrireOctets(AChemin, 17); }, CodeTropGrand, true,
       ""},
      {"Dossier", [](const fs::path& AChemin) { fs::create_directory(AChemin); },
       CodeDossierPasFichier, false, ""}};
#ifndef _WIN32
  cas.push_back({"Tube", [](const fs::path& AChemin) { ::mkfifo(AChemin.c_str(), 0600); }, EINVAL,
                 false, ""});
  cas.push_back({"LienVersDevZero",
                 [](const fs::path& AChemin) { fs::create_symlink("/dev/zero", AChemin); }, EINVAL,
                 false, ""});
#endif
  return cas;
}

INSTANTIATE_TEST_SUITE_P(Cas, LectureBornee, testing::ValuesIn(CasLecture()),
                         [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

#ifdef _WIN32
// A device opens as a file does, and must not be read as one.
TEST(LectureBornee, UnPeripheriqueEstRefuse) {
  const TypeLectureFichier lecture = LireFichier(u"\\\\.\\NUL", TailleMaxEssai);
  EXPECT_EQ(lecture.Issue.Code, ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(lecture.Present);
}

TEST(CheminNatif, EstLeCheminDuCadriciel) {
  EXPECT_EQ(CheminNatif(u"Microsoft\\Spelling\\"), u"Microsoft\\Spelling\\");
  EXPECT_EQ(CheminCadriciel(u"C:\\a\\b"), u"C:\\a\\b");
}
#else
TEST(CheminNatif, RemplaceLesBarresObliquesInverses) {
  EXPECT_EQ(CheminNatif(u"Microsoft\\Spelling\\"), u"Microsoft/Spelling/");
  EXPECT_EQ(CheminNatif(u""), u"");
}
#endif

}  // namespace
}  // namespace kv::plateforme
