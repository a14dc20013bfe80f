/*
 * Implements the fixed-size array serialiser: a value is FNombreElements elements laid end to end,
 * each handled by the element serialiser reached through GetInfoElements(). Copying, releasing,
 * initialising, destroying and listing scalar leaves all loop over the elements, stepping by the
 * element size. Values are streamed through the base class's SerialiserElements and
 * DeserialiserElements with the fixed count, while the type itself is streamed as the base array
 * description followed by that count. An instance made by the virtual constructor has a count of
 * 0, so every loop does nothing until Deserialiser has read the count.
 */
#include "serialisation/SerialisateurParametreTableauTailleFixe.h"

#include <cstring>

namespace kv {

// The container is sized by GetTaille, so 4 elements of 8 bytes give a 32-byte container.
TConteneurParametre* TSerialisateurParametreTableauTailleFixe::CreerConteneurTableau(
    std::u16string_view ANom) {
  return new TConteneurParametreTableauTailleFixe(ANom, GetTaille(), this);
}

// Copies element by element through the element info rather than as raw bytes, so each element's
// own copy rules apply; ALibererObjets is passed on unchanged.
void TSerialisateurParametreTableauTailleFixe::CopierValeur(const void* ASource, void* ADestination,
                                                            bool ALibererObjets) {
  for (std::int32_t i = 0; i < FNombreElements; ++i) {
    GetInfoElements()->CopierValeur(Element(ASource, i), Element(ADestination, i), ALibererObjets);
  }
}

void TSerialisateurParametreTableauTailleFixe::LibererValeur(void* AAdresse, bool ALibererObjets) {
  LibererElements(AAdresse, FNombreElements, ALibererObjets);
}

void TSerialisateurParametreTableauTailleFixe::SerialiserValeur(
    TConteneurParametre* AConteneur, IFormatter& AFormateur, TypeClasseFormatSerialisation AFormat,
    bool AEnPlace) {
  // Only the elements are written, since the reader already knows the count from the type.
  SerialiserElements(AConteneur, AFormateur, AFormat, AEnPlace, AConteneur->GetAdresseValeur(),
                     FNombreElements);
}

void TSerialisateurParametreTableauTailleFixe::DeserialiserValeur(
    TConteneurParametre* AConteneur, IFormatter& AFormateur, TypeClasseFormatSerialisation AFormat,
    bool AEnPlace) {
  DeserialiserElements(AConteneur, AFormateur, AFormat, AEnPlace, AConteneur->GetAdresseValeur(),
                       FNombreElements);
}

std::int32_t TSerialisateurParametreTableauTailleFixe::GetTaille() {
  // The product is taken in 64 bits and then narrowed: 3 elements of 12 bytes give 36. When the
  // count came from a stream, Deserialiser has already passed this 64-bit product through
  // VerifierTailleLue.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(FNombreElements) *
                                   GetInfoElements()->GetTaille());
}

std::int32_t TSerialisateurParametreTableauTailleFixe::GetAlignement() {
  return GetInfoElements()->GetAlignement();
}

bool TSerialisateurParametreTableauTailleFixe::GetEstGere() {
  return GetInfoElements()->GetEstGere();
}

bool TSerialisateurParametreTableauTailleFixe::GetEstFaitDOctets() {
  const auto& elements = GetInfoElements()->GetSerialisateur();
  // False when the element info has no serialiser.
  return elements && elements->GetEstFaitDOctets();
}

void TSerialisateurParametreTableauTailleFixe::AjouterFeuillesScalaires(
    std::int32_t ADecalage, std::vector<TypeFeuilleScalaire>& AFeuilles) {
  const auto& elements = GetInfoElements()->GetSerialisateur();
  // A missing element serialiser counts as size 0, so no leaves are added. Leaf offsets step by
  // the element size: with ADecalage 8 and 4-byte elements, element 2 starts at 16.
  const std::int32_t taille = elements ? elements->GetTaille() : 0;
  if (taille <= 0) return;  // elements without bytes have no scalars either
  for (std::int32_t i = 0; i < FNombreElements; ++i) {
    elements->AjouterFeuillesScalaires(ADecalage + i * taille, AFeuilles);
  }
}

void TSerialisateurParametreTableauTailleFixe::InitialiserValeur(void* AAdresse) noexcept {
  const auto& elements = GetInfoElements()->GetSerialisateur();
  // The offset is a 64-bit product, so i times the size is not computed in int. With no element
  // serialiser, the loop does not run.
  const std::int32_t taille = elements ? elements->GetTaille() : 0;
  for (std::int32_t i = 0; i < FNombreElements && elements; ++i) {
    elements->InitialiserValeur(static_cast<unsigned char*>(AAdresse) +
                                static_cast<std::int64_t>(i) * taille);
  }
}

void TSerialisateurParametreTableauTailleFixe::DetruireValeur(void* AAdresse) noexcept {
  const auto& elements = GetInfoElements()->GetSerialisateur();
  const std::int32_t taille = elements ? elements->GetTaille() : 0;
  // Ends each element in place at the same stride that InitialiserValeur used.
  for (std::int32_t i = 0; i < FNombreElements && elements; ++i) {
    elements->DetruireValeur(static_cast<unsigned char*>(AAdresse) +
                             static_cast<std::int64_t>(i) * taille);
  }
}

void TSerialisateurParametreTableauTailleFixe::Serialiser(IFormatter& AFormateur,
                                                          TypeClasseFormatSerialisation AFormat) {
  TSerialisateurParametreTableau::Serialiser(AFormateur, AFormat);
  // The count follows the base description, which is the order in which Deserialiser reads it
  // back.
  AFormateur.EcrireEntier(FNombreElements);
}

void TSerialisateurParametreTableauTailleFixe::Deserialiser(IFormatter& AFormateur,
                                                            TypeClasseFormatSerialisation AFormat) {
  TSerialisateurParametreTableau::Deserialiser(AFormateur, AFormat);
  const std::int32_t nombre = AFormateur.LireEntier();
  // The count is checked on its own first; then the total byte size is checked and required to be
  // non-zero. Only after both checks is the count stored, so a rejected stream leaves
  // FNombreElements as it was.
  VerifierTailleLue(nombre, u"nombre d'éléments");
  VerifierTailleNonNulle(
      VerifierTailleLue(static_cast<std::int64_t>(nombre) * GetInfoElements()->GetTaille(),
                        u"tableau de taille fixe"),
      u"tableau de taille fixe");
  FNombreElements = nombre;
}

void TSerialisateurParametreTableauTailleFixe::SerialiserPourTrace(
    IFormatter& AFormateur, TypeClasseFormatSerialisation AFormat) {
  TSerialisateurParametreTableau::SerialiserPourTrace(AFormateur, AFormat);
  // The trace adds the count as a named element after the base array's trace.
  Tracer(AFormateur, u"NombreElements", [&] { AFormateur.EcrireEntier(FNombreElements); });
}

}  // namespace kv
