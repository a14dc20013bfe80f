/*
 * Encodes values as records of one kind byte and a payload whose numbers and counts are
 * little-endian, written to a borrowed TFlux or read back from it in the direction fixed at
 * construction. Each record is built whole and given to the stream at once, in the stream's own
 * memory through PlaceEcriture when it offers some, else through FTampon. Reads go through
 * LireGenre, which passes over size announcements and unrequested elements, and TGardeLecture puts
 * the stream back where a failed read began. An object is an Objet record naming its class, then
 * what its format writes through this formatter, then FinObjet; TGardeProfondeur bounds their
 * nesting.
 */
#include "serialisation/FormateurBinaire.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "commun/Format.h"
#include "objets/DescriptionType.h"
#include "objets/SingletonMetaInfo.h"
#include "serialisation/FormatSerialisation.h"

namespace kv {

// The byte that begins each record. These codes are the stream's layout, so changing one makes
// streams written before unreadable, and NomGenre's table is indexed by them in this order.
enum class TFormateurBinaire::TypeGenre : std::uint8_t {
  Booleen = 0x01,
  Entier = 0x02,
  Octet = 0x03,
  Cardinal = 0x04,
  Chaine = 0x05,
  Guid = 0x06,
  TableauEntiers = 0x07,
  Octets = 0x08,
  DebutElement = 0x09,
  FinElement = 0x0A,
  Objet = 0x0B,
  FinObjet = 0x0C,
  Nul = 0x0D,
  Taille = 0x0E,
};

namespace {

// An ordinal value as the record of its size and sign.
void EcrireOrdinal(IFormatter& AFormateur, const void* AAdresse, const TInfoTypeOrdinal& AType) {
  // Picks a record that keeps the value whole: an unsigned byte becomes Octet, 2-byte values of
  // either sign fit Entier (65535 stays 65535), unsigned 4-byte values become Cardinal; any size
  // other than 1, 2 or 4 raises EArgumentInvalide before anything is written.
  switch (AType.Taille) {
    case 1:
      if (!AType.Signe) {
        AFormateur.EcrireOctet(*static_cast<const std::uint8_t*>(AAdresse));
      } else {
        AFormateur.EcrireEntier(*static_cast<const std::int8_t*>(AAdresse));
      }
      return;
    case 2:
      AFormateur.EcrireEntier(AType.Signe ? *static_cast<const std::int16_t*>(AAdresse)
                                          : *static_cast<const std::uint16_t*>(AAdresse));
      return;
    case 4:
      if (!AType.Signe) {
        AFormateur.EcrireCardinal(*static_cast<const std::uint32_t*>(AAdresse));
      } else {
        AFormateur.EcrireEntier(*static_cast<const std::int32_t*>(AAdresse));
      }
      return;
    default:
      throw EArgumentInvalide(
          Formater(u"Écrivain de valeurs : ordinal de %0:d octets.", {AType.Taille}));
  }
}

// Capacity of FTampon kept between records; a larger one is released after use, and ParPaquet
// sizes batches to stay within it.
constexpr std::size_t CapaciteTamponGardee = 64 * 1024;

constexpr std::u16string_view PrefixeLecture = u"Erreur de lecture du flux : ";
constexpr std::u16string_view PrefixeEcriture = u"Erreur d'écriture du flux : ";

// Both prefixes match the messages TFlux itself raises, so a caller sees one family of messages
// whether the stream or the formatter failed.
[[noreturn]] void LeverLecture(std::u16string_view AFormat,
                               std::initializer_list<TypeArgumentFormat> AArguments = {}) {
  throw EReadError(std::u16string(PrefixeLecture) + Formater(AFormat, AArguments));
}

[[noreturn]] void LeverEcriture(std::u16string_view AFormat,
                                std::initializer_list<TypeArgumentFormat> AArguments = {}) {
  throw EWriteError(std::u16string(PrefixeEcriture) + Formater(AFormat, AArguments));
}

// Names a kind code for messages; 0 and any code past the table, such as a damaged kind byte, give
// the first entry.
std::u16string_view NomGenre(std::uint8_t AGenre) {
  static constexpr std::u16string_view Noms[] = {
      u"inconnu",
      u"booléen",
      u"entier",
      u"octet",
      u"cardinal",
      u"chaîne",
      u"GUID",
      u"tableau d'entiers",
      u"octets",
      u"début d'élément",
      u"fin d'élément",
      u"objet",
      u"fin d'objet",
      u"objet nul",
      u"taille annoncée",
  };
  return AGenre < std::size(Noms) ? Noms[AGenre] : Noms[0];
}

// The AOctets lowest bytes of AValeur, little-endian.
template <std::size_t AOctets>
std::array<std::uint8_t, AOctets> PetitBoutiste(std::uint64_t AValeur) noexcept {
  // Shifting by 8 * i takes the least significant byte first whatever the machine's order:
  // 0x01020304 with AOctets 4 gives 04 03 02 01.
  std::array<std::uint8_t, AOctets> octets;
  for (std::size_t i = 0; i < AOctets; ++i)
    octets[i] = static_cast<std::uint8_t>(AValeur >> (8 * i));
  return octets;
}

std::span<const std::uint8_t> OctetsDe(const void* ASource, std::size_t ANombre) noexcept {
  return {static_cast<const std::uint8_t*>(ASource), ANombre};
}

// The bytes of AValeurs as the stream holds them, little-endian: their own
// on a little-endian machine, else converted into AConverties.
template <class AValeur>
std::span<const std::uint8_t> EnPetitBoutiste(std::span<const AValeur> AValeurs,
                                              std::vector<std::uint8_t>& AConverties) {
  // On a little-endian machine the span views the caller's values with no copy; otherwise it views
  // AConverties, which must outlive the record being written.
  if constexpr (std::endian::native == std::endian::little) {
    return OctetsDe(AValeurs.data(), AValeurs.size_bytes());
  } else {
    AConverties.reserve(AValeurs.size_bytes());
    for (const AValeur valeur : AValeurs) {
      const auto octets =
          PetitBoutiste<sizeof(AValeur)>(static_cast<std::make_unsigned_t<AValeur>>(valeur));
      AConverties.insert(AConverties.end(), octets.begin(), octets.end());
    }
    return AConverties;
  }
}

constexpr std::uint8_t Code(TFormateurBinaire::TypeGenre AGenre) {
  return static_cast<std::uint8_t>(AGenre);
}

// The kind and count that begin an Octets record of ATaille bytes.
struct EnteteOctets {
  // Kind byte then an 8-byte little-endian count, the same 9 bytes EcrireOctets puts before its
  // data; for ATaille 4: 08 04 00 00 00 00 00 00 00. Bulk writes and reads rely on that match.
  explicit EnteteOctets(std::size_t ATaille) noexcept {
    Octets[0] = static_cast<std::uint8_t>(TFormateurBinaire::TypeGenre::Octets);
    for (std::size_t i = 0; i < 8; ++i)
      Octets[1 + i] = static_cast<std::uint8_t>(ATaille >> (8 * i));
  }
  std::uint8_t Octets[9];
};

// Tells whether records begin with a header, comparing in registers: its
// first 8 bytes as one word, then its last byte.
class TComparateurEntete {
 public:
  // Both words are filled by memcpy in the machine's order, so comparing them gives the same
  // answer on either endianness.
  explicit TComparateurEntete(const EnteteOctets& AEntete) noexcept : FDernier(AEntete.Octets[8]) {
    std::memcpy(&FDebut, AEntete.Octets, sizeof FDebut);
  }
  bool Debute(const std::uint8_t* AEnregistrement) const noexcept {
    std::uint64_t debut;
    std::memcpy(&debut, AEnregistrement, sizeof debut);
    return debut == FDebut && AEnregistrement[8] == FDernier;
  }

