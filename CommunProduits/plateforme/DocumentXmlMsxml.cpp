// The DOM on MSXML 6 through COM. Each node handle holds one reference to an
// IXMLDOMNode; MSXML may answer a new such object for the same node at every
// call, so nodes are never told apart by their pointers.

#include <msxml2.h>
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "commun/Format.h"
#include "plateforme/DocumentXml.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

// MinGW's headers declare these without any library defining them.
constexpr CLSID ClsidDocument60 = {
    0x88d96a05, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};
constexpr IID IidDocument2 = {
    0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// Lack of memory is the one failure that raises; any other is the caller's to
// answer as "cannot be done".
bool Reussi(HRESULT AResultat) {
  // S_FALSE counts as failure here. MSXML answers it when there is nothing to give, such as no
  // sibling or no such attribute, and callers read that as "cannot be done".
  if (AResultat == E_OUTOFMEMORY) throw std::bad_alloc();
  return AResultat == S_OK;
}

// One reference to a COM object, released with the holder.
template <typename T>
class TCom {
 public:
  TCom() = default;
  // Moving takes the reference over and leaves the source null, so the one reference is released
  // once. This is what lets Proprietaire and Element return a holder by value.
  TCom(TCom&& AAutre) noexcept : FObjet(std::exchange(AAutre.FObjet, nullptr)) {}
  TCom& operator=(TCom&&) = delete;
  ~TCom() {
    if (FObjet) FObjet->Release();
  }
  T* operator->() const { return FObjet; }
  T* Get() const { return FObjet; }
  explicit operator bool() const { return FObjet != nullptr; }
  // For COM out-parameters, and only on an empty holder: the pointer written there replaces FObjet
  // without releasing it, and the holder then owns that reference.
  T** Adresse() { return &FObjet; }

 private:
  T* FObjet = nullptr;
};

// Owns one BSTR, freed with the holder. SysFreeString takes a null BSTR, so an empty holder frees
// nothing.
class TBstr {
 public:
  TBstr() = default;
  // Copies ATexte with its length, so embedded null characters are kept. A null result can only
  // mean lack of memory, since the length is given.
  explicit TBstr(std::u16string_view ATexte)
      : FTexte(::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(ATexte.data()),
                                   static_cast<UINT>(ATexte.size()))) {
    if (!FTexte) throw std::bad_alloc();
  }
  TBstr(const TBstr&) = delete;
  TBstr& operator=(const TBstr&) = delete;
  ~TBstr() { ::SysFreeString(FTexte); }
  BSTR Get() const { return FTexte; }
  BSTR* Adresse() { return &FTexte; }
  // Uses the BSTR's stored length, not a search for a terminator. SysStringLen gives 0 for a null
  // BSTR, so a holder that no call filled gives an empty text.
  std::u16string Texte() const {
    return std::u16string(reinterpret_cast<const char16_t*>(FTexte), ::SysStringLen(FTexte));
  }

 private:
  BSTR FTexte = nullptr;
};

// Owns a VARIANT filled by a COM call. VariantClear frees whatever it then holds, such as the BSTR
// of an attribute value.
class TVariant {
 public:
  TVariant() { ::VariantInit(&FValeur); }
  TVariant(const TVariant&) = delete;
  TVariant& operator=(const TVariant&) = delete;
  ~TVariant() { ::VariantClear(&FValeur); }
  VARIANT* Adresse() { return &FValeur; }
  // Nothing when the VARIANT holds no string, for instance when it is still VT_EMPTY because the
  // call set nothing.
  std::optional<std::u16string> Texte() const {
    if (FValeur.vt != VT_BSTR) return std::nullopt;
    return std::u16string(reinterpret_cast<const char16_t*>(FValeur.bstrVal),
                          ::SysStringLen(FValeur.bstrVal));
  }

 private:
  VARIANT FValeur;
};

