// The DOM on pugixml, which keeps UTF-8: texts are converted at each call.

#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "plateforme/DocumentXml.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

// FNoeud holds pugixml's node record. A null record gives a null xml_node, on which pugixml
// answers null, empty or false, so the methods below need no null test.
pugi::xml_node Pugi(void* ANoeud) {
  return pugi::xml_node(static_cast<pugi::xml_node_struct*>(ANoeud));
}

// Callers test FDocument before calling this.
pugi::xml_document& Document(void* ADocument) {
  return *static_cast<pugi::xml_document*>(ADocument);
}

std::string Utf8(std::u16string_view ATexte) { return VersUtf8(ATexte); }

std::u16string Utf16(const char* ATexte) { return DepuisUtf8(ATexte); }

bool EstTexte(pugi::xml_node ANoeud) {
  return ANoeud.type() == pugi::node_pcdata || ANoeud.type() == pugi::node_cdata;
}

// pugixml reads a run of elements as one document: a document has one root.
bool UneSeuleRacine(const pugi::xml_document& ADocument) {
  int elements = 0;
  for (const pugi::xml_node enfant : ADocument.children()) {
    if (enfant.type() == pugi::node_element) ++elements;
  }
  return elements == 1;
}

// Keeps what pugixml writes up to a bound, and stops it past the bound: it
// holds nothing that unwinding from its writer would leak.
class TEcrivainBorne : public pugi::xml_writer {
 public:
  // Thrown through pugixml's save to stop the writing once the bound is passed; EcrireAuPlus
  // catches it.
  struct TDepassement {};

  explicit TEcrivainBorne(std::size_t ATailleMax) : FTailleMax(ATailleMax) {}

  void write(const void* AOctets, std::size_t ATaille) override {
    // Written as a subtraction so the test cannot overflow: FTexte never exceeds FTailleMax, so
    // the difference is the room left. E.g. with bound 10 and 8 bytes held, a chunk of 3 throws.
    if (ATaille > FTailleMax - FTexte.size()) throw TDepassement{};
    FTexte.append(static_cast<const char*>(AOctets), ATaille);
  }

  // Not const, so the text can be moved out once the writing has ended.
  std::string& Texte() { return FTexte; }

 private:
  std::size_t FTailleMax;
  std::string FTexte;
};

std::optional<std::string> EcrireAuPlus(const pugi::xml_document& ADocument, unsigned AFormat,
                                        std::size_t ATailleMax) {
  TEcrivainBorne ecrivain(ATailleMax);
  try {
    // Indents by two spaces a level under format_default; format_raw adds no white space.
    ADocument.save(ecrivain, "  ", AFormat, pugi::encoding_utf8);
  } catch (const TEcrivainBorne::TDepassement&) {
    return std::nullopt;
  }
  return std::move(ecrivain.Texte());
}

}  // namespace

// Handles hold no reference: copying and destroying touch only the pointer, as the records belong
// to the document.
TNoeudXml::TNoeudXml(const TNoeudXml& AAutre) noexcept : FNoeud(AAutre.FNoeud) {}

// Moving leaves the source null, as on the MSXML side.
TNoeudXml::TNoeudXml(TNoeudXml&& AAutre) noexcept : FNoeud(AAutre.FNoeud) {
  AAutre.FNoeud = nullptr;
}

TNoeudXml& TNoeudXml::operator=(TNoeudXml AAutre) noexcept {
  std::swap(FNoeud, AAutre.FNoeud);
  return *this;
}

TNoeudXml::~TNoeudXml() = default;

TypeNoeudXml TNoeudXml::Type() const {
  switch (Pugi(FNoeud).type()) {
    case pugi::node_null:
      return TypeNoeudXml::Nul;
    case pugi::node_document:
      return TypeNoeudXml::Document;
    case pugi::node_element:
      return TypeNoeudXml::Element;
    case pugi::node_pcdata:
      return TypeNoeudXml::Texte;
    case pugi::node_cdata:
      return TypeNoeudXml::CData;
    default:
      return TypeNoeudXml::Autre;
  }
}

std::u16string TNoeudXml::Nom() const {
  const pugi::xml_node noeud = Pugi(FNoeud);
  return noeud.type() == pugi::node_element ? Utf16(noeud.name()) : std::u16string();
}

std::u16string TNoeudXml::Texte() const {
  const pugi::xml_node noeud = Pugi(FNoeud);
  if (EstTexte(noeud)) return Utf16(noeud.value());
  if (noeud.type() != pugi::node_element) return {};
  // Joined in UTF-8 and converted once, at the end.
  std::string texte;
  for (pugi::xml_node enfant = noeud.first_child(); enfant; enfant = enfant.next_sibling()) {
    if (EstTexte(enfant)) texte += enfant.value();
  }
  return DepuisUtf8(texte);
}

// internal_object of a null node is null, so a missing parent, child or sibling gives a null
// handle.
TNoeudXml TNoeudXml::Parent() const { return TNoeudXml(Pugi(FNoeud).parent().internal_object()); }

TNoeudXml TNoeudXml::PremierEnfant() const {
  return TNoeudXml(Pugi(FNoeud).first_child().internal_object());
}

TNoeudXml TNoeudXml::DernierEnfant() const {
  return TNoeudXml(Pugi(FNoeud).last_child().internal_object());
}

TNoeudXml TNoeudXml::Suivant() const {
  return TNoeudXml(Pugi(FNoeud).next_sibling().internal_object());
}

TNoeudXml TNoeudXml::PremierElement(std::u16string_view ANom) const {
  // The name is converted once and compared, as UTF-8 bytes, with each child's name.
  const std::string nom = Utf8(ANom);
  for (pugi::xml_node enfant = Pugi(FNoeud).first_child(); enfant; enfant = enfant.next_sibling()) {
    if (enfant.type() == pugi::node_element && nom == enfant.name()) {
      return TNoeudXml(enfant.internal_object());
    }
  }
  return {};
}

