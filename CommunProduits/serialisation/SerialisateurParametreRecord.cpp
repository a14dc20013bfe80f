/*
 * Implements record values over a list of field descriptions, each with an offset into the
 * record's bytes and a serializer. Most value operations loop over the fields and pass the field's
 * address, base plus offset, to that field. A container mirrors the record with one sub-container
 * per field. Writing copies each field into its sub-container and then serializes it; reading
 * deserializes into the sub-container and copies the result back. Offsets come either from the
 * native layout, where DetecterCompactage infers packing, or from CalculerDisposition after a
 * description is read, which sets both the offsets and Taille.
 */
#include "serialisation/SerialisateurParametreRecord.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "commun/Format.h"
#include "serialisation/Flux.h"
#include "serialisation/FormatSerialisation.h"

namespace kv {
namespace {

// There is no bounds check: the field's offset plus its size must lie within the Taille bytes at
// AAddress.
unsigned char* Champ(void* AAdresse, const TInfoParametreServiceInvocable& AChamp) noexcept {
  return static_cast<unsigned char*>(AAdresse) + AChamp.GetOffset();
}

const unsigned char* Champ(const void* AAdresse,
                           const TInfoParametreServiceInvocable& AChamp) noexcept {
  return static_cast<const unsigned char*>(AAdresse) + AChamp.GetOffset();
}

}  // namespace

TSerialisateurParametreRecord::~TSerialisateurParametreRecord() { FInfoChamps.Vider(); }

template <class AOperation>
void TSerialisateurParametreRecord::PourChaqueChamp(AOperation AOperationChamp) const {
  for (TInfoParametreServiceInvocable* champ : FInfoChamps.FInfoParametres) {
    AOperationChamp(*champ);
  }
}

std::int32_t TSerialisateurParametreRecord::CreerInfoChamps(std::int32_t ANombre) {
  return FInfoChamps.CreerInfoParametres(ANombre);
}

TInfoParametreServiceInvocable* TSerialisateurParametreRecord::GetInfoChamp(
    std::int32_t AIndice) const {
  return FInfoChamps.GetInfoParametre(AIndice);
}

// Example: fields aligned on 1, 8 and 4 give 8; a record without fields gives 0.
std::int32_t TSerialisateurParametreRecord::AlignementNaturel() {
  std::int32_t alignement = 0;
  PourChaqueChamp([&](TInfoParametreServiceInvocable& AChamp) {
    alignement = std::max(alignement, AChamp.GetAlignement());
  });
  return alignement;
}

// o is the end of the previous field. Only a field that alignment would move decides the question,
// and the first one to do so wins. Example: a char at 0 followed by an int32 with alignment 4
// gives o = 1 and an aligned place of 4. An offset of 4 means not packed; an offset of 1 means
// packed. If no field decides, the record is not packed.
void TSerialisateurParametreRecord::DetecterCompactage() {
  bool decide = false;
  bool compacte = false;
  std::int64_t o = 0;
  auto tester = [&](std::int64_t APlace, std::int64_t AAlignement) {
    const std::int64_t aligne = AlignerSur(o, AAlignement);
    if (decide || aligne == o) return;
    if (APlace == aligne) {
      decide = true;
      compacte = false;
    } else if (APlace == o) {
      decide = true;
      compacte = true;
    }
  };
  PourChaqueChamp([&](TInfoParametreServiceInvocable& AChamp) {
    tester(AChamp.GetOffset(), AChamp.GetAlignement());
    o = static_cast<std::int64_t>(AChamp.GetOffset()) + AChamp.GetTaille();
  });
  // The end is tested too. Example: an int32 at 0 and a char at 4 give o = 5 and an aligned place
  // of 8 under natural alignment 4, so Taille 8 means not packed and Taille 5 means packed.
  tester(FTaille, AlignementNaturel());
  FCompacte = compacte;
}

// o is 64-bit, so offset plus size cannot overflow before VerifierTailleLue checks it. Example: a
// char (1 byte, aligned on 1) then an int32 (4 bytes, aligned on 4) get offsets 0 and 4 and end at
// 8; packed, they get offsets 0 and 1 and end at 5.
void TSerialisateurParametreRecord::CalculerDisposition() {
  std::int64_t o = 0;
  for (TInfoParametreServiceInvocable* champ : FInfoChamps.FInfoParametres) {
    // The check comes before the field's size and alignment are used.
    if (!champ->GetSerialisateur()) {
      throw EReadError(
          Formater(u"Erreur de lecture du flux : le champ « %0:s » n'a pas de "
                   u"sérialisateur.",
                   {champ->GetNom()}));
    }
    if (FCompacte && !champ->GetSerialisateur()->GetEstFaitDOctets()) {
      throw EReadError(
          Formater(u"Erreur de lecture du flux : le champ « %0:s » d'un "
                   u"enregistrement compacté n'est pas fait d'octets.",
                   {champ->GetNom()}));
    }
    const std::int64_t offset = FCompacte ? o : AlignerSur(o, champ->GetAlignement());
    o = VerifierTailleLue(offset + champ->GetTaille(), u"enregistrement");
    champ->SetOffset(static_cast<std::int32_t>(offset));
  }
  // Records laid out one after the other (array elements) keep their strings
  // and pointers aligned only when the record's alignment is a power of two,
  // as every C++ alignment is; raw alignments read may be anything.
  const std::int32_t alignement = GetAlignement();
  // 0 and 1 pass the test. Example: a raw field aligned on 12 beside a string field gives a record
  // alignment of 12, which raises.
  if ((alignement & (alignement - 1)) != 0 && !GetEstFaitDOctets()) {
    throw EReadError(
        Formater(u"Erreur de lecture du flux : enregistrement aligné sur %0:d "
                 u"octets contenant des valeurs qui ne sont pas des octets.",
                 {alignement}));
  }
  // Unless packed, the end is rounded up to the record's alignment, as in an array of records.
  // Example: an end of 5 with alignment 4 gives Taille 8. The result is then checked by
  // VerifierTailleNonNulle.
  FTaille = VerifierTailleNonNulle(
      VerifierTailleLue(FCompacte ? o : AlignerSur(o, alignement), u"enregistrement"),
      u"enregistrement");
}

// The unique_ptr frees the record container only if LibererConteneur is never reached. If a
// field's CreerConteneur raises, LibererConteneur releases the sub-containers made so far and
// skips the empty slots.
TConteneurParametre* TSerialisateurParametreRecord::CreerConteneur(std::u16string_view ANom) {
  std::unique_ptr<TConteneurParametre> conteneur(
      new TConteneurParametreRecord(ANom, FTaille, this));
  const std::int32_t nombre = FInfoChamps.GetNombre();
  conteneur->SetNombreSousConteneurs(nombre);
  try {
    for (std::int32_t i = 0; i < nombre; ++i) {
      conteneur->SetSousConteneur(i, FInfoChamps.FInfoParametres[i]->CreerConteneur());
    }
  } catch (...) {
    // release hands ownership over so the unique_ptr does not delete the container a second time.
    LibererConteneur(conteneur.release(), false);
    throw;
  }
  return conteneur.release();
}

void TSerialisateurParametreRecord::LibererConteneur(TConteneurParametre* AConteneur,
                                                     bool ALibererObjets) {
  if (!AConteneur) return;
  // The min bounds the loop when the container has fewer sub-containers than the record has
  // fields, as when creation failed part way.
  const std::int32_t nombre = std::min(AConteneur->GetNombreSousConteneurs(), GetNombreChamps());
  for (std::int32_t i = 0; i < nombre; ++i) {
    if (TConteneurParametre* sous = AConteneur->GetSousConteneur(i)) {
      // The slot is cleared before its sub-container is released, so the container never points at
      // a freed sub-container.
      AConteneur->SetSousConteneur(i, nullptr);
      FInfoChamps.FInfoParametres[i]->LibererConteneur(sous, false);
    }
  }
  AConteneur->SetNombreSousConteneurs(0);
  TSerialisateurParametre::LibererConteneur(AConteneur, ALibererObjets);
}

void TSerialisateurParametreRecord::CopierValeur(const void* ASource, void* ADestination,
                                                 bool ALibererObjets) {
  PourChaqueChamp([&](TInfoParametreServiceInvocable& AChamp) {
    AChamp.CopierValeur(Champ(ASource, AChamp), Champ(ADestination, AChamp), ALibererObjets);
  });
}

void TSerialisateurParametreRecord::LibererValeur(void* AAdresse, bool ALibererObjets) {
  PourChaqueIndiceJusquauBout(GetNombreChamps(), [&](std::int32_t AIndice) {
    TInfoParametreServiceInvocable& champ = *FInfoChamps.FInfoParametres[AIndice];
    champ.LibererValeur(Champ(AAdresse, champ), ALibererObjets);
  });
}

void TSerialisateurParametreRecord::SerialiserValeur(TConteneurParametre* AConteneur,
                                                     IFormatter& AFormateur,
                                                     TypeClasseFormatSerialisation AFormat,
                                                     bool AEnPlace) {
  // All fields are copied before any is written. The copies use ALibererObjets false, because a
  // sub-container's previous value is a copy of the record's, and its objects belong to the
  // record.
  void* octets = AConteneur->GetAdresseValeur();
  const std::int32_t nombre = GetNombreChamps();
  for (std::int32_t i = 0; i < nombre; ++i) {
    TInfoParametreServiceInvocable& champ = *FInfoChamps.FInfoParametres[i];
    champ.CopierValeur(Champ(octets, champ), AConteneur->GetSousConteneur(i)->GetAdresseValeur(),
                       false);
  }
  for (std::int32_t i = 0; i < nombre; ++i) {
    FInfoChamps.FInfoParametres[i]->SerialiserValeur(AConteneur->GetSousConteneur(i), AFormateur,
                                                     AFormat, AEnPlace);
  }
}

void TSerialisateurParametreRecord::DeserialiserValeur(TConteneurParametre* AConteneur,
                                                       IFormatter& AFormateur,
                                                       TypeClasseFormatSerialisation AFormat,
                                                       bool AEnPlace) {
  void* octets = AConteneur->GetAdresseValeur();
  const std::int32_t nombre = GetNombreChamps();
  for (std::int32_t i = 0; i < nombre; ++i) {
    TInfoParametreServiceInvocable& champ = *FInfoChamps.FInfoParametres[i];
    TConteneurParametre* sous = AConteneur->GetSousConteneur(i);
    // The sub-container may still hold a copy of a value read before (a
    // reused element container): dropped, so that after a failure it holds
    // only what this read made.
    if (!AEnPlace) champ.LibererValeur(sous->GetAdresseValeur(), false);
    try {
      champ.DeserialiserValeur(sous, AFormateur, AFormat, AEnPlace);
    } catch (...) {
      // What was read of the field joins the record's value, whose release
      // frees the objects that nothing else holds.
      champ.CopierValeur(sous->GetAdresseValeur(), Champ(octets, champ), false);
      throw;
    }
    // The field's value is copied into the record's bytes right after it is read, before the next
    // field is tried.
    champ.CopierValeur(sous->GetAdresseValeur(), Champ(octets, champ), false);
  }
}

std::int32_t TSerialisateurParametreRecord::GetTaille() { return FTaille; }

std::int32_t TSerialisateurParametreRecord::GetAlignement() {
  // A packed record can sit at any byte, whatever its fields' alignments.
  return FCompacte ? 1 : AlignementNaturel();
}

bool TSerialisateurParametreRecord::GetEstGere() {
  // True when at least one field's GetEstGere is true; false for a record without fields.
  bool gere = false;
  PourChaqueChamp(
      [&](TInfoParametreServiceInvocable& AChamp) { gere = gere || AChamp.GetEstGere(); });
  return gere;
}

bool TSerialisateurParametreRecord::GetEstFaitDOctets() {
  // A field without a serializer makes the record not plain bytes; a record without fields counts
  // as plain bytes.
  bool octets = true;
  PourChaqueChamp([&](TInfoParametreServiceInvocable& AChamp) {
    const auto& serialisateur = AChamp.GetSerialisateur();
    octets = octets && serialisateur && serialisateur->GetEstFaitDOctets();
  });
  return octets;
}

void TSerialisateurParametreRecord::AjouterFeuillesScalaires(
    std::int32_t ADecalage, std::vector<TypeFeuilleScalaire>& AFeuilles) {
  // Field offsets add up through nested records. Example: a record placed at 16 with a raw field
  // at 4, aligned on 4 with 8 useful bytes, gives leaves at 20 and 24.
  PourChaqueChamp([&](TInfoParametreServiceInvocable& AChamp) {
    if (const auto& serialisateur = AChamp.GetSerialisateur()) {
      serialisateur->AjouterFeuillesScalaires(ADecalage + AChamp.GetOffset(), AFeuilles);
    }
  });
}

void TSerialisateurParametreRecord::InitialiserValeur(void* AAdresse) noexcept {
  // The whole Taille is zeroed, gaps included, before each field sets its own empty value over its
  // part.
  std::memset(AAdresse, 0, static_cast<std::size_t>(FTaille));
  PourChaqueChamp([&](TInfoParametreServiceInvocable& AChamp) {
    if (const auto& serialisateur = AChamp.GetSerialisateur()) {
      serialisateur->InitialiserValeur(Champ(AAdresse, AChamp));
    }
  });
}

void TSerialisateurParametreRecord::DetruireValeur(void* AAdresse) noexcept {
  PourChaqueChamp([&](TInfoParametreServiceInvocable& AChamp) {
    if (const auto& serialisateur = AChamp.GetSerialisateur()) {
      serialisateur->DetruireValeur(Champ(AAdresse, AChamp));
    }
  });
}

void TSerialisateurParametreRecord::GetInfoSousParametres(
    TypeListeInfoParametresServiceInvocable& AListe) {
  AListe = FInfoChamps;
}

void TSerialisateurParametreRecord::Serialiser(IFormatter& AFormateur,
                                               TypeClasseFormatSerialisation AFormat) {
  AFormateur.EcrireBooleen(FCompacte);
  FInfoChamps.Serialiser(AFormateur, AFormat);
}

void TSerialisateurParametreRecord::Deserialiser(IFormatter& AFormateur,
                                                 TypeClasseFormatSerialisation AFormat) {
  // Compacte is read before the fields, in the order Serialiser writes them, because
  // CalculerDisposition uses it to place the fields.
  FCompacte = AFormateur.LireBooleen();
  FInfoChamps.Deserialiser(AFormateur, AFormat);
  CalculerDisposition();
}

void TSerialisateurParametreRecord::SerialiserGeneriqueV1(IFormatter& AFormateur,
                                                          TypeClasseFormatSerialisation) {
  AFormateur.EcrireEntier(FTaille);
  FInfoChamps.Serialiser(AFormateur, &TFSSerialisationGeneriqueV1SousParametre::Classe());
}

void TSerialisateurParametreRecord::DeserialiserGeneriqueV1(IFormatter& AFormateur,
                                                            TypeClasseFormatSerialisation) {
  AFormateur.LireEntier();  // the size: laid out again below
  // The V1 stream carries no packing flag, so the fields get their natural alignment.
  FCompacte = false;
  FInfoChamps.Deserialiser(AFormateur, &TFSSerialisationGeneriqueV1SousParametre::Classe());
  CalculerDisposition();
}

void TSerialisateurParametreRecord::SerialiserPourTrace(IFormatter& AFormateur,
                                                        TypeClasseFormatSerialisation AFormat) {
  TSerialisateurParametre::SerialiserPourTrace(AFormateur, AFormat);
  // The base class's trace comes first.
  Tracer(AFormateur, u"Taille", [&] { AFormateur.EcrireEntier(FTaille); });
  Tracer(AFormateur, u"InfoChamps", [&] { FInfoChamps.SerialiserPourTrace(AFormateur, AFormat); });
}

}  // namespace kv
