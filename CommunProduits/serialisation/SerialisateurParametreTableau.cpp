/*
 * Serializes arrays through two descriptions held in FSousParametres: one for the elements and a
 * raw 4-byte one for the index. Every array container has two sub-containers, 0 for the element
 * and 1 for its index. SerialiserElements and DeserialiserElements fill these for each element in
 * turn, or move all elements as one suite of byte records when OctetsEnBloc allows it. Derived
 * kinds supply the container through CreerConteneurTableau and call these helpers from their value
 * methods, checking a read count first with VerifierNombreLu. The element description itself is
 * written and read through a format, and reading it checks that the elements got a serializer.
 */
#include "serialisation/SerialisateurParametreTableau.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "commun/Format.h"
#include "serialisation/Flux.h"
#include "serialisation/FormatSerialisation.h"
#include "serialisation/SerialisateurParametreRaw.h"

namespace kv {

TSerialisateurParametreTableau::TSerialisateurParametreTableau(bool ALiberationAutomatique)
    : TSerialisateurParametre(ALiberationAutomatique) {
  // Preparer may raise after FSousParametres already holds descriptions, so they are emptied here
  // before the exception goes on.
  try {
    Preparer();
  } catch (...) {
    FSousParametres.Vider();  // no destructor runs for an object not made
    throw;
  }
}

void TSerialisateurParametreTableau::Preparer() {
  // The order fixes position 0 for the elements and 1 for the index; CreerConteneur and
  // LibererConteneur pair sub-containers with descriptions by these positions.
  FSousParametres.CreerInfoParametres(2);
  FInfoElements = FSousParametres.FInfoParametres[0];
  FInfoIndice = FSousParametres.FInfoParametres[1];
  FInfoElements->SetNom(u"Elements");
  FInfoElements->SetPlusieursParametres(true);
  FInfoIndice->SetNom(u"Elements.@Indice");
  FInfoIndice->SetPlusieursParametres(true);
  FInfoIndice->SetEstIndice(true);
  // The index travels as a std::int32_t copied from a loop counter, matching the 4 bytes given
  // here.
  FInfoIndice->SetSerialisateur(Nouveau<TSerialisateurParametreRaw>(4, -1));
}

TSerialisateurParametreTableau::~TSerialisateurParametreTableau() { FSousParametres.Vider(); }

void TSerialisateurParametreTableau::SetSerialisateurElements(
    TRef<ISerialisateurParametre> ASerialisateur) {
  FInfoElements->SetSerialisateur(std::move(ASerialisateur));
}

TConteneurParametre* TSerialisateurParametreTableau::CreerConteneur(std::u16string_view ANom) {
  // The unique_ptr holds the container until both sub-containers are set. On failure it is
  // released into LibererConteneur, which frees the sub-containers made so far and then the
  // container, so nothing is deleted twice.
  std::unique_ptr<TConteneurParametre> conteneur(CreerConteneurTableau(ANom));
  conteneur->SetNombreSousConteneurs(2);
  try {
    conteneur->SetSousConteneur(0, FInfoElements->CreerConteneur());
    conteneur->SetSousConteneur(1, FInfoIndice->CreerConteneur());
  } catch (...) {
    LibererConteneur(conteneur.release(), false);
    throw;
  }
  return conteneur.release();
}

void TSerialisateurParametreTableau::LibererConteneur(TConteneurParametre* AConteneur,
                                                      bool ALibererObjets) {
  if (!AConteneur) return;
  TInfoParametreServiceInvocable* infos[] = {FInfoElements, FInfoIndice};
  // Walks from the last sub-container down and clears each slot before releasing it, so the
  // container never points to a freed sub-container. Only positions 0 and 1 have a description to
  // release theirs.
  for (std::int32_t i = AConteneur->GetNombreSousConteneurs(); i-- > 0;) {
    TConteneurParametre* sous = AConteneur->GetSousConteneur(i);
    AConteneur->SetSousConteneur(i, nullptr);
    if (sous && i < 2) infos[i]->LibererConteneur(sous, false);
  }
  AConteneur->SetNombreSousConteneurs(0);
  TSerialisateurParametre::LibererConteneur(AConteneur, ALibererObjets);
}

void TSerialisateurParametreTableau::GetInfoSousParametres(
    TypeListeInfoParametresServiceInvocable& AListe) {
  AListe = FSousParametres;
}

void* TSerialisateurParametreTableau::Element(void* APtrElements, std::int64_t AIndice) {
  // The offset is the index times the element size, in 64 bits; for example, element 3 of 12-byte
  // elements starts 36 bytes in.
  return static_cast<unsigned char*>(APtrElements) + AIndice * FInfoElements->GetTaille();
}

const void* TSerialisateurParametreTableau::Element(const void* APtrElements,
                                                    std::int64_t AIndice) {
  return static_cast<const unsigned char*>(APtrElements) + AIndice * FInfoElements->GetTaille();
}

void TSerialisateurParametreTableau::LibererElements(void* APtrElements, std::int32_t ANombre,
                                                     bool ALibererObjets) {
  PourChaqueIndiceJusquauBout(ANombre, [&](std::int32_t AIndice) {
    FInfoElements->LibererValeur(Element(APtrElements, AIndice), ALibererObjets);
  });
}

std::int32_t TSerialisateurParametreTableau::OctetsEnBloc(TConteneurParametre* AConteneur) {
  // Element by element only for what needs it: values that are not a single
  // block of bytes, or containers that others read as each element passes.
  TConteneurParametre* element = AConteneur->GetSousConteneur(0);
  TConteneurParametre* indice = AConteneur->GetSousConteneur(1);
  if (element->GetNombreConteneursCouples() != 0 || indice->GetNombreConteneursCouples() != 0) {
    return 0;
  }
  // A result of 0 from the element serializer also sends the elements one by one.
  return FInfoElements->GetSerialisateur()->GetOctetsEcritsEnBloc();
}

void TSerialisateurParametreTableau::GarderDernier(TConteneurParametre* AConteneur,
                                                   const void* APtrElements, std::int32_t ANombre) {
  // What the element containers hold after the elements went one by one.
  if (ANombre == 0) return;
  // For 5 elements, index 4 and a copy of element 4 are left in the index and element containers.
  std::int32_t dernier = ANombre - 1;
  FInfoIndice->CopierValeur(&dernier, AConteneur->GetSousConteneur(1)->GetAdresseValeur(), false);
  FInfoElements->CopierValeur(Element(APtrElements, dernier),
                              AConteneur->GetSousConteneur(0)->GetAdresseValeur(), false);
}

void TSerialisateurParametreTableau::SerialiserElements(TConteneurParametre* AConteneur,
                                                        IFormatter& AFormateur,
                                                        TypeClasseFormatSerialisation AFormat,
                                                        bool AEnPlace, const void* APtrElements,
                                                        std::int32_t ANombre) {
  TConteneurParametre* element = AConteneur->GetSousConteneur(0);
  TConteneurParametre* indice = AConteneur->GetSousConteneur(1);
  const std::int64_t taille = FInfoElements->GetTaille();  // raises without a serializer
  ISerialisateurParametre& elements = *FInfoElements->GetSerialisateur();
  const auto* octets = static_cast<const unsigned char*>(APtrElements);
  // The total size is announced in 64 bits before either path runs; for example, 10 elements of 12
  // bytes announce 120.
  AFormateur.AnnoncerTaille(taille * ANombre);
  if (const std::int32_t bloc = OctetsEnBloc(AConteneur)) {
    // Writes bloc useful bytes from each of ANombre records, which lie taille bytes apart.
    AFormateur.EcrireSuiteOctets(APtrElements, static_cast<std::size_t>(bloc),
                                 static_cast<std::size_t>(taille),
                                 static_cast<std::size_t>(ANombre));
    // GarderDernier leaves the containers in the state the loop below would have left them.
    return GarderDernier(AConteneur, APtrElements, ANombre);
  }
  // The description's copy passes ALibererObjets false on as it is: its
  // serializer is called directly.
  for (std::int32_t i = 0; i < ANombre; ++i) {
    // The index is set before the element is copied, so a container coupled to the index sees i
    // while element i is written.
    FInfoIndice->CopierValeur(&i, indice->GetAdresseValeur(), false);
    elements.CopierValeur(octets + i * taille, element->GetAdresseValeur(), false);
    elements.SerialiserValeur(element, AFormateur, AFormat, AEnPlace);
  }
}

void TSerialisateurParametreTableau::DeserialiserElements(TConteneurParametre* AConteneur,
                                                          IFormatter& AFormateur,
                                                          TypeClasseFormatSerialisation AFormat,
                                                          bool AEnPlace, void* APtrElements,
                                                          std::int32_t ANombre) {
  TConteneurParametre* element = AConteneur->GetSousConteneur(0);
  TConteneurParametre* indice = AConteneur->GetSousConteneur(1);
  const std::int64_t taille = FInfoElements->GetTaille();  // raises without a serializer
  ISerialisateurParametre& elements = *FInfoElements->GetSerialisateur();
  auto* octets = static_cast<unsigned char*>(APtrElements);
  if (const std::int32_t bloc = OctetsEnBloc(AConteneur)) {
    // A raw value read leaves the bytes past its useful ones zero.
    for (std::int32_t i = 0; i < ANombre && bloc < taille; ++i) {
      std::memset(octets + i * taille + bloc, 0, static_cast<std::size_t>(taille - bloc));
    }
    AFormateur.LireSuiteOctets(APtrElements, static_cast<std::size_t>(bloc),
                               static_cast<std::size_t>(taille), static_cast<std::size_t>(ANombre));
    return GarderDernier(AConteneur, APtrElements, ANombre);
  }
  for (std::int32_t i = 0; i < ANombre; ++i) {
    FInfoIndice->CopierValeur(&i, indice->GetAdresseValeur(), false);
    // The element container holds a copy of the previous element: dropped,
    // so that after a failure it holds only what this read made, which then
    // joins the array's elements to be released with them.
    if (!AEnPlace) elements.LibererValeur(element->GetAdresseValeur(), false);
    try {
      elements.DeserialiserValeur(element, AFormateur, AFormat, AEnPlace);
    } catch (...) {
      // What was read so far still goes into element i, so it is released along with the array's
      // other elements.
      elements.CopierValeur(element->GetAdresseValeur(), octets + i * taille, false);
      throw;
    }
    // The element container keeps this copy until the next pass, or the caller, drops it.
    elements.CopierValeur(element->GetAdresseValeur(), octets + i * taille, false);
  }
}

void TSerialisateurParametreTableau::VerifierNombreLu(IFormatter& AFormateur,
                                                      std::int64_t ANombre) {
  // In 64 bits: a count times a size must not wrap into a small product.
  // Elements of no size count as one byte, so that a huge count of them is
  // refused too instead of looping.
  const std::int64_t taille = std::max<std::int64_t>(FInfoElements->GetTaille(), 1);
  // A count above the std::int32_t maximum is refused before the product is formed. A count of 0
  // passes the size test against any stream size that is not negative.
  if (ANombre < 0 || ANombre > std::numeric_limits<std::int32_t>::max() ||
      ANombre * taille > FacteurTailleLecture * AFormateur.GetFlux().GetTaille()) {
    throw EReadError(u"Erreur de lecture du flux");
  }
}

void TSerialisateurParametreTableau::VerifierElementsLus() {
  // Runs right after the element description is read, so a stream that describes elements without
  // a serializer fails here rather than at the first value.
  if (!FInfoElements->GetSerialisateur()) {
    throw EReadError(u"Erreur de lecture du flux : éléments de tableau sans sérialisateur.");
  }
}

void TSerialisateurParametreTableau::Serialiser(IFormatter& AFormateur,
                                                TypeClasseFormatSerialisation AFormat) {
  AFormat->Serialiser(FInfoElements, AFormateur);
}

void TSerialisateurParametreTableau::Deserialiser(IFormatter& AFormateur,
                                                  TypeClasseFormatSerialisation AFormat) {
  AFormat->Deserialiser(FInfoElements, AFormateur);
  VerifierElementsLus();
}

void TSerialisateurParametreTableau::SerialiserGeneriqueV1(IFormatter& AFormateur,
                                                           TypeClasseFormatSerialisation) {
  TFSSerialisationGeneriqueV1SousParametre::Classe().Serialiser(FInfoElements, AFormateur);
}

void TSerialisateurParametreTableau::DeserialiserGeneriqueV1(IFormatter& AFormateur,
                                                             TypeClasseFormatSerialisation) {
  TFSSerialisationGeneriqueV1SousParametre::Classe().Deserialiser(FInfoElements, AFormateur);
  VerifierElementsLus();
}

void TSerialisateurParametreTableau::SerialiserPourTrace(IFormatter& AFormateur,
                                                         TypeClasseFormatSerialisation AFormat) {
  // The base trace comes first, then each description under its own named section.
  TSerialisateurParametre::SerialiserPourTrace(AFormateur, AFormat);
  Tracer(AFormateur, u"SousParametreElements",
         [&] { FInfoElements->SerialiserPourTrace(AFormateur, AFormat); });
  Tracer(AFormateur, u"SousParametreIndices",
         [&] { FInfoIndice->SerialiserPourTrace(AFormateur, AFormat); });
}

}  // namespace kv