TNoeudXml TNoeudXml::AjouterElement(std::u16string_view ANom) const {
  pugi::xml_node noeud = Pugi(FNoeud);
  // pugixml would take a second root, which no reader takes back.
  if (noeud.type() == pugi::node_document && noeud.find_child([](pugi::xml_node AEnfant) {
        return AEnfant.type() == pugi::node_element;
      })) {
    return {};
  }
  // append_child answers a null node when pugixml refuses the child, such as under a text node,
  // and the handle is then null.
  return TNoeudXml(noeud.append_child(Utf8(ANom).c_str()).internal_object());
}

TNoeudXml TNoeudXml::AjouterTexte(std::u16string_view ATexte) const {
  pugi::xml_node noeud = Pugi(FNoeud);
  if (noeud.type() != pugi::node_element) return {};
  // A text node under an element; an empty ATexte still appends an empty text node.
  pugi::xml_node texte = noeud.append_child(pugi::node_pcdata);
  texte.set_value(Utf8(ATexte).c_str());
  return TNoeudXml(texte.internal_object());
}

bool TNoeudXml::SupprimerEnfant(const TNoeudXml& AEnfant) const {
  // remove_child answers false when either node is null or AEnfant's parent is not this node.
  return Pugi(FNoeud).remove_child(Pugi(AEnfant.FNoeud));
}

std::optional<std::u16string> TNoeudXml::Attribut(std::u16string_view ANom) const {
  // A non-element answers a null attribute, hence nothing.
  const pugi::xml_attribute attribut = Pugi(FNoeud).attribute(Utf8(ANom).c_str());
  if (!attribut) return std::nullopt;
  return Utf16(attribut.value());
}

bool TNoeudXml::DefinirAttribut(std::u16string_view ANom, std::u16string_view AValeur) const {
  pugi::xml_node noeud = Pugi(FNoeud);
  if (noeud.type() != pugi::node_element) return false;
  const std::string nom = Utf8(ANom);
  pugi::xml_attribute attribut = noeud.attribute(nom.c_str());
  // An existing attribute keeps its place and gets the new value; a new one is appended last.
  if (!attribut) attribut = noeud.append_attribute(nom.c_str());
  return attribut.set_value(Utf8(AValeur).c_str());
}

bool TNoeudXml::SupprimerAttribut(std::u16string_view ANom) const {
  return Pugi(FNoeud).remove_attribute(Utf8(ANom).c_str());
}

std::vector<std::u16string> TNoeudXml::NomsAttributs() const {
  std::vector<std::u16string> noms;
  for (const pugi::xml_attribute attribut : Pugi(FNoeud).attributes()) {
    noms.push_back(Utf16(attribut.name()));
  }
  return noms;
}

// The document is owned through FDocument and deleted with this object.
TDocumentXml::TDocumentXml() : FDocument(new pugi::xml_document) {}

TDocumentXml::TDocumentXml(TDocumentXml&& AAutre) noexcept
    : FDocument(std::exchange(AAutre.FDocument, nullptr)) {}

TDocumentXml& TDocumentXml::operator=(TDocumentXml&& AAutre) noexcept {
  std::swap(FDocument, AAutre.FDocument);
  return *this;
}

// Deleting a null pointer does nothing, as for a moved-from document.
TDocumentXml::~TDocumentXml() { delete static_cast<pugi::xml_document*>(FDocument); }

TNoeudXml TDocumentXml::Noeud() const {
  return FDocument ? TNoeudXml(Document(FDocument).internal_object()) : TNoeudXml();
}

TNoeudXml TDocumentXml::Racine() const {
  return FDocument ? TNoeudXml(Document(FDocument).document_element().internal_object())
                   : TNoeudXml();
}

bool TDocumentXml::Charger(std::string_view AOctets, std::size_t AProfondeurMax) {
  // A moved-from document gets a new one, so loading still works after a move.
  if (!FDocument) FDocument = new pugi::xml_document;
  pugi::xml_document& document = Document(FDocument);
  // encoding_auto lets pugixml follow the byte-order mark or the declaration. parse_default keeps
  // no declaration node.
  if (!document.load_buffer(AOctets.data(), AOctets.size(), pugi::parse_default,
                            pugi::encoding_auto) ||
      !UneSeuleRacine(document) || PlusProfondQue(Noeud(), AProfondeurMax)) {
    // reset leaves an empty document, as the header requires on every failure; Vider uses the same
    // call.
    document.reset();
    return false;
  }
  return true;
}

std::string TDocumentXml::Texte() const {
  std::ostringstream texte;
  if (FDocument) {
    Document(FDocument).save(texte, "  ", pugi::format_default, pugi::encoding_utf8);
  }
  return texte.str();
}

std::optional<std::string> TDocumentXml::TexteAuPlus(std::size_t ATailleMax) const {
  // A moved-from document answers an empty text, which fits any bound.
  if (!FDocument) return std::string();
  const pugi::xml_document& document = Document(FDocument);
  // The indented form is tried first, and the raw form only when the first is over the bound. Each
  // try stops as soon as it passes ATailleMax bytes. E.g. with bound 100, a document of 130 bytes
  // indented and 90 raw gives the raw form.
  if (auto texte = EcrireAuPlus(document, pugi::format_default, ATailleMax)) return texte;
  return EcrireAuPlus(document, pugi::format_raw, ATailleMax);
}

void TDocumentXml::Vider() {
  if (FDocument) Document(FDocument).reset();
}

}  // namespace kv::plateforme
