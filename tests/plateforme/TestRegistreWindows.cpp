// The registry on Windows: every test works in a key of its own under
// HKEY_CURRENT_USER, deleted before and after, and checks what the system's
// registry holds through its own API.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "plateforme/Registre.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {

// Failures show the value instead of its bytes.
static void PrintTo(const TValeurRegistre& AValeur, std::ostream* ASortie) {
  *ASortie << "{type " << static_cast<int>(AValeur.Type) << ", \"" << VersUtf8(AValeur.Texte)
           << "\", " << AValeur.Nombre << "}";
}

namespace {

using namespace std::string_literals;
using TypeNoms = std::vector<std::u16string>;

// Tests pass this root to TCleRegistre, while the raw helpers below open HKEY_CURRENT_USER
// directly. Both sides must name the same hive for the raw checks to see what the tests wrote.
constexpr TypeRacineRegistre Utilisateur = TypeRacineRegistre::rrUtilisateurCourant;

// The builders give the field the type does not use a fixed value, 0 or an empty text. The
// expectations compare read-back values against exactly these.
TValeurRegistre Chaine(std::u16string ATexte) {
  return {TypeValeurRegistre::tvChaine, std::move(ATexte), 0};
}
TValeurRegistre Extensible(std::u16string ATexte) {
  return {TypeValeurRegistre::tvChaineExtensible, std::move(ATexte), 0};
}
TValeurRegistre Entier(std::uint32_t ANombre) {
  return {TypeValeurRegistre::tvEntier32, u"", ANombre};
}

// This relies on wchar_t being a 16-bit UTF-16 unit on Windows. The pointer lives only as long as
// ATexte. Callers pass temporaries such as Cle(...) inside the same full expression as the API
// call, which keeps them alive until the call returns.
const wchar_t* Large(const std::u16string& ATexte) {
  return reinterpret_cast<const wchar_t*>(ATexte.c_str());
}

// What the system's registry holds for one value.
struct TypeBrut {
  // RegQueryValueExW fills this in. It stays REG_NONE only when the query fails.
  DWORD Type = REG_NONE;
  // These are the bytes exactly as the registry reports them, including any ending NUL a string
  // was stored with.
  std::vector<BYTE> Donnees;
};

class RegistreWindows : public testing::Test {
 protected:
  // FBase is a default member initializer, so it is set before this body runs and Supprimer can
  // use it. Deleting first removes a key left behind by an earlier run that stopped midway.
  RegistreWindows() { Supprimer(); }
  ~RegistreWindows() override { Supprimer(); }

  // The test's own key, as the registry takes it and as TCleRegistre does.
  std::u16string Cle(std::u16string_view ASousChemin = u"") const {
    // Cle(u"Sous") gives FBase followed by a backslash and "Sous". With no argument, the result is
    // FBase alone.
    std::u16string chemin = FBase;
    if (!ASousChemin.empty()) chemin += u"\\" + std::u16string(ASousChemin);
    return chemin;
  }

  // This reads past TCleRegistre so a test checks what the system really stores. The first query
  // passes no buffer and only learns the type and the size in bytes; the second reads into a
  // buffer of that size. It returns nullopt when the key or the value is missing, or when either
  // query fails.
  std::optional<TypeBrut> LireBrut(std::u16string_view ASousChemin, const std::u16string& ANom) {
    HKEY cle = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, Large(Cle(ASousChemin)), 0, KEY_READ, &cle) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    TypeBrut brut;
    DWORD taille = 0;
    LSTATUS code = ::RegQueryValueExW(cle, Large(ANom), nullptr, &brut.Type, nullptr, &taille);
    if (code == ERROR_SUCCESS) {
      brut.Donnees.resize(taille);
      code =
          ::RegQueryValueExW(cle, Large(ANom), nullptr, &brut.Type, brut.Donnees.data(), &taille);
    }
    ::RegCloseKey(cle);
    // The key is closed before the status is checked, so the handle is released on both the
    // success and the failure path.
    if (code != ERROR_SUCCESS) return std::nullopt;
    return brut;
  }

