#include <windows.h>

#include <cstring>
#include <string>
#include <utility>

#include "commun/Format.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/Registre.h"
#include "plateforme/RucheRegistre.h"
#include "plateforme/TexteWindows.h"

namespace kv::plateforme {
namespace {

using windows::DeLarge;
using windows::Large;

// Settings are small; far past this, a value would only cost memory to read.
constexpr DWORD TailleMaxDonnees = 1 << 20;
// Names listed from one key, as the stand-in's hive bounds its keys.
constexpr DWORD NombreMaxNoms = 65536;

HKEY Racine(TypeRacineRegistre ARacine) {
  return ARacine == TypeRacineRegistre::rrMachineLocale ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// The system reads names up to their first NUL: a name holding one would
// stand for another key or value.
void RefuserNul(std::u16string_view ANom, std::u16string_view AGenre) {
  if (ANom.find(u'\0') != std::u16string_view::npos) {
    throw EArgumentInvalide(
        Formater(u"Nom de %0:s du registre invalide : il contient le caractère nul.", {AGenre}));
  }
}

std::vector<std::u16string> CheminSysteme(std::u16string_view AChemin) {
  std::vector<std::u16string> noms = CheminCleValide(AChemin);
  for (const std::u16string& nom : noms) RefuserNul(nom, u"clé");
  return noms;
}

std::u16string Message(LSTATUS ACode) { return MessageErreurSysteme(static_cast<int>(ACode)); }

[[noreturn]] void EchouerEcriture(const std::vector<std::u16string>& AChemin,
                                  std::u16string_view AEtape, LSTATUS ACode) {
  ::SetLastError(static_cast<DWORD>(ACode));
  throw EEcritureRegistre(
      Formater(u"Impossible de modifier la clé du registre « %0:s » (%1:s) : %2:s.",
               {TexteCheminCle(AChemin), AEtape, Message(ACode)}));
}

// The key at the path, created with its parents, open for reading and writing.
HKEY Creer(TypeRacineRegistre ARacine, const std::vector<std::u16string>& AChemin) {
  HKEY cle = nullptr;
  const LSTATUS code =
      ::RegCreateKeyExW(Racine(ARacine), Large(TexteCheminCle(AChemin)).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &cle, nullptr);
  if (code != ERROR_SUCCESS) EchouerEcriture(AChemin, u"création", code);
  return cle;
}

// The text of a string value: the ending NUL that writers add is not part of
// it; one that is missing is not required.
std::u16string TexteDonnees(const std::wstring& ADonnees, DWORD ATaille) {
  std::wstring_view texte(ADonnees.data(), ATaille / sizeof(wchar_t));
  if (!texte.empty() && texte.back() == L'\0') texte.remove_suffix(1);
  return DeLarge(texte);
}

// Names of the key's values (AValeurs) or sub-keys, in the registry's order.
std::vector<std::u16string> Noms(HKEY ACle, bool AValeurs) {
  std::vector<std::u16string> noms;
  // The longest names the registry takes, and their NUL.
  std::wstring nom(AValeurs ? LongueurMaxNomValeur + 1 : LongueurMaxNomCle + 1, L'\0');
  for (DWORD index = 0; index < NombreMaxNoms; ++index) {
    DWORD longueur = static_cast<DWORD>(nom.size());
    const LSTATUS code = AValeurs ? ::RegEnumValueW(ACle, index, nom.data(), &longueur, nullptr,
                                                    nullptr, nullptr, nullptr)
                                  : ::RegEnumKeyExW(ACle, index, nom.data(), &longueur, nullptr,
                                                    nullptr, nullptr, nullptr);
    // The end, a key deleted meanwhile, or a failure: what was listed stays.
    if (code != ERROR_SUCCESS) break;
    noms.push_back(DeLarge({nom.data(), longueur}));
  }
  return noms;
}

}  // namespace

struct TCleRegistre::TypeEtat {
  TypeRacineRegistre Racine;
  std::vector<std::u16string> Chemin;
  bool Ecriture = false;
  HKEY Cle = nullptr;

  TypeEtat(TypeRacineRegistre ARacine, std::vector<std::u16string> AChemin, bool AEcriture,
           HKEY ACle)
      : Racine(ARacine), Chemin(std::move(AChemin)), Ecriture(AEcriture), Cle(ACle) {}
  TypeEtat(const TypeEtat&) = delete;
  TypeEtat& operator=(const TypeEtat&) = delete;
  ~TypeEtat() { ::RegCloseKey(Cle); }