 private:
  std::uint64_t FDebut;
  std::uint8_t FDernier;
};

// Records of AEnregistrement bytes handled at once: the buffer stays within
// what the formatter keeps between records (one at least).
std::size_t ParPaquet(std::size_t AEnregistrement) noexcept {
  // For 4-byte values a record is 13 bytes, so 65536 / 13 = 5041 records per batch; a record over
  // 64 KiB gives 1.
  return std::max<std::size_t>(1, CapaciteTamponGardee / AEnregistrement);
}

// Calls AFaire with a copier of ATaille bytes, of a size fixed at compile time
// for the sizes of numbers, so that copying one is a move of a register.
template <class AFaire>
void ParTaille(std::size_t ATaille, AFaire&& AFaireAvec) {
  auto fixe = [&](auto ATailleFixe) {
    AFaireAvec([](void* A, const void* B) { std::memcpy(A, B, decltype(ATailleFixe)::value); });
  };
  switch (ATaille) {
    case 0:  // nothing to copy, and the places may be null
      return AFaireAvec([](void*, const void*) {});
    case 1:
      return fixe(std::integral_constant<std::size_t, 1>{});
    case 2:
      return fixe(std::integral_constant<std::size_t, 2>{});
    case 4:
      return fixe(std::integral_constant<std::size_t, 4>{});
    case 8:
      return fixe(std::integral_constant<std::size_t, 8>{});
    default:
      AFaireAvec([ATaille](void* A, const void* B) { std::memcpy(A, B, ATaille); });
  }
}

}  // namespace

// Puts the stream back where a read started when the read fails.
class TFormateurBinaire::TGardeLecture {
 public:
  // The position is taken before any byte of the read, so a read that constructs its guard first
  // can be undone whole, however many records LireGenre passed over.
  explicit TGardeLecture(TFormateurBinaire& AFormateur)
      : FFlux(AFormateur.FFlux), FPosition(FFlux.GetPosition()) {
    AFormateur.VerifierLecture();
  }
  ~TGardeLecture() {
    // FValide is set only once the whole value has been read; an exception anywhere before leaves
    // it false and the position is restored.
    if (FValide) return;
    try {
      FFlux.SetPosition(FPosition);
    } catch (...) {
      // The position was valid when the read began; a stream that refuses it
      // now has nothing better to offer.
    }
  }
  TGardeLecture(const TGardeLecture&) = delete;
  TGardeLecture& operator=(const TGardeLecture&) = delete;

