// The standard streams as a pipe sees them: the exact bytes of a line (UTF-8
// here, the 8-bit code page on Windows, and the system's line end), a write to a pipe nobody reads,
// and the read of one line that takes nothing after it and gives up after 64 KiB.

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "commun/Exception.h"
#include "plateforme/Console.h"

namespace kv::plateforme {
namespace {

using namespace std::string_literals;

#ifdef _WIN32
const std::string FinLigne = "\r\n";
using TypePoignee = HANDLE;
constexpr DWORD Flux[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

bool CreerTube(TypePoignee& ALecture, TypePoignee& AEcriture) {
  return ::CreatePipe(&ALecture, &AEcriture, nullptr, 0) != 0;
}
void Fermer(TypePoignee& APoignee) {
  if (APoignee != nullptr) ::CloseHandle(APoignee);
  APoignee = nullptr;
}
TypePoignee Remplacer(int AFlux, TypePoignee APoignee) {
  const TypePoignee avant = ::GetStdHandle(Flux[AFlux]);
  ::SetStdHandle(Flux[AFlux], APoignee);
  return avant;
}
void Retablir(int AFlux, TypePoignee AAvant) { ::SetStdHandle(Flux[AFlux], AAvant); }
long Ecrire(TypePoignee APoignee, const char* AOctets, std::size_t ATaille) {
  DWORD ecrits = 0;
  return ::WriteFile(APoignee, AOctets, static_cast<DWORD>(ATaille), &ecrits, nullptr) ? ecrits
                                                                                       : -1;
}
long Lire(TypePoignee APoignee, char* AOctets, std::size_t ATaille) {
  DWORD lus = 0;
  return ::ReadFile(APoignee, AOctets, static_cast<DWORD>(ATaille), &lus, nullptr) ? lus : 0;
}
bool RendreNonBloquant(TypePoignee APoignee) {
  DWORD mode = PIPE_NOWAIT;
  return ::SetNamedPipeHandleState(APoignee, &mode, nullptr, nullptr) != 0;
}
#else
const std::string FinLigne = "\n";
using TypePoignee = int;

bool CreerTube(TypePoignee& ALecture, TypePoignee& AEcriture) {
  int tube[2];
  if (::pipe(tube) != 0) return false;
  ALecture = tube[0];
  AEcriture = tube[1];
  return true;
}
void Fermer(TypePoignee& APoignee) {
  if (APoignee >= 0) ::close(APoignee);
  APoignee = -1;
}
TypePoignee Remplacer(int AFlux, TypePoignee APoignee) {
  const int avant = ::dup(AFlux);
  ::dup2(APoignee, AFlux);
  return avant;
}
void Retablir(int AFlux, TypePoignee AAvant) {
  ::dup2(AAvant, AFlux);
  ::close(AAvant);
}
long Ecrire(TypePoignee APoignee, const char* AOctets, std::size_t ATaille) {
  return static_cast<long>(::write(APoignee, AOctets, ATaille));
}
long Lire(TypePoignee APoignee, char* AOctets, std::size_t ATaille) {
  const long lus = static_cast<long>(::read(APoignee, AOctets, ATaille));
  return lus < 0 ? 0 : lus;
}
bool RendreNonBloquant(TypePoignee APoignee) {
  const int drapeaux = ::fcntl(APoignee, F_GETFL);
  return drapeaux >= 0 && ::fcntl(APoignee, F_SETFL, drapeaux | O_NONBLOCK) == 0;
}
#endif

constexpr int Entree = 0;
constexpr int Sortie = 1;
constexpr int Erreur = 2;

// One standard stream replaced by a pipe while the object lives.
class TTube {
 public:
  explicit TTube(int AFlux) : FFlux(AFlux) {
    if (!CreerTube(FLecture, FEcriture)) throw std::runtime_error("tube impossible");
    FAvant = Remplacer(FFlux, FFlux == Entree ? FLecture : FEcriture);
  }
  ~TTube() {
    RetablirFlux();
    Fermer(FLecture);
    Fermer(FEcriture);
  }
  TTube(const TTube&) = delete;
  TTube& operator=(const TTube&) = delete;

  // What was written to the stream: the pipe's writing end closed first,
  // the stream given back.
  std::string Sorti() {
    RetablirFlux();
    Fermer(FEcriture);
    return ToutLire();
  }
  std::string ToutLire() {
    std::string contenu;
    char tampon[4096];
    for (long lus; (lus = Lire(FLecture, tampon, sizeof tampon)) > 0;) contenu.append(tampon, lus);
    return contenu;
  }

  // For standard input: bytes to read, from a thread, since the pipe holds
  // only so many; then the end of the input.
  std::thread Fournir(std::string AOctets) {
    return std::thread([this, octets = std::move(AOctets)] {
      std::size_t ecrits = 0;
      while (ecrits < octets.size()) {
        const long n = Ecrire(FEcriture, octets.data() + ecrits, octets.size() - ecrits);
        if (n <= 0) break;
        ecrits += static_cast<std::size_t>(n);
      }
      Fermer(FEcriture);
    });
  }
  void FermerLecture() { Fermer(FLecture); }
  void FermerEcriture() { Fermer(FEcriture); }
  // Bytes into the pipe from this thread, the pipe left open.
  bool Envoyer(const std::string& AOctets) {
    return Ecrire(FEcriture, AOctets.data(), AOctets.size()) == static_cast<long>(AOctets.size());
  }
  // The writing end made to take what fits and refuse the rest at once.
  bool RendreEcritureNonBloquante() { return RendreNonBloquant(FEcriture); }
  void RetablirFlux() {
    if (FRetabli) return;
    Retablir(FFlux, FAvant);
    FRetabli = true;
  }

 private:
  bool FRetabli = false;
  int FFlux;
  TypePoignee FLecture{};
  TypePoignee FEcriture{};
  TypePoignee FAvant{};
};

// The tool's first line, as a program reading the pipe gets it.
#ifdef _WIN32
TEST(Console, UneLigneArriveDansLaPageDeCodesDuProcessusSuivieDeCrLf) {
  if (::GetACP() != 1252) GTEST_SKIP() << "the expected bytes are those of code page 1252";
  PreparerFluxStandard();
  const std::u16string ligne =
      u"Le dossier \u00E0 cr\u00E9er est \"C:\\users\\\u00E9t\u00E9 \u0416\\AppData\\Roaming\\"
      u"Microsoft\\Spelling\\\" (bas\u00E9 sur FOLDERID_RoamingAppData)";
  const std::string attendu =
      "Le dossier \xE0 cr\xE9"
      "er est \"C:\\users\\\xE9t\xE9 ?\\AppData\\Roaming\\Microsoft\\"
      "Spelling\\\" (bas\xE9 sur FOLDERID_RoamingAppData)\r\n";
  {
    TTube sortie(Sortie);
    EcrireLigneSortie(ligne);
    EcrireLigneSortie(u"");
    EXPECT_EQ(sortie.Sorti(), attendu + "\r\n")
        << "standard output, byte for byte: code page 1252, '?' for a character outside it";
  }
  {
    TTube erreur(Erreur);
    EcrireLigneErreur(ligne);
    EXPECT_EQ(erreur.Sorti(), attendu) << "standard error, too";
  }
}
#else
TEST(Console, UneLigneArriveEnUtf8SuivieDeLaFinDeLigneDuSysteme) {
  PreparerFluxStandard();
  const std::u16string ligne =
      u"Le dossier \u00E0 cr\u00E9er est \"C:\\users\\\u00E9t\u00E9 \U0001F600\\AppData\\Roaming\\"
      u"Microsoft\\Spelling\\\" (bas\u00E9 sur FOLDERID_RoamingAppData)";
  const std::string attendu =
      "Le dossier \xC3\xA0 cr\xC3\xA9"
      "er est \"C:\\users\\\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80\\AppData\\Roaming\\Microsoft\\"
      "Spelling\\\" (bas\xC3\xA9 sur FOLDERID_RoamingAppData)" +
      FinLigne;
  {
    TTube sortie(Sortie);
    EcrireLigneSortie(ligne);
    EcrireLigneSortie(u"");
    EXPECT_EQ(sortie.Sorti(), attendu + FinLigne) << "standard output, byte for byte";
  }
  {
    TTube erreur(Erreur);
    EcrireLigneErreur(ligne);
    EcrireLigneErreur(u"\xD800x");  // a lone surrogate
    EXPECT_EQ(erreur.Sorti(), attendu + "\xEF\xBF\xBDx" + FinLigne) << "standard error, too";
  }
}

#endif

TEST(Console, UnTubeQuePersonneNeLitEstUneErreurNonUnArret) {
  PreparerFluxStandard();
  TTube sortie(Sortie);
  TTube erreur(Erreur);
  sortie.FermerLecture();
  erreur.FermerLecture();
  EXPECT_THROW(EcrireLigneSortie(u"perdue"), EInOutError) << "the failed write must be reported";
  EcrireLigneErreur(u"perdue");  // must neither raise nor end the process
}

// A program started with its output in a pipe (the tool's end-to-end tests,
// any caller capturing it) keeps that pipe: a console of its own would take
// the lines away from whoever reads them.
TEST(Console, UneSortieDonneeAuProgrammeNEstPasRemplaceeParUneConsole) {
#ifdef _WIN32
  if (::GetACP() != 1252) GTEST_SKIP() << "the expected bytes are those of code page 1252";
  const std::string garde =
      "gard\xE9"
      "e";
#else
  const std::string garde =
      "gard\xC3\xA9"
      "e";
#endif
  TTube sortie(Sortie);
  EXPECT_FALSE(AllouerConsole()) << "a console was made over the output handed to the program";
  EcrireLigneSortie(u"gard\u00E9e");
  EXPECT_EQ(sortie.Sorti(), garde + FinLigne) << "the line must still reach the pipe";
}

// A full pipe left non-blocking takes nothing and, on Windows, says so by a
// success of 0 bytes: the write must give up instead of spinning for as long
// as nobody reads.
TEST(Console, UnTubePleinNonBloquantQuePersonneNeLitEstUneErreurNonUneBoucle) {
  using namespace std::chrono_literals;
  PreparerFluxStandard();
  TTube sortie(Sortie);
  ASSERT_TRUE(sortie.RendreEcritureNonBloquante());
  std::promise<bool> fin;
  std::future<bool> leve = fin.get_future();
  std::thread ecrivain([&fin] {
    bool erreur = false;
    try {
      // Far more than any pipe holds.
      for (int i = 0; i < 64; ++i) EcrireLigneSortie(std::u16string(64 * 1024, u'x'));
    } catch (const EInOutError&) {
      erreur = true;
    }
    fin.set_value(erreur);
  });
  const bool fini = leve.wait_for(20s) == std::future_status::ready;
  if (!fini) sortie.FermerLecture();  // a broken pipe ends the loop
  ecrivain.join();
  sortie.RetablirFlux();  // the test's own report goes to the real output
  ASSERT_TRUE(fini) << "a full non-blocking pipe nobody reads must end the write, not spin";
  EXPECT_TRUE(leve.get()) << "the lost line must be reported as EInOutError";
}

// Whether IgnorerLigneEntree returned within a bound; if not, ALiberer makes
// it return, so that the test ends either way.
bool LectureBornee(const std::function<void()>& ALiberer) {
  using namespace std::chrono_literals;
  std::promise<void> fin;
  std::future<void> termine = fin.get_future();
  std::thread lecteur([&fin] {
    IgnorerLigneEntree();
    fin.set_value();
  });
  const bool fini = termine.wait_for(20s) == std::future_status::ready;
  if (!fini) ALiberer();
  lecteur.join();
  return fini;
}

// A console or terminal left without line input hands Enter over as a lone
// CR, and nothing after it until the next key: the wait ends at the CR.
TEST(Console, UnRetourChariotSeulTermineLAttenteSansAttendreLaSuite) {
  TTube entree(Entree);
  ASSERT_TRUE(entree.Envoyer("oui\r"));
  // The end of the input frees a reader that waits on.
  ASSERT_TRUE(LectureBornee([&entree] { entree.FermerEcriture(); }))
      << "a lone CR is Enter: the wait must end without more input";
  ASSERT_TRUE(entree.Envoyer("suite\n"));
  entree.FermerEcriture();
  EXPECT_EQ(entree.ToutLire(), "suite\n") << "nothing typed after the CR is taken";
}

#ifndef _WIN32
// The same on a terminal left in raw mode by an earlier program.
TEST(Console, UnTerminalSansSaisieParLigneRendEntreeParUnRetourChariotSeul) {
  const int maitre = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(maitre, 0) << "no pseudo-terminal";
  ASSERT_TRUE(::grantpt(maitre) == 0 && ::unlockpt(maitre) == 0);
  const int esclave = ::open(::ptsname(maitre), O_RDWR | O_NOCTTY);
  ASSERT_GE(esclave, 0);
  termios mode{};
  ::tcgetattr(esclave, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(esclave, TCSANOW, &mode);
  const int avant = Remplacer(Entree, esclave);
  const bool fini = ::write(maitre, "oui\r", 4) == 4 &&
                    LectureBornee([maitre] { (void)!::write(maitre, "\n", 1); });
  Retablir(Entree, avant);
  ::close(esclave);
  ::close(maitre);
  EXPECT_TRUE(fini) << "Enter on a raw terminal is a lone CR: the wait must end there";
}
#endif

struct TypeCasEntree {
  const char* Nom;
  std::string Fourni;
  std::string Reste;
};

class LectureEntree : public testing::TestWithParam<TypeCasEntree> {};

// The line is taken, and nothing after it; endless input stops at the bound.
TEST_P(LectureEntree, PrendUneLigneEtRienDApres) {
  TTube entree(Entree);
  std::thread fournisseur = entree.Fournir(GetParam().Fourni);
  IgnorerLigneEntree();
  const std::string reste = entree.ToutLire();
  fournisseur.join();
  EXPECT_EQ(reste.size(), GetParam().Reste.size()) << GetParam().Nom;
  EXPECT_EQ(reste, GetParam().Reste) << GetParam().Nom;
}

INSTANTIATE_TEST_SUITE_P(
    Cas, LectureEntree,
    testing::Values(TypeCasEntree{"line",
                                  "entr\xC3\xA9"
                                  "e\r\nsuite\n",
                                  "suite\n"},
                    TypeCasEntree{"empty line", "\nsuite", "suite"},
                    TypeCasEntree{"lone CR", "oui\rsuite\n", "suite\n"},
                    TypeCasEntree{"empty line by CR LF", "\r\n\nsuite", "\nsuite"},
                    TypeCasEntree{"CR at the end of input", "oui\r", ""},
                    TypeCasEntree{"end of input", "", ""},
                    TypeCasEntree{"no line end", "fin sans retour", ""},
                    TypeCasEntree{"at the bound",
                                  std::string(LongueurLigneEntreeMaximale, 'a') + "\nz", "\nz"},
                    TypeCasEntree{"past the bound",
                                  std::string(LongueurLigneEntreeMaximale + 5000, 'a') + "\nz",
                                  std::string(5000, 'a') + "\nz"}));

}  // namespace
}  // namespace kv::plateforme
