#pragma once

// For the system sources of Thread.h: the per-thread record that a debugger
// reads (`kv_nom_thread`), the same on every system.

#include <string_view>

namespace kv::plateforme {

// Keeps ANom (UTF-8) in the calling thread's record, cut to the record's size
// on a character boundary.
void EnregistrerNomThread(std::string_view ANom) noexcept;

}  // namespace kv::plateforme
