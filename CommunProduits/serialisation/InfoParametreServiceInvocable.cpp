/*
 * Implements the parameter description: replacing the serializer under a compatibility check, the
 * size rules for the stack and registers, three stream formats and a trace. The operations that
 * need a serializer reach it through Serialisateur(), which raises with the parameter's name when
 * none is set. The full format writes the declared modes without an offset. The generic and
 * sub-parameter formats both go through EcrireGenerique and LireGenerique: they write an offset
 * and the modes in force, and reading keeps that byte as ModesAPriori. LireSerialisateur is the
 * only read path for the serializer and stores it without SetSerialisateur's check.
 */
#include "serialisation/InfoParametreServiceInvocable.h"

#include "commun/Format.h"
#include "objets/ConversionInterface.h"
#include "objets/DescriptionType.h"
#include "serialisation/FormatSerialisation.h"
#include "serialisation/I_EcrivainValeurs.h"
#include "serialisation/TraceElement.h"

namespace kv {
namespace {

// One "Mode" element per mode of the set, each written as a TypeModeParametre
// value through the formatter's value writer.
void TracerModes(IFormatter& AFormateur, std::u16string_view AElement, TypeModesParametre AModes) {
  Tracer(AFormateur, AElement, [&] {
    // Tries the eight mode values 0 to 7 in ascending order, so "Mode" elements always come out in
    // that order, whatever order the modes were set in.
    for (unsigned i = 0; i < 8; ++i) {
      const auto mode = static_cast<TypeModeParametre>(i);
      if (!ContientMode(AModes, mode)) continue;
      Tracer(AFormateur, u"Mode", [&] {
        // The mode is a local variable so that its address can be handed to the value writer,
        // which reads it as a TypeModeParametre.
        AFormateur.GetEcrivainValeurs().EcrireValeur(&mode, false, InfoTypeDe<TypeModeParametre>());
      });
    }
  });
}

}  // namespace

void TInfoParametreServiceInvocable::SetSerialisateur(
    TRef<ISerialisateurParametre> ASerialisateur) {
  // The check asks the new serializer whether it accepts the present one, not the reverse. A null
  // new value or an empty slot skips it. The throw comes before the move, so the present
  // serializer stays on refusal.
  if (ASerialisateur && FSerialisateur &&
      !ASerialisateur->EstCompatibleAvec(FSerialisateur.Get())) {
    throw Exception(u"Les types sérialisateurs de paramètres sont incompatibles.");
  }
  FSerialisateur = std::move(ASerialisateur);
}

void TInfoParametreServiceInvocable::LeverSansSerialisateur() const {
  throw Exception(
      Formater(u"Erreur interne : le paramètre « %0:s » n'a pas de sérialisateur.", {FNom}));
}

std::int32_t TInfoParametreServiceInvocable::GetAlignement() {
  return Serialisateur().GetAlignement();
}

bool TInfoParametreServiceInvocable::GetEstGere() { return Serialisateur().GetEstGere(); }

std::int32_t TInfoParametreServiceInvocable::GetNombreParametres() {
  return Serialisateur().GetNombreParametres();
}

std::int32_t TInfoParametreServiceInvocable::GetTailleSurPile() {
  // Widened to 64 bits so that adding 7 cannot overflow. For example a size of 12 gives 19 / 8 * 8
  // = 16, 8 stays 8, and 0 stays 0.
  return static_cast<std::int32_t>((static_cast<std::int64_t>(GetTaille()) + 7) / 8 * 8);
}

bool TInfoParametreServiceInvocable::GetPasseEnRegistre32() {
  const std::int32_t taille = GetTaille();
  // Unlike the 64-bit rule, a 3-byte value passes here, and an 8-byte one does not.
  return taille >= 1 && taille <= 4;
}

bool TInfoParametreServiceInvocable::GetPasseEnRegistre64() {
  const std::int32_t taille = GetTaille();
  return taille == 1 || taille == 2 || taille == 4 || taille == 8;
}

bool TInfoParametreServiceInvocable::GetRetourParRegistre() {
  // A value that holds references never comes back in a register, even when its size fits one.
  return GetPasseEnRegistre64() && !GetEstGere();
}

bool TInfoParametreServiceInvocable::GetEstFlottantEnRegistre() {
  // A by-reference parameter passes an address, so even a floating-point type does not take a
  // floating-point register.
  return !ContientMode(FModes, TypeModeParametre::mpParReference) &&
         Serialisateur().GetEstFlottant();
}

void TInfoParametreServiceInvocable::LireSerialisateur(IFormatter& AFormateur,
                                                       TypeClasseFormatSerialisation AFormat) {
  TRef<IInterface> lu = AFormateur.LireInterface(AFormat);
  // A description without a serializer is one of a type that has none; any
  // other object read must be a serializer. Stored without the replacement
  // rule: the description is being rebuilt.
  FSerialisateur = lu ? Convertir<ISerialisateurParametre>(lu.Get()) : nullptr;
}

void TInfoParametreServiceInvocable::Serialiser(IFormatter& AFormateur,
                                                TypeClasseFormatSerialisation AFormat) {
  AFormateur.EcrireChaine(FNom);
  // This format carries the declared modes, not those in force, and no offset: the layout is
  // computed again after reading.
  AFormateur.EcrireOctet(FModesAPriori);
  AFormateur.EcrireInterface(FSerialisateur.Get(), AFormat);
  AFormateur.EcrireBooleen(FNePasLibererLaValeur);
  AFormateur.EcrireBooleen(FPlusieursParametres);
}

void TInfoParametreServiceInvocable::Deserialiser(IFormatter& AFormateur,
                                                  TypeClasseFormatSerialisation AFormat) {
  FNom = AFormateur.LireChaine();
  FModesAPriori = AFormateur.LireOctet();
  LireSerialisateur(AFormateur, AFormat);
  FNePasLibererLaValeur = AFormateur.LireBooleen();
  FPlusieursParametres = AFormateur.LireBooleen();
}

void TInfoParametreServiceInvocable::EcrireGenerique(IFormatter& AFormateur,
                                                     TypeClasseFormatSerialisation AFormat,
                                                     std::int32_t AOffset) {
  AFormateur.EcrireChaine(FNom);
  AFormateur.EcrireEntier(AOffset);
  AFormateur.EcrireOctet(FModes);
  AFormateur.EcrireInterface(FSerialisateur.Get(), AFormat);
  AFormateur.EcrireBooleen(FNePasLibererLaValeur);
  AFormateur.EcrireBooleen(FPlusieursParametres);
}

void TInfoParametreServiceInvocable::LireGenerique(IFormatter& AFormateur,
                                                   TypeClasseFormatSerialisation AFormat) {
  FNom = AFormateur.LireChaine();
  AFormateur.LireEntier();  // the offset: the reader lays the values out again
  // The byte read is the one the writer took from the modes in force; it lands in ModesAPriori,
  // and the modes in force come back only from a new layout.
  FModesAPriori = AFormateur.LireOctet();
  LireSerialisateur(AFormateur, AFormat);
  FNePasLibererLaValeur = AFormateur.LireBooleen();
  FPlusieursParametres = AFormateur.LireBooleen();
}

void TInfoParametreServiceInvocable::SerialiserGeneriqueV1(IFormatter& AFormateur,
                                                           TypeClasseFormatSerialisation AFormat) {
  // Wrapping subtraction: a frame offset is never near the limit, and a
  // record field's offset goes through the other format.
  const std::int32_t offset =
      FOffset == 0 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(FOffset) - 8u);
  // For example a frame offset of 32 is written as 24; offsets 0 and 8 are both written as 0.
  EcrireGenerique(AFormateur, AFormat, offset);
}