  // Called on the finished result, as in garde.Valider(LireTexte()): the argument is evaluated
  // first, so a read that raises never marks the guard valid.
  template <class AValeur>
  AValeur Valider(AValeur&& AResultat) {
    FValide = true;
    return std::forward<AValeur>(AResultat);
  }
  void Valider() { FValide = true; }

 private:
  TFlux& FFlux;
  std::int64_t FPosition;
  bool FValide = false;
};

// Counts one level of nested objects for as long as it lives.
class TFormateurBinaire::TGardeProfondeur {
 public:
  // Raises before counting, and a constructor that raises runs no destructor, so no level is taken
  // off that was never added. LeverLecture does not return, so the write message is reached only
  // when writing.
  TGardeProfondeur(TFormateurBinaire& AFormateur, bool ALecture) : FFormateur(AFormateur) {
    if (FFormateur.FProfondeur >= ProfondeurMaximale) {
      constexpr std::u16string_view Format = u"objets imbriqués sur plus de %0:d niveaux.";
      if (ALecture) LeverLecture(Format, {ProfondeurMaximale});
      LeverEcriture(Format, {ProfondeurMaximale});
    }
    ++FFormateur.FProfondeur;
  }
  ~TGardeProfondeur() { --FFormateur.FProfondeur; }
  TGardeProfondeur(const TGardeProfondeur&) = delete;
  TGardeProfondeur& operator=(const TGardeProfondeur&) = delete;

