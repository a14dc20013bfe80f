#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <winternl.h>
#else
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "plateforme/Texte.h"
#include "plateforme/Thread.h"

namespace kv::plateforme {
namespace {

// The calling thread's name as the system keeps it, in UTF-8.
std::string NomSysteme() {
#ifdef _WIN32
  // Declared by no header of this toolchain.
  using TypeGetThreadDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  const auto lire = reinterpret_cast<TypeGetThreadDescription>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  if (lire == nullptr) return "(illisible)";
  PWSTR description = nullptr;
  // Wine answers 0x10000000, a success code other than S_OK.
  if (!SUCCEEDED(lire(::GetCurrentThread(), &description))) return "(illisible)";
  const std::u16string nom(reinterpret_cast<const char16_t*>(description));
  ::LocalFree(description);
  return VersUtf8(nom);
#else
  char nom[64] = {};
  pthread_getname_np(pthread_self(), nom, sizeof nom);
  return nom;
#endif
}

// Names a fresh thread and reads back what the system kept.
template <class AFonction>
std::string NomDonneDansUnThread(AFonction ANommer) {
  std::string lu;
  std::thread([&] {
    ANommer();
    lu = NomSysteme();
  }).join();
  return lu;
}

TEST(Thread, LaFonctionDeDescriptionEstTrouveeEtNommeLeThread) {
  const auto fonction = TFonctionDescriptionThread::Chercher();
  ASSERT_TRUE(fonction.Presente());
  EXPECT_EQ(NomDonneDansUnThread([&] { fonction.DecrireThreadCourant(u"Essai"); }), "Essai");
}

#ifndef _WIN32
// The kernel keeps 15 bytes: a longer name is cut, never inside a character.
TEST(Thread, NomTropLongCoupeSurUneLimiteDeCaractere) {
  const auto fonction = TFonctionDescriptionThread::Chercher();
  EXPECT_EQ(NomDonneDansUnThread([&] { fonction.DecrireThreadCourant(u"Thread principal"); }),
            "Thread principa");
  // The 15th byte is the first half of "é".
  EXPECT_EQ(NomDonneDansUnThread([&] { fonction.DecrireThreadCourant(u"Thread principé"); }),
            "Thread princip");
  EXPECT_EQ(NomDonneDansUnThread([] { AnnoncerNomThreadAuDebogueur(u"Thread principé"); }),
            "Thread princip");
}

std::string NomProcessus() {
  std::ifstream comm("/proc/self/comm");
  std::string nom;
  std::getline(comm, nom);
  return nom;
}

// The tests run on the main thread: put its record and the process's name back.
class TRestaurationThreadPrincipal {
 public:
  ~TRestaurationThreadPrincipal() {
    TFonctionDescriptionThread::Chercher().DecrireThreadCourant(FNom);
    ::prctl(PR_SET_NAME, FProcessus.c_str(), 0, 0, 0);
  }

