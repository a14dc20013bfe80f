/*
 * Keeps a dynamic array value as a pointer to a shared block with a reference count in its header.
 * CopierValeur and LibererValeur move that count through AjusterReference, which releases and ends
 * the elements and frees the block once the count reaches zero. Writing puts the element count
 * ahead of the elements. Reading drops the old block, checks the count, builds a new block with
 * CreerBloc and fills it through the base class's element helpers.
 */
#include "serialisation/SerialisateurParametreTableauDynamique.h"

#include <utility>

#include "objets/TableauDynamique.h"

namespace kv {
namespace {

// The value at the address is the block pointer itself.
void*& Valeur(void* AAdresse) noexcept { return *static_cast<void**>(AAdresse); }

}  // namespace

TConteneurParametre* TSerialisateurParametreTableauDynamique::CreerConteneurTableau(
    std::u16string_view ANom) {
  return NouveauConteneur<TConteneurParametreTableauDynamique>(ANom);
}

void* TSerialisateurParametreTableauDynamique::CreerBloc(std::int32_t ANombre) {
  void* bloc = AllouerBlocTableauDynamique(ANombre, GetInfoElements()->GetTaille());
  ISerialisateurParametre& elements = *GetInfoElements()->GetSerialisateur();
  if (elements.GetEstFaitDOctets()) return bloc;  // zero bytes are empty already
  for (std::int32_t i = 0; i < ANombre; ++i) elements.InitialiserValeur(Element(bloc, i));
  return bloc;
}

void TSerialisateurParametreTableauDynamique::AjusterReference(void* ABloc, bool ALibererObjets,
                                                               std::int32_t ADelta) {
  if (!ABloc) return;
  std::int32_t& references = EnteteTableauDynamique(ABloc).NombreReferences;
  // A negative count marks a constant block, which is left alone.
  if (references < 0) return;
  // Computed in 64 bits so that ADelta cannot overflow the count. For example, 1 with +1 gives 2
  // and is stored, while 1 with -1 gives 0 and releases the block.
  const std::int64_t compte = static_cast<std::int64_t>(references) + ADelta;
  if (compte >= 1) {
    references = static_cast<std::int32_t>(compte);
    return;
  }
  // A result below zero leaves the count unchanged and releases nothing.
  if (compte != 0) return;
  references = 0;
  const auto& elements = GetInfoElements()->GetSerialisateur();
  if (elements && elements->GetEstFaitDOctets()) {
    return LibererBlocTableauDynamique(ABloc);  // plain bytes hold nothing to release
  }
  // The block goes even when releasing an element raises (an object that
  // refuses to be freed): every element is released, then ended.
  struct TypeGarde {
    TSerialisateurParametreTableauDynamique& Serialisateur;
    void* Bloc;
    ~TypeGarde() {
      // The guard reads the element count from the block itself; its destructor runs whether
      // LibererElements returns or raises.
      const std::int32_t nombre = NombreElementsTableauDynamique(Bloc);
      for (std::int32_t i = 0; i < nombre; ++i) {
        Serialisateur.GetInfoElements()->GetSerialisateur()->DetruireValeur(
            Serialisateur.Element(Bloc, i));
      }
      LibererBlocTableauDynamique(Bloc);
    }
  } garde{*this, ABloc};
  LibererElements(ABloc, NombreElementsTableauDynamique(ABloc), ALibererObjets);
}

void TSerialisateurParametreTableauDynamique::CopierValeur(const void* ASource, void* ADestination,
                                                           bool ALibererObjets) {
  void* source = *static_cast<void* const*>(ASource);
  // The source is counted first. When both sides hold the same block, its count goes 1 to 2 to 1
  // and the block is never freed.
  AjusterReference(source, false, +1);
  AjusterReference(std::exchange(Valeur(ADestination), source), ALibererObjets, -1);
}

void TSerialisateurParametreTableauDynamique::LibererValeur(void* AAdresse, bool ALibererObjets) {
  // The address is set to null before the count drops, so it never points to a block that may be
  // freed.
  AjusterReference(std::exchange(Valeur(AAdresse), nullptr), ALibererObjets, -1);
}

void TSerialisateurParametreTableauDynamique::SerialiserValeur(
    TConteneurParametre* AConteneur, IFormatter& AFormateur, TypeClasseFormatSerialisation AFormat,
    bool AEnPlace) {
  void* bloc = Valeur(AConteneur->GetAdresseValeur());
  const std::int32_t nombre = NombreElementsTableauDynamique(bloc);
  // The count goes ahead of the elements so that a reader can check it and allocate the block
  // before reading them.
  AFormateur.EcrireEntier(nombre);
  SerialiserElements(AConteneur, AFormateur, AFormat, AEnPlace, bloc, nombre);
}

void TSerialisateurParametreTableauDynamique::DeserialiserValeur(
    TConteneurParametre* AConteneur, IFormatter& AFormateur, TypeClasseFormatSerialisation AFormat,
    bool AEnPlace) {
  void*& valeur = Valeur(AConteneur->GetAdresseValeur());
  LibererValeur(&valeur, false);
  const std::int32_t nombre = AFormateur.LireEntier();
  VerifierNombreLu(AFormateur, nombre);
  valeur = CreerBloc(nombre);
  DeserialiserElements(AConteneur, AFormateur, AFormat, AEnPlace, valeur, nombre);
}

// Fixed at 8 bytes for the stored pointer.
std::int32_t TSerialisateurParametreTableauDynamique::GetTaille() { return 8; }

bool TSerialisateurParametreTableauDynamique::GetEstGere() { return true; }

}  // namespace kv