 private:
  TFormateurBinaire& FFormateur;
};

TFormateurBinaire::TFormateurBinaire(TFlux& AFlux, TypeSensFormateur ASens)
    : TObjetInterfacable(true), FFlux(AFlux), FSens(ASens) {}

TFlux& TFormateurBinaire::GetFlux() { return FFlux; }

IEcrivainValeurs& TFormateurBinaire::GetEcrivainValeurs() { return FEcrivainValeurs; }

// AIndirect means AAdresse holds a pointer to the value, followed once; a null either way raises.
// Ordinals go by size and sign, strings as Chaine, 64-bit integers, floats (4 bytes for single,
// else 8) and sets (their byte count) as Octets records of their memory, a GUID as Guid; other
// kinds raise.
void TFormateurBinaire::TEcrivainValeurs::EcrireValeur(const void* AAdresse, bool AIndirect,
                                                       const TInfoType& AType) {
  FFormateur.VerifierEcriture();
  if (AIndirect && AAdresse) AAdresse = *static_cast<const void* const*>(AAdresse);
  if (!AAdresse) throw EArgumentInvalide(u"Écrivain de valeurs : adresse nulle.");
  if (const auto* ordinal = AType.Comme<TInfoTypeOrdinal>()) {
    EcrireOrdinal(FFormateur, AAdresse, *ordinal);
    return;
  }
  switch (AType.Genre) {
    case TypeGenreType::gtChaine:
      FFormateur.EcrireChaine(*static_cast<const std::u16string*>(AAdresse));
      return;
    case TypeGenreType::gtEntier64:
      FFormateur.EcrireOctets(AAdresse, 8);
      return;
    case TypeGenreType::gtFlottant:
      FFormateur.EcrireOctets(
          AAdresse, AType.Comme<TInfoTypeFlottant>()->Flottant == TypeFlottant::tfSimple ? 4 : 8);
      return;
    case TypeGenreType::gtEnsemble:
      FFormateur.EcrireOctets(
          AAdresse, static_cast<std::size_t>(AType.Comme<TInfoTypeEnsemble>()->NombreOctets));
      return;
    default:
      // The GUID is recognised by the identity of its type information, compared by address.
      if (&AType == &InfoTypeGuid()) {
        FFormateur.EcrireGuid(*static_cast<const TGUID*>(AAdresse));
        return;
      }
      LeverEcriture(
          u"l'écrivain de valeurs n'écrit pas les valeurs de genre %0:d (objets, "
          u"interfaces, tableaux et records s'écrivent par leur sérialisateur).",
          {static_cast<int>(AType.Genre)});
  }
}

// Writing.

void TFormateurBinaire::VerifierEcriture() {
  if (FSens != TypeSensFormateur::sfEcriture) LeverEcriture(u"formateur ouvert en lecture.");
}

// Builds the kind byte and the parts in one block of 1 plus their sizes, 5 bytes for an Entier,
// then gives it to the stream: in place when PlaceEcriture answers, else copied into FTampon and
// written by one Ecrire.
void TFormateurBinaire::EcrireEnregistrement(
    TypeGenre AGenre, std::initializer_list<std::span<const std::uint8_t>> AParties) {
  std::size_t taille = 1;
  for (const auto& partie : AParties) taille += partie.size();
  // One write per record, so that a stream refusing it holds none of it when
  // the stream itself writes all or nothing.
  std::uint8_t* place = FFlux.PlaceEcriture(taille);
  const bool enPlace = place != nullptr;
  if (!enPlace) {
    FTampon.resize(taille);
    place = FTampon.data();
  }
  *place++ = Code(AGenre);
  for (const auto& partie : AParties) {
    // An empty part may have a null data pointer, which memcpy must not get even for zero bytes.
    if (!partie.empty()) std::memcpy(place, partie.data(), partie.size());
    place += partie.size();
  }
  if (!enPlace) EcrireTampon();
}

void TFormateurBinaire::EcrireTampon() {
  FFlux.Ecrire(FTampon.data(), FTampon.size());
  LibererGrandTampon();
}

// Swapping with an empty vector is what releases the block; shrink_to_fit is only a request.
void TFormateurBinaire::LibererGrandTampon() noexcept {
  // A large block is not kept alive for the formatter's lifetime.
  if (FTampon.capacity() > CapaciteTamponGardee) std::vector<std::uint8_t>().swap(FTampon);
}

void TFormateurBinaire::EcrireTexte(TypeGenre AGenre, std::u16string_view ATexte) {
  // The count is 4 bytes, so longer texts cannot be recorded. Units are UTF-16 code units of 2
  // bytes: "ab" as Chaine is 05 02 00 00 00 61 00 62 00. DebutElement and Objet records share this
  // layout under their own kind.
  if (ATexte.size() > std::numeric_limits<std::uint32_t>::max()) {
    LeverEcriture(u"chaîne de %0:u unités, au-delà de ce qu'un enregistrement compte.",
                  {static_cast<unsigned long long>(ATexte.size())});
  }
  std::vector<std::uint8_t> converties;
  EcrireEnregistrement(AGenre,
                       {PetitBoutiste<4>(ATexte.size()),
                        EnPetitBoutiste(std::span(ATexte.data(), ATexte.size()), converties)});
}

void TFormateurBinaire::EcrireBooleen(bool AValeur) {
  VerifierEcriture();
  const std::uint8_t valeur = AValeur ? 1 : 0;
  EcrireEnregistrement(TypeGenre::Booleen, {OctetsDe(&valeur, 1)});
}

void TFormateurBinaire::EcrireEntier(std::int32_t AValeur) {
  VerifierEcriture();
  // Cast to unsigned first so that -1 is written FF FF FF FF and LireEntier turns it back.
  EcrireEnregistrement(TypeGenre::Entier, {PetitBoutiste<4>(static_cast<std::uint32_t>(AValeur))});
}

void TFormateurBinaire::EcrireOctet(std::uint8_t AValeur) {
  VerifierEcriture();
  EcrireEnregistrement(TypeGenre::Octet, {OctetsDe(&AValeur, 1)});
}

void TFormateurBinaire::EcrireCardinal(std::uint32_t AValeur) {
  VerifierEcriture();
  EcrireEnregistrement(TypeGenre::Cardinal, {PetitBoutiste<4>(AValeur)});
}

void TFormateurBinaire::EcrireChaine(std::u16string_view AValeur) {
  VerifierEcriture();
  EcrireTexte(TypeGenre::Chaine, AValeur);
}

void TFormateurBinaire::EcrireGuid(const TGUID& AValeur) {
  VerifierEcriture();
  // D1, D2 and D3 are little-endian; D4 is copied as its bytes, in the order LireGuid reads them
  // back.
  EcrireEnregistrement(TypeGenre::Guid, {PetitBoutiste<4>(AValeur.D1), PetitBoutiste<2>(AValeur.D2),
                                         PetitBoutiste<2>(AValeur.D3), AValeur.D4});
}

void TFormateurBinaire::EcrireTableauEntiers(std::span<const std::int32_t> AValeurs) {
  VerifierEcriture();
  if (AValeurs.size() > std::numeric_limits<std::uint32_t>::max()) {
    LeverEcriture(u"tableau de %0:u entiers, au-delà de ce qu'un enregistrement compte.",
                  {static_cast<unsigned long long>(AValeurs.size())});
  }
  std::vector<std::uint8_t> converties;
  EcrireEnregistrement(TypeGenre::TableauEntiers,
                       {PetitBoutiste<4>(AValeurs.size()), EnPetitBoutiste(AValeurs, converties)});
}

void TFormateurBinaire::EcrireOctets(const void* ASource, std::size_t ANombre) {
  VerifierEcriture();
  // The 8-byte count takes any size_t, so no length check is needed here, unlike Chaine and
  // TableauEntiers.
  EcrireEnregistrement(TypeGenre::Octets, {PetitBoutiste<8>(ANombre), OctetsDe(ASource, ANombre)});
}

// Writes ANombre values of ATaille bytes, APas bytes apart in ASource, each as an Octets record
// identical to EcrireOctets's, so a reader may take them one by one or in bulk. With ATaille 8,
// APas 16 and 10000 values, records are 17 bytes and batches hold 3855, 3855 then 2290; a batch
// that fails leaves earlier ones written.
void TFormateurBinaire::EcrireSuiteOctets(const void* ASource, std::size_t ATaille,
                                          std::size_t APas, std::size_t ANombre) {
  VerifierEcriture();
  const auto* source = static_cast<const std::uint8_t*>(ASource);
  const EnteteOctets entete(ATaille);
  const std::size_t enregistrement = sizeof entete.Octets + ATaille;
  const std::size_t parEcriture = ParPaquet(enregistrement);
  for (std::size_t fait = 0; fait < ANombre;) {
    const std::size_t nombre = std::min(parEcriture, ANombre - fait);
    // Straight into the stream's memory when it has some: one copy less.
    std::uint8_t* place = FFlux.PlaceEcriture(enregistrement * nombre);
    const bool enPlace = place != nullptr;
    if (!enPlace) {
      FTampon.resize(enregistrement * nombre);
      place = FTampon.data();
    }
    std::uint8_t* curseur = place;
    ParTaille(ATaille, [&](auto ACopier) {
      for (std::size_t i = fait; i < fait + nombre; ++i, curseur += enregistrement) {
        std::memcpy(curseur, entete.Octets, sizeof entete.Octets);
        ACopier(curseur + sizeof entete.Octets, source + i * APas);
      }
    });
    if (!enPlace) EcrireTampon();
    fait += nombre;
  }
}

// Each pass reads the plain records that follow; when one of another shape stops it, LireOctets
// reads that one the ordinary way, passing over announced sizes and elements or raising. Each pass
// thus advances by at least one value, so the loop ends; values already read stay in the
// destination when a later one fails.
void TFormateurBinaire::LireSuiteOctets(void* ADestination, std::size_t ATaille, std::size_t APas,
                                        std::size_t ANombre) {
  VerifierLecture();
  auto* destination = static_cast<std::uint8_t*>(ADestination);
  std::size_t lus = 0;
  while (lus < ANombre) {
    lus += LireOctetsALaSuite(destination + lus * APas, ATaille, APas,
                              std::min(ANombre - lus, ParPaquet(9 + ATaille)));
    // A record that is not a plain one of ATaille bytes (an announced size or
    // an element before it, or a damaged one) goes the ordinary way.
    if (lus < ANombre) LireOctets(destination + lus++ * APas, ATaille);
  }
}

// Copies the leading plain Octets records of ATaille bytes, at most ANombre, and answers how many;
// the stream is left just past them. Only whole records the stream still holds are tried: with 100
// bytes left and ATaille 4, at most 7 records of 13 bytes.
std::size_t TFormateurBinaire::LireOctetsALaSuite(std::uint8_t* ADestination, std::size_t ATaille,
                                                  std::size_t APas, std::size_t ANombre) {
  const std::size_t enregistrement = sizeof(EnteteOctets::Octets) + ATaille;
  // Only what the stream holds is read at once.
  const std::size_t entiers =
      std::min<std::size_t>(ANombre, static_cast<std::size_t>(FFlux.Restant()) / enregistrement);
  if (entiers == 0) return 0;
  const std::int64_t debut = FFlux.GetPosition();
  // In the stream's memory when it has some, else through the buffer.
  const std::uint8_t* octets = FFlux.OctetsEnPlace(entiers * enregistrement);
  const bool enPlace = octets != nullptr;
  if (!enPlace) {
    FTampon.resize(entiers * enregistrement);
    FFlux.Lire(FTampon.data(), FTampon.size());
    octets = FTampon.data();
  }
  const std::uint8_t* curseur = octets;
  std::size_t lus = 0;
  ParTaille(ATaille, [&](auto ACopier) {
    // A copy of its own, which no store to the destination can alias.
    const TComparateurEntete entete{EnteteOctets(ATaille)};
    for (; lus < entiers; ++lus, curseur += enregistrement) {
      // Stops at the first record of another kind or count; those before it are already copied.
      if (!entete.Debute(curseur)) break;
      ACopier(ADestination + lus * APas, curseur + sizeof(EnteteOctets::Octets));
    }
  });
  // OctetsEnPlace leaves the position where it was, and Lire moved it past all entiers records, so
  // the position is set whenever it is not already just past the records copied.
  if (enPlace || lus < entiers) {
    FFlux.SetPosition(debut + static_cast<std::int64_t>(lus * enregistrement));
  }
  LibererGrandTampon();
  return lus;
}

// Reading expects a DebutElement record carrying exactly ANom and puts the stream back otherwise;
// writing records the name and counts the element, which FinElement then requires. Reading keeps
// no such count.
void TFormateurBinaire::DebutElement(std::u16string_view ANom) {
  if (FSens == TypeSensFormateur::sfLecture) {
    TGardeLecture garde(*this);
    LireGenre(TypeGenre::DebutElement);
    const std::u16string nom = LireTexte();
    if (nom != ANom) LeverLecture(u"élément « %0:s » attendu, « %1:s » lu.", {ANom, nom});
    return garde.Valider();
  }
  EcrireTexte(TypeGenre::DebutElement, ANom);
  ++FElementsOuverts;
}

void TFormateurBinaire::FinElement() {
  if (FSens == TypeSensFormateur::sfLecture) {
    TGardeLecture garde(*this);
    LireGenre(TypeGenre::FinElement);
    return garde.Valider();
  }
  if (FElementsOuverts == 0) LeverEcriture(u"fin d'élément sans élément ouvert.");
  EcrireEnregistrement(TypeGenre::FinElement, {});
  --FElementsOuverts;
}

// The class name comes from the meta information because the reader finds the class by that name
// alone; without it this raises before writing the object's records. The depth guard spans the
// format's writes, so nested objects count against ProfondeurMaximale.
void TFormateurBinaire::EcrireObjetDecrit(IInterface* AObjet, IAvecMetaInfoClasse* AAvecMetaInfo,
                                          std::u16string_view ANomPourMessage,
                                          TypeClasseFormatSerialisation AFormat) {
  TRef<IMetaInfoClasse> metaInfo = AAvecMetaInfo ? AAvecMetaInfo->GetMetaInfoClasse() : nullptr;
  if (!metaInfo) {
    LeverEcriture(u"l'objet%0:s n'a pas de méta-information de classe ; il ne peut être relu.",
                  {ANomPourMessage.empty() ? std::u16string()
                                           : u" de classe " + std::u16string(ANomPourMessage)});
  }
  TGardeProfondeur profondeur(*this, false);
  EcrireTexte(TypeGenre::Objet, metaInfo->GetNom());
  AFormat->Serialiser(AObjet, *this);
  EcrireEnregistrement(TypeGenre::FinObjet, {});
}

void TFormateurBinaire::EcrireInterface(IInterface* AObjet, TypeClasseFormatSerialisation AFormat) {
  VerifierEcriture();
  if (!AObjet) {
    // A null object is a single Nul byte, which LireInterface and LireObjet read back as null; no
    // format is needed for it.
    return EcrireEnregistrement(TypeGenre::Nul, {});
  }
  if (!AFormat) throw EArgumentInvalide(u"Erreur interne : objet à écrire sans format.");
  EcrireObjetDecrit(AObjet, Interroger<IAvecMetaInfoClasse>(AObjet).Get(), {}, AFormat);
}

void TFormateurBinaire::EcrireObjet(TObjetInterfacable* AObjet,
                                    TypeClasseFormatSerialisation AFormat) {
  VerifierEcriture();
  if (!AObjet) {
    return EcrireEnregistrement(TypeGenre::Nul, {});
  }
  if (!AFormat) throw EArgumentInvalide(u"Erreur interne : objet à écrire sans format.");
  // Written through its base interface, as EcrireInterface would, and its class name serves only
  // the message.
  IInterface* objet = AObjet->InterfaceDeBase();
  EcrireObjetDecrit(objet, Interroger<IAvecMetaInfoClasse>(objet).Get(), AObjet->NomClasseObjet(),
                    AFormat);
}

// Readers pass over the Taille record in LireGenre, checking only that the count lies within
// TailleAnnonceeMaximale.
void TFormateurBinaire::AnnoncerTaille(std::int64_t ATaille) {
  VerifierEcriture();
  if (ATaille < 0) {
    throw EArgumentInvalide(
        Formater(u"Taille annoncée négative : %0:d.", {static_cast<long long>(ATaille)}));
  }
  EcrireEnregistrement(TypeGenre::Taille, {PetitBoutiste<8>(static_cast<std::uint64_t>(ATaille))});
}

// Reading.

void TFormateurBinaire::VerifierLecture() {
  if (FSens != TypeSensFormateur::sfLecture) LeverLecture(u"formateur ouvert en écriture.");
}

// Callers pass 1, 2, 4 or 8 bytes, which the buffer holds. Built from the last byte read down to
// the first: 04 03 02 01 gives 0x01020304. Fewer bytes left raises from Lire.
std::uint64_t TFormateurBinaire::LireNombre(std::size_t AOctets) {
  std::uint8_t octets[8];
  FFlux.Lire(octets, AOctets);
  std::uint64_t valeur = 0;
  for (std::size_t i = AOctets; i-- > 0;) valeur = valeur << 8 | octets[i];
  return valeur;
}

std::u16string TFormateurBinaire::LireTexte() {
  const std::uint64_t unites = LireNombre(4);
  // Checked before the string is allocated, so a damaged count such as 0xFFFFFFFF with 10 bytes
  // left raises instead of asking for gigabytes; with 9 bytes left at most 4 units pass.
  if (unites > static_cast<std::uint64_t>(FFlux.Restant()) / 2) {
    LeverLecture(
        u"chaîne de %0:u unités annoncée, %1:d octets restants.",
        {static_cast<unsigned long long>(unites), static_cast<long long>(FFlux.Restant())});
  }
  std::u16string texte(static_cast<std::size_t>(unites), u'\0');
  FFlux.Lire(texte.data(), texte.size() * 2);
  // The units were read straight into char16_t storage, so on a big-endian machine each one's two
  // bytes are swapped.
  if constexpr (std::endian::native == std::endian::big) {
    for (char16_t& unite : texte) unite = static_cast<char16_t>(unite >> 8 | unite << 8);
  }
  return texte;
}

// Reads kind bytes until AAttendu or AAutre and answers which. Taille records are passed over once
// their count is in range; DebutElement with its name, and FinElement, are passed over unless an
// element kind is asked for, in which case only that kind is accepted. Any other kind raises
// naming both. Expecting Entier over Taille, DebutElement, Entier, it stops at the third.
TFormateurBinaire::TypeGenre TFormateurBinaire::LireGenre(TypeGenre AAttendu, TypeGenre AAutre) {
  const bool elementAttendu =
      AAttendu == TypeGenre::DebutElement || AAttendu == TypeGenre::FinElement;
  for (;;) {
    const auto genre = static_cast<TypeGenre>(LireNombre(1));
    if (genre == AAttendu || genre == AAutre) return genre;
    if (genre == TypeGenre::Taille) {
      const auto taille = static_cast<std::int64_t>(LireNombre(8));
      if (taille < 0 || taille > TailleAnnonceeMaximale) {
        LeverLecture(u"taille annoncée de %0:d octets.", {static_cast<long long>(taille)});
      }
    } else if (genre == TypeGenre::DebutElement && !elementAttendu) {
      LireTexte();  // the name, passed over
    } else if (genre != TypeGenre::FinElement || elementAttendu) {
      LeverLecture(u"valeur de genre « %0:s » attendue, « %1:s » trouvée.",
                   {NomGenre(Code(AAttendu)), NomGenre(Code(genre))});
    }
  }
}

bool TFormateurBinaire::LireBooleen() {
  TGardeLecture garde(*this);
  LireGenre(TypeGenre::Booleen);
  const std::uint64_t valeur = LireNombre(1);
  // Only 0 and 1 are written, so any other byte means a damaged stream.
  if (valeur > 1) LeverLecture(u"booléen de valeur %0:u.", {static_cast<unsigned>(valeur)});
  return garde.Valider(valeur == 1);
}

std::int32_t TFormateurBinaire::LireEntier() {
  TGardeLecture garde(*this);
  LireGenre(TypeGenre::Entier);
  return garde.Valider(static_cast<std::int32_t>(static_cast<std::uint32_t>(LireNombre(4))));
}

std::uint8_t TFormateurBinaire::LireOctet() {
  TGardeLecture garde(*this);
  LireGenre(TypeGenre::Octet);
  return garde.Valider(static_cast<std::uint8_t>(LireNombre(1)));
}

std::uint32_t TFormateurBinaire::LireCardinal() {
  TGardeLecture garde(*this);
  LireGenre(TypeGenre::Cardinal);
  return garde.Valider(static_cast<std::uint32_t>(LireNombre(4)));
}

std::u16string TFormateurBinaire::LireChaine() {
  TGardeLecture garde(*this);
  LireGenre(TypeGenre::Chaine);
  return garde.Valider(LireTexte());
}

TGUID TFormateurBinaire::LireGuid() {
  TGardeLecture garde(*this);
  LireGenre(TypeGenre::Guid);
  TGUID guid;
  guid.D1 = static_cast<std::uint32_t>(LireNombre(4));
  guid.D2 = static_cast<std::uint16_t>(LireNombre(2));
  guid.D3 = static_cast<std::uint16_t>(LireNombre(2));
  FFlux.Lire(guid.D4.data(), guid.D4.size());
  return garde.Valider(guid);
}

std::vector<std::int32_t> TFormateurBinaire::LireTableauEntiers() {
  TGardeLecture garde(*this);
  LireGenre(TypeGenre::TableauEntiers);
  const std::uint64_t nombre = LireNombre(4);
  if (nombre > static_cast<std::uint64_t>(FFlux.Restant()) / 4) {
    LeverLecture(
        u"tableau de %0:u entiers annoncé, %1:d octets restants.",
        {static_cast<unsigned long long>(nombre), static_cast<long long>(FFlux.Restant())});
  }
  std::vector<std::int32_t> valeurs(static_cast<std::size_t>(nombre));
  for (std::int32_t& valeur : valeurs) {
    valeur = static_cast<std::int32_t>(static_cast<std::uint32_t>(LireNombre(4)));
  }
  return garde.Valider(std::move(valeurs));
}

// The direction is checked here because the fast path runs before the guard that would check it.
// When that path fails, the ordinary one passes over announced sizes and elements, and a count
// other than ANombre raises instead of reading part of the bytes.
void TFormateurBinaire::LireOctets(void* ADestination, std::size_t ANombre) {
  VerifierLecture();
  // The plain record that was written, the common case, is read at once.
  if (LireOctetsALaSuite(static_cast<std::uint8_t*>(ADestination), ANombre, ANombre, 1) == 1)
    return;
  TGardeLecture garde(*this);
  LireGenre(TypeGenre::Octets);
  const std::uint64_t nombre = LireNombre(8);
  if (nombre != ANombre) {
    LeverLecture(u"%0:u octets attendus, %1:u écrits.", {static_cast<unsigned long long>(ANombre),
                                                         static_cast<unsigned long long>(nombre)});
  }
  FFlux.Lire(ADestination, ANombre);
  garde.Valider();
}

// The name follows the Objet kind byte as a text record; ANom is kept for the callers' messages.
TRef<IInstanciateur> TFormateurBinaire::LireInstanciateur(std::u16string& ANom) {
  ANom = LireTexte();
  TRef<IMetaInfo> metaInfo = TSingletonMetaInfo::GetMetaInfoParNom(ANom);
  if (!metaInfo) {
    LeverLecture(u"aucune classe n'est connue sous le seul nom « %0:s ».", {ANom});
  }
  TRef<IInstanciateur> instanciateur = Interroger<IInstanciateur>(metaInfo);
  if (!instanciateur) LeverLecture(u"la classe « %0:s » n'a pas d'instanciateur.", {ANom});
  return instanciateur;
}

// The next record is FinObjet only if the format read back exactly what it wrote; the message then
// names the class.
void TFormateurBinaire::LireFinObjet(const std::u16string& ANom) {
  try {
    LireGenre(TypeGenre::FinObjet);
  } catch (const EReadError& AErreur) {
    throw EReadError(
        AErreur.Message() +
        Formater(u" L'objet de classe « %0:s » n'a pas relu ce qui en avait été écrit.", {ANom}));
  }
}

// A null record needs no format. The guard sits before the Objet byte, so a failure anywhere, in
// the format's reading included, puts the stream back before the whole object, and the created
// object is released by its TRef.
TRef<IInterface> TFormateurBinaire::LireInterface(TypeClasseFormatSerialisation AFormat) {
  TGardeLecture garde(*this);
  if (LireGenre(TypeGenre::Objet, TypeGenre::Nul) == TypeGenre::Nul) return garde.Valider(nullptr);
  if (!AFormat) throw EArgumentInvalide(u"Erreur interne : objet à lire sans format.");
  TGardeProfondeur profondeur(*this, true);
  std::u16string nom;
  TRef<IInstanciateur> instanciateur = LireInstanciateur(nom);
  TRef<IInterface> objet = instanciateur->InstancierInterface();
  if (!objet) LeverLecture(u"l'instanciateur de « %0:s » n'a rien créé.", {nom});
  AFormat->Deserialiser(objet.Get(), *this);
  LireFinObjet(nom);
  return garde.Valider(std::move(objet));
}

// Answers an object the caller owns. Objects that free themselves are refused, and proprietaire
// frees the object on any failure until std::exchange hands it over and disarms it.
TObjetInterfacable* TFormateurBinaire::LireObjet(TypeClasseFormatSerialisation AFormat) {
  TGardeLecture garde(*this);
  if (LireGenre(TypeGenre::Objet, TypeGenre::Nul) == TypeGenre::Nul) return garde.Valider(nullptr);
  if (!AFormat) throw EArgumentInvalide(u"Erreur interne : objet à lire sans format.");
  TGardeProfondeur profondeur(*this, true);
  std::u16string nom;
  TRef<IInstanciateur> instanciateur = LireInstanciateur(nom);
  TObjetInterfacable* objet = instanciateur->Instancier();
  if (!objet) LeverLecture(u"l'instanciateur de « %0:s » n'a rien créé.", {nom});
  // Freed here unless it reaches the caller.
  struct TypeGarde {
    TObjetInterfacable* Objet;
    ~TypeGarde() {
      if (!Objet) return;
      try {
        Objet->Liberer();
      } catch (...) {
        // Still referenced by someone who took it while it was read: theirs now.
      }
    }
  } proprietaire{objet};
  if (objet->LiberationAutomatique()) {
    // Its first reference, taken by the format, would free it.
    throw Exception(
        Formater(u"Erreur interne : l'instanciateur de « %0:s » a créé un objet qui "
                 u"se libère seul ; il se lit par LireInterface.",
                 {nom}));
  }
  AFormat->Deserialiser(objet, *this);
  LireFinObjet(nom);
  garde.Valider();
  return std::exchange(proprietaire.Objet, nullptr);
}

}  // namespace kv
