// Another process for the trace tests:
//   ecrire <fichier> <etiquette> <nombre> <depart>
//       once the file <depart> exists, writes <nombre> lines through a trace
//   verrouiller <fichier> <marqueur> <millisecondes>
//       locks the file as a trace writer does, creates <marqueur>, waits, then
//       appends "enfant" and lets the file go
//   finir <fichier>
//       leaves traces alive at the end, for the late finalisation phase

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "plateforme/AjoutFichier.h"
#include "plateforme/Texte.h"
#include "trace/TraceSimple.h"

namespace {

using kv::TTraceSimple;
using kv::plateforme::DepuisUtf8;

bool AttendreFichier(const char* AChemin) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(AChemin)) {
    if (std::chrono::steady_clock::now() > limite) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

int Ecrire(const char* AFichier, const char* AEtiquette, int ANombre, const char* ADepart) {
  TTraceSimple trace(u"aide", std::filesystem::path(AFichier).u16string(), false, 1, false);
  trace.Activer(1);
  const std::u16string etiquette = DepuisUtf8(AEtiquette);
  const std::u16string remplissage(150, u'x');
  if (!AttendreFichier(ADepart)) return 3;
  for (int i = 0; i < ANombre; ++i) {
    trace.Tracer(etiquette + u" " + DepuisUtf8(std::to_string(i)) + u" " + remplissage, 1);
  }
  return 0;
}

bool CreerMarqueur(const char* AMarqueur) {
  std::FILE* marqueur = std::fopen(AMarqueur, "wb");
  return marqueur != nullptr && std::fclose(marqueur) == 0;
}

constexpr std::string_view LigneEnfant = "enfant\r\n";

#ifdef _WIN32
// The writers' lock as the traces take it on Windows.
int Verrouiller(const char* AFichier, const char* AMarqueur, int AMillisecondes) {
  const std::filesystem::path chemin(AFichier);
  const HANDLE fichier =
      ::CreateFileW(chemin.c_str(), FILE_WRITE_DATA | FILE_APPEND_DATA | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  OVERLAPPED verrou{};
  verrou.Offset = static_cast<DWORD>(kv::plateforme::TAjoutFichier::PositionVerrouWindows);
  verrou.OffsetHigh = static_cast<DWORD>(kv::plateforme::TAjoutFichier::PositionVerrouWindows >> 32);
  if (fichier == INVALID_HANDLE_VALUE ||
      !::LockFileEx(fichier, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &verrou)) {
    return 3;
  }
  if (!CreerMarqueur(AMarqueur)) return 4;
  std::this_thread::sleep_for(std::chrono::milliseconds(AMillisecondes));
  OVERLAPPED fin{};
  fin.Offset = fin.OffsetHigh = 0xFFFFFFFFu;
  DWORD ecrits = 0;
  if (!::WriteFile(fichier, LigneEnfant.data(), static_cast<DWORD>(LigneEnfant.size()), &ecrits,
                   &fin) ||
      ecrits != LigneEnfant.size()) {
    return 5;
  }
  ::UnlockFileEx(fichier, 0, 1, 0, &verrou);
  ::CloseHandle(fichier);
  return 0;
}
#else
int Verrouiller(const char* AFichier, const char* AMarqueur, int AMillisecondes) {
  const int fichier = ::open(AFichier, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fichier < 0 || ::flock(fichier, LOCK_EX) != 0) return 3;
  if (!CreerMarqueur(AMarqueur)) return 4;
  std::this_thread::sleep_for(std::chrono::milliseconds(AMillisecondes));
  if (::write(fichier, LigneEnfant.data(), LigneEnfant.size()) !=
      static_cast<ssize_t>(LigneEnfant.size())) {
    return 5;
  }
  ::flock(fichier, LOCK_UN);
  ::close(fichier);
  return 0;
}
#endif

int Finir(const char* AFichier) {
  const std::u16string fichier = std::filesystem::path(AFichier).u16string();
  auto* a = new TTraceSimple(u"a", fichier, false, 1, true);
  a->Activer(1);
  auto* b = new TTraceSimple(u"b", fichier, false, 1, true);
  b->Indenter();
  b->Activer(2);
  auto* c = new TTraceSimple(u"c", fichier, false, 1, true);
  c->Activer(1);
  delete c;
  // Destroyed with the static objects, before the late phase: it must have
  // left the list by then.
  static TTraceSimple statique(u"s", fichier, false, 1, true);
  statique.Indenter();
  statique.Indenter();
  statique.Activer(3);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "ecrire" && argc == 6) return Ecrire(argv[2], argv[3], std::stoi(argv[4]), argv[5]);
  if (mode == "verrouiller" && argc == 5) return Verrouiller(argv[2], argv[3], std::stoi(argv[4]));
  if (mode == "finir" && argc == 3) return Finir(argv[2]);
  return 2;
}