// FNoeud holds the IXMLDOMNode pointer itself, so the cast only restores its type.
IXMLDOMNode* Noeud(void* ANoeud) { return static_cast<IXMLDOMNode*>(ANoeud); }

IXMLDOMDocument2* Document(void* ADocument) { return static_cast<IXMLDOMDocument2*>(ADocument); }

// NODE_INVALID stands for a null node or a failed call. Type maps it to Nul, and the helpers below
// treat it as "cannot be done".
DOMNodeType TypeDe(IXMLDOMNode* ANoeud) {
  DOMNodeType type = NODE_INVALID;
  if (ANoeud) Reussi(ANoeud->get_nodeType(&type));
  return type;
}

// A node answered by a call (S_FALSE and a null node when there is none),
// given only once the call has returned.
template <typename T>
void* Detacher(HRESULT AResultat, T* ANoeud) {
  if (AResultat == E_OUTOFMEMORY) throw std::bad_alloc();
  // A node answered with S_FALSE would leave a reference that nobody owns, so it is released here;
  // the caller gets a reference only on S_OK. E.g. get_nextSibling on a last child answers S_FALSE
  // and null, and Suivant then gives a null handle.
  if (AResultat != S_OK && ANoeud) {
    ANoeud->Release();
    return nullptr;
  }
  return ANoeud;
}

// The document that creates nodes for ANoeud: its owner, or itself.
TCom<IXMLDOMDocument> Proprietaire(IXMLDOMNode* ANoeud) {
  TCom<IXMLDOMDocument> document;
  // A document creates its own nodes, so it answers for itself through QueryInterface rather than
  // through get_ownerDocument.
  if (TypeDe(ANoeud) == NODE_DOCUMENT) {
    Reussi(
        ANoeud->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(document.Adresse())));
  } else if (ANoeud) {
    Reussi(ANoeud->get_ownerDocument(document.Adresse()));
  }
  // Empty when ANoeud is null or a call failed; callers test it before creating a node.
  return document;
}

void* Ajouter(IXMLDOMNode* AParent, IXMLDOMNode* AEnfant) {
  IXMLDOMNode* ajoute = nullptr;
  // appendChild answers the node as inserted, with its own reference. The creation reference stays
  // in the caller's TCom and is released there, so the handle holds exactly one.
  const HRESULT resultat = AParent->appendChild(AEnfant, &ajoute);
  return Detacher(resultat, ajoute);
}

// CDATA counts as text, so an element's Texte joins both kinds of children.
bool EstTexte(DOMNodeType AType) { return AType == NODE_TEXT || AType == NODE_CDATA_SECTION; }

std::u16string Valeur(IXMLDOMNode* ANoeud) {
  TVariant valeur;
  Reussi(ANoeud->get_nodeValue(valeur.Adresse()));
  // A node whose value is not a string gives an empty text.
  return valeur.Texte().value_or(std::u16string());
}

void EntrerDansCom() {
  // S_OK and S_FALSE enter the multithreaded apartment for good (never left:
  // see the header); RPC_E_CHANGED_MODE is a thread already in a
  // single-threaded one, where the document works as well. Any other failure
  // shows when the document is created.
  thread_local const HRESULT Entree = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // The thread_local initialiser runs on the first call in each thread only, so each thread calls
  // CoInitializeEx once. The result itself is not used.
  static_cast<void>(Entree);
}

