#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "environnement/VersionFichier.h"
#include "outils/DossierTemporaire.h"
#include "outils/ProcessusEnfant.h"
#include "plateforme/Console.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/Fichiers.h"
#include "plateforme/Processus.h"
#include "plateforme/Texte.h"
#ifdef _WIN32
// Last: its macros (S_OK...) would replace names the framework declares.
#include <windows.h>
#endif

namespace kv {
namespace {

namespace fs = std::filesystem;

// The project's version as CMake states it, four numbers.
TypeVersion VersionProjet() {
  return TypeVersion(TypeVersion::DepuisChaine(u"" KV_VERSION_PROJET), 4);
}

#ifdef _WIN32
std::u16string Chemin(const fs::path& AChemin) {
  const std::wstring large = AChemin.wstring();
  return std::u16string(large.begin(), large.end());
}

// The system's codes for each failure. Windows states no single code for a
// file that holds no version resource (Wine answers ERROR_RESOURCE_DATA_NOT_FOUND
// whatever the file), so each kind of failure admits the codes it may give.
const std::initializer_list<int> SansRessource = {ERROR_RESOURCE_DATA_NOT_FOUND,
                                                  ERROR_RESOURCE_TYPE_NOT_FOUND};
const std::initializer_list<int> PasUnExecutable = {
    ERROR_BAD_EXE_FORMAT, ERROR_BAD_FORMAT, ERROR_FILE_INVALID,  // an empty file
    ERROR_RESOURCE_DATA_NOT_FOUND, ERROR_RESOURCE_TYPE_NOT_FOUND};
const std::initializer_list<int> Absent = {ERROR_FILE_NOT_FOUND};
const std::initializer_list<int> Dossier = {ERROR_ACCESS_DENIED};
#else
std::u16string Chemin(const fs::path& AChemin) { return plateforme::DepuisUtf8(AChemin.string()); }

const std::initializer_list<int> SansRessource = {ENODATA};
const std::initializer_list<int> PasUnExecutable = {ENOEXEC};
const std::initializer_list<int> Absent = {ENOENT};
const std::initializer_list<int> Dossier = {EISDIR};
#endif

// The message names the file as it was given; the framework's own paths have
// backslashes.
std::u16string MessageAttendu(std::u16string_view AFichier, int ACode) {
  return u"Impossible de lire les informations de version du fichier " + std::u16string(AFichier) +
         std::u16string(plateforme::FinLigneSysteme) + plateforme::MessageErreurSysteme(ACode) + u" (" +
         plateforme::DepuisUtf8(std::to_string(ACode)) + u")";
}

// Whether AMessage is the failure of AFichier with one of ACodes.
bool EstEchecAttendu(const std::u16string& AMessage, std::u16string_view AFichier,
                     std::initializer_list<int> ACodes) {
  return std::any_of(ACodes.begin(), ACodes.end(),
                     [&](int ACode) { return AMessage == MessageAttendu(AFichier, ACode); });
}

// Checks that reading AFichier fails with one of the system errors ACodes.
void AttendreEchec(const fs::path& AFichier, std::initializer_list<int> ACodes) {
  try {
    VersionFichier(Chemin(AFichier));
    ADD_FAILURE() << AFichier << " : échec attendu";
  } catch (const EInfosVersionIllisibles& e) {
    EXPECT_TRUE(EstEchecAttendu(e.Message(), Chemin(AFichier), ACodes))
        << AFichier << " : " << plateforme::VersUtf8(e.Message());
  }
}

std::vector<char> LireFichier(const fs::path& AFichier) {
  std::ifstream flux(AFichier, std::ios::binary);
  return {std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>()};
}

void EcrireFichier(const fs::path& AFichier, const char* AOctets, std::size_t ANombre) {
  std::ofstream flux(AFichier, std::ios::binary | std::ios::trunc);
  flux.write(AOctets, static_cast<std::streamsize>(ANombre));
  ASSERT_TRUE(flux.good()) << AFichier;
}

int FonctionDeCetExecutable() { return 1; }

// A child's output with its lines ended by LF, whatever the system ends them by.
std::string SansRetourChariot(std::string ATexte) {
  std::erase(ATexte, '\r');
  return ATexte;
}

TEST(VersionFichier, ProgrammesConstruits) {
  ASSERT_EQ(VersionProjet().Numeros.size(), 4u);
  EXPECT_EQ(VersionFichier(u"" KV_TALVANE), VersionProjet());
  EXPECT_EQ(VersionFichier(plateforme::CheminModuleExecutable()), VersionProjet());
  EXPECT_EQ(VersionModule(reinterpret_cast<const void*>(&FonctionDeCetExecutable)),
            VersionProjet());

  TypeInfosFixesFichier infos{};
  ASSERT_TRUE(LireInfosVersionFichier(u"" KV_TALVANE, infos));
  EXPECT_EQ(infos.Signature, 0xFEEF04BDu);
  EXPECT_EQ(infos.VersionStructure, 0x00010000u);
  EXPECT_EQ(infos.VersionProduitMS, infos.VersionFichierMS);
  EXPECT_EQ(infos.VersionProduitLS, infos.VersionFichierLS);
  EXPECT_EQ(infos.TypeFichier, 1u) << "application";
}

// A record whose four numbers differ, the first one at its largest: each lands
// in its own half word, and the program reads it as its own version.
TEST(VersionFichier, VersionFixeeALaConstruction) {
  EXPECT_EQ(VersionFichier(u"" KV_SONDE_VERSION_FIXEE), (TypeVersion{65535, 2, 3, 4}));
  TypeInfosFixesFichier infos{};
  ASSERT_TRUE(LireInfosVersionFichier(u"" KV_SONDE_VERSION_FIXEE, infos));
  EXPECT_EQ(infos.VersionFichierMS, 0xFFFF0002u);
  EXPECT_EQ(infos.VersionFichierLS, 0x00030004u);
  EXPECT_EQ(infos.VersionProduitMS, 0xFFFF0002u);
  EXPECT_EQ(infos.VersionProduitLS, 0x00030004u);

  tests::TypeLancement lancement;
  lancement.Executable = KV_SONDE_VERSION_FIXEE;
  lancement.Arguments = {"connue"};
  const tests::TypeResultat resultat = tests::Lancer(lancement);
  EXPECT_EQ(resultat.CodeSortie, 0) << resultat.Erreur;
  EXPECT_EQ(SansRetourChariot(resultat.Sortie), "connue\nconnue\nversion [65535.2.3.4]\n");
}

// The framework writes paths with backslashes.
TEST(VersionFichier, CheminDuCadriciel) {
#ifdef _WIN32
  // The build names files with '/', which Windows takes as well: the
  // framework's form is the native one with '\'.
  std::u16string chemin = u"" KV_TALVANE;
  std::replace(chemin.begin(), chemin.end(), u'/', u'\\');
#else
  const std::u16string chemin = plateforme::CheminCadriciel(u"" KV_TALVANE);
#endif
  ASSERT_NE(chemin.find(u'\\'), std::u16string::npos);
  EXPECT_EQ(VersionFichier(chemin), VersionProjet());
}

TEST(VersionFichier, VersionDuProgrammeEnCours) {
  EXPECT_TRUE(VersionExecutableConnue());
  EXPECT_EQ(VersionExecutable(), VersionProjet());
  EXPECT_EQ(VersionExecutable(), VersionProjet());
  EXPECT_TRUE(VersionExecutableConnue());
}

TEST(VersionFichier, FichiersSansEnregistrement) {
  const tests::TDossierTemporaire dossier;
  const fs::path texte = dossier.Chemin() / "texte.txt";
  EcrireFichier(texte, "bonjour\n", 8);
  const fs::path vide = dossier.Chemin() / "vide";
  EcrireFichier(vide, "", 0);

  AttendreEchec(texte, PasUnExecutable);
  AttendreEchec(vide, PasUnExecutable);
  AttendreEchec(dossier.Chemin() / "absent", Absent);
  AttendreEchec(dossier.Chemin(), Dossier);
  // A program of this system built without the record.
  AttendreEchec(KV_SONDE_VERSION, SansRessource);
}

#ifdef _WIN32
TEST(VersionFichier, TubeSansAttente) {
  GTEST_SKIP() << "FIFOs in the file system are POSIX only; Windows pipes: "
                  "RessourceVersion.TubeNommeSansAttente";
}
#else
TEST(VersionFichier, TubeSansAttente) {
  const tests::TDossierTemporaire dossier;
  const fs::path tube = dossier.Chemin() / "tube";
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
  AttendreEchec(tube, PasUnExecutable);  // and does not wait for a writer
}

// The C library is a module without the record (a Windows program is linked
// statically: the system's own modules carry a version of their own).
TEST(VersionFichier, ModuleSansEnregistrement) {
  const std::u16string libc = plateforme::CheminCadriciel(
      plateforme::CheminModuleContenant(reinterpret_cast<const void*>(&::getpid)));
  try {
    VersionModule(reinterpret_cast<const void*>(&::getpid));
    ADD_FAILURE() << "échec attendu";
  } catch (const EInfosVersionIllisibles& e) {
    EXPECT_EQ(e.Message(), MessageAttendu(libc, ENODATA)) << "the library's failure, named";
  }
}
#endif

// Where the record of the project's version, as the build writes it, lies in
// AImage: the image's size when it is not there.
std::size_t PositionEnregistrement(const std::vector<char>& AImage) {
  const TypeVersion projet = VersionProjet();
  const std::uint32_t ms = projet.Numeros[0] << 16 | projet.Numeros[1];
  const std::uint32_t ls = projet.Numeros[2] << 16 | projet.Numeros[3];
  const std::uint32_t mots[13] = {0xFEEF04BD, 0x00010000, ms, ls, ms, ls, 0x3F, 0, 0, 1, 0, 0, 0};
  std::vector<char> enregistrement;
  for (const std::uint32_t mot : mots) {
    for (int i = 0; i < 4; ++i) enregistrement.push_back(static_cast<char>(mot >> (8 * i)));
  }
  return static_cast<std::size_t>(
      std::search(AImage.begin(), AImage.end(), enregistrement.begin(), enregistrement.end()) -
      AImage.begin());
}

// Copies of this test program: the whole one reads as the program, each cut
// at one of ACoupes (sizes) is refused as one of ACodes.
void AttendreCopiesCoupees(const std::vector<char>& AImage,
                           std::initializer_list<std::size_t> ACoupes,
                           std::initializer_list<int> ACodes) {
  const tests::TDossierTemporaire dossier;
  const fs::path copie = dossier.Chemin() / "copie.exe";
  EcrireFichier(copie, AImage.data(), AImage.size());
  EXPECT_EQ(VersionFichier(Chemin(copie)), VersionProjet()) << "the whole copy reads";
  for (const std::size_t taille : ACoupes) {
    EcrireFichier(copie, AImage.data(), taille);
    AttendreEchec(copie, ACodes);
  }
}

#ifdef _WIN32
// Cut in its headers or in its version resource.
TEST(VersionFichier, ExecutablesCoupes) {
  wchar_t programme[MAX_PATH];
  const DWORD longueur = GetModuleFileNameW(nullptr, programme, MAX_PATH);
  ASSERT_TRUE(longueur > 0 && longueur < MAX_PATH) << GetLastError();
  const std::vector<char> image = LireFichier(fs::path(programme));
  ASSERT_GT(image.size(), 4096u);
  const std::size_t positionBloc = PositionEnregistrement(image);
  ASSERT_LT(positionBloc, image.size()) << "the fixed block is in the file";
  AttendreCopiesCoupees(image, {0, 4, 63, 64, 1024, positionBloc + 20}, PasUnExecutable);
}
#else
// Cut in its header, its record, its section table: each is refused as a
// whole file would not be.
TEST(VersionFichier, ExecutablesCoupes) {
  const std::vector<char> image = LireFichier("/proc/self/exe");
  ASSERT_GT(image.size(), 4096u);
  std::uint64_t table = 0;
  std::memcpy(&table, image.data() + 40, sizeof table);  // little-endian, as this machine
  ASSERT_LT(table, image.size());
  const std::size_t positionBloc = PositionEnregistrement(image);
  ASSERT_LT(positionBloc, image.size()) << "the record is in the file";
  AttendreCopiesCoupees(
      image,
      {std::size_t{0}, std::size_t{4}, std::size_t{63}, std::size_t{64}, positionBloc + 20,
       table / 2, static_cast<std::size_t>(table), static_cast<std::size_t>(table) + 64 + 10,
       image.size() - 64, image.size() - 1},
      PasUnExecutable);
}
#endif

// The file name and code of the failure that the program without a record
// meets when it reads its own version.
std::u16string EchecDeLaSonde(int& ACode) {
#ifdef _WIN32
  // It names itself by its module's file name: the full path.
  const std::wstring sonde = fs::path(KV_SONDE_VERSION).wstring();
  wchar_t complet[MAX_PATH];
  const DWORD longueur = GetFullPathNameW(sonde.c_str(), MAX_PATH, complet, nullptr);
  EXPECT_TRUE(longueur > 0 && longueur < MAX_PATH) << GetLastError();
  const std::u16string nom(complet, complet + longueur);
  plateforme::TypeInfosFixesFichier infos{};
  EXPECT_FALSE(plateforme::LireInfosVersion(nom, infos)) << "the program has no record";
  ACode = plateforme::DerniereErreurSysteme();
  EXPECT_TRUE(std::find(SansRessource.begin(), SansRessource.end(), ACode) != SansRessource.end())
      << ACode;
  return nom;
#else
  ACode = ENODATA;
  return plateforme::CheminCadriciel(Chemin(fs::canonical(KV_SONDE_VERSION)));
#endif
}

// The first call that reads the program's version gets its failure; later ones
// answer an empty, unknown version without reading again.
TEST(VersionFichier, EchecMisEnCache) {
  int code = 0;
  const std::u16string nom = EchecDeLaSonde(code);
  const std::string erreur =
      "EInfosVersionIllisibles : " + plateforme::VersUtf8(MessageAttendu(nom, code)) + "\n";
  struct TypeCas {
    const char* Argument;
    std::string Sortie;
  };
  const TypeCas cas[] = {
      {"connue", erreur + "inconnue\nversion []\n"},
      {"version", erreur + "version []\ninconnue\n"},
  };
  for (const TypeCas& c : cas) {
    tests::TypeLancement lancement;
    lancement.Executable = KV_SONDE_VERSION;
    lancement.Arguments = {c.Argument};
    const tests::TypeResultat resultat = tests::Lancer(lancement);
    EXPECT_EQ(resultat.CodeSortie, 0) << resultat.Erreur;
    EXPECT_EQ(SansRetourChariot(resultat.Sortie), SansRetourChariot(c.Sortie)) << c.Argument;
  }
}

}  // namespace
}  // namespace kv