  // This writes any type with any byte count, including sizes TCleRegistre would never produce,
  // and creates the test key if needed. In a gtest helper, a failed ASSERT_EQ returns only from
  // this function, not from the calling test.
  void EcrireBrut(const std::u16string& ANom, DWORD AType, const void* ADonnees, DWORD ATaille) {
    HKEY cle = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, Large(Cle()), 0, nullptr, 0, KEY_WRITE, nullptr,
                                &cle, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(
        ::RegSetValueExW(cle, Large(ANom), 0, AType, static_cast<const BYTE*>(ADonnees), ATaille),
        ERROR_SUCCESS);
    ::RegCloseKey(cle);
  }

  // True only if the key opens for reading. The handle is closed at once.
  bool Existe(std::u16string_view ASousChemin = u"") const {
    HKEY cle = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, Large(Cle(ASousChemin)), 0, KEY_READ, &cle) !=
        ERROR_SUCCESS) {
      return false;
    }
    ::RegCloseKey(cle);
    return true;
  }

  // The common parent goes too once no other test program holds a key there
  // (the system refuses to delete a key that has sub-keys).
  void Supprimer() const {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, Large(FBase));
    ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KorvelEssais");
  }

  // The process id and the running test's name together give each test, and each test program
  // running at the same time, a key of its own. current_test_info() is valid here because the
  // fixture is only built while a test runs.
  const std::u16string FBase =
      u"Software\\KorvelEssais\\" +
      DepuisUtf8(std::to_string(::GetCurrentProcessId()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
};

// ---- Round trip ----

struct TypeCasAllerRetour {
  std::u16string Cle;
  std::u16string Nom;
  TValeurRegistre Valeur;
  // The REG_ type the raw registry must report for the value.
  DWORD TypeSysteme;
};

class AllerRetourRegistreWindows : public RegistreWindows,
                                   public testing::WithParamInterface<TypeCasAllerRetour> {};

// The value comes back unit for unit, and the registry holds it under the
// system's own type, a string with its ending NUL.
TEST_P(AllerRetourRegistreWindows, LaValeurRevientEtLeRegistreLaTientSousSonType) {
  const TypeCasAllerRetour& cas = GetParam();
  {
    // The block ends the writing object's life before the key is opened again. The reads below
    // therefore go through a separate, read-only handle.
    TCleRegistre cle = TCleRegistre::OuvrirOuCreer(Utilisateur, Cle(cas.Cle));
    cle.EcrireValeur(cas.Nom, cas.Valeur);
    // A second value written right after the tested one. Reading it back unchanged shows the first
    // write did not touch its neighbour.
    cle.EcrireValeur(u"T\u00E9moin", Chaine(u"apr\u00E8s"));
  }
  const auto relue = TCleRegistre::Ouvrir(Utilisateur, Cle(cas.Cle));
  ASSERT_TRUE(relue) << "the key written must be found";
  EXPECT_EQ(relue->LireValeur(cas.Nom), cas.Valeur) << "the value must come back as written";
  EXPECT_EQ(relue->LireValeur(u"T\u00E9moin"), Chaine(u"apr\u00E8s")) << "nothing spilled over";
  // The test key must hold exactly one sub-key with the case's exact name. For example,
  // "K\"e=y[1]#" must stay one key and not be split or altered.
  EXPECT_EQ(TCleRegistre::Ouvrir(Utilisateur, Cle())->NomsSousCles(), TypeNoms{cas.Cle});

  const auto brut = LireBrut(cas.Cle, cas.Nom);
  ASSERT_TRUE(brut) << "the system's registry must hold the value";
  EXPECT_EQ(brut->Type, cas.TypeSysteme) << "stored under the system's type";
  // A REG_DWORD is four little-endian bytes. The top byte is widened to uint32 before the shift of
  // 24: shifting a promoted int there would overflow once the byte is 0x80 or more, as with
  // 0xFFFFFFFF.
  if (cas.TypeSysteme == REG_DWORD) {
    ASSERT_EQ(brut->Donnees.size(), 4u);
    EXPECT_EQ(brut->Donnees[0] | brut->Donnees[1] << 8 | brut->Donnees[2] << 16 |
                  static_cast<std::uint32_t>(brut->Donnees[3]) << 24,
              cas.Valeur.Nombre);
  } else {
    // The bytes are taken two at a time as UTF-16 units. Chaine(u"") is stored as 2 bytes, one NUL
    // unit, so stocke is u"\0".
    const std::u16string stocke(reinterpret_cast<const char16_t*>(brut->Donnees.data()),
                                brut->Donnees.size() / 2);
    // For u"a\0b\0"s, the expected units are a, NUL, b, NUL, NUL: 10 bytes in the registry.
    EXPECT_EQ(stocke, cas.Valeur.Texte + u'\0') << "a string is stored with its ending NUL";
  }
}

// The cases cover: an empty name (the key's default value); quotes, equals signs, brackets,
// newlines and backslashes; an expandable string; supplementary characters stored as surrogate
// pairs; NULs inside a text; and both ends of the 32-bit range.
INSTANTIATE_TEST_SUITE_P(
    Cas, AllerRetourRegistreWindows,
    testing::Values(TypeCasAllerRetour{u"Korvel", u"Nom", Chaine(u"production"), REG_SZ},
                    TypeCasAllerRetour{u"Korvel", u"", Chaine(u""), REG_SZ},
                    TypeCasAllerRetour{u"K\"e=y[1]#", u"a=b[c]\"d\\e#",
                                       Chaine(u"ligne 1\nligne 2\r\n\t\"x\" \\ = [y] # z"), REG_SZ},
                    TypeCasAllerRetour{u"SurchargeRepertoiresWindows",
                                       u"C:\\Program Files\\Talvane",
                                       Extensible(u"%APPDATA%\\Korvel\\%USERNAME%"), REG_EXPAND_SZ},
                    TypeCasAllerRetour{u"Cl\u00E9 \U0001F600", u"\U0001F600 \u00E9",
                                       Chaine(u"\U0001F600 \U00010000 \U0010FFFF"), REG_SZ},
                    // Inside a text, a NUL is a character like the others.
                    TypeCasAllerRetour{u"Nul", u"x", Chaine(u"a\0b\0"s), REG_SZ},
                    TypeCasAllerRetour{u"Nombres", u"Z\u00E9ro", Entier(0), REG_DWORD},
                    TypeCasAllerRetour{u"Nombres", u"Max", Entier(0xFFFFFFFF), REG_DWORD}));

// ---- Names and paths ----

TEST_F(RegistreWindows, LesNomsSeComparentSansLaCasseEtGardentCelleDeLeurCreation) {
  TCleRegistre cle = TCleRegistre::OuvrirOuCreer(Utilisateur, Cle(u"\u00C9l\u00E9ment"));
  cle.EcrireValeur(u"NomMixte", Chaine(u"1"));
  // This name differs from the previous one only in case. It must replace the first value, not add
  // a second one.
  cle.EcrireValeur(u"NOMMIXTE", Chaine(u"2"));
  // The case differs on accented letters too. Matching must therefore ignore case beyond ASCII,
  // not only on a to z.
  const auto relue = TCleRegistre::Ouvrir(Utilisateur, Cle(u"\u00E9L\u00C9MENT"));
  ASSERT_TRUE(relue) << "key names are matched without regard to case";
  EXPECT_EQ(relue->NomsValeurs(), TypeNoms{u"NomMixte"}) << "the name keeps its first case";
  EXPECT_EQ(relue->LireValeur(u"nommixte"), Chaine(u"2"));
  EXPECT_EQ(TCleRegistre::Ouvrir(Utilisateur, Cle())->NomsSousCles(),
            TypeNoms{u"\u00C9l\u00E9ment"});
  // The deletion finds the value under yet another case and returns true. Deleting it a second
  // time then returns false.
  EXPECT_TRUE(cle.SupprimerValeur(u"nOmMiXtE"));
  EXPECT_FALSE(cle.SupprimerValeur(u"NomMixte")) << "a value deleted is no longer there";
  EXPECT_TRUE(cle.NomsValeurs().empty());
}

TEST_F(RegistreWindows, LesBarresDuBordSontIgnoreesEtLesNomsInvalidesRefuses) {
  // The leading backslash and the one after X are dropped, so this creates and writes FBase\X.
  TCleRegistre::OuvrirOuCreer(Utilisateur, u"\\" + Cle(u"X\\")).EcrireValeur(u"v", Entier(1));
  EXPECT_EQ(TCleRegistre::Ouvrir(Utilisateur, Cle(u"X"))->LireValeur(u"v"), Entier(1));

  // The two backslashes in a row leave an empty name between them.
  const std::u16string vide = Cle(u"\\Y");
  // The s literal keeps the NUL inside the name instead of ending the string there.
  const std::u16string nul = Cle(u"Y\0Z"s);
  for (const std::u16string& chemin : {vide, nul}) {
    EXPECT_THROW(TCleRegistre::OuvrirOuCreer(Utilisateur, chemin), EArgumentInvalide)
        << VersUtf8(chemin);
    EXPECT_THROW(TCleRegistre::Ouvrir(Utilisateur, chemin), EArgumentInvalide) << VersUtf8(chemin);
  }
  // The check shows the refusal happens before any part of the path is created.
  EXPECT_FALSE(Existe(u"Y")) << "a refused path must create nothing";

  // The system would read the name up to its NUL: the default value.
  TCleRegistre cle = TCleRegistre::OuvrirOuCreer(Utilisateur, Cle());
  // The empty name is the key's default value.
  cle.EcrireValeur(u"", Chaine(u"d\u00E9faut"));
  // A name starting with NUL is refused, so a write through it never reaches the default value.
  EXPECT_THROW(cle.EcrireValeur(u"\0nul"s, Chaine(u"autre")), EArgumentInvalide);
  EXPECT_EQ(cle.LireValeur(u""), Chaine(u"d\u00E9faut")) << "the default value was overwritten";
  // Reading and deleting under the same name must not fall through to the default value either.
  EXPECT_EQ(cle.LireValeur(u"\0nul"s), std::nullopt);
  EXPECT_FALSE(cle.SupprimerValeur(u"\0nul"s));
  EXPECT_EQ(cle.LireValeur(u""), Chaine(u"d\u00E9faut")) << "the default value was deleted";
}

TEST_F(RegistreWindows, LesLimitesDuRegistreSontRefusees) {
  std::u16string profond;
  // This adds 513 levels below the test key, which is already three levels deep, past what the
  // registry allows.
  for (int i = 0; i < 513; ++i) profond += u"a\\";
  EXPECT_THROW(TCleRegistre::OuvrirOuCreer(Utilisateur, Cle(profond)), EArgumentInvalide);
  // A key name of 256 characters, one more than the registry takes.
  EXPECT_THROW(TCleRegistre::OuvrirOuCreer(Utilisateur, Cle(std::u16string(256, u'k'))),
               EArgumentInvalide);
  // Even the test key itself must be absent, so refused paths create none of their parents.
  EXPECT_FALSE(Existe()) << "a refused path must create nothing";
  TCleRegistre cle = TCleRegistre::OuvrirOuCreer(Utilisateur, Cle());
  EXPECT_THROW(cle.EcrireValeur(std::u16string(16384, u'v'), Entier(1)), EArgumentInvalide);
  // A type built from 7 by a cast, which EcrireValeur must refuse.
  EXPECT_THROW(cle.EcrireValeur(u"t", {static_cast<TypeValeurRegistre>(7), u"", 0}),
               EArgumentInvalide);
  EXPECT_TRUE(cle.NomsValeurs().empty()) << "a refused value must not be written";
  cle.EcrireValeur(std::u16string(16383, u'v'), Entier(1));
  EXPECT_EQ(cle.LireValeur(std::u16string(16383, u'v')), Entier(1)) << "the longest name is taken";
  EXPECT_EQ(cle.NomsValeurs(), TypeNoms{std::u16string(16383, u'v')});
}

// ---- Reading ----

TEST_F(RegistreWindows, LireNeCreeRienEtUneCleAbsenteNeDonneRien) {
  EXPECT_FALSE(TCleRegistre::Ouvrir(Utilisateur, Cle(u"Absente")));
  EXPECT_FALSE(Existe()) << "reading must create nothing";
  TCleRegistre::OuvrirOuCreer(Utilisateur, Cle()).EcrireValeur(u"v", Entier(1));
  // "v" exists only as a value. Opening it as a sub-key must fail.
  EXPECT_FALSE(TCleRegistre::Ouvrir(Utilisateur, Cle(u"v"))) << "a value is not a key";
}

// The machine's hive is the system's HKEY_LOCAL_MACHINE: a value every system
// has there, and the user's hive lacks.
TEST_F(RegistreWindows, LaRucheDeLaMachineEstCelleDuSysteme) {
  // A key and value present on every Windows system under HKEY_LOCAL_MACHINE.
  constexpr std::u16string_view Version = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  const auto machine = TCleRegistre::Ouvrir(TypeRacineRegistre::rrMachineLocale, Version);
  ASSERT_TRUE(machine) << "HKEY_LOCAL_MACHINE must be read";
  const auto numero = machine->LireValeur(u"CurrentBuildNumber");
  ASSERT_TRUE(numero);
  EXPECT_EQ(numero->Type, TypeValeurRegistre::tvChaine);
  EXPECT_FALSE(numero->Texte.empty());
  const auto utilisateur = TCleRegistre::Ouvrir(Utilisateur, Version);
  // This holds whether the user's hive lacks the key entirely or only lacks the value.
  EXPECT_FALSE(utilisateur && utilisateur->LireValeur(u"CurrentBuildNumber"))
      << "the user's hive is another one";
}

TEST_F(RegistreWindows, UneCleOuverteEnLectureRefuseLesEcrituresEtVoitLesAutres) {
  TCleRegistre ecriture = TCleRegistre::OuvrirOuCreer(Utilisateur, Cle());
  ecriture.EcrireValeur(u"v", Entier(1));
  // Ouvrir gives a read-only handle, unlike OuvrirOuCreer.
  auto lecture = TCleRegistre::Ouvrir(Utilisateur, Cle());
  ASSERT_TRUE(lecture);
  EXPECT_THROW(lecture->EcrireValeur(u"v", Entier(2)), EEcritureRegistre);
  EXPECT_THROW(lecture->SupprimerValeur(u"v"), EEcritureRegistre);
  EXPECT_EQ(lecture->LireValeur(u"v"), Entier(1)) << "a refused write must change nothing";
  ecriture.EcrireValeur(u"v", Entier(3));
  // Reads query the live registry rather than a copy taken when the key was opened.
  EXPECT_EQ(lecture->LireValeur(u"v"), Entier(3)) << "reads see the key as it is now";
}

// Values written by other programs: a string without its ending NUL is whole;
// types the framework does not read, a number of the wrong size and a value
// too large to be a setting read as nothing.
TEST_F(RegistreWindows, LesValeursDAutresProgrammesSontLuesSansDebordement) {
  // Three units, 6 bytes, with no ending NUL.
  const wchar_t sansNul[] = {L'a', L'b', L'c'};
  EcrireBrut(u"SansNul", REG_SZ, sansNul, sizeof sansNul);
  // Three bytes: one whole unit 'x' and half of another.
  const BYTE impair[] = {'x', 0, 'y'};
  EcrireBrut(u"Impair", REG_SZ, impair, sizeof impair);
  const BYTE binaire[] = {1, 2, 3, 4};
  EcrireBrut(u"Binaire", REG_BINARY, binaire, sizeof binaire);
  // Only the first 2 of the 4 bytes are written, so the REG_DWORD is too short.
  EcrireBrut(u"Court", REG_DWORD, binaire, 2);
  const std::wstring enorme(600 * 1024, L'z');
  // 614400 units plus a NUL make 1228802 bytes, which is over 1 MiB (1048576 bytes).
  EcrireBrut(u"Enorme", REG_SZ, enorme.c_str(), static_cast<DWORD>((enorme.size() + 1) * 2));
  // 307200 bytes is 153600 units, that is 150 * 1024 'z', with no NUL. This stays under the bound.
  EcrireBrut(u"Grand", REG_SZ, enorme.c_str(), 300 * 1024);

  const auto cle = TCleRegistre::Ouvrir(Utilisateur, Cle());
  ASSERT_TRUE(cle);
  EXPECT_EQ(cle->LireValeur(u"SansNul"), Chaine(u"abc"));
  EXPECT_EQ(cle->LireValeur(u"Impair"), Chaine(u"x")) << "half a unit is dropped";
  EXPECT_EQ(cle->LireValeur(u"Binaire"), std::nullopt);
  EXPECT_EQ(cle->LireValeur(u"Court"), std::nullopt);
  EXPECT_EQ(cle->LireValeur(u"Enorme"), std::nullopt) << "past 1 MiB a value is not read";
  EXPECT_EQ(cle->LireValeur(u"Grand"), Chaine(std::u16string(150 * 1024, u'z')))
      << "a large value within the bound is read whole";
}

// ---- Writing ----

TEST_F(RegistreWindows, UneEcritureDansUneCleSupprimeeLaRecree) {
  TCleRegistre cle = TCleRegistre::OuvrirOuCreer(Utilisateur, Cle(u"Sous"));
  cle.EcrireValeur(u"avant", Entier(1));
  // This deletes the whole test tree while cle still holds its handle to the sub-key.
  Supprimer();
  // Deleting a value from the deleted key returns false rather than throwing.
  EXPECT_FALSE(cle.SupprimerValeur(u"avant")) << "a deleted key holds no value";
  cle.EcrireValeur(u"apres", Entier(2));
  ASSERT_TRUE(Existe(u"Sous")) << "the write must create the key again";
  const auto relue = TCleRegistre::Ouvrir(Utilisateur, Cle(u"Sous"));
  ASSERT_TRUE(relue);
  EXPECT_EQ(relue->NomsValeurs(), TypeNoms{u"apres"});
  // The same object reads from the recreated key, not the deleted one.
  EXPECT_EQ(cle.LireValeur(u"apres"), Entier(2)) << "the key object follows the new key";
}

TEST_F(RegistreWindows, LeChampQuiNAppartientPasAuTypeEstIgnore) {
  TCleRegistre cle = TCleRegistre::OuvrirOuCreer(Utilisateur, Cle());
  // Each value carries a field that does not belong to its type. The write must keep only the
  // field the type uses, and the reads compare against builders where that other field is empty or
  // 0.
  cle.EcrireValeur(u"n", {TypeValeurRegistre::tvEntier32, u"ignoré", 5});
  cle.EcrireValeur(u"s", {TypeValeurRegistre::tvChaine, u"texte", 9});
  EXPECT_EQ(cle.LireValeur(u"n"), Entier(5));
  EXPECT_EQ(cle.LireValeur(u"s"), Chaine(u"texte"));
}

}  // namespace
}  // namespace kv::plateforme
