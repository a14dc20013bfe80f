#pragma once

// The text of a parameter document (see ImplPersistanceParametresXml.h), read
// without any file: what the store reads from disk is untrusted.
// Nothing here raises but std::bad_alloc.
// Ownership: ADocument is the caller's, borrowed for the call;
// LireDocumentParametres replaces its content, leaving it empty when the
// bytes are not XML. Threads: no state of its own; ADocument's rule applies
// (plateforme/DocumentXml.h: one thread at a time).

#include <cstddef>
#include <optional>
#include <string_view>

#include "environnement/TypeVersion.h"
#include "plateforme/DocumentXml.h"

namespace kv {

// Settings nest a few levels; a document nested deeper is a damaged one, and
// saving it would cost indentation at every level of every line.
inline constexpr std::size_t ProfondeurMaxParametres = 256;
// Far above what settings need, so that a document is read in bounded memory.
inline constexpr std::size_t TailleMaxParametres = 8 << 20;

// The version of the parameter document in ADocument; nothing when it is not
// one (another root, an unreadable version).
std::optional<TypeVersion> VersionDocumentParametres(const plateforme::TDocumentXml& ADocument);

// Reads AOctets into ADocument and gives its version; nothing when they are not
// a parameter document (not well-formed XML, longer than TailleMaxParametres,
// elements nested more than ProfondeurMaxParametres levels, or as above).
std::optional<TypeVersion> LireDocumentParametres(std::string_view AOctets,
                                                  plateforme::TDocumentXml& ADocument);

}  // namespace kv
