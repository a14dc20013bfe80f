/*
 * Runs one stream contract over a memory stream and a file stream through a parameterised fixture,
 * each case creating its stream in a fresh temporary folder: writing past the end grows the
 * stream, reading past the end throws and consumes nothing, positions are checked against the
 * size, and in-place bytes and writing room are lent only by a stream that has them. Further tests
 * cover a memory stream built from bytes, and the file stream's opening modes, refused openings,
 * error message and backslash paths.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "outils/DossierTemporaire.h"
#include "serialisation/FluxFichier.h"
#include "serialisation/FluxMemoire.h"

namespace kv::test {
namespace {

// Converts a filesystem path to the UTF-16 string that TFluxFichier takes.
std::u16string Chemin(const std::filesystem::path& AChemin) { return AChemin.u16string(); }

// The contract every stream keeps, over each kind of stream.
struct TypeSupport {
  const char* Nom;
  // Builds the stream under test; the file case puts its file in the fixture's temporary folder.
  std::function<std::unique_ptr<TFlux>(const tests::TDossierTemporaire&)> Creer;
};

class Flux : public testing::TestWithParam<TypeSupport> {
 protected:
  // Declared before FFlux so that the folder exists when FFlux's initialiser runs; members being
  // destroyed in reverse order, the stream is also destroyed before its folder.
  tests::TDossierTemporaire FDossier;
  std::unique_ptr<TFlux> FFlux = GetParam().Creer(FDossier);
};

TEST_P(Flux, EcrireRelireEtRecrire) {
  TFlux& flux = *FFlux;
  const std::array<std::uint8_t, 5> octets = {1, 2, 3, 4, 5};
  flux.Ecrire(octets.data(), octets.size());
  EXPECT_EQ(flux.GetTaille(), 5);
  EXPECT_EQ(flux.GetPosition(), 5);
  flux.SetPosition(3);
  const std::array<std::uint8_t, 4> suite = {9, 8, 7, 6};
  flux.Ecrire(suite.data(), suite.size());  // over the end: grows
  // Bytes 4 and 5 are overwritten and two are added: 3 + 4 = 7.
  EXPECT_EQ(flux.GetTaille(), 7);
  flux.SetPosition(0);
  std::array<std::uint8_t, 7> lus{};
  flux.Lire(lus.data(), lus.size());
  EXPECT_EQ(lus, (std::array<std::uint8_t, 7>{1, 2, 3, 9, 8, 7, 6}));
  EXPECT_EQ(flux.Restant(), 0);
  // Zero-length reads and writes accept a null pointer and change nothing.
  flux.Ecrire(nullptr, 0);
  flux.Lire(nullptr, 0);
  EXPECT_EQ(flux.GetTaille(), 7);
}

TEST_P(Flux, LireAuDelaDeLaFinNeLitRien) {
  TFlux& flux = *FFlux;
  const std::array<std::uint8_t, 3> octets = {1, 2, 3};
  flux.Ecrire(octets.data(), octets.size());
  flux.SetPosition(1);
  std::array<std::uint8_t, 3> lus = {0xAA, 0xAA, 0xAA};
  // Only 2 bytes remain after position 1, so asking for 3 throws; the checks below show that
  // nothing was consumed or copied.
  EXPECT_THROW(flux.Lire(lus.data(), lus.size()), EReadError);
  EXPECT_EQ(flux.GetPosition(), 1);
  EXPECT_EQ(lus, (std::array<std::uint8_t, 3>{0xAA, 0xAA, 0xAA}));
  flux.Lire(lus.data(), 2);
  EXPECT_EQ(lus[1], 3);
}

TEST_P(Flux, PositionHorsDuFlux) {
  TFlux& flux = *FFlux;
  const std::uint8_t octet = 1;
  flux.Ecrire(&octet, 1);
  // Valid positions run from 0 to the size inclusive: with one byte, -1 and 2 throw and leave the
  // position at 1, while 1 and 0 are accepted.
  EXPECT_THROW(flux.SetPosition(-1), EArgumentInvalide);
  EXPECT_THROW(flux.SetPosition(2), EArgumentInvalide);
  EXPECT_EQ(flux.GetPosition(), 1);
  flux.SetPosition(1);
  flux.SetPosition(0);
}

// A stream with memory of its own lends its bytes and its room; one without
// answers nullptr and is left as it was.
TEST_P(Flux, OctetsEnPlaceEtPlaceDEcriture) {
  TFlux& flux = *FFlux;
  const std::array<std::uint8_t, 3> octets = {1, 2, 3};
  flux.Ecrire(octets.data(), octets.size());
  flux.SetPosition(1);
  // A stream without memory of its own returns nullptr, which skips these checks.
  if (const std::uint8_t* enPlace = flux.OctetsEnPlace(2)) {
    EXPECT_EQ(enPlace[0], 2) << "the bytes from the position on";
    EXPECT_EQ(enPlace[1], 3);
    EXPECT_EQ(flux.OctetsEnPlace(3), nullptr) << "more bytes than remain are not lent";
  }
  EXPECT_EQ(flux.GetPosition(), 1) << "bytes read in place leave the position alone";
  std::array<std::uint8_t, 5> attendus = {1, 2, 3};
  // From position 1 in a 3-byte stream, room for 4 overwrites bytes 2 and 3 and extends the stream
  // to 1 + 4 = 5 bytes, hence {1, 7, 8, 9, 10}.
  if (std::uint8_t* place = flux.PlaceEcriture(4)) {
    for (std::uint8_t i = 0; i < 4; ++i) place[i] = static_cast<std::uint8_t>(7 + i);
    EXPECT_EQ(flux.GetPosition(), 5) << "the position moves past the room";
    attendus = {1, 7, 8, 9, 10};
  } else {
    EXPECT_EQ(flux.GetPosition(), 1) << "no room, nothing changed";
  }
  // The size is 5 when room was lent and 3 otherwise, so the read never asks for more than the
  // stream holds; the unread tail of attendus stays zero.
  const std::int64_t taille = flux.GetTaille();
  flux.SetPosition(0);
  std::array<std::uint8_t, 5> lus{};
  flux.Lire(lus.data(), static_cast<std::size_t>(taille));
  EXPECT_EQ(lus, attendus) << "what was written in the room is the stream's";
}

INSTANTIATE_TEST_SUITE_P(
    Supports, Flux,
    testing::Values(TypeSupport{"Memoire",
                                [](const tests::TDossierTemporaire&) {
                                  return std::unique_ptr<TFlux>(new TFluxMemoire);
                                }},
                    TypeSupport{"Fichier",
                                [](const tests::TDossierTemporaire& ADossier) {
                                  return std::unique_ptr<TFlux>(
                                      new TFluxFichier(Chemin(ADossier.Chemin() / "flux.bin"),
                                                       TypeModeFluxFichier::mffCreation));
                                }}),
    [](const testing::TestParamInfo<TypeSupport>& AInfo) { return AInfo.param.Nom; });

TEST(FluxMemoire, DepuisDesOctets) {
  const std::array<std::uint8_t, 3> octets = {7, 8, 9};
  // Built from a byte span, the stream starts with size 3 and position 0.
  TFluxMemoire flux(octets);
  EXPECT_EQ(flux.GetTaille(), 3);
  EXPECT_EQ(flux.GetPosition(), 0);
  std::uint8_t lu = 0;
  flux.Lire(&lu, 1);
  EXPECT_EQ(lu, 7);
}

class FluxFichier : public testing::Test {
 protected:
  tests::TDossierTemporaire FDossier;
  // Declared after FDossier, whose path it needs when initialised.
  std::filesystem::path FChemin = FDossier.Chemin() / "donnees.bin";

  // The temporary ofstream closes at the end of the statement, so the bytes are in the file before
  // a TFluxFichier opens it.
  void Ecrire(std::string_view AContenu) { std::ofstream(FChemin, std::ios::binary) << AContenu; }
  std::string Contenu() {
    std::ifstream fichier(FChemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(fichier), {});
  }
};

TEST_F(FluxFichier, LesModesDOuverture) {
  Ecrire("abc");
  {
    // In read mode, writes throw EWriteError and leave the position after the byte already read.
    TFluxFichier lecture(Chemin(FChemin), TypeModeFluxFichier::mffLecture);
    EXPECT_EQ(lecture.GetTaille(), 3);
    char c = 0;
    lecture.Lire(&c, 1);
    EXPECT_EQ(c, 'a');
    EXPECT_THROW(lecture.Ecrire("x", 1), EWriteError);
    EXPECT_EQ(lecture.GetPosition(), 1);
  }
  {
    // Read-write mode keeps the three bytes; writing two from position 1 gives "aXY" once the
    // stream is closed.
    TFluxFichier ecriture(Chemin(FChemin), TypeModeFluxFichier::mffLectureEcriture);
    EXPECT_EQ(ecriture.GetTaille(), 3) << "the content stays";
    ecriture.SetPosition(1);
    ecriture.Ecrire("XY", 2);
  }
  EXPECT_EQ(Contenu(), "aXY");
  {
    TFluxFichier creation(Chemin(FChemin), TypeModeFluxFichier::mffCreation);
    EXPECT_EQ(creation.GetTaille(), 0) << "emptied";
    creation.Ecrire("z", 1);
  }
  EXPECT_EQ(Contenu(), "z");
}

TEST_F(FluxFichier, OuverturesRefusees) {
  struct TypeCas {
    std::u16string Chemin;
    TypeModeFluxFichier Mode;
  };
  // Missing files in read and read-write modes, a file in a missing folder, a folder, an empty
  // path and a path holding a lone surrogate all fail to open.
  const TypeCas Cas[] = {
      {Chemin(FDossier.Chemin() / "absent.bin"), TypeModeFluxFichier::mffLecture},
      {Chemin(FDossier.Chemin() / "absent.bin"), TypeModeFluxFichier::mffLectureEcriture},
      {Chemin(FDossier.Chemin() / "sans" / "dossier.bin"), TypeModeFluxFichier::mffCreation},
      {Chemin(FDossier.Chemin()), TypeModeFluxFichier::mffLecture},  // a folder
      {u"", TypeModeFluxFichier::mffCreation},
      {Chemin(FDossier.Chemin()) + u"/\xD800.bin", TypeModeFluxFichier::mffCreation},
  };
  for (const TypeCas& cas : Cas) {
    EXPECT_THROW(TFluxFichier(cas.Chemin, cas.Mode), EInOutError);
  }
  // The refused read-write opening did not create the file.
  EXPECT_FALSE(std::filesystem::exists(FDossier.Chemin() / "absent.bin"));
}

TEST_F(FluxFichier, MessageDOuvertureAvecLaRaison) {
  const std::u16string chemin = Chemin(FDossier.Chemin() / "absent.bin");
  try {
    TFluxFichier flux(chemin, TypeModeFluxFichier::mffLecture);
    FAIL() << "opened";
  } catch (const EInOutError& AErreur) {
    // The message contains the path and starts with the fixed French text.
    EXPECT_NE(AErreur.Message().find(chemin), std::u16string::npos);
    EXPECT_EQ(AErreur.Message().find(u"Impossible d'ouvrir le fichier"), 0u);
  }
}

TEST_F(FluxFichier, CheminDuCadriciel) {
  // The framework writes its paths with backslashes.
  std::u16string chemin = Chemin(FChemin);
  for (char16_t& c : chemin) {
    if (c == u'/') c = u'\\';
  }
  { TFluxFichier(chemin, TypeModeFluxFichier::mffCreation).Ecrire("ok", 2); }
  EXPECT_EQ(Contenu(), "ok");
}

}  // namespace
}  // namespace kv::test
