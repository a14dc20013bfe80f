#include "outils/ProcessusEnfant.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#endif

namespace kv::tests {

#ifdef _WIN32
namespace {

// Code page 1252 holds U+00A0 to U+00FF at the same byte values, so each
// two-byte UTF-8 sequence of that range is that one byte; nothing else the
// tests write leaves ASCII.
std::string VersPage1252(std::string_view AUtf8) {
  const bool ascii = std::all_of(AUtf8.begin(), AUtf8.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii && ::GetACP() != 1252) {
    throw std::runtime_error("les sorties attendues sont écrites pour la page de codes 1252");
  }
  std::string octets;
  for (std::size_t i = 0; i < AUtf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(AUtf8[i]);
    if ((c == 0xC2 || c == 0xC3) && i + 1 < AUtf8.size()) {
      const auto suite = static_cast<unsigned char>(AUtf8[++i]);
      octets += static_cast<char>(((c & 0x03) << 6) | (suite & 0x3F));
    } else {
      octets += static_cast<char>(c);
    }
  }
  return octets;
}

}  // namespace
#endif

std::string LignesConsole(std::string_view ATexte) {
#ifdef _WIN32
  std::string resultat;
  for (const char c : VersPage1252(ATexte)) {
    if (c == '\n') resultat += '\r';
    resultat += c;
  }
  return resultat;
#else
  return std::string(ATexte);
#endif
}

}  // namespace kv::tests
