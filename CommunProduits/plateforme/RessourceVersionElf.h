#pragma once

// Private to the POSIX sources of the platform layer and their tests: how the
// version record sits in an ELF file.
//
// Error rule: LireInfosVersionElf never raises; it answers false with errno
// set to ENOEXEC for anything that is not a whole, consistent 64-bit
// little-endian ELF image (another kind of file, one cut short, a record
// section smaller than the block or without its signature), or to ENODATA
// when the image has no record section.
//
// The record is a section of its own, ".kv_version", holding the block as
// thirteen little-endian 32-bit words.

#include <cstdint>
#include <span>
#include <string_view>

#include "plateforme/RessourceVersion.h"

namespace kv::plateforme {

inline constexpr std::string_view SectionVersion = ".kv_version";

// Reads the record of an ELF file image already in memory; never reads
// outside AImage.
[[nodiscard]] bool LireInfosVersionElf(std::span<const std::uint8_t> AImage,
                                       TypeInfosFixesFichier& AInfos);

}  // namespace kv::plateforme