IXMLDOMDocument2* NouveauDocument() {
  EntrerDansCom();
  IXMLDOMDocument2* document = nullptr;
  const HRESULT resultat = ::CoCreateInstance(ClsidDocument60, nullptr, CLSCTX_INPROC_SERVER,
                                              IidDocument2, reinterpret_cast<void**>(&document));
  if (resultat == E_OUTOFMEMORY) throw std::bad_alloc();
  // Every failure but lack of memory raises EDocumentXml, the one exception the header allows. The
  // HRESULT is written as eight hexadecimal digits, e.g. a code 0x5 shows as 00000005.
  if (resultat != S_OK) {
    throw EDocumentXml(
        Formater(u"Le document XML du système (MSXML 6) ne peut être créé : "
                 u"erreur 0x%0:.8x.",
                 {static_cast<unsigned>(resultat)}));
  }
  // A synchronous load has finished, with its final result, when ChargerOctets reads the flag.
  // Validation is off and no external resource is fetched while parsing.
  document->put_async(VARIANT_FALSE);
  document->put_validateOnParse(VARIANT_FALSE);
  document->put_resolveExternals(VARIANT_FALSE);
  // Texts are kept as read: otherwise the parser trims some of them, and a
  // document saved would not read back the same.
  document->put_preserveWhiteSpace(VARIANT_TRUE);
  // An untrusted file declares no entities: none is expanded.
  VARIANT oui;
  ::VariantInit(&oui);
  // This VARIANT holds no allocation, so it needs no VariantClear. The TBstr temporary lives until
  // setProperty returns.
  oui.vt = VT_BOOL;
  oui.boolVal = VARIANT_TRUE;
  document->setProperty(TBstr(u"ProhibitDTD").Get(), oui);
  return document;
}

bool ChargerOctets(IXMLDOMDocument2* ADocument, std::string_view AOctets) {
  // An array of bytes lets the parser find the encoding by itself.
  SAFEARRAY* tableau = ::SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(AOctets.size()));
  // An empty input still gives an array of zero elements, and the memcpy is skipped for it.
  if (!tableau) throw std::bad_alloc();
  void* donnees = nullptr;
  ::SafeArrayAccessData(tableau, &donnees);
  if (!AOctets.empty()) std::memcpy(donnees, AOctets.data(), AOctets.size());
  ::SafeArrayUnaccessData(tableau);
  VARIANT source;
  ::VariantInit(&source);
  source.vt = VT_ARRAY | VT_UI1;
  source.parray = tableau;
  VARIANT_BOOL charge = VARIANT_FALSE;
  // load does not take the array over: it is destroyed right after, whatever the result. source is
  // never cleared, which would destroy the array a second time.
  const HRESULT resultat = ADocument->load(source, &charge);
  ::SafeArrayDestroy(tableau);
  // Both the HRESULT and the flag must agree: a document that does not parse answers S_FALSE with
  // charge false.
  return Reussi(resultat) && charge == VARIANT_TRUE;
}

}  // namespace

TNoeudXml::TNoeudXml(const TNoeudXml& AAutre) noexcept : FNoeud(AAutre.FNoeud) {
  // Each copy holds its own reference, released by its destructor.
  if (FNoeud) Noeud(FNoeud)->AddRef();
}

TNoeudXml::TNoeudXml(TNoeudXml&& AAutre) noexcept : FNoeud(std::exchange(AAutre.FNoeud, nullptr)) {}

TNoeudXml& TNoeudXml::operator=(TNoeudXml AAutre) noexcept {
  // Copy-and-swap: the parameter is already a copy or a moved handle, and the old reference leaves
  // with it when it is destroyed, so self-assignment needs no test.
  std::swap(FNoeud, AAutre.FNoeud);
  return *this;
}

TNoeudXml::~TNoeudXml() {
  if (FNoeud) Noeud(FNoeud)->Release();
}

TypeNoeudXml TNoeudXml::Type() const {
  switch (TypeDe(Noeud(FNoeud))) {
    case NODE_INVALID:
      return TypeNoeudXml::Nul;
    case NODE_DOCUMENT:
      return TypeNoeudXml::Document;
    case NODE_ELEMENT:
      return TypeNoeudXml::Element;
    case NODE_TEXT:
      return TypeNoeudXml::Texte;
    case NODE_CDATA_SECTION:
      return TypeNoeudXml::CData;
    // Comments, processing instructions and other node kinds map to Autre.
    default:
      return TypeNoeudXml::Autre;
  }
}