void TInfoParametreServiceInvocable::DeserialiserGeneriqueV1(
    IFormatter& AFormateur, TypeClasseFormatSerialisation AFormat) {
  LireGenerique(AFormateur, AFormat);
}

void TInfoParametreServiceInvocable::SerialiserSousParametre(
    IFormatter& AFormateur, TypeClasseFormatSerialisation AFormat) {
  // A record field's offset is written unchanged, since it is not a frame offset.
  EcrireGenerique(AFormateur, AFormat, FOffset);
}

void TInfoParametreServiceInvocable::DeserialiserSousParametre(
    IFormatter& AFormateur, TypeClasseFormatSerialisation AFormat) {
  LireGenerique(AFormateur, AFormat);
}

void TInfoParametreServiceInvocable::SerialiserPourTrace(IFormatter& AFormateur,
                                                         TypeClasseFormatSerialisation AFormat) {
  Tracer(AFormateur, u"Classe", [&] { AFormateur.EcrireChaine(ClasseObjet().GetNom()); });
  Tracer(AFormateur, u"Nom", [&] { AFormateur.EcrireChaine(FNom); });
  Tracer(AFormateur, u"Offset", [&] { AFormateur.EcrireEntier(FOffset); });
  TracerModes(AFormateur, u"ModesAPriori", FModesAPriori);
  TracerModes(AFormateur, u"Modes", FModes);
  Tracer(AFormateur, u"Serialisateur", [&] {
    // A serializer without IFSPourTrace, or no serializer at all, leaves the "Serialisateur"
    // element empty.
    if (auto trace = Interroger<IFSPourTrace>(FSerialisateur)) {
      trace->SerialiserPourTrace(AFormateur, AFormat);
    }
  });
  Tracer(AFormateur, u"NePasLibererLaValeur",
         [&] { AFormateur.EcrireBooleen(FNePasLibererLaValeur); });
  Tracer(AFormateur, u"PlusieursParametres",
         [&] { AFormateur.EcrireBooleen(FPlusieursParametres); });
}

}  // namespace kv
