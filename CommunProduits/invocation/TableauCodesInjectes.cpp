/*
 * Lays out an array's block. Every write goes through the platform's executable-memory writer, and
 * a failed write raises the system error.
 */
#include "invocation/TableauCodesInjectes.h"

#include <vector>

#include "plateforme/ErreurSysteme.h"
#include "plateforme/MemoireExecutable.h"

namespace kv {
namespace {

void Ecrire(void* ADestination, const void* ASource, std::size_t ATaille) {
  if (!plateforme::EcrireCodeExecutable(ADestination, ASource, ATaille)) {
    throw plateforme::CreerExceptionSysteme(plateforme::FormatErreurInterneSysteme,
                                            u"EcrireCodeExecutable");
  }
}

}  // namespace

void TypeTableauPtrCodesInjectes::EcrireSlot(std::int32_t AIndice,
                                             const std::uint8_t* ACode) const {
  Ecrire(Octets() + static_cast<std::size_t>(AIndice) * TailleSlotCode, ACode, TailleSlotCode);
}

void TypeTableauPtrCodesInjectes::EcrireTypeInfo(const std::type_info* AType) const {
  // The type word is the third header word, two words after the cell and just in front of the
  // table.
  Ecrire(static_cast<std::uint8_t*>(Cellule()) + 2 * sizeof(void*), &AType, sizeof AType);
}

void TypeTableauPtrCodesInjectes::Preparer() const {
  // cell, offset to top (0), type (none yet), then the slot addresses
  std::vector<const void*> entete(3 + static_cast<std::size_t>(FNombre), nullptr);
  entete[0] = Elements();
  for (std::int32_t i = 0; i < FNombre; ++i) {
    entete[3 + static_cast<std::size_t>(i)] =
        Octets() + static_cast<std::size_t>(i) * TailleSlotCode;
  }
  Ecrire(Cellule(), entete.data(), entete.size() * sizeof(void*));
}

}  // namespace kv
