#include "plateforme/Texte.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kv::plateforme {
namespace {

constexpr char16_t CaractereRemplacement = u'\uFFFD';

void AjouterPointCode(std::u16string& ASortie, char32_t APoint) {
  if (APoint < 0x10000) {
    ASortie += static_cast<char16_t>(APoint);
    return;
  }
  APoint -= 0x10000;
  ASortie += static_cast<char16_t>(0xD800 + (APoint >> 10));
  ASortie += static_cast<char16_t>(0xDC00 + (APoint & 0x3FF));
}

// Writes APoint at ASortie and answers the position after it.
char* EcrireUtf8(char* ASortie, char32_t APoint) {
  if (APoint < 0x80) {
    *ASortie++ = static_cast<char>(APoint);
  } else if (APoint < 0x800) {
    *ASortie++ = static_cast<char>(0xC0 | (APoint >> 6));
    *ASortie++ = static_cast<char>(0x80 | (APoint & 0x3F));
  } else if (APoint < 0x10000) {
    *ASortie++ = static_cast<char>(0xE0 | (APoint >> 12));
    *ASortie++ = static_cast<char>(0x80 | ((APoint >> 6) & 0x3F));
    *ASortie++ = static_cast<char>(0x80 | (APoint & 0x3F));
  } else {
    *ASortie++ = static_cast<char>(0xF0 | (APoint >> 18));
    *ASortie++ = static_cast<char>(0x80 | ((APoint >> 12) & 0x3F));
    *ASortie++ = static_cast<char>(0x80 | ((APoint >> 6) & 0x3F));
    *ASortie++ = static_cast<char>(0x80 | (APoint & 0x3F));
  }
  return ASortie;
}

// Units tested together for ASCII: two 64-bit words.
constexpr std::size_t TailleBloc = 8;

// Copies the longest run of ASCII at the start of ATexte, eight units at a
// time (most text is ASCII), and answers how many units it copied; the rest,
// fewer than eight or a block holding another character, is left. Each block
// is read as two words, tested and narrowed in place, where the byte order
// allows it.
std::size_t CopierAscii(std::u16string_view ATexte, char* ASortie) {
  if constexpr (std::endian::native != std::endian::little) return 0;
  constexpr std::uint64_t HorsAscii = 0xFF80FF80FF80FF80u;
  // Four units below 0x80, one per 16 bits, into four bytes.
  const auto serrer = [](std::uint64_t AMot) {
    AMot = (AMot | (AMot >> 8)) & 0x0000FFFF0000FFFFu;
    return (AMot | (AMot >> 16)) & 0xFFFFFFFFu;
  };
  std::size_t i = 0;
  for (; i + TailleBloc <= ATexte.size(); i += TailleBloc) {
    std::uint64_t mots[2];
    static_assert(sizeof mots == TailleBloc * sizeof(char16_t));
    std::memcpy(mots, ATexte.data() + i, sizeof mots);
    if (((mots[0] | mots[1]) & HorsAscii) != 0) break;
    const std::uint64_t octets = serrer(mots[0]) | (serrer(mots[1]) << 32);
    std::memcpy(ASortie + i, &octets, sizeof octets);
  }
  return i;
}

// Writes the character at AIndice of ATexte (a pair takes two units) and moves
// past it. Returns false on a lone surrogate when AStrict, else replaces it.
bool EncoderCaractere(std::u16string_view ATexte, std::size_t& AIndice, char*& AFin, bool AStrict) {
  const char16_t c = ATexte[AIndice++];
  if (c < 0xD800 || c > 0xDFFF) {
    AFin = EcrireUtf8(AFin, c);
  } else if (c <= 0xDBFF && AIndice < ATexte.size() && ATexte[AIndice] >= 0xDC00 &&
             ATexte[AIndice] <= 0xDFFF) {
    AFin =
        EcrireUtf8(AFin, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (ATexte[AIndice++] - 0xDC00));
  } else if (AStrict) {
    return false;
  } else {
    AFin = EcrireUtf8(AFin, CaractereRemplacement);
  }
  return true;
}

// Returns false at the first fault when AStrict. Each UTF-16 unit gives at
// most three bytes (a pair gives four), so the output is sized once and written
// in place.
bool Encoder(std::u16string_view ATexte, std::string& ASortie, bool AStrict) {
  ASortie.resize(3 * ATexte.size());
  char* const debut = ASortie.data();
  char* fin = debut;
  std::size_t i = 0;
  while (i < ATexte.size()) {
    const std::size_t ascii = CopierAscii(ATexte.substr(i), fin);
    fin += ascii;
    i += ascii;
    // The block that ended the run of ASCII, or the last units, one character
    // at a time.
    for (const std::size_t finBloc = std::min(i + TailleBloc, ATexte.size()); i < finBloc;) {
      if (!EncoderCaractere(ATexte, i, fin, AStrict)) return false;
    }
  }
  ASortie.resize(static_cast<std::size_t>(fin - debut));
  return true;
}

struct TypeSequence {
  int Longueur = 0;           // 0: not a lead byte
  char32_t Valeur = 0;        // bits carried by the lead byte
  unsigned char Bas = 0x80;   // allowed range of the second byte, which rules out
  unsigned char Haut = 0xBF;  // over-long forms, surrogates and values past U+10FFFF
};

TypeSequence Entete(unsigned char AOctet) {
  if (AOctet >= 0xC2 && AOctet <= 0xDF) return {2, char32_t{AOctet} & 0x1F};
  if (AOctet >= 0xE0 && AOctet <= 0xEF) {
    return {3, char32_t{AOctet} & 0x0F, static_cast<unsigned char>(AOctet == 0xE0 ? 0xA0 : 0x80),
            static_cast<unsigned char>(AOctet == 0xED ? 0x9F : 0xBF)};
  }
  if (AOctet >= 0xF0 && AOctet <= 0xF4) {
    return {4, char32_t{AOctet} & 0x07, static_cast<unsigned char>(AOctet == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(AOctet == 0xF4 ? 0x8F : 0xBF)};
  }
  return {};
}

bool Decoder(std::string_view ATexte, std::u16string& ASortie, bool AStrict) {
  ASortie.reserve(ATexte.size());
  std::size_t i = 0;
  while (i < ATexte.size()) {
    const auto octet = static_cast<unsigned char>(ATexte[i]);
    if (octet < 0x80) {
      ASortie += static_cast<char16_t>(octet);
      ++i;
      continue;
    }
    TypeSequence sequence = Entete(octet);
    std::size_t lus = 1;
    if (sequence.Longueur != 0) {
      for (; lus < static_cast<std::size_t>(sequence.Longueur) && i + lus < ATexte.size(); ++lus) {
        const auto suite = static_cast<unsigned char>(ATexte[i + lus]);
        if (suite < sequence.Bas || suite > sequence.Haut) break;
        sequence.Valeur = (sequence.Valeur << 6) | (suite & 0x3F);
        sequence.Bas = 0x80;
        sequence.Haut = 0xBF;
      }
    }
    if (sequence.Longueur == 0 || lus < static_cast<std::size_t>(sequence.Longueur)) {
      if (AStrict) return false;
      ASortie += CaractereRemplacement;
    } else {
      AjouterPointCode(ASortie, sequence.Valeur);
    }
    i += lus;
  }
  return true;
}

}  // namespace

std::string VersUtf8(std::u16string_view ATexte) {
  std::string sortie;
  Encoder(ATexte, sortie, false);
  return sortie;
}

void VersUtf8(std::u16string_view ATexte, std::string& ASortie) { Encoder(ATexte, ASortie, false); }

std::optional<std::string> VersUtf8Strict(std::u16string_view ATexte) {
  std::string sortie;
  if (!Encoder(ATexte, sortie, true)) return std::nullopt;
  return sortie;
}

std::u16string DepuisUtf8(std::string_view ATexte) {
  std::u16string sortie;
  Decoder(ATexte, sortie, false);
  return sortie;
}

std::optional<std::u16string> DepuisUtf8Strict(std::string_view ATexte) {
  std::u16string sortie;
  if (!Decoder(ATexte, sortie, true)) return std::nullopt;
  return sortie;
}

std::string_view CouperUtf8(std::string_view ATexte, std::size_t AMaximum) noexcept {
  if (ATexte.size() <= AMaximum) return ATexte;
  std::size_t fin = AMaximum;
  while (fin > 0 && (static_cast<unsigned char>(ATexte[fin]) & 0xC0) == 0x80) --fin;
  return ATexte.substr(0, fin);
}

}  // namespace kv::plateforme
