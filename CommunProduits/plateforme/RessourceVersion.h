#pragma once

// The version record of an executable file: the fixed block of its version
// resource, as the framework reads it.
//
// Error rule: LireInfosVersion never raises; it answers false and leaves the
// reason as the thread's last system error (DerniereErreurSysteme, never 0).
//
// The record is put into an executable or a dynamic library at build time by
// kv_incorporer_version (cmake/IncorporerVersion.cmake), from the project's
// version, with the same thirteen words on every system.

#include <cstdint>
#include <string_view>

namespace kv::plateforme {

inline constexpr std::uint32_t SignatureInfosFixesFichier = 0xFEEF04BD;

// The 52-byte fixed block, word by word.
struct TypeInfosFixesFichier {
  std::uint32_t Signature;  // SignatureInfosFixesFichier
  std::uint32_t VersionStructure;
  // File version: the first two numbers in the high and low halves of the
  // most significant word, the last two in those of the least significant.
  std::uint32_t VersionFichierMS;
  std::uint32_t VersionFichierLS;
  std::uint32_t VersionProduitMS;
  std::uint32_t VersionProduitLS;
  std::uint32_t MasqueIndicateurs;
  std::uint32_t Indicateurs;
  std::uint32_t SystemeExploitation;
  std::uint32_t TypeFichier;  // 1 application, 2 dynamic library
  std::uint32_t SousTypeFichier;
  std::uint32_t DateMS;
  std::uint32_t DateLS;
};
static_assert(sizeof(TypeInfosFixesFichier) == 52);

// Reads the fixed block of the file at AChemin (a path of this system) into
// AInfos. A file that cannot be opened, that is no executable of this system,
// or that has no record fails, each with the system's own code for it; a
// block without its signature is never answered. Never reads outside the
// file, never blocks on a pipe. Any thread.
[[nodiscard]] bool LireInfosVersion(std::u16string_view AChemin, TypeInfosFixesFichier& AInfos);

}  // namespace kv::plateforme
