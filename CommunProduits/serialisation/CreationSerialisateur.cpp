/*
 * Builds the serializer for a type description by switching on the type's kind. Composite kinds
 * are handled by the helpers in the anonymous namespace. Records, static arrays and dynamic arrays
 * call CreerSerialisateur again for each part and pass along the same list of forbidden types.
 * This means a forbidden type, or a method type, nested at any depth raises an exception just as
 * it would at the top level. Simple kinds become Raw serializers of a fixed size and alignment, or
 * a dedicated serializer with no parts.
 */
#include "serialisation/CreationSerialisateur.h"

#include <algorithm>

#include "objets/DescriptionType.h"
#include "serialisation/InfoParametreServiceInvocable.h"
#include "serialisation/SerialisateurParametreInterface.h"
#include "serialisation/SerialisateurParametreObject.h"
#include "serialisation/SerialisateurParametreRaw.h"
#include "serialisation/SerialisateurParametreRecord.h"
#include "serialisation/SerialisateurParametreString.h"
#include "serialisation/SerialisateurParametreTableauDynamique.h"
#include "serialisation/SerialisateurParametreTableauTailleFixe.h"

namespace kv {
namespace {

using TypeInterdits = std::span<const TInfoType* const>;

TRef<ISerialisateurParametre> Raw(std::int32_t ATaille, std::int32_t AAlignement) {
  return Nouveau<TSerialisateurParametreRaw>(ATaille, AAlignement);
}

// Records are serialized field by field unless their variants overlap.
TRef<ISerialisateurParametre> SerialisateurRecord(const TInfoTypeRecord& ARecord,
                                                  TypeInterdits AInterdits) {
  // Two or more fields with the last one at offset 0 means overlapping variants, so the record
  // becomes one Raw block. Every field's serializer is still built here, so forbidden or method
  // fields still raise an exception. Fields with a null serializer are skipped. Example: int16 and
  // int32 fields, both at offset 0, give Raw(Taille, 4), because an ordinal's Raw uses its size as
  // its alignment.
  if (ARecord.Champs.size() >= 2 && ARecord.Champs.back().Offset == 0) {
    std::int32_t alignement = 1;
    for (const TypeInfoChamp& champ : ARecord.Champs) {
      TRef<ISerialisateurParametre> serialisateur = CreerSerialisateur(champ.Type(), AInterdits);
      if (serialisateur) alignement = std::max(alignement, serialisateur->GetAlignement());
    }
    return Raw(ARecord.Taille, alignement);
  }
  auto record = Nouveau<TSerialisateurParametreRecord>();
  record->SetTaille(ARecord.Taille);
  // CreerInfoChamps returns the index of the first new entry, and the fields fill the entries from
  // there in declaration order.
  std::int32_t indice = record->CreerInfoChamps(static_cast<std::int32_t>(ARecord.Champs.size()));
  for (const TypeInfoChamp& champ : ARecord.Champs) {
    TInfoParametreServiceInvocable* info = record->GetInfoChamp(indice++);
    info->SetNom(champ.Nom);
    info->SetOffset(champ.Offset);
    info->SetSerialisateur(CreerSerialisateur(champ.Type(), AInterdits));
  }
  // Runs only after every field has its offset and serializer set.
  record->DetecterCompactage();
  return record;
}

TRef<ISerialisateurParametre> SerialisateurTableauStatique(const TInfoTypeTableauStatique& ATableau,
                                                           TypeInterdits AInterdits) {
  const TInfoType* element = ATableau.TypeElement();
  // Without element type information, the whole array is copied as raw bytes.
  if (!element) return Raw(ATableau.Taille, -1);
  auto tableau = Nouveau<TSerialisateurParametreTableauTailleFixe>(ATableau.NombreElements);
  tableau->SetSerialisateurElements(CreerSerialisateur(*element, AInterdits));
  return tableau;
}

TRef<ISerialisateurParametre> SerialisateurTableauDynamique(
    const TInfoTypeTableauDynamique& ATableau, TypeInterdits AInterdits) {
  auto tableau = Nouveau<TSerialisateurParametreTableauDynamique>();
  // The managed element type takes precedence over the plain element type.
  const TInfoType* element =
      ATableau.TypeElementGere() ? ATableau.TypeElementGere() : ATableau.TypeElement();
  tableau->SetSerialisateurElements(element ? CreerSerialisateur(*element, AInterdits)
                                            : Raw(ATableau.TailleElement, -1));
  return tableau;
}

}  // namespace

TRef<ISerialisateurParametre> CreerSerialisateur(const TInfoType& AType,
                                                 TypeInterdits ATypesInterdits) {
  // Types are compared by address, not by equality of their descriptions.
  if (std::find(ATypesInterdits.begin(), ATypesInterdits.end(), &AType) != ATypesInterdits.end()) {
    throw Exception(u"Type interdit dans une structure de ce genre");
  }
  switch (AType.Genre) {
    case TypeGenreType::gtOrdinal: {
      const std::int32_t taille = AType.Comme<TInfoTypeOrdinal>()->Taille;
      return Raw(taille, taille);
    }
    case TypeGenreType::gtFlottant:
      return Nouveau<TSerialisateurParametreFlottant>(
          AType.Comme<TInfoTypeFlottant>()->Flottant == TypeFlottant::tfSimple ? 4 : 8, -1);
    case TypeGenreType::gtEnsemble:
      return Raw(AType.Comme<TInfoTypeEnsemble>()->NombreOctets, 1);
    case TypeGenreType::gtClasse:
      return Nouveau<TSerialisateurParametreObject>();
    case TypeGenreType::gtTableauStatique:
      return SerialisateurTableauStatique(*AType.Comme<TInfoTypeTableauStatique>(),
                                          ATypesInterdits);
    case TypeGenreType::gtRecord:
      // The GUID record is recognised by identity before the generic record path.
      if (&AType == &InfoTypeGuid()) return Raw(16, 4);
      return SerialisateurRecord(*AType.Comme<TInfoTypeRecord>(), ATypesInterdits);
    case TypeGenreType::gtInterface:
      return Nouveau<TSerialisateurParametreInterface>(AType.Comme<TInfoTypeInterface>()->Guid);
    case TypeGenreType::gtEntier64:
      return Raw(8, 8);
    case TypeGenreType::gtTableauDynamique:
      return SerialisateurTableauDynamique(*AType.Comme<TInfoTypeTableauDynamique>(),
                                           ATypesInterdits);
    case TypeGenreType::gtChaine:
      return Nouveau<TSerialisateurParametreString>();
    case TypeGenreType::gtMethode:
      // A method pointer designates code of this process: nothing to write or read back.
      throw Exception(u"Le type méthode " + std::u16string(AType.Comme<TInfoTypeMethode>()->Nom) +
                      u" n'a pas de sérialisateur.");
  }
  // This is reached only for kinds outside the switch. The null result is skipped by the alignment
  // loop in SerialisateurRecord, but stored unchanged as a field's serializer.
  return nullptr;
}

}  // namespace kv
