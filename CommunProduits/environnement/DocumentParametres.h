#pragma once

// The text of a parameter document (see ImplPersistanceParametresXml.h), read
// and written without any file: what the store reads from disk is untrusted.
// Nothing here raises but std::bad_alloc.

#include <cstddef>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "environnement/TypeVersion.h"

namespace kv {

// Settings nest a few levels; a document nested deeper is a damaged one, and
// saving it would cost indentation at every level of every line.
inline constexpr std::size_t ProfondeurMaxParametres = 256;
// Far above what settings need, so that a document is read in bounded memory.
inline constexpr std::size_t TailleMaxParametres = 8 << 20;

// True when an element lies more than AMax levels below ARacine (its children
// being level 1); found without recursion, in time linear in the tree.
bool PlusProfondQue(pugi::xml_node ARacine, std::size_t AMax);

// The version of the parameter document in ADocument; nothing when it is not
// one (another root, an unreadable version, nested more than
// ProfondeurMaxParametres levels).
std::optional<TypeVersion> VersionDocumentParametres(const pugi::xml_document& ADocument);

// Reads AOctets into ADocument and gives its version; nothing when they are not
// a parameter document (not well-formed XML, longer than TailleMaxParametres,
// or as above).
std::optional<TypeVersion> LireDocumentParametres(std::string_view AOctets,
                                                  pugi::xml_document& ADocument);

// The text that the store saves: UTF-8, indented by two spaces a level, so
// its length is bounded by the document's own times the depth limit.
std::string TexteDocumentParametres(const pugi::xml_document& ADocument);

}  // namespace kv