std::u16string TNoeudXml::Nom() const {
  // Tested first because attributes and processing instructions also have a nodeName, yet only an
  // element may answer one.
  if (TypeDe(Noeud(FNoeud)) != NODE_ELEMENT) return {};
  TBstr nom;
  return Reussi(Noeud(FNoeud)->get_nodeName(nom.Adresse())) ? nom.Texte() : std::u16string();
}

std::u16string TNoeudXml::Texte() const {
  const DOMNodeType type = TypeDe(Noeud(FNoeud));
  if (EstTexte(type)) return Valeur(Noeud(FNoeud));
  if (type != NODE_ELEMENT) return {};
  std::u16string texte;
  // Walks the direct children only, each step getting a new object from MSXML. E.g.
  // <a>x<b>y</b>z</a> gives "xz".
  for (TNoeudXml enfant = PremierEnfant(); enfant; enfant = enfant.Suivant()) {
    if (EstTexte(TypeDe(Noeud(enfant.FNoeud)))) texte += Valeur(Noeud(enfant.FNoeud));
  }
  return texte;
}

TNoeudXml TNoeudXml::Parent() const {
  if (!FNoeud) return {};
  IXMLDOMNode* parent = nullptr;
  const HRESULT resultat = Noeud(FNoeud)->get_parentNode(&parent);
  // A node with no parent answers S_FALSE and null, which gives a null handle. The private
  // constructor takes over the one reference MSXML gave.
  return TNoeudXml(Detacher(resultat, parent));
}

TNoeudXml TNoeudXml::PremierEnfant() const {
  if (!FNoeud) return {};
  IXMLDOMNode* enfant = nullptr;
  const HRESULT resultat = Noeud(FNoeud)->get_firstChild(&enfant);
  return TNoeudXml(Detacher(resultat, enfant));
}

TNoeudXml TNoeudXml::DernierEnfant() const {
  if (!FNoeud) return {};
  IXMLDOMNode* enfant = nullptr;
  const HRESULT resultat = Noeud(FNoeud)->get_lastChild(&enfant);
  return TNoeudXml(Detacher(resultat, enfant));
}

TNoeudXml TNoeudXml::Suivant() const {
  if (!FNoeud) return {};
  IXMLDOMNode* suivant = nullptr;
  const HRESULT resultat = Noeud(FNoeud)->get_nextSibling(&suivant);
  return TNoeudXml(Detacher(resultat, suivant));
}

TNoeudXml TNoeudXml::PremierElement(std::u16string_view ANom) const {
  // Names are compared through Nom, a new BSTR for each child, and the first match in document
  // order wins. A null or non-element node answers null, as its PremierEnfant is null.
  for (TNoeudXml enfant = PremierEnfant(); enfant; enfant = enfant.Suivant()) {
    if (enfant.Type() == TypeNoeudXml::Element && enfant.Nom() == ANom) return enfant;
  }
  return {};
}

TNoeudXml TNoeudXml::AjouterElement(std::u16string_view ANom) const {
  const DOMNodeType type = TypeDe(Noeud(FNoeud));
  if (type != NODE_ELEMENT && type != NODE_DOCUMENT) return {};
  // Some versions take a second root without a word.
  if (type == NODE_DOCUMENT) {
    // Comments and processing instructions before the root do not count; any element child makes
    // the answer null.
    for (TNoeudXml enfant = PremierEnfant(); enfant; enfant = enfant.Suivant()) {
      if (enfant.Type() == TypeNoeudXml::Element) return {};
    }
  }
  // Created by the parent's own document, so the new node belongs to the same tree.
  const TCom<IXMLDOMDocument> document = Proprietaire(Noeud(FNoeud));
  TCom<IXMLDOMElement> element;
  if (!document || !Reussi(document->createElement(TBstr(ANom).Get(), element.Adresse()))) {
    return {};
  }
  // The creation reference is released with the TCom; the handle keeps only the one that
  // appendChild gave.
  return TNoeudXml(Ajouter(Noeud(FNoeud), element.Get()));
}

