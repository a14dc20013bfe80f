#pragma once

// The XML document object model of the framework: a document, and handles to
// its nodes. Names and texts are UTF-16; a document's bytes are UTF-8 when
// saved.
//
// Errors: only making a document raises (EDocumentXml, when the system gives no
// XML document). Every other operation that cannot be done (on a null node, a
// second root, a child of a text) answers a null node, false, nothing or an
// empty text and changes nothing; none raises but std::bad_alloc. Names are the
// caller's to make valid: the DOM writes them as given.
//
// Threads and lifetime: a document and its nodes are used by one thread at a
// time. A node handle is valid while the document that holds the node lives
// (moving the document keeps it valid) and the node has not been removed;
// loading or emptying a document removes all its nodes.
//
// On Windows the DOM is MSXML 6 through COM. Making a document makes the
// calling thread enter COM's multithreaded apartment when it has not entered
// an apartment yet; a thread already in one, either kind, keeps it (the
// document works in both). A thread never leaves what it entered here, since
// documents may live until static destruction; so COM and MSXML stay loaded
// until the process ends. Elsewhere the DOM is pugixml's.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commun/Exception.h"

namespace kv::plateforme {

KV_DECLARER_EXCEPTION(EDocumentXml, Exception);

enum class TypeNoeudXml { Nul, Document, Element, Texte, CData, Autre };

class TNoeudXml {
 public:
  TNoeudXml() noexcept = default;
  TNoeudXml(const TNoeudXml& AAutre) noexcept;
  TNoeudXml(TNoeudXml&& AAutre) noexcept;
  TNoeudXml& operator=(TNoeudXml AAutre) noexcept;
  ~TNoeudXml();

  explicit operator bool() const noexcept { return FNoeud != nullptr; }

  TypeNoeudXml Type() const;
  // An element's name; empty for any other node.
  std::u16string Nom() const;
  // For an element, its own text and CDATA children joined in order (nested
  // elements and comments not included); for a text or CDATA node, its value;
  // empty otherwise.
  std::u16string Texte() const;

  TNoeudXml Parent() const;
  TNoeudXml PremierEnfant() const;
  TNoeudXml DernierEnfant() const;
  TNoeudXml Suivant() const;
  // The first child element named ANom.
  TNoeudXml PremierElement(std::u16string_view ANom) const;

  // A new element, or text node, appended as the last child. An element goes
  // under an element, or under a document that has no root yet; a text only
  // under an element.
  TNoeudXml AjouterElement(std::u16string_view ANom) const;
  TNoeudXml AjouterTexte(std::u16string_view ATexte) const;
  // False when AEnfant is not a child of this node.
  bool SupprimerEnfant(const TNoeudXml& AEnfant) const;

  // An element's attributes.
  std::optional<std::u16string> Attribut(std::u16string_view ANom) const;
  bool DefinirAttribut(std::u16string_view ANom, std::u16string_view AValeur) const;
  bool SupprimerAttribut(std::u16string_view ANom) const;
  std::vector<std::u16string> NomsAttributs() const;

 private:
  friend class TDocumentXml;
  // Takes over one reference to the node, where the system counts them.
  explicit TNoeudXml(void* ANoeud) noexcept : FNoeud(ANoeud) {}

  // The system's node: pugixml's node record, or an IXMLDOMNode holding one
  // reference.
  void* FNoeud = nullptr;
};

class TDocumentXml {
 public:
  // An empty document.
  TDocumentXml();
  TDocumentXml(TDocumentXml&& AAutre) noexcept;
  TDocumentXml& operator=(TDocumentXml&& AAutre) noexcept;
  TDocumentXml(const TDocumentXml&) = delete;
  TDocumentXml& operator=(const TDocumentXml&) = delete;
  ~TDocumentXml();

  // The document node, parent of the root element.
  TNoeudXml Noeud() const;
  // The root element; null when there is none.
  TNoeudXml Racine() const;

  // Replaces the content by the document in AOctets: UTF-8, or the encoding
  // that its byte-order mark or declaration names. False, with the document
  // empty, when they are not well-formed XML or nest elements more than
  // AProfondeurMax levels (the root is level 1). No entity that the document
  // declares is expanded into its text: pugixml keeps the references as text,
  // MSXML is told to refuse document type declarations (a version that takes
  // one leaves the references out of the text). Texts of white space alone
  // between elements are dropped by pugixml and kept by MSXML, which keeps
  // every text as read. The caller bounds the size.
  [[nodiscard]] bool Charger(std::string_view AOctets, std::size_t AProfondeurMax);
  // The document in UTF-8, with no encoding declaration. How it is indented is
  // the system's, but never by more than a few characters a level: compare
  // documents by their content, not their text.
  std::string Texte() const;
  // The text of Texte when it takes at most ATailleMax bytes; else, where the
  // system indents, the same document without added white space, which
  // indentation could swell with depth (it reads back with the same content);
  // nothing when that too is longer. Never holds much more than ATailleMax
  // bytes of text to find out.
  std::optional<std::string> TexteAuPlus(std::size_t ATailleMax) const;
  void Vider();

 private:
  // pugixml's document, or an IXMLDOMDocument2 holding one reference.
  void* FDocument = nullptr;
};

// True when an element lies more than AMax levels below ANoeud (its children
// being level 1); found without recursion, in time linear in the tree.
bool PlusProfondQue(const TNoeudXml& ANoeud, std::size_t AMax);

}  // namespace kv::plateforme
