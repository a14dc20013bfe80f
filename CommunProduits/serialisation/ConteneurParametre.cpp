/*
 * Each container kind keeps a named value inside the object and, in its constructor, points the
 * base class at it through SetAdresseValeur, so that callers reach every kind through one address.
 * The name is stored inline up to NomLocal units and on the heap past that. Sub-container slots
 * and coupled containers are lists of pointers. Byte containers and open-array storage have their
 * serialiser build and end each value in place, in construction and destruction order.
 */
#include "serialisation/ConteneurParametre.h"

#include <algorithm>
#include <utility>

#include "commun/Format.h"

namespace kv {

void TConteneurParametre::LeverIndice(std::int32_t AIndice, std::size_t ANombre) {
  throw EListError(Formater(u"Indice de conteneur hors limites : %0:d (%1:d conteneurs).",
                            {AIndice, static_cast<long long>(ANombre)}));
}

TConteneurParametre::TConteneurParametre(std::u16string_view ANom, void* AAdresseValeur)
    : FAdresseValeur(AAdresseValeur) {
  Nommer(ANom);
}

// A name longer than NomLocal units gets a heap array of exactly its size; a shorter one goes into
// FNomLocal and drops any earlier heap array. No terminator is stored, so FLongueurNom alone gives
// the length.
void TConteneurParametre::Nommer(std::u16string_view ANom) {
  FNomLong =
      ANom.size() > NomLocal ? std::make_unique_for_overwrite<char16_t[]>(ANom.size()) : nullptr;
  FLongueurNom = ANom.size();
  std::copy(ANom.begin(), ANom.end(), FNomLong ? FNomLong.get() : FNomLocal);
}

// Sub-container slots are kept; only the couples are dropped.
void TConteneurParametre::Recommencer(std::u16string_view ANom) {
  Nommer(ANom);
  FConteneursCouples.clear();
}

std::int32_t TConteneurParametre::GetNombreSousConteneurs() const noexcept {
  return static_cast<std::int32_t>(FSousConteneurs.size());
}

void TConteneurParametre::SetNombreSousConteneurs(std::int32_t ANombre) {
  if (ANombre < 0) {
    throw EArgumentInvalide(Formater(u"Nombre de sous-conteneurs négatif : %0:d.", {ANombre}));
  }
  // New slots start null; shrinking drops the trailing pointers.
  FSousConteneurs.resize(static_cast<std::size_t>(ANombre), nullptr);
}

std::int32_t TConteneurParametre::GetNombreConteneursCouples() const noexcept {
  return static_cast<std::int32_t>(FConteneursCouples.size());
}

void TConteneurParametre::CouplerAvec(TConteneurParametre* AConteneur) {
  FConteneursCouples.push_back(AConteneur);
}

// A negative ATaille fails the comparison with TailleLocale, so nothing is allocated before the
// check below throws.
TConteneurParametreOctets::TConteneurParametreOctets(std::u16string_view ANom, std::int32_t ATaille,
                                                     ISerialisateurParametre* AValeurs)
    : TConteneurParametre(ANom, nullptr),
      FValeur(ATaille > TailleLocale
                  ? std::make_unique<unsigned char[]>(static_cast<std::size_t>(ATaille))
                  : nullptr),
      FTaille(ATaille),
      FValeurs(AValeurs) {
  if (ATaille < 0) {
    throw EArgumentInvalide(Formater(u"Taille de conteneur négative : %0:d.", {ATaille}));
  }
  SetAdresseValeur(FValeur ? FValeur.get() : FLocale);
  // The serialiser builds the value in the chosen storage; the destructor has it destroy that same
  // address.
  if (FValeurs) FValeurs->InitialiserValeur(GetAdresseValeur());
}

TConteneurParametreOctets::~TConteneurParametreOctets() {
  if (FValeurs) FValeurs->DetruireValeur(GetAdresseValeur());
}

TConteneurParametreInterface::TConteneurParametreInterface(std::u16string_view ANom)
    : TConteneurParametre(ANom, nullptr) {
  SetAdresseValeur(&FValeur);
}

TConteneurParametreInterface::~TConteneurParametreInterface() {
  if (FValeur) FValeur->_Release();
}

void TConteneurParametreInterface::SetValeur(TRef<IInterface> AValeur) noexcept {
  // The detached reference becomes this container's own; the old one is released only after the
  // exchange, so setting the same interface again never drops its count to zero.
  IInterface* ancienne = std::exchange(FValeur, AValeur.Detacher());
  if (ancienne) ancienne->_Release();
}

TConteneurParametreObjet::TConteneurParametreObjet(std::u16string_view ANom)
    : TConteneurParametre(ANom, nullptr) {
  SetAdresseValeur(&FValeur);
}

TConteneurParametreString::TConteneurParametreString(std::u16string_view ANom)
    : TConteneurParametre(ANom, nullptr) {
  SetAdresseValeur(&FValeur);
}

TConteneurParametreTableauDynamique::TConteneurParametreTableauDynamique(std::u16string_view ANom)
    : TConteneurParametre(ANom, nullptr) {
  SetAdresseValeur(&FValeur);
}

TStockageTableauOuvert::TStockageTableauOuvert(ISerialisateurParametre& AElements,
                                               std::int32_t ANombre)
    : FElements(&AElements),
      FNombre(ANombre),
      FTailleElement(AElements.GetTaille()),
      FOctets(std::make_unique<unsigned char[]>(
          std::max<std::size_t>(static_cast<std::size_t>(ANombre) * FTailleElement, 1))) {
  for (std::int32_t i = 0; i < FNombre; ++i) {
    FElements->InitialiserValeur(FOctets.get() + static_cast<std::size_t>(i) * FTailleElement);
  }
}

TStockageTableauOuvert::~TStockageTableauOuvert() {
  for (std::int32_t i = 0; i < FNombre; ++i) {
    void* element = FOctets.get() + static_cast<std::size_t>(i) * FTailleElement;
    // A failure while releasing one element must not stop the others from being destroyed.
    try {
      FElements->LibererValeur(element, false);
    } catch (...) {
      // Releasing without freeing objects raises nothing the family knows of;
      // the element is ended all the same.
    }
    FElements->DetruireValeur(element);
  }
}

TConteneurParametreTableauOuvert::TConteneurParametreTableauOuvert(std::u16string_view ANom)
    : TConteneurParametre(ANom, nullptr) {
  SetAdresseValeur(&FValeur);
  // A size of -1 with a null pointer stands for an empty array until storage is set.
  FValeur.TailleMoinsUn = -1;
  FValeur.PtrValeurs = nullptr;
}

void TConteneurParametreTableauOuvert::SetStockage(
    std::unique_ptr<TStockageTableauOuvert> AStockage) noexcept {
  // Replacing the storage destroys the previous one, ending each of its elements.
  FStockage = std::move(AStockage);
}

}  // namespace kv