TNoeudXml TNoeudXml::AjouterTexte(std::u16string_view ATexte) const {
  if (TypeDe(Noeud(FNoeud)) != NODE_ELEMENT) return {};
  const TCom<IXMLDOMDocument> document = Proprietaire(Noeud(FNoeud));
  TCom<IXMLDOMText> texte;
  if (!document || !Reussi(document->createTextNode(TBstr(ATexte).Get(), texte.Adresse()))) {
    return {};
  }
  return TNoeudXml(Ajouter(Noeud(FNoeud), texte.Get()));
}

bool TNoeudXml::SupprimerEnfant(const TNoeudXml& AEnfant) const {
  if (!FNoeud || !AEnfant.FNoeud) return false;
  TCom<IXMLDOMNode> retire;
  // removeChild fails when AEnfant is not a child, which gives false. The removed node comes back
  // with a reference that the TCom releases at once.
  return Reussi(Noeud(FNoeud)->removeChild(Noeud(AEnfant.FNoeud), retire.Adresse()));
}

namespace {

TCom<IXMLDOMElement> Element(void* ANoeud) {
  // An empty holder for any node that is not an element, so the attribute methods answer false,
  // nothing or an empty list.
  if (TypeDe(Noeud(ANoeud)) != NODE_ELEMENT) return {};
  TCom<IXMLDOMElement> element;
  Reussi(Noeud(ANoeud)->QueryInterface(IID_IXMLDOMElement,
                                       reinterpret_cast<void**>(element.Adresse())));
  return element;
}

}  // namespace

std::optional<std::u16string> TNoeudXml::Attribut(std::u16string_view ANom) const {
  const TCom<IXMLDOMElement> element = Element(FNoeud);
  TVariant valeur;
  // A missing attribute gives nothing, either through the result or through a value that is not a
  // string.
  if (!element || !Reussi(element->getAttribute(TBstr(ANom).Get(), valeur.Adresse()))) {
    return std::nullopt;
  }
  return valeur.Texte();
}

bool TNoeudXml::DefinirAttribut(std::u16string_view ANom, std::u16string_view AValeur) const {
  const TCom<IXMLDOMElement> element = Element(FNoeud);
  if (!element) return false;
  const TBstr valeur(AValeur);
  // The VARIANT borrows the BSTR owned by valeur and is not cleared, so the string is freed once,
  // by the TBstr.
  VARIANT variante;
  ::VariantInit(&variante);
  variante.vt = VT_BSTR;
  variante.bstrVal = valeur.Get();
  return Reussi(element->setAttribute(TBstr(ANom).Get(), variante));
}

bool TNoeudXml::SupprimerAttribut(std::u16string_view ANom) const {
  // False for a non-element or a missing name; removal is tried only once Attribut has found the
  // attribute.
  const TCom<IXMLDOMElement> element = Element(FNoeud);
  // S_FALSE: there was no such attribute.
  return element && Attribut(ANom) && Reussi(element->removeAttribute(TBstr(ANom).Get()));
}

std::vector<std::u16string> TNoeudXml::NomsAttributs() const {
  std::vector<std::u16string> noms;
  TCom<IXMLDOMNamedNodeMap> attributs;
  if (TypeDe(Noeud(FNoeud)) != NODE_ELEMENT ||
      !Reussi(Noeud(FNoeud)->get_attributes(attributs.Adresse())) || !attributs) {
    return noms;
  }
  long nombre = 0;
  // A failed get_length leaves nombre at 0, which gives an empty list.
  Reussi(attributs->get_length(&nombre));
  for (long i = 0; i < nombre; ++i) {
    TCom<IXMLDOMNode> attribut;
    TBstr nom;
    // An attribute that cannot be read is skipped, so the list may hold fewer than nombre names.
    // Names come in the map's order.
    if (Reussi(attributs->get_item(i, attribut.Adresse())) &&
        Reussi(attribut->get_nodeName(nom.Adresse()))) {
      noms.push_back(nom.Texte());
    }
  }
  return noms;
}