 private:
  std::u16string FNom = NomThreadCourant();
  std::string FProcessus = NomProcessus();
};

struct TypeVoieNommage {
  const char* Nom;
  std::function<void(std::u16string_view)> Nommer;
};

const TypeVoieNommage VoiesNommage[] = {
    {"Description",
     [](std::u16string_view ANom) {
       TFonctionDescriptionThread::Chercher().DecrireThreadCourant(ANom);
     }},
    {"Debogueur", [](std::u16string_view ANom) { AnnoncerNomThreadAuDebogueur(ANom); }},
};

// The main thread's kernel name is the process's name, which ps and pgrep -x
// go by: naming that thread records the name and leaves the process's alone.
TEST(Thread, NommerLeThreadPrincipalNeRenommePasLeProcessus) {
  ASSERT_EQ(::gettid(), ::getpid()) << "the tests must run on the main thread";
  const TRestaurationThreadPrincipal restauration;
  const std::string processus = NomProcessus();
  for (const auto& voie : VoiesNommage) {
    voie.Nommer(u"Thread principé");
    EXPECT_EQ(NomProcessus(), processus) << voie.Nom << ": the process was renamed";
    EXPECT_EQ(NomThreadCourant(), u"Thread principé") << voie.Nom << ": the name was not kept";
  }
}

// Other threads get their kernel name, and each thread keeps its own record,
// whole up to 63 bytes and cut on a character boundary past them.
TEST(Thread, UnAutreThreadGardeSonNomNoyauEtSonEnregistrement) {
  const std::u16string principal = NomThreadCourant();
  const std::u16string nom63Octets = std::u16string(61, u'x') + u"é";  // 63 bytes
  const std::u16string nom64Octets = std::u16string(62, u'x') + u"é";  // "é" straddles 63
  for (const auto& voie : VoiesNommage) {
    std::u16string enregistre;
    EXPECT_EQ(NomDonneDansUnThread([&] {
                voie.Nommer(u"Thread principal");
                enregistre = NomThreadCourant();
              }),
              "Thread principa")
        << voie.Nom << ": the kernel name is not set";
    EXPECT_EQ(enregistre, u"Thread principal") << voie.Nom << ": the record is cut like the kernel";
    NomDonneDansUnThread([&] {
      voie.Nommer(nom63Octets);
      EXPECT_EQ(NomThreadCourant(), nom63Octets)
          << voie.Nom << ": a 63-byte name must be kept whole";
      voie.Nommer(nom64Octets);
      EXPECT_EQ(NomThreadCourant(), std::u16string(62, u'x'))
          << voie.Nom << ": the record must be cut before a character that does not fit";
    });
  }
  EXPECT_EQ(NomThreadCourant(), principal) << "another thread's name reached this thread's record";
}
#else
// The kernel names above are POSIX's; the Windows rules are checked below.
TEST(Thread, NomTropLongCoupeSurUneLimiteDeCaractere) {
  GTEST_SKIP() << "Windows keeps a description whole (LEnregistrementEstCoupeLaDescriptionNon)";
}
TEST(Thread, NommerLeThreadPrincipalNeRenommePasLeProcessus) {
  GTEST_SKIP() << "a description never renames the process on Windows "
                  "(LeThreadPrincipalEstDecritCommeLesAutres)";
}
TEST(Thread, UnAutreThreadGardeSonNomNoyauEtSonEnregistrement) {
  GTEST_SKIP() << "Windows has no kernel thread name; the record is checked by "
                  "LEnregistrementEstCoupeLaDescriptionNon";
}

// A description is not the process's name: the main thread is described like
// the others, whole, and its record kept.
TEST(Thread, LeThreadPrincipalEstDecritCommeLesAutres) {
  const auto fonction = TFonctionDescriptionThread::Chercher();
  ASSERT_TRUE(fonction.Presente()) << "SetThreadDescription must be found in kernel32";
  const std::u16string avant = NomThreadCourant();
  const std::string systemeAvant = NomSysteme();
  fonction.DecrireThreadCourant(u"Thread principé, nom de plus de quinze octets");
  const std::string lu = NomSysteme();
  const std::u16string enregistre = NomThreadCourant();
  fonction.DecrireThreadCourant(DepuisUtf8(systemeAvant));
  AnnoncerNomThreadAuDebogueur(avant);  // only records, with no debugger
  EXPECT_EQ(lu, "Thread principé, nom de plus de quinze octets")
      << "the main thread must be described, whole";
  EXPECT_EQ(enregistre, u"Thread principé, nom de plus de quinze octets")
      << "the main thread's record must be kept";
}

// The record is cut at 63 bytes on a character boundary; the description is not.
TEST(Thread, LEnregistrementEstCoupeLaDescriptionNon) {
  const auto fonction = TFonctionDescriptionThread::Chercher();
  const std::u16string nom64Octets = std::u16string(62, u'x') + u"é";  // "é" straddles 63
  std::u16string enregistre;
  EXPECT_EQ(NomDonneDansUnThread([&] {
              fonction.DecrireThreadCourant(nom64Octets);
              enregistre = NomThreadCourant();
            }),
            VersUtf8(nom64Octets))
      << "the description must be whole";
  EXPECT_EQ(enregistre, std::u16string(62, u'x'))
      << "the record must be cut before a character that does not fit";
}

// Without a debugger, announcing only records: no exception is raised that
// nobody would take back.
TEST(Thread, AnnoncerSansDebogueurNeFaitQueLEnregistrer) {
  std::u16string enregistre;
  EXPECT_EQ(NomDonneDansUnThread([&] {
              AnnoncerNomThreadAuDebogueur(u"Annoncé");
              enregistre = NomThreadCourant();
            }),
            "")
      << "announcing must leave the description alone";
  EXPECT_EQ(enregistre, u"Annoncé") << "the announced name must be recorded";
}

// What IsDebuggerPresent reads, set for one test: the announcement then raises
// the exception debuggers take the name from. With no debugger really there,
// on Windows nobody else takes it back: the program must go on all the same.
// (Wine takes the notification back itself, so there only the answer of
// DebogueurPresent and the record can fail.)
class TDebogueurSimule {
 public:
  TDebogueurSimule() { Indicateur() = 1; }
  ~TDebogueurSimule() { Indicateur() = FAvant; }
  TDebogueurSimule(const TDebogueurSimule&) = delete;
  TDebogueurSimule& operator=(const TDebogueurSimule&) = delete;

 private:
  // The process block's address is at gs:0x60 on x64 (read directly: the
  // toolchain's intrinsic trips its own bounds warning).
  static BYTE& Indicateur() {
    PEB* processus = nullptr;
    asm("movq %%gs:0x60, %0" : "=r"(processus));
    return processus->BeingDebugged;
  }
  BYTE FAvant = Indicateur();
};

TEST(Thread, AvecUnDebogueurLAnnonceEstRepriseEtLeProgrammeContinue) {
  std::u16string enregistre;
  bool present = false;
  {
    const TDebogueurSimule debogueur;
    present = DebogueurPresent();
    AnnoncerNomThreadAuDebogueur(u"Thread principé");
    enregistre = NomThreadCourant();
  }
  EXPECT_TRUE(present) << "IsDebuggerPresent must be what DebogueurPresent answers";
  EXPECT_EQ(enregistre, u"Thread principé") << "the announced name must be recorded";
}
#endif

TEST(Thread, FonctionAbsenteNeFaitRien) {
  const TFonctionDescriptionThread absente;
  EXPECT_FALSE(absente.Presente());
  const std::string avant = NomDonneDansUnThread([] {});
  EXPECT_EQ(NomDonneDansUnThread([&] { absente.DecrireThreadCourant(u"Ignoré"); }), avant);
}

TEST(Thread, AucunDebogueurSousLesTests) { EXPECT_FALSE(DebogueurPresent()); }

}  // namespace
}  // namespace kv::plateforme
