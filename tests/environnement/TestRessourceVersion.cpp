/*
 * Checks how the fixed version block of a program is read: on every system from the probe built
 * with its own record, on Windows also through the system's version resource API, and elsewhere
 * from ELF images built in memory. ImageValide lays out the smallest 64-bit little-endian image
 * holding a section named .kv_version, and Ecrire writes its fields. Each case of ImagesFautives
 * alters one field of a fresh copy before Lire hands an exact-size copy to LireInfosVersionElf.
 * Results are judged by the error code returned, with 0 meaning the block was read.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <winver.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plateforme/ErreurSysteme.h"
#include "plateforme/RessourceVersion.h"
#include "plateforme/Texte.h"
#ifndef _WIN32
#include "plateforme/RessourceVersionElf.h"
#endif

namespace kv::plateforme {
namespace {

// A program built with a record of its own reads back as built, every word of
// the block the same on every system.
TEST(RessourceVersion, ProgrammeConstruitRelu) {
  // Zero-initialised so that any field the reader leaves unfilled stays 0 and shows up in the word
  // comparison below.
  TypeInfosFixesFichier infos{};
  ASSERT_TRUE(LireInfosVersion(DepuisUtf8(KV_SONDE_VERSION_FIXEE), infos))
      << "the program has a record: " << DerniereErreurSysteme();
  // The thirteen 32-bit words expected, in the order they lie in the structure; comparing them raw
  // by index catches a value that lands in the wrong field.
  const std::uint32_t attendus[13] = {0xFEEF04BD, 0x00010000, 0xFFFF0002, 0x00030004, 0xFFFF0002,
                                      0x00030004, 0x3F,       0,          0,          1,
                                      0,          0,          0};
  std::uint32_t mots[13];
  // Assumes the structure starts with exactly these thirteen words back to back: 13 × 4 = 52 bytes
  // copied.
  std::memcpy(mots, &infos, sizeof mots);
  for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(mots[i], attendus[i]) << "word " << i;
}

// A path holding a NUL names no file: cut there, it would name another one
// (here a program that has a record).
TEST(RessourceVersion, CheminAvecNulRefuse) {
  // The path is first read whole to prove it succeeds untouched, so the later failure can only
  // come from the NUL.
  std::u16string chemin = DepuisUtf8(KV_SONDE_VERSION_FIXEE);
  TypeInfosFixesFichier infos{};
  ASSERT_TRUE(LireInfosVersion(chemin, infos)) << "the program itself has a record";
  // Appends a NUL and one more character; a reader that stopped at the NUL would open the probe
  // again and succeed.
  chemin += std::u16string(1, u'\0') + u"x";
  // Cleared so that the signature check below shows whether the failing call wrote anything.
  infos = {};
#ifdef _WIN32
  const int attendu = ERROR_INVALID_NAME;
#else
  const int attendu = ENOENT;
#endif
  EXPECT_FALSE(LireInfosVersion(chemin, infos)) << "the path was cut at its NUL";
  EXPECT_EQ(DerniereErreurSysteme(), attendu) << "the reason is the refused path";
  EXPECT_EQ(infos.Signature, 0u) << "nothing written on failure";
}

#ifdef _WIN32
// A named pipe whose server never writes is refused at once, not waited on.
TEST(RessourceVersion, TubeNommeSansAttente) {
  // The process id in the name keeps concurrent runs of the test from sharing one pipe.
  const std::wstring nom = L"\\\\.\\pipe\\kv-version-" + std::to_wstring(GetCurrentProcessId());
  // A single instance that is never connected and never written to, so a reader that waited for
  // data would hang here.
  const HANDLE serveur =
      CreateNamedPipeW(nom.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(serveur, INVALID_HANDLE_VALUE) << "the pipe is made: " << GetLastError();
  TypeInfosFixesFichier infos{};
  // Widened one character at a time, which holds only because the pipe name is ASCII.
  EXPECT_FALSE(LireInfosVersion(std::u16string(nom.begin(), nom.end()), infos))
      << "a pipe is no executable";
  EXPECT_EQ(DerniereErreurSysteme(), ERROR_BAD_EXE_FORMAT) << "refused as no executable";
  CloseHandle(serveur);
}

// The value of AChemin ("\\StringFileInfo\\...") in a version resource read whole.
std::wstring Valeur(const std::vector<std::uint8_t>& ARessource, const wchar_t* AChemin) {
  void* valeur = nullptr;
  UINT longueur = 0;
  // A failed query and a null pointer both count as missing, and the marker text returned can
  // never equal an expected value.
  if (!VerQueryValueW(ARessource.data(), AChemin, &valeur, &longueur) || valeur == nullptr) {
    return L"<absent>";
  }
  // The pointer lies inside ARessource; the returned std::wstring copies up to the terminator, so
  // the result outlives the buffer.
  return static_cast<const wchar_t*>(valeur);
}

// What the file's properties show: a French string table beside the fixed
// block, with the version as built and the project's name.
TEST(RessourceVersion, TableDeChainesDesProprietes) {
  const std::u16string chemin16 = DepuisUtf8(KV_SONDE_VERSION_FIXEE);
  const std::wstring chemin(chemin16.begin(), chemin16.end());
  // GetFileVersionInfoSizeW requires this output argument, but its value is not used.
  DWORD inutilise = 0;
  const DWORD taille = GetFileVersionInfoSizeW(chemin.c_str(), &inutilise);
  ASSERT_NE(taille, 0u) << "the program has a version resource: " << GetLastError();
  // Sized exactly as the first call reported, which GetFileVersionInfoW then fills.
  std::vector<std::uint8_t> ressource(taille);
  ASSERT_TRUE(GetFileVersionInfoW(chemin.c_str(), 0, taille, ressource.data()));

  struct TypeCas {
    const wchar_t* Nom;
    const wchar_t* Valeur;
  };
  const TypeCas cas[] = {
      {L"FileVersion", L"65535.2.3.4"},
      {L"ProductVersion", L"65535.2.3.4"},
      {L"ProductName", L"Talvane"},
      {L"OriginalFilename", L"sonde_version_fixee.exe"},
      {L"InternalName", L"sonde_version_fixee"},
  };
  for (const TypeCas& c : cas) {
    // 040C04B0 is language 0x040C with code page 0x04B0, that is 1200, the same pair the
    // Translation entry is checked for below.
    const std::wstring cle = std::wstring(L"\\StringFileInfo\\040C04B0\\") + c.Nom;
    EXPECT_EQ(Valeur(ressource, cle.c_str()), c.Valeur) << "string table entry " << c.Nom;
  }

  void* traduction = nullptr;
  UINT longueur = 0;
  ASSERT_TRUE(
      VerQueryValueW(ressource.data(), L"\\VarFileInfo\\Translation", &traduction, &longueur));
  // Translation holds pairs of two 16-bit words, language then code page; 4 bytes means exactly
  // one pair.
  ASSERT_EQ(longueur, 4u);
  std::uint16_t langueEtPage[2];
  std::memcpy(langueEtPage, traduction, sizeof langueEtPage);
  EXPECT_EQ(langueEtPage[0], 0x040C) << "French (France)";
  EXPECT_EQ(langueEtPage[1], 1200) << "UTF-16";
}
#endif

#ifndef _WIN32

using TypeImage = std::vector<std::uint8_t>;

// Offsets of the smallest image that holds a record: header, names table,
// record, then the section table (null, names, record).
constexpr std::size_t PositionNoms = 64;
// Offset 0 is the empty name, .shstrtab starts at 1 and .kv_version at 11; 1 + 9 + 1 + 11 + 1 = 23
// bytes.
constexpr char Noms[] = "\0.shstrtab\0.kv_version";  // with its final NUL: 23 bytes
constexpr std::size_t TailleNoms = sizeof Noms;
// The record's 13 words of 4 bytes span 96 to 148, ahead of the section table at 152.
constexpr std::size_t PositionBloc = 96;
constexpr std::size_t PositionTable = 152;
// Three entries of 64 bytes: 152 + 192 = 344 bytes, so the section table ends exactly at the
// image's end.
constexpr std::size_t TailleImage = PositionTable + 3 * 64;

// Writes the low AOctets bytes of AValeur least significant first; at() throws instead of writing
// past the vector, so a case aimed outside the image fails loudly.
void Ecrire(TypeImage& AImage, std::size_t APosition, std::uint64_t AValeur, int AOctets) {
  for (int i = 0; i < AOctets; ++i) {
    AImage.at(APosition + static_cast<std::size_t>(i)) =
        static_cast<std::uint8_t>(AValeur >> (8 * i));
  }
}

// Position of entry AIndice in the section table, with 64 bytes per entry.
std::size_t Section(std::size_t AIndice) { return PositionTable + 64 * AIndice; }

TypeImage ImageValide() {
  TypeImage image(TailleImage, 0);
  // Magic, then class 2 (64-bit), data 1 (little-endian) and version 1; the cases on bytes 4 and 5
  // change the first two.
  std::memcpy(image.data(),
              "\x7F"
              "ELF\x02\x01\x01",
              7);
  Ecrire(image, 16, 2, 2);   // executable
  Ecrire(image, 18, 62, 2);  // x86-64
  Ecrire(image, 20, 1, 4);
  // Offset 40 is the section table's position, the field that cases move past the end or to a huge
  // value.
  Ecrire(image, 40, PositionTable, 8);
  // The header's size, then the size of one section entry at 58, the entry count at 60 and the
  // names section's index at 62.
  Ecrire(image, 52, 64, 2);
  Ecrire(image, 58, 64, 2);
  Ecrire(image, 60, 3, 2);
  Ecrire(image, 62, 1, 2);
  std::memcpy(image.data() + PositionNoms, Noms, TailleNoms);
  // Each word differs from the others, so a field read from the wrong offset shows; the last two
  // are read back as DateMS and DateLS.
  const std::uint32_t mots[13] = {0xFEEF04BD, 0x00010000, 0x00020003, 0x00040005, 0x00060007,
                                  0x00080009, 0x3F,       0,          0,          1,
                                  0,          0x11223344, 0x55667788};
  for (std::size_t i = 0; i < 13; ++i) Ecrire(image, PositionBloc + 4 * i, mots[i], 4);
  // Entry 1 names itself by offset 1 in the names table; type 3 makes it a string table.
  Ecrire(image, Section(1), 1, 4);  // ".shstrtab"
  Ecrire(image, Section(1) + 4, 3, 4);
  // At offset 24 of an entry lies its position in the file, and at 32 its size.
  Ecrire(image, Section(1) + 24, PositionNoms, 8);
  Ecrire(image, Section(1) + 32, TailleNoms, 8);
  Ecrire(image, Section(2), 11, 4);  // ".kv_version"
  // Type 1 gives the record content in the file; the case writing 8 here is refused.
  Ecrire(image, Section(2) + 4, 1, 4);
  Ecrire(image, Section(2) + 24, PositionBloc, 8);
  // Exactly 52 bytes, the thirteen words; the cases show 51 refused and 56 still read.
  Ecrire(image, Section(2) + 32, 52, 8);
  return image;
}

// Reads a copy of exactly the image's size, so that the sanitizer sees any
// read past its end; answers 0 or the error code.
int Lire(const TypeImage& AImage, TypeInfosFixesFichier& AInfos) {
  const auto copie = std::make_unique<std::uint8_t[]>(AImage.size());
  // Skipped for an empty image, whose data() may be null, which memcpy does not accept even for
  // size 0.
  if (!AImage.empty()) std::memcpy(copie.get(), AImage.data(), AImage.size());
  errno = 0;
  return LireInfosVersionElf({copie.get(), AImage.size()}, AInfos) ? 0 : DerniereErreurSysteme();
}

TEST(RessourceVersion, ImageValide) {
  TypeInfosFixesFichier infos{};
  ASSERT_EQ(Lire(ImageValide(), infos), 0);
  EXPECT_EQ(infos.Signature, SignatureInfosFixesFichier);
  EXPECT_EQ(infos.VersionStructure, 0x00010000u);
  EXPECT_EQ(infos.VersionFichierMS, 0x00020003u);
  EXPECT_EQ(infos.VersionFichierLS, 0x00040005u);
  EXPECT_EQ(infos.VersionProduitMS, 0x00060007u);
  EXPECT_EQ(infos.VersionProduitLS, 0x00080009u);
  EXPECT_EQ(infos.MasqueIndicateurs, 0x3Fu);
  EXPECT_EQ(infos.TypeFichier, 1u);
  EXPECT_EQ(infos.DateMS, 0x11223344u);
  EXPECT_EQ(infos.DateLS, 0x55667788u);
}

TEST(RessourceVersion, ImagesFautives) {
  struct TypeCas {
    const char* Nom;
    std::function<void(TypeImage&)> Modifier;
    int Erreur;  // 0: read
  };
  // All bits set: added to any position it overflows 64 bits, and every case using it expects a
  // refusal rather than a wrapped small offset.
  const std::uint64_t immense = ~std::uint64_t{0};
  const TypeCas cas[] = {
      {"pas ELF", [](TypeImage& I) { I[1] = 'X'; }, ENOEXEC},
      {"32 bits", [](TypeImage& I) { I[4] = 1; }, ENOEXEC},
      {"gros-boutiste", [](TypeImage& I) { I[5] = 2; }, ENOEXEC},
      {"sans table de sections", [](TypeImage& I) { Ecrire(I, 40, 0, 8); }, ENODATA},
      {"table après la fin", [](TypeImage& I) { Ecrire(I, 40, TailleImage, 8); }, ENOEXEC},
      {"table à une position immense", [=](TypeImage& I) { Ecrire(I, 40, immense - 10, 8); },
       ENOEXEC},
      {"entrées trop petites", [](TypeImage& I) { Ecrire(I, 58, 40, 2); }, ENOEXEC},
      {"entrées plus grandes que la table", [](TypeImage& I) { Ecrire(I, 58, 65, 2); }, ENOEXEC},
      {"trop d'entrées", [](TypeImage& I) { Ecrire(I, 60, 4, 2); }, ENOEXEC},
      {"65535 entrées", [](TypeImage& I) { Ecrire(I, 60, 0xFFFF, 2); }, ENOEXEC},
      {"indice des noms hors table", [](TypeImage& I) { Ecrire(I, 62, 3, 2); }, ENOEXEC},
      {"noms après la fin", [](TypeImage& I) { Ecrire(I, Section(1) + 24, TailleImage - 4, 8); },
       ENOEXEC},
      {"noms de taille immense", [=](TypeImage& I) { Ecrire(I, Section(1) + 32, immense, 8); },
       ENOEXEC},
      {"noms sans contenu", [](TypeImage& I) { Ecrire(I, Section(1) + 4, 8, 4); }, ENOEXEC},
      {"nom hors de la table des noms", [](TypeImage& I) { Ecrire(I, Section(2), TailleNoms, 4); },
       ENOEXEC},
      // The names table cut inside ".kv_version": the name is not whole.
      {"nom coupé", [](TypeImage& I) { Ecrire(I, Section(1) + 32, TailleNoms - 1, 8); }, ENODATA},
      {"autre nom", [](TypeImage& I) { I[PositionNoms + 21] = 'X'; }, ENODATA},
      {"nom plus long", [](TypeImage& I) { I[PositionNoms + 22] = 'X'; }, ENODATA},
      {"bloc trop court", [](TypeImage& I) { Ecrire(I, Section(2) + 32, 51, 8); }, ENOEXEC},
      {"bloc plus long", [](TypeImage& I) { Ecrire(I, Section(2) + 32, 56, 8); }, 0},
      {"bloc sans contenu", [](TypeImage& I) { Ecrire(I, Section(2) + 4, 8, 4); }, ENOEXEC},
      {"bloc après la fin", [](TypeImage& I) { Ecrire(I, Section(2) + 24, TailleImage - 51, 8); },
       ENOEXEC},
      {"bloc à une position immense", [=](TypeImage& I) { Ecrire(I, Section(2) + 24, immense, 8); },
       ENOEXEC},
      {"mauvaise signature", [](TypeImage& I) { I[PositionBloc] ^= 1; }, ENOEXEC},
      // Past 0xFF00 sections the count and the names index sit in section 0.
      {"nombre étendu",
       [](TypeImage& I) {
         // A count of 0 in the header sends the reader to entry 0's size field, set here to the
         // real count 3, so the image still reads.
         Ecrire(I, 60, 0, 2);
         Ecrire(I, Section(0) + 32, 3, 8);
       },
       0},
      {"nombre étendu immense",
       [=](TypeImage& I) {
         // The same redirection with a count of all ones, refused since that many entries cannot
         // fit in the image.
         Ecrire(I, 60, 0, 2);
         Ecrire(I, Section(0) + 32, immense, 8);
       },
       ENOEXEC},
      {"nombre étendu nul", [](TypeImage& I) { Ecrire(I, 60, 0, 2); }, ENODATA},
      {"indice des noms étendu",
       [](TypeImage& I) {
         // Names index 0xFFFF redirects to entry 0's link field at offset 40, set here to the real
         // index 1.
         Ecrire(I, 62, 0xFFFF, 2);
         Ecrire(I, Section(0) + 40, 1, 4);
       },
       0},
      {"indice des noms étendu hors table",
       [](TypeImage& I) {
         // The redirected index points far beyond the three entries.
         Ecrire(I, 62, 0xFFFF, 2);
         Ecrire(I, Section(0) + 40, 0xFFFFFFFF, 4);
       },
       ENOEXEC},
  };
  for (const TypeCas& c : cas) {
    // Each case starts from an untouched image, so only its own change is tested.
    TypeImage image = ImageValide();
    c.Modifier(image);
    TypeInfosFixesFichier infos{};
    EXPECT_EQ(Lire(image, infos), c.Erreur) << c.Nom;
    // A case that still reads must have found the real record, shown by one of its words.
    if (c.Erreur == 0) {
      EXPECT_EQ(infos.VersionFichierMS, 0x00020003u) << c.Nom;
    }
  }
}

// Every image cut short misses part of its section table, at its end.
TEST(RessourceVersion, ImagesCoupees) {
  const TypeImage image = ImageValide();
  // Lengths 0 to 343 of the 344-byte image: because the section table comes last, each length
  // loses at least its final byte.
  for (std::size_t taille = 0; taille < image.size(); ++taille) {
    TypeInfosFixesFichier infos{};
    EXPECT_EQ(
        Lire(TypeImage(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(taille)), infos),
        ENOEXEC)
        << taille;
  }
}

#endif  // !_WIN32

}  // namespace
}  // namespace kv::plateforme
