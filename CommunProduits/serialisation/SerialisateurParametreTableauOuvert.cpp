/*
 * Keeps an open array as a TypeTableauOuvert: a pointer to the elements and the count less one.
 * Copies share that pointer and copy no elements. Reading builds a TStockageTableauOuvert, fills
 * it and hands it to the container along with a value pointing into it, so the container owns what
 * was read. LibererValeur releases the elements only when objects are to be freed.
 */
#include "serialisation/SerialisateurParametreTableauOuvert.h"

#include <memory>
#include <new>

#include "objets/TableauOuvert.h"

namespace kv {
namespace {

TypeTableauOuvert& Valeur(void* AAdresse) noexcept {
  return *static_cast<TypeTableauOuvert*>(AAdresse);
}

}  // namespace

TConteneurParametre* TSerialisateurParametreTableauOuvert::CreerConteneurTableau(
    std::u16string_view ANom) {
  return new TConteneurParametreTableauOuvert(ANom);
}

void TSerialisateurParametreTableauOuvert::CopierValeur(const void* ASource, void* ADestination,
                                                        bool) {
  // Only the pointer and the count are copied; the destination's previous elements are left
  // untouched.
  const auto& source = *static_cast<const TypeTableauOuvert*>(ASource);
  TypeTableauOuvert& destination = Valeur(ADestination);
  destination.PtrValeurs = source.PtrValeurs;
  destination.TailleMoinsUn = source.TailleMoinsUn;
}

void TSerialisateurParametreTableauOuvert::LibererValeur(void* AAdresse, bool ALibererObjets) {
  if (!ALibererObjets) return;
  const TypeTableauOuvert& valeur = Valeur(AAdresse);
  // The stored count less one is added back; for example, -1 gives 0 elements and 2 gives 3.
  LibererElements(valeur.PtrValeurs, valeur.TailleMoinsUn + 1, true);
}

void TSerialisateurParametreTableauOuvert::SerialiserValeur(TConteneurParametre* AConteneur,
                                                            IFormatter& AFormateur,
                                                            TypeClasseFormatSerialisation AFormat,
                                                            bool AEnPlace) {
  const TypeTableauOuvert& valeur = Valeur(AConteneur->GetAdresseValeur());
  // The count less one is written as stored, -1 for an empty array.
  AFormateur.EcrireEntier(valeur.TailleMoinsUn);
  // Any negative TailleMoinsUn gives 0 elements; 4 gives 5.
  SerialiserElements(AConteneur, AFormateur, AFormat, AEnPlace, valeur.PtrValeurs,
                     valeur.TailleMoinsUn < 0 ? 0 : valeur.TailleMoinsUn + 1);
}

void TSerialisateurParametreTableauOuvert::DeserialiserValeur(TConteneurParametre* AConteneur,
                                                              IFormatter& AFormateur,
                                                              TypeClasseFormatSerialisation AFormat,
                                                              bool AEnPlace) {
  // Throws std::bad_cast for a container of another kind, before anything is read.
  auto& conteneur = dynamic_cast<TConteneurParametreTableauOuvert&>(*AConteneur);
  const std::int32_t tailleMoinsUn = AFormateur.LireEntier();
  // In 64 bits, so a read of the std::int32_t maximum does not wrap and is refused by the check. A
  // read of -1 gives 0, which passes; -2 gives -1, which is refused.
  const std::int64_t nombre = static_cast<std::int64_t>(tailleMoinsUn) + 1;
  VerifierNombreLu(AFormateur, nombre);
  // The unique_ptr frees the storage if reading raises; on success it is handed to the container.
  auto stockage = std::make_unique<TStockageTableauOuvert>(*GetInfoElements()->GetSerialisateur(),
                                                           static_cast<std::int32_t>(nombre));
  try {
    DeserialiserElements(AConteneur, AFormateur, AFormat, AEnPlace, stockage->GetOctets(),
                         stockage->GetNombre());
  } catch (...) {
    // The element container keeps a copy of the element in hand: dropped
    // first (objects kept), so that it points to nothing freed below and
    // keeps no block from going with its objects.
    GetInfoElements()->LibererValeur(AConteneur->GetSousConteneur(0)->GetAdresseValeur(), false);
    // The objects read so far belong to nobody else.
    try {
      LibererElements(stockage->GetOctets(), stockage->GetNombre(), true);
    } catch (...) {
      // An object that refuses to be freed: the read error matters more.
    }
    throw;
  }
  TypeTableauOuvert valeur;
  // An empty array gets a null pointer rather than the address of its storage.
  valeur.PtrValeurs = nombre > 0 ? stockage->GetOctets() : nullptr;
  valeur.TailleMoinsUn = tailleMoinsUn;
  conteneur.SetValeur(valeur);
  conteneur.SetStockage(std::move(stockage));
}

void TSerialisateurParametreTableauOuvert::AjouterFeuillesScalaires(
    std::int32_t ADecalage, std::vector<TypeFeuilleScalaire>& AFeuilles) {
  // Three leaves from ADecalage, at +0, +8 and +12, of 8, 4 and 4 bytes, covering 16 bytes.
  AFeuilles.push_back({ADecalage, 8, false});
  AFeuilles.push_back({ADecalage + 8, 4, false});
  AFeuilles.push_back({ADecalage + 12, 4, false});
}

std::int32_t TSerialisateurParametreTableauOuvert::GetTaille() {
  return static_cast<std::int32_t>(sizeof(TypeTableauOuvert));
}

std::int32_t TSerialisateurParametreTableauOuvert::GetNombreParametres() { return 2; }

void TSerialisateurParametreTableauOuvert::InitialiserValeur(void* AAdresse) noexcept {
  ::new (AAdresse) TypeTableauOuvert();
}

}  // namespace kv
