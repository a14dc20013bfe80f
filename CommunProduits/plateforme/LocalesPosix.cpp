/*
 * Names the user's locale from the environment and maps names and identifiers through the shared
 * table. NomLocaleUtilisateur feeds IdLocaleUtilisateur and the three identifiers that stand for
 * the user's locale in NomLocaleDepuisIdentifiant. Failures set errno, which stands for the last
 * system error here.
 */
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "plateforme/Locales.h"

namespace kv::plateforme {
namespace {

// Folds ASCII letters only, which is enough because every accepted name is ASCII.
char16_t MinusculeAscii(char16_t AC) { return AC >= u'A' && AC <= u'Z' ? AC + (u'a' - u'A') : AC; }

bool MemeNom(std::u16string_view A1, std::u16string_view A2) {
  return std::ranges::equal(A1, A2, {}, MinusculeAscii, MinusculeAscii);
}

}  // namespace

std::u16string NomLocaleUtilisateur() {
  const char* valeur = nullptr;
  // A variable that is set but empty moves on to the next one. If LANG is last and empty, valeur
  // points to "" and the result below is an empty name.
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    valeur = std::getenv(variable);
    if (valeur != nullptr && *valeur != '\0') break;
  }
  if (valeur == nullptr) return {};
  std::string_view texte = valeur;
  // Everything from the first '.' or '@' on is dropped; with neither present, the whole value is
  // kept.
  texte = texte.substr(0, texte.find_first_of(".@"));
  if (texte == "C" || texte == "POSIX" || texte.size() >= LongueurMaxNomLocale) return {};
  std::u16string nom;
  for (const char c : texte) {
    // A single character outside letters, digits, '-' and '_' rejects the whole name, which gives
    // the invariant locale.
    if (!EstCaractereNomLocale(static_cast<unsigned char>(c))) return {};
    // '_' becomes '-' so that "fr_FR" matches the table's "fr-FR".
    nom += c == '_' ? u'-' : static_cast<char16_t>(c);
  }
  return nom;
}

std::uint32_t IdLocaleUtilisateur() {
  const std::u16string nom = NomLocaleUtilisateur();
  if (nom.empty()) return IdLocaleInvariante;
  const std::uint32_t identifiant = IdentifiantDepuisNomLocale(nom);
  // A valid name missing from the table, such as "xx-YY", answers IdLocalePersonnalisee.
  return identifiant != 0 ? identifiant : IdLocalePersonnalisee;
}

int NomLocaleDepuisIdentifiant(std::uint32_t ALcid, std::span<char16_t> ATampon) {
  // Holds the string that nom views, so it must outlive nom. For IdLocaleInvariante, nom stays
  // empty and only the zero is written.
  std::u16string utilisateur;
  std::u16string_view nom;
  if (ALcid == IdLocaleUtilisateurParDefaut || ALcid == IdLocaleSystemeParDefaut ||
      ALcid == IdLocalePersonnalisee) {
    utilisateur = NomLocaleUtilisateur();
    nom = utilisateur;
  } else if (ALcid != IdLocaleInvariante) {
    const auto trouvee = std::ranges::find(LocalesConnues(), ALcid, &TypeLocaleConnue::Identifiant);
    if (trouvee == LocalesConnues().end()) {
      errno = EINVAL;
      return 0;
    }
    nom = trouvee->Nom;
  }
  // The name needs size + 1 units: a buffer of 5 for "fr-FR" fails with ERANGE and nothing is
  // written.
  if (nom.size() >= ATampon.size()) {
    errno = ERANGE;
    return 0;
  }
  *std::ranges::copy(nom, ATampon.begin()).out = u'\0';
  return static_cast<int>(nom.size() + 1);
}

std::uint32_t IdentifiantDepuisNomLocale(std::u16string_view ANom) noexcept {
  if (ANom.empty()) return IdLocaleInvariante;
  for (const TypeLocaleConnue& locale : LocalesConnues()) {
    if (MemeNom(locale.Nom, ANom)) return locale.Identifiant;
  }
  errno = EINVAL;
  return 0;
}

}  // namespace kv::plateforme