// Raises what NouveauDocument raises. A moved-from document holds null, and every member then
// answers null or empty.
TDocumentXml::TDocumentXml() : FDocument(NouveauDocument()) {}

TDocumentXml::TDocumentXml(TDocumentXml&& AAutre) noexcept
    : FDocument(std::exchange(AAutre.FDocument, nullptr)) {}

TDocumentXml& TDocumentXml::operator=(TDocumentXml&& AAutre) noexcept {
  // Swapping hands the old document to AAutre, which releases it when destroyed.
  std::swap(FDocument, AAutre.FDocument);
  return *this;
}

TDocumentXml::~TDocumentXml() {
  if (FDocument) Document(FDocument)->Release();
}

TNoeudXml TDocumentXml::Noeud() const {
  if (!FDocument) return {};
  // The document is itself an IXMLDOMNode. The extra reference belongs to the new handle, which
  // releases it.
  Document(FDocument)->AddRef();
  return TNoeudXml(static_cast<IXMLDOMNode*>(Document(FDocument)));
}

TNoeudXml TDocumentXml::Racine() const {
  if (!FDocument) return {};
  IXMLDOMElement* racine = nullptr;
  // A document with no root answers S_FALSE and null, which gives a null handle.
  const HRESULT resultat = Document(FDocument)->get_documentElement(&racine);
  return TNoeudXml(Detacher(resultat, static_cast<IXMLDOMNode*>(racine)));
}

bool TDocumentXml::Charger(std::string_view AOctets, std::size_t AProfondeurMax) {
  // A moved-from document gets a new one, so loading still works after a move.
  if (!FDocument) FDocument = NouveauDocument();
  // Depth is checked on the loaded tree, and Vider leaves the document empty on either failure.
  // E.g. <a><b/></a> with AProfondeurMax 1: b is at level 2, PlusProfondQue finds it, and Charger
  // answers false.
  if (!ChargerOctets(Document(FDocument), AOctets) || PlusProfondQue(Noeud(), AProfondeurMax)) {
    Vider();
    return false;
  }
  // The declaration would name the encoding read, not the UTF-8 written.
  const TNoeudXml premier = Noeud().PremierEnfant();
  // Only the first child is looked at, where an XML declaration must stand. Another processing
  // instruction there is kept.
  IXMLDOMNode* const instruction = static_cast<IXMLDOMNode*>(premier.FNoeud);
  TBstr nom;
  if (TypeDe(instruction) == NODE_PROCESSING_INSTRUCTION &&
      Reussi(instruction->get_nodeName(nom.Adresse())) && nom.Texte() == u"xml") {
    Noeud().SupprimerEnfant(premier);
  }
  return true;
}

std::string TDocumentXml::Texte() const {
  TBstr texte;
  // A moved-from document or a failed call gives an empty text.
  if (!FDocument || !Reussi(Document(FDocument)->get_xml(texte.Adresse()))) return {};
  return VersUtf8(texte.Texte());
}

// MSXML does not indent: its one form is the one to measure.
std::optional<std::string> TDocumentXml::TexteAuPlus(std::size_t ATailleMax) const {
  std::string texte = Texte();
  // The whole text is made before it is measured. E.g. with ATailleMax 10, a 12-byte document
  // gives nothing.
  if (texte.size() > ATailleMax) return std::nullopt;
  return texte;
}

void TDocumentXml::Vider() {
  // On a moved-from document Noeud is null, so is its first child, and nothing happens.
  const TNoeudXml document = Noeud();
  while (const TNoeudXml enfant = document.PremierEnfant()) {
    // Children go one at a time from the front. A removal that fails ends the loop, which would
    // otherwise get the same child back forever.
    if (!document.SupprimerEnfant(enfant)) return;
  }
}

}  // namespace kv::plateforme
