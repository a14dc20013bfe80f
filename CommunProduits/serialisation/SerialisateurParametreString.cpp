/*
 * Keeps a parameter value as a std::u16string built in raw storage the caller supplies, sized and
 * aligned by GetTaille and GetAlignement. InitialiserValeur must construct the string at an
 * address before any other call uses it, and DetruireValeur ends it. Between those two calls,
 * copying, releasing, writing and reading all reach the same object through Valeur.
 */
#include "serialisation/SerialisateurParametreString.h"

#include <memory>
#include <new>

namespace kv {
namespace {

// The address must hold a string made by InitialiserValeur; std::launder lets the pointer
// converted from void* reach that object.
std::u16string& Valeur(void* AAdresse) noexcept {
  return *std::launder(static_cast<std::u16string*>(AAdresse));
}

}  // namespace

TConteneurParametre* TSerialisateurParametreString::CreerConteneur(std::u16string_view ANom) {
  return NouveauConteneur<TConteneurParametreString>(ANom);
}

// The last flag plays no part here: a string value holds no other objects.
void TSerialisateurParametreString::CopierValeur(const void* ASource, void* ADestination, bool) {
  Valeur(ADestination) = *std::launder(static_cast<const std::u16string*>(ASource));
}

void TSerialisateurParametreString::LibererValeur(void* AAdresse, bool) {
  // Swapping with a temporary empty string, unlike clear(), also hands the old buffer to the
  // temporary, which frees it at the end of the statement.
  std::u16string().swap(Valeur(AAdresse));
}

void TSerialisateurParametreString::SerialiserValeur(TConteneurParametre* AConteneur,
                                                     IFormatter& AFormateur,
                                                     TypeClasseFormatSerialisation, bool) {
  AFormateur.EcrireChaine(Valeur(AConteneur->GetAdresseValeur()));
}

void TSerialisateurParametreString::DeserialiserValeur(TConteneurParametre* AConteneur,
                                                       IFormatter& AFormateur,
                                                       TypeClasseFormatSerialisation, bool) {
  // The string is read in full before the assignment, so when LireChaine raises the old value
  // stays as it was.
  Valeur(AConteneur->GetAdresseValeur()) = AFormateur.LireChaine();
}

std::int32_t TSerialisateurParametreString::GetTaille() {
  return static_cast<std::int32_t>(sizeof(std::u16string));
}

std::int32_t TSerialisateurParametreString::GetAlignement() {
  return static_cast<std::int32_t>(alignof(std::u16string));
}

bool TSerialisateurParametreString::GetEstGere() { return true; }

void TSerialisateurParametreString::InitialiserValeur(void* AAdresse) noexcept {
  ::new (AAdresse) std::u16string();
}

void TSerialisateurParametreString::DetruireValeur(void* AAdresse) noexcept {
  std::destroy_at(&Valeur(AAdresse));
}

}  // namespace kv
