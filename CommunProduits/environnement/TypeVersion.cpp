/*
 * Implements the conversions of TypeVersion between its list of numbers and its byte, decimal
 * text, formatter and XML forms, with its order and inclusion tests and a comparer over untyped
 * addresses. The anonymous helpers print and parse numbers and pick the byte form. Every reader
 * builds a local list and assigns Numeros only at the end, so a failed read leaves the version as
 * it was; TryDepuisChaine empties its output first instead.
 */
#include "environnement/TypeVersion.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "commun/Format.h"
#include "plateforme/DocumentXml.h"
#include "plateforme/Texte.h"
#include "serialisation/Flux.h"
#include "serialisation/I_Formatter.h"

namespace kv {
namespace {

constexpr std::u16string_view MessageNumerosInvalides = u"Numéros de version invalides.";
// EstCompacte rejects a first number above 254, so a compact form never starts with this byte and
// it can mark the long form without ambiguity.
constexpr std::uint8_t MarqueFormeLongue = 0xFF;
constexpr std::u16string_view ElementVersion = u"TypeVersion";
constexpr std::u16string_view ElementNumero = u"Numero";
// A count read from a formatter reserves no more than this ahead of the
// numbers actually read.
constexpr std::size_t ReserveMaximale = 1024;

[[noreturn]] void NumerosInvalides() {
  throw ENumerosVersionInvalides(std::u16string(MessageNumerosInvalides));
}

bool EstChiffre(char16_t ACaractere) { return ACaractere >= u'0' && ACaractere <= u'9'; }

// A number in decimal, ASCII digits.
std::u16string EnDecimal(std::uint32_t ANombre) {
  // Sixteen bytes hold the ten digits of 4294967295, the longest value, so to_chars cannot run out
  // of room here.
  char tampon[16];
  const auto resultat = std::to_chars(tampon, tampon + sizeof tampon, ANombre);
  return std::u16string(tampon, resultat.ptr);
}

bool EstCompacte(const TypeVersion::TypeNumeros& ANumeros) {
  // For example, [255, 1] is not compact and becomes FF 00 00 00 FF 00 00 00 01.
  if (ANumeros.front() > 254) return false;
  return std::all_of(ANumeros.begin() + 1, ANumeros.end(),
                     [](std::uint32_t ANombre) { return ANombre <= 255; });
}

bool EstBlanc(char16_t ACaractere) {
  return ACaractere == u' ' || ACaractere == u'\t' || ACaractere == u'\r' || ACaractere == u'\n';
}

// A signed 32-bit decimal stored as its unsigned pattern, or an unsigned one
// up to 4294967295: printing a version gives the latter, and it must read back.
bool LireNumeroXml(std::u16string_view ATexte, std::uint32_t& ANombre) {
  while (!ATexte.empty() && EstBlanc(ATexte.front())) ATexte.remove_prefix(1);
  while (!ATexte.empty() && EstBlanc(ATexte.back())) ATexte.remove_suffix(1);
  bool negatif = false;
  if (!ATexte.empty() && (ATexte.front() == u'-' || ATexte.front() == u'+')) {
    negatif = ATexte.front() == u'-';
    ATexte.remove_prefix(1);
  }
  if (ATexte.empty()) return false;
  // Limits are the magnitudes allowed: 2147483648 for a negative number, 4294967295 otherwise. The
  // value is checked after each digit in 64 bits, so it cannot overflow before the test fails.
  const std::uint64_t limite = negatif ? 0x80000000u : 0xFFFFFFFFu;
  std::uint64_t valeur = 0;
  for (const char16_t c : ATexte) {
    if (!EstChiffre(c)) return false;
    valeur = valeur * 10 + static_cast<std::uint64_t>(c - u'0');
    if (valeur > limite) return false;
  }
  // A negative value is stored as its 32-bit two's complement: -1 gives 0x100000000 - 1 =
  // 4294967295, and "-0" gives 0x100000000, which the cast turns into 0.
  ANombre = static_cast<std::uint32_t>(negatif ? (0x100000000u - valeur) : valeur);
  return true;
}

}  // namespace

TypeVersion::TypeVersion(const TypeVersion& AVersion, std::int32_t ANombreNumeros) {
  if (ANombreNumeros < 0) {
    throw EArgumentInvalide(
        Formater(u"Nombre de numéros de version négatif : %0:d.", {ANombreNumeros}));
  }
  const auto nombre = static_cast<std::size_t>(ANombreNumeros);
  const std::size_t copies = std::min(nombre, AVersion.Numeros.size());
  Numeros.assign(AVersion.Numeros.begin(),
                 AVersion.Numeros.begin() + static_cast<std::ptrdiff_t>(copies));
  // Pads with zeros when the count exceeds the source: 1.2 asked for 4 numbers gives 1.2.0.0.
  Numeros.resize(nombre, 0);
}

TypeVersion::TypeOctets TypeVersion::EnOctets() const {
  TypeOctets octets;
  // The empty version has no bytes, and DepuisOctets maps no bytes back to the empty version.
  if (Numeros.empty()) return octets;
  if (EstCompacte(Numeros)) {
    octets.assign(Numeros.begin(), Numeros.end());
    return octets;
  }
  // One marker byte plus four bytes per number.
  octets.reserve(4 * Numeros.size() + 1);
  octets.push_back(MarqueFormeLongue);
  for (const std::uint32_t nombre : Numeros) {
    // Most significant byte first: 300 becomes 00 00 01 2C.
    for (int decalage = 24; decalage >= 0; decalage -= 8) {
      octets.push_back(static_cast<std::uint8_t>(nombre >> decalage));
    }
  }
  return octets;
}

TypeVersion TypeVersion::DepuisOctets(std::span<const std::uint8_t> AOctets) {
  TypeVersion version;
  if (AOctets.empty()) return version;
  // Any other first byte means the compact form, one number per byte.
  if (AOctets.front() != MarqueFormeLongue) {
    version.Numeros.assign(AOctets.begin(), AOctets.end());
    return version;
  }
  const std::span<const std::uint8_t> corps = AOctets.subspan(1);
  // A lone 0xFF leaves an empty body, a multiple of 4, and reads as the empty version.
  if (corps.size() % 4 != 0) NumerosInvalides();
  version.Numeros.reserve(corps.size() / 4);
  for (std::size_t i = 0; i < corps.size(); i += 4) {
    version.Numeros.push_back(static_cast<std::uint32_t>(corps[i]) << 24 |
                              static_cast<std::uint32_t>(corps[i + 1]) << 16 |
                              static_cast<std::uint32_t>(corps[i + 2]) << 8 |
                              static_cast<std::uint32_t>(corps[i + 3]));
  }
  return version;
}

std::u16string TypeVersion::EnChaine(std::u16string_view ASeparateur,
                                     std::int32_t ACommencerA) const {
  if (ACommencerA < 0) {
    throw EArgumentInvalide(
        Formater(u"Indice de départ négatif pour le texte d'une version : %0:d.", {ACommencerA}));
  }
  std::u16string texte;
  // A start index at or past the count skips the loop and gives empty text; 1.2.3 from index 1
  // gives "2.3".
  for (std::size_t i = static_cast<std::size_t>(ACommencerA); i < Numeros.size(); ++i) {
    if (i != static_cast<std::size_t>(ACommencerA)) texte += ASeparateur;
    for (const char c : EnDecimal(Numeros[i])) texte += static_cast<char16_t>(c);
  }
  return texte;
}

bool TypeVersion::TryDepuisChaine(std::u16string_view AChaine, TypeVersion& AVersion) {
  // Numbers are gathered in a local list, so clearing here is what leaves AVersion empty when the
  // answer is false.
  AVersion.Numeros.clear();
  TypeNumeros numeros;
  std::size_t i = 0;
  while (i < AChaine.size()) {
    if (!EstChiffre(AChaine[i])) {
      ++i;
      continue;
    }
    // Nine digits always fit in 32 bits; a tenth makes the text invalid.
    std::uint32_t nombre = 0;
    int chiffres = 0;
    for (; i < AChaine.size() && EstChiffre(AChaine[i]); ++i) {
      // Leading zeros count as digits, so "0000000001" is rejected even though its value fits.
      if (++chiffres == 10) return false;
      nombre = nombre * 10 + static_cast<std::uint32_t>(AChaine[i] - u'0');
    }
    numeros.push_back(nombre);
  }
  AVersion.Numeros = std::move(numeros);
  return true;
}

TypeVersion TypeVersion::DepuisChaine(std::u16string_view AChaine) {
  TypeVersion version;
  if (!TryDepuisChaine(AChaine, version)) NumerosInvalides();
  return version;
}

int TypeVersion::ComparerNumeros(std::span<const std::uint32_t> AGauche,
                                 std::span<const std::uint32_t> ADroite) {
  for (std::size_t i = 0;; ++i) {
    const bool finGauche = i == AGauche.size();
    const bool finDroite = i == ADroite.size();
    // [1, 2] against [1, 2, 0]: the left list ends first at index 2, so the answer is -1.
    if (finGauche || finDroite) return finGauche == finDroite ? 0 : (finGauche ? -1 : 1);
    int resultat = 0;
    // When the call answers true, its resultat is the answer; otherwise the next pair is compared.
    if (ComparerEtPoursuivre(AGauche[i], ADroite[i], resultat)) return resultat;
  }
}

int TypeVersion::Comparer(const TypeVersion& AGauche, const TypeVersion& ADroite) {
  return ComparerNumeros(AGauche.Numeros, ADroite.Numeros);
}

bool TypeVersion::EstInclue(const TypeVersion& AVersion1, const TypeVersion& AVersion2) {
  // AVersion1 cut or padded to AVersion2's count, compared without being built.
  const TypeNumeros& numeros1 = AVersion1.Numeros;
  const TypeNumeros& numeros2 = AVersion2.Numeros;
  for (std::size_t i = 0; i < numeros2.size(); ++i) {
    const std::uint32_t nombre1 = i < numeros1.size() ? numeros1[i] : 0;
    if (nombre1 != numeros2[i]) return false;
  }
  return true;
}

void TypeVersion::Serialiser(IFormatter& AFormateur) const {
  // The count is written as a signed 32-bit integer, so a longer list cannot be written.
  if (Numeros.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    NumerosInvalides();
  }
  AFormateur.EcrireEntier(static_cast<std::int32_t>(Numeros.size()));
  for (const std::uint32_t nombre : Numeros) AFormateur.EcrireCardinal(nombre);
}

void TypeVersion::Deserialiser(IFormatter& AFormateur) {
  const std::int32_t nombre = AFormateur.LireEntier();
  // Every number takes at least one byte of the stream, whatever the encoding:
  // a count beyond what is left cannot be honest.
  if (nombre < 0 || nombre > AFormateur.GetFlux().Restant()) NumerosInvalides();
  TypeNumeros numeros;
  numeros.reserve(std::min(static_cast<std::size_t>(nombre), ReserveMaximale));
  for (std::int32_t i = 0; i < nombre; ++i) numeros.push_back(AFormateur.LireCardinal());
  // Assigned only after every LireCardinal has succeeded, so an exception while reading leaves the
  // old numbers.
  Numeros = std::move(numeros);
}

plateforme::TNoeudXml TypeVersion::SerialiserDansXml(const plateforme::TNoeudXml& ANoeud) const {
  if (!ANoeud) throw EArgumentInvalide(u"Nœud XML absent pour écrire une version.");
  // Every one goes, not only the first: the reader takes the first, and one
  // left in front of the new element would be read in its place.
  while (const plateforme::TNoeudXml ancien = ANoeud.PremierElement(ElementVersion)) {
    // Stops if the removal fails, since PremierElement would otherwise find the same element
    // forever.
    if (!ANoeud.SupprimerEnfant(ancien)) break;
  }
  const plateforme::TNoeudXml element = ANoeud.AjouterElement(ElementVersion);
  if (!element) {
    throw EArgumentInvalide(u"Le nœud XML ne peut pas recevoir l'élément d'une version.");
  }
  for (const std::uint32_t nombre : Numeros) {
    // Each number is written as its unsigned decimal value, which LireNumeroXml accepts up to
    // 4294967295.
    element.AjouterElement(ElementNumero).AjouterTexte(EnDecimal(nombre));
  }
  return element;
}

void TypeVersion::DeserialiserDepuisXml(const plateforme::TNoeudXml& ANoeud) {
  if (!ANoeud) throw EArgumentInvalide(u"Nœud XML absent pour lire une version.");
  TypeNumeros numeros;
  const plateforme::TNoeudXml element = ANoeud.PremierElement(ElementVersion);
  for (plateforme::TNoeudXml numero = element.PremierEnfant(); numero; numero = numero.Suivant()) {
    // Text, comments and elements with other names are skipped rather than treated as errors.
    if (numero.Type() != plateforme::TypeNoeudXml::Element || numero.Nom() != ElementNumero) {
      continue;
    }
    const std::u16string texte = numero.Texte();
    std::uint32_t nombre = 0;
    if (!LireNumeroXml(texte, nombre)) {
      // The text shown in the message is cut to 40 characters.
      throw EConvertError(
          Formater(u"'%0:.40s' n'est pas un numéro de version valide : un entier de -2147483648 à "
                   u"4294967295 est attendu.",
                   {texte}));
    }
    numeros.push_back(nombre);
  }
  // Reached only when every "Numero" has parsed, so a failure leaves Numeros unchanged.
  Numeros = std::move(numeros);
}

// Both addresses must point to TypeVersion values; the casts do not check this.
int TComparerVersion::ComparerVersion(const void* A, const void* B) {
  return TypeVersion::Comparer(*static_cast<const TypeVersion*>(A),
                               *static_cast<const TypeVersion*>(B));
}

TRef<IComparateurNonType> TComparerVersion::GetComparateur() {
  // Each call wraps ComparerVersion in a new comparer object.
  return Nouveau<TComparateurNonTypeFoncComparaison>(&TComparerVersion::ComparerVersion);
}

}  // namespace kv
