#include <cstring>

#include "plateforme/EnregistrementNomThread.h"
#include "plateforme/Texte.h"
#include "plateforme/Thread.h"

// The record a debugger reads (see Thread.h): C linkage keeps its name stable.
extern "C" {
thread_local char kv_nom_thread[64] = {};
}

namespace kv::plateforme {

void EnregistrerNomThread(std::string_view ANom) noexcept {
  const std::string_view enregistre = CouperUtf8(ANom, sizeof kv_nom_thread - 1);
  std::memcpy(kv_nom_thread, enregistre.data(), enregistre.size());
  kv_nom_thread[enregistre.size()] = '\0';
}

std::u16string NomThreadCourant() { return DepuisUtf8(kv_nom_thread); }

}  // namespace kv::plateforme