  // A change made to a key deleted meanwhile is made to the key created again.
  template <class AChangement>
  LSTATUS Modifier(AChangement AModifier) {
    LSTATUS code = AModifier(Cle);
    if (code != ERROR_KEY_DELETED) return code;
    const HKEY nouvelle = Creer(Racine, Chemin);
    ::RegCloseKey(std::exchange(Cle, nouvelle));
    return AModifier(Cle);
  }
};

TCleRegistre::TCleRegistre(std::unique_ptr<TypeEtat> AEtat) : FEtat(std::move(AEtat)) {}
TCleRegistre::TCleRegistre(TCleRegistre&&) noexcept = default;
TCleRegistre& TCleRegistre::operator=(TCleRegistre&&) noexcept = default;
TCleRegistre::~TCleRegistre() = default;

std::optional<TCleRegistre> TCleRegistre::Ouvrir(TypeRacineRegistre ARacine,
                                                 std::u16string_view AChemin) {
  std::vector<std::u16string> chemin = CheminSysteme(AChemin);
  HKEY cle = nullptr;
  const LSTATUS code =
      ::RegOpenKeyExW(Racine(ARacine), Large(TexteCheminCle(chemin)).c_str(), 0, KEY_READ, &cle);
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::nullopt;
  if (code != ERROR_SUCCESS) {
    ::SetLastError(static_cast<DWORD>(code));
    throw ELectureRegistre(Formater(u"Impossible de lire la clé du registre « %0:s » : %1:s.",
                                    {TexteCheminCle(chemin), Message(code)}));
  }
  return TCleRegistre(std::make_unique<TypeEtat>(ARacine, std::move(chemin), false, cle));
}

TCleRegistre TCleRegistre::OuvrirOuCreer(TypeRacineRegistre ARacine, std::u16string_view AChemin) {
  std::vector<std::u16string> chemin = CheminSysteme(AChemin);
  const HKEY cle = Creer(ARacine, chemin);
  return TCleRegistre(std::make_unique<TypeEtat>(ARacine, std::move(chemin), true, cle));
}

std::optional<TValeurRegistre> TCleRegistre::LireValeur(std::u16string_view ANom) const {
  if (ANom.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  const std::wstring nom = Large(ANom);
  std::wstring donnees(128, L'\0');
  // The value may grow between two calls: a few turns, then given up.
  for (int essai = 0; essai < 4; ++essai) {
    DWORD type = REG_NONE;
    DWORD taille = static_cast<DWORD>(donnees.size() * sizeof(wchar_t));
    const LSTATUS code = ::RegQueryValueExW(FEtat->Cle, nom.c_str(), nullptr, &type,
                                            reinterpret_cast<BYTE*>(donnees.data()), &taille);
    if (code == ERROR_MORE_DATA && taille <= TailleMaxDonnees) {
      donnees.assign(taille / sizeof(wchar_t) + 1, L'\0');
      continue;
    }
    if (code != ERROR_SUCCESS) return std::nullopt;
    if (type == REG_DWORD && taille == sizeof(DWORD)) {
      DWORD nombre = 0;
      std::memcpy(&nombre, donnees.data(), sizeof nombre);
      return TValeurRegistre{TypeValeurRegistre::tvEntier32, u"", nombre};
    }
    if (type == REG_SZ)
      return TValeurRegistre{TypeValeurRegistre::tvChaine, TexteDonnees(donnees, taille), 0};
    if (type == REG_EXPAND_SZ) {
      return TValeurRegistre{TypeValeurRegistre::tvChaineExtensible, TexteDonnees(donnees, taille),
                             0};
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<std::u16string> TCleRegistre::NomsValeurs() const { return Noms(FEtat->Cle, true); }

std::vector<std::u16string> TCleRegistre::NomsSousCles() const { return Noms(FEtat->Cle, false); }

void TCleRegistre::EcrireValeur(std::u16string_view ANom, const TValeurRegistre& AValeur) {
  if (!FEtat->Ecriture) RefuserLectureSeule(FEtat->Chemin, ANom, u"y être écrite");
  VerifierValeurAEcrire(ANom, AValeur);
  RefuserNul(ANom, u"valeur");
  const std::wstring nom = Large(ANom);
  const std::wstring texte = Large(AValeur.Texte);  // its NUL ends the stored text
  const DWORD nombre = AValeur.Nombre;
  const bool entier = AValeur.Type == TypeValeurRegistre::tvEntier32;
  const DWORD type =
      entier ? REG_DWORD : (AValeur.Type == TypeValeurRegistre::tvChaine ? REG_SZ : REG_EXPAND_SZ);
  const auto* donnees = entier ? reinterpret_cast<const BYTE*>(&nombre)
                               : reinterpret_cast<const BYTE*>(texte.c_str());
  const std::size_t taille = entier ? sizeof nombre : (texte.size() + 1) * sizeof(wchar_t);
  if (taille > MAXDWORD) EchouerEcriture(FEtat->Chemin, u"taille de la valeur", ERROR_INVALID_DATA);
  const LSTATUS code = FEtat->Modifier([&](HKEY ACle) {
    return ::RegSetValueExW(ACle, nom.c_str(), 0, type, donnees, static_cast<DWORD>(taille));
  });
  if (code != ERROR_SUCCESS) EchouerEcriture(FEtat->Chemin, u"écriture", code);
}

bool TCleRegistre::SupprimerValeur(std::u16string_view ANom) {
  if (!FEtat->Ecriture) RefuserLectureSeule(FEtat->Chemin, ANom, u"en être supprimée");
  if (ANom.find(u'\0') != std::u16string_view::npos) return false;
  const std::wstring nom = Large(ANom);
  // A key deleted meanwhile holds no value: nothing to create again for that.
  const LSTATUS code = ::RegDeleteValueW(FEtat->Cle, nom.c_str());
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_KEY_DELETED) return false;
  if (code != ERROR_SUCCESS) EchouerEcriture(FEtat->Chemin, u"suppression", code);
  return true;
}

}  // namespace kv::plateforme
