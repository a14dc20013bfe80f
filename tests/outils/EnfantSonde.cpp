// The child of the child-process helper's own tests. Its first argument says
// what to do:
//   echo                 copies standard input to standard output as
//                        "lu:<input>", writes "erreur" on standard error, exits 7
//   attendre [secondes]  sleeps that long (two minutes when not given)
//   petit-enfant         starts "attendre 8" with its own streams, writes
//                        "parent" and exits 0 at once
//   variable <nom>       writes the variable's value, or "(absente)"
//   arguments <a>...     writes each argument after the first between brackets
//   ecrire               writes one line, exits 0 when it was written, else 3
// Text is UTF-8 on the streams.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// This one needs windows.h before it.
#include <shellapi.h>
#else
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#endif

namespace {

#ifdef _WIN32
std::string Utf8(const wchar_t* ATexte) {
  const int taille = WideCharToMultiByte(CP_UTF8, 0, ATexte, -1, nullptr, 0, nullptr, nullptr);
  std::string resultat(static_cast<std::size_t>(taille > 0 ? taille - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, ATexte, -1, resultat.data(), taille, nullptr, nullptr);
  return resultat;
}

// The arguments as the system splits the command line.
std::vector<std::string> Arguments(int, char**) {
  int nombre = 0;
  wchar_t** liste = CommandLineToArgvW(GetCommandLineW(), &nombre);
  std::vector<std::string> resultat;
  for (int i = 0; i < nombre; ++i) resultat.push_back(Utf8(liste[i]));
  LocalFree(liste);
  return resultat;
}

// A copy of this program that waits with this one's streams.
bool DemarrerPetitEnfant() {
  wchar_t chemin[MAX_PATH];
  if (GetModuleFileNameW(nullptr, chemin, MAX_PATH) == 0) return false;
  std::wstring ligne = L"\"" + std::wstring(chemin) + L"\" attendre 8";
  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  PROCESS_INFORMATION processus{};
  if (!CreateProcessW(chemin, ligne.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &demarrage,
                      &processus)) {
    return false;
  }
  CloseHandle(processus.hThread);
  CloseHandle(processus.hProcess);
  return true;
}

std::string Variable(const std::string& ANom) {
  const std::wstring nom(ANom.begin(), ANom.end());
  wchar_t valeur[4096];
  const DWORD longueur = GetEnvironmentVariableW(nom.c_str(), valeur, 4096);
  if (longueur == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return "(absente)";
  return longueur < 4096 ? Utf8(valeur) : "(trop longue)";
}
#else
std::vector<std::string> Arguments(int argc, char** argv) { return {argv, argv + argc}; }

// A copy of this process that waits with this one's streams.
bool DemarrerPetitEnfant() {
  const pid_t enfant = ::fork();
  if (enfant == 0) {
    std::this_thread::sleep_for(std::chrono::seconds(8));
    ::_exit(0);
  }
  return enfant > 0;
}

std::string Variable(const std::string& ANom) {
  const char* valeur = std::getenv(ANom.c_str());
  return valeur ? valeur : "(absente)";
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = Arguments(argc, argv);
  const std::string action = arguments.size() > 1 ? arguments[1] : "";
  if (action == "echo") {
    std::cin >> std::noskipws;
    const std::string entree{std::istreambuf_iterator<char>(std::cin), {}};
    std::cout << "lu:" << entree << std::flush;
    std::cerr << "erreur" << std::flush;
    return 7;
  }
  if (action == "attendre") {
    const int secondes = arguments.size() > 2 ? std::stoi(arguments[2]) : 120;
    std::this_thread::sleep_for(std::chrono::seconds(secondes));
    return 0;
  }
  if (action == "petit-enfant") {
    if (!DemarrerPetitEnfant()) return 4;
    std::cout << "parent" << std::flush;
    return 0;
  }
  if (action == "variable" && arguments.size() > 2) {
    std::cout << Variable(arguments[2]) << std::flush;
    return 0;
  }
  if (action == "arguments") {
    for (std::size_t i = 2; i < arguments.size(); ++i) std::cout << '[' << arguments[i] << ']';
    std::cout << std::flush;
    return 0;
  }
  if (action == "ecrire") {
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);  // a write without reader must fail, not kill
#endif
    std::cout << "une ligne\n" << std::flush;
    return std::cout ? 0 : 3;
  }
  return 2;
}
