/*
 * Implements values that are plain bytes, driven by three fields: TailleUtile, the bytes that
 * carry the value; Taille, the bytes the value occupies (ArrondirTaille of TailleUtile); and
 * Alignement. The constructor and the two Deserialiser methods set all three, and every value
 * operation reads them. Copy and release act on all Taille bytes, while values travel as
 * TailleUtile bytes only, so reading must zero the rest. The description travels as TailleUtile
 * and Alignement, or as TailleUtile alone in the generic V1 form.
 */
#include "serialisation/SerialisateurParametreRaw.h"

#include <algorithm>
#include <cstring>

namespace kv {

// Example: (4, -1) gives TailleUtile 4 and Alignement 4.
TSerialisateurParametreRaw::TSerialisateurParametreRaw(std::int32_t ATailleUtile,
                                                       std::int32_t AAlignement) noexcept
    : TSerialisateurParametre(true),
      FTailleUtile(ATailleUtile),
      FTaille(ArrondirTaille(ATailleUtile)),
      FAlignement(AAlignement == -1 ? ATailleUtile : AAlignement) {}

TConteneurParametre* TSerialisateurParametreRaw::CreerConteneur(std::u16string_view ANom) {
  return NouveauConteneur<TConteneurParametreRaw>(ANom, FTaille);
}

// A container of another size would let CopierValeur or LibererValeur run past its bytes or leave
// some of them untouched, so it is not reused.
bool TSerialisateurParametreRaw::EstReutilisable(const TConteneurParametre& AConteneur) {
  // The size may have changed since, when a description was read into it.
  return static_cast<const TConteneurParametreRaw&>(AConteneur).GetTaille() == FTaille;
}

void TSerialisateurParametreRaw::CopierValeur(const void* ASource, void* ADestination, bool) {
  // All Taille bytes are copied, padding included. memmove also handles a source and destination
  // that are the same or overlap. There are no objects, so ALibererObjets has no effect.
  std::memmove(ADestination, ASource, static_cast<std::size_t>(FTaille));
}

void TSerialisateurParametreRaw::LibererValeur(void* AAdresse, bool) {
  // Releasing a byte value means zeroing it; there is nothing to free.
  std::memset(AAdresse, 0, static_cast<std::size_t>(FTaille));
}

void TSerialisateurParametreRaw::SerialiserValeur(TConteneurParametre* AConteneur,
                                                  IFormatter& AFormateur,
                                                  TypeClasseFormatSerialisation, bool) {
  // The padding beyond TailleUtile never travels.
  AFormateur.EcrireOctets(AConteneur->GetAdresseValeur(), static_cast<std::size_t>(FTailleUtile));
}

void TSerialisateurParametreRaw::DeserialiserValeur(TConteneurParametre* AConteneur,
                                                    IFormatter& AFormateur,
                                                    TypeClasseFormatSerialisation, bool) {
  auto* octets = static_cast<unsigned char*>(AConteneur->GetAdresseValeur());
  AFormateur.LireOctets(octets, static_cast<std::size_t>(FTailleUtile));
  // The padding is zeroed because it was not read. For example, if Taille were 4 for a TailleUtile
  // of 3, the fourth byte would be set to 0 and not keep an earlier value.
  std::memset(octets + FTailleUtile, 0, static_cast<std::size_t>(FTaille - FTailleUtile));
}

std::int32_t TSerialisateurParametreRaw::GetTaille() { return FTaille; }

std::int32_t TSerialisateurParametreRaw::GetAlignement() { return FAlignement; }

bool TSerialisateurParametreRaw::GetEstFaitDOctets() { return true; }

std::int32_t TSerialisateurParametreRaw::GetOctetsEcritsEnBloc() { return FTailleUtile; }

void TSerialisateurParametreRaw::AjouterFeuillesScalaires(
    std::int32_t ADecalage, std::vector<TypeFeuilleScalaire>& AFeuilles) {
  // A floating-point value is one leaf spanning all Taille bytes, marked as floating.
  if (GetEstFlottant()) {
    AFeuilles.push_back({ADecalage, FTaille, true});
    return;
  }
  // Bytes of an unknown structure: pieces of the alignment when it is a
  // power of two up to 8, single bytes otherwise.
  std::int32_t pas = FAlignement;
  // 0, negative numbers, numbers over 8 and non-powers of two fall back to 1. Example: Alignement
  // 4 with TailleUtile 10 gives leaves at offsets 0, 4 and 8 of sizes 4, 4 and 2; Alignement 3
  // gives ten one-byte leaves.
  if (pas < 1 || pas > 8 || (pas & (pas - 1)) != 0) pas = 1;
  for (std::int32_t offset = 0; offset < FTailleUtile; offset += pas) {
    AFeuilles.push_back({ADecalage + offset, std::min(pas, FTailleUtile - offset), false});
  }
}

void TSerialisateurParametreRaw::Serialiser(IFormatter& AFormateur, TypeClasseFormatSerialisation) {
  AFormateur.EcrireEntier(FTailleUtile);
  AFormateur.EcrireEntier(FAlignement);
}

void TSerialisateurParametreRaw::Deserialiser(IFormatter& AFormateur,
                                              TypeClasseFormatSerialisation) {
  // Both values are read and checked into locals first, so if a check raises, the three fields
  // keep their earlier values together.
  const std::int32_t tailleUtile = VerifierTailleLue(AFormateur.LireEntier(), u"valeur brute");
  const std::int32_t alignement = VerifierTailleLue(AFormateur.LireEntier(), u"alignement");
  FTailleUtile = tailleUtile;
  FTaille = ArrondirTaille(tailleUtile);
  FAlignement = alignement;
}

void TSerialisateurParametreRaw::SerialiserGeneriqueV1(IFormatter& AFormateur,
                                                       TypeClasseFormatSerialisation) {
  AFormateur.EcrireEntier(FTailleUtile);
}

void TSerialisateurParametreRaw::DeserialiserGeneriqueV1(IFormatter& AFormateur,
                                                         TypeClasseFormatSerialisation) {
  // The V1 form carries no alignment, so Alignement becomes Taille.
  FTailleUtile = VerifierTailleLue(AFormateur.LireEntier(), u"valeur brute");
  FTaille = ArrondirTaille(FTailleUtile);
  FAlignement = FTaille;
}

void TSerialisateurParametreRaw::SerialiserPourTrace(IFormatter& AFormateur,
                                                     TypeClasseFormatSerialisation AFormat) {
  // The base class's trace comes first, then the three sizes.
  TSerialisateurParametre::SerialiserPourTrace(AFormateur, AFormat);
  Tracer(AFormateur, u"TailleUtile", [&] { AFormateur.EcrireEntier(FTailleUtile); });
  Tracer(AFormateur, u"Taille", [&] { AFormateur.EcrireEntier(FTaille); });
  Tracer(AFormateur, u"Alignement", [&] { AFormateur.EcrireEntier(FAlignement); });
}

// Only this answer differs from a raw value; it sends AjouterFeuillesScalaires to its single
// floating leaf.
bool TSerialisateurParametreFlottant::GetEstFlottant() { return true; }

}  // namespace kv
