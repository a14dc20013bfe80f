/*
 * Reads and writes the text form of a registry hive: a first line "kvr 1", then key headers
 * holding a quoted path in brackets, each followed by its value lines of the form "name" = type
 * value. AnalyserRuche cuts the text into lines, checks each is UTF-8 and hands it to a
 * TLecteurLigne; a header makes its key current through LireEnTeteCle and TrouverOuCreerCle, and a
 * value line is added to that key by LireValeur. TexteRuche walks the tree through AjouterCle with
 * the same escape table and keywords the reader uses, so printed text parses back into the same
 * keys and values. TCleRuche finds sub-keys and values through TIndexNoms, which stores positions
 * under the EnMinuscules form of each name.
 */
#include "plateforme/RucheRegistre.h"

#include <algorithm>
#include <cstdint>

#include "commun/Format.h"
#include "plateforme/Casse.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

// Compared with the raw bytes of the first line after a trailing CR is removed, so nothing, not
// even a blank or a comment, may come before it.
constexpr std::string_view LigneFormat = "kvr 1";
constexpr char16_t Separateur = u'\\';

constexpr std::u16string_view MotChaine = u"chaine";
constexpr std::u16string_view MotExtensible = u"extensible";
constexpr std::u16string_view MotEntier32 = u"entier32";

// The characters written as a backslash and a letter, and that letter.
struct TypeEchappement {
  char16_t Brut;
  char16_t Lettre;
};
constexpr TypeEchappement Echappements[] = {
    {u'\\', u'\\'}, {u'"', u'"'}, {u'\n', u'n'}, {u'\r', u'r'}, {u'\t', u't'}};

// Copies only the field that the type uses, so a stored value never keeps a leftover Texte on an
// entier32 or a leftover Nombre on a string.
TValeurRegistre Normalisee(const TValeurRegistre& AValeur) {
  TValeurRegistre valeur;
  valeur.Type = AValeur.Type;
  if (AValeur.Type == TypeValeurRegistre::tvEntier32) {
    valeur.Nombre = AValeur.Nombre;
  } else {
    valeur.Texte = AValeur.Texte;
  }
  return valeur;
}

// The UTF-16 high and low surrogate ranges, which let the printer tell a whole pair from a lone
// unit.
bool EstHaut(char16_t A) { return A >= 0xD800 && A <= 0xDBFF; }
bool EstBas(char16_t A) { return A >= 0xDC00 && A <= 0xDFFF; }
bool EstHexadecimal(char16_t A) {
  return (A >= u'0' && A <= u'9') || (A >= u'a' && A <= u'f') || (A >= u'A' && A <= u'F');
}
bool EstBlanc(char16_t A) { return A == u' ' || A == u'\t'; }

// ---- Reading ----

// One line of the file, read from left to right; every failure names the file
// and the line.
class TLecteurLigne {
 public:
  TLecteurLigne(std::u16string_view ALigne, std::u16string_view AFichier, std::size_t ANumero)
      : FLigne(ALigne), FFichier(AFichier), FNumero(ANumero) {}

  [[noreturn]] void Echouer(std::u16string_view ARaison) const {
    throw ERegistreCorrompu(
        Formater(u"La ruche du registre « %0:s » est illisible, ligne %1:d : %2:s.",
                 {FFichier, static_cast<long long>(FNumero), ARaison}));
  }

  // Only space and tab are blanks, so any other control character is left for the caller to
  // refuse.
  void SauterBlancs() {
    while (FPosition < FLigne.size() && EstBlanc(FLigne[FPosition])) ++FPosition;
  }
  bool AuBout() const { return FPosition == FLigne.size(); }
  // Skips blanks before looking, so "[ \"a\" ]" is accepted; consumes the character only when it
  // matches.
  bool Prendre(char16_t ACaractere) {
    SauterBlancs();
    if (AuBout() || FLigne[FPosition] != ACaractere) return false;
    ++FPosition;
    return true;
  }
  void Exiger(char16_t ACaractere) {
    if (!Prendre(ACaractere)) {
      Echouer(Formater(u"« %0:s » attendu", {std::u16string_view(&ACaractere, 1)}));
    }
  }
  void ExigerFin() {
    SauterBlancs();
    if (!AuBout()) Echouer(u"texte en trop en fin de ligne");
  }

  std::u16string Chaine();
  std::u16string Mot();
  std::uint32_t Nombre();

 private:
  char32_t PointDeCode();

  std::u16string_view FLigne;
  std::u16string_view FFichier;
  std::size_t FNumero;
  std::size_t FPosition = 0;
};

// Blanks are skipped only before the opening quote; inside, every unit is kept as read. For "a\tb"
// with a backslash and t, the result is a, a tab, then b.
std::u16string TLecteurLigne::Chaine() {
  if (!Prendre(u'"')) Echouer(u"guillemet ouvrant attendu");
  std::u16string resultat;
  while (true) {
    if (AuBout()) Echouer(u"guillemet fermant manquant");
    const char16_t c = FLigne[FPosition++];
    if (c == u'"') return resultat;
    if (c != u'\\') {
      resultat += c;
      continue;
    }
    if (AuBout()) Echouer(u"guillemet fermant manquant");
    const char16_t lettre = FLigne[FPosition++];
    if (lettre == u'u') {
      const char32_t point = PointDeCode();
      // A point past FFFF becomes a surrogate pair: for 1F600, minus 10000 gives F600, so the high
      // unit is D800 + 3D = D83D and the low is DC00 + 200 = DE00.
      if (point > 0xFFFF) {
        resultat += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
        resultat += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
      } else {
        resultat += static_cast<char16_t>(point);
      }
      continue;
    }
    const auto echappement = std::ranges::find(Echappements, lettre, &TypeEchappement::Lettre);
    if (echappement == std::end(Echappements)) Echouer(u"séquence d'échappement inconnue");
    resultat += echappement->Brut;
  }
}

// After "\u": "{" up to six hexadecimal digits "}". A surrogate is taken as the
// one unit it names, which is how the printer keeps a lone one.
char32_t TLecteurLigne::PointDeCode() {
  if (AuBout() || FLigne[FPosition] != u'{') Echouer(u"« { » attendu après \\u");
  ++FPosition;
  char32_t point = 0;
  std::size_t chiffres = 0;
  // At most six digits are taken, so the value never passes FFFFFF; a seventh digit leaves the
  // position on that digit and the "}" check below fails.
  while (!AuBout() && EstHexadecimal(FLigne[FPosition]) && chiffres < 6) {
    const char16_t c = FLigne[FPosition++];
    // OR with 0x20 turns A-F into a-f, so both cases give the same value.
    point = point * 16 + (c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10);
    ++chiffres;
  }
  if (chiffres == 0 || AuBout() || FLigne[FPosition] != u'}' || point > 0x10FFFF) {
    Echouer(u"\\u{…} attend de un à six chiffres hexadécimaux, jusqu'à 10FFFF");
  }
  ++FPosition;
  return point;
}

// May return an empty word when no letter or digit follows; LireValeur then reports it as an
// unknown type.
std::u16string TLecteurLigne::Mot() {
  SauterBlancs();
  const std::size_t debut = FPosition;
  while (!AuBout() && ((FLigne[FPosition] >= u'a' && FLigne[FPosition] <= u'z') ||
                       (FLigne[FPosition] >= u'0' && FLigne[FPosition] <= u'9'))) {
    ++FPosition;
  }
  return std::u16string(FLigne.substr(debut, FPosition - debut));
}

std::uint32_t TLecteurLigne::Nombre() {
  SauterBlancs();
  std::uint64_t nombre = 0;
  std::size_t chiffres = 0;
  // The 64-bit total cannot overflow: it stops as soon as it passes UINT32_MAX, before counting
  // that digit. Leading zeros are accepted, so "007" gives 7; a trailing non-digit is left for
  // ExigerFin.
  while (!AuBout() && FLigne[FPosition] >= u'0' && FLigne[FPosition] <= u'9') {
    nombre = nombre * 10 + (FLigne[FPosition++] - u'0');
    if (nombre > UINT32_MAX) break;
    ++chiffres;
  }
  if (chiffres == 0 || nombre > UINT32_MAX) Echouer(u"nombre entier de 0 à 4294967295 attendu");
  return static_cast<std::uint32_t>(nombre);
}

constexpr std::u16string_view CheminTropProfond = u"chemin de clé de plus de 512 niveaux";
static_assert(ProfondeurMaxCle == 512 && LongueurMaxNomCle == 255, "the messages say so");

// The separators between the first and the last name of a key path.
std::size_t SeparateursInterieurs(std::u16string_view AChemin) {
  const std::size_t debut = AChemin.find_first_not_of(Separateur);
  if (debut == std::u16string_view::npos) return 0;
  const std::size_t fin = AChemin.find_last_not_of(Separateur) + 1;
  const std::u16string_view noms = AChemin.substr(debut, fin - debut);
  return static_cast<std::size_t>(std::count(noms.begin(), noms.end(), Separateur));
}

TCleRuche& LireEnTeteCle(TLecteurLigne& ALecteur, TCleRuche& ARacine, std::size_t& ANombreCles) {
  const std::u16string chemin = ALecteur.Chaine();
  ALecteur.Exiger(u']');
  ALecteur.ExigerFin();
  // A path too deep is refused before it is split, so that its names never
  // take memory.
  if (SeparateursInterieurs(chemin) >= ProfondeurMaxCle) ALecteur.Echouer(CheminTropProfond);
  // Leading and trailing separators are dropped; an empty path gives no names and so designates
  // the root.
  const auto noms = DecouperCheminCle(chemin);
  if (!noms) ALecteur.Echouer(u"chemin de clé avec un nom vide entre deux « \\ »");
  if (const std::u16string_view depassement = DepassementCheminCle(*noms); !depassement.empty()) {
    ALecteur.Echouer(depassement);
  }
  // Keys are created before the count is checked, but the failure throws, so the partly built tree
  // is never returned.
  TCleRuche& cle = TrouverOuCreerCle(ARacine, *noms, ANombreCles);
  if (ANombreCles > NombreMaxCles) {
    ALecteur.Echouer(Formater(u"plus de %0:d clés", {static_cast<long long>(NombreMaxCles)}));
  }
  return cle;
}

void LireValeur(TLecteurLigne& ALecteur, TCleRuche& ACle) {
  const std::u16string nom = ALecteur.Chaine();
  if (nom.size() > LongueurMaxNomValeur) {
    ALecteur.Echouer(Formater(u"nom de valeur de plus de %0:d caractères",
                              {static_cast<long long>(LongueurMaxNomValeur)}));
  }
  ALecteur.Exiger(u'=');
  const std::u16string type = ALecteur.Mot();
  TValeurRegistre valeur;
  if (type == MotChaine || type == MotExtensible) {
    valeur.Type =
        type == MotChaine ? TypeValeurRegistre::tvChaine : TypeValeurRegistre::tvChaineExtensible;
    valeur.Texte = ALecteur.Chaine();
  } else if (type == MotEntier32) {
    valeur.Type = TypeValeurRegistre::tvEntier32;
    valeur.Nombre = ALecteur.Nombre();
  } else {
    ALecteur.Echouer(Formater(
        u"type de valeur « %0:s » inconnu (chaine, extensible ou entier32 attendu)", {type}));
  }
  ALecteur.ExigerFin();
  // Checked only after the whole line was parsed, so a syntax error on a duplicate line is
  // reported as the syntax error.
  if (ACle.Valeur(nom) != nullptr) {
    ALecteur.Echouer(Formater(u"la valeur « %0:s » est déjà donnée pour cette clé", {nom}));
  }
  ACle.Valeurs.push_back({nom, valeur});
}

// ---- Printing ----

void AjouterEchappement(std::u16string& ASortie, char16_t ACaractere) {
  static constexpr char16_t Chiffres[] = u"0123456789ABCDEF";
  ASortie += u"\\u{";
  bool significatif = false;
  for (int decalage = 12; decalage >= 0; decalage -= 4) {
    const unsigned chiffre = (ACaractere >> decalage) & 0xF;
    significatif = significatif || chiffre != 0 || decalage == 0;
    if (significatif) ASortie += Chiffres[chiffre];
  }
  ASortie += u'}';
}

void AjouterChaine(std::u16string& ASortie, std::u16string_view ATexte) {
  ASortie += u'"';
  for (std::size_t i = 0; i < ATexte.size(); ++i) {
    const char16_t c = ATexte[i];
    const auto echappement = std::ranges::find(Echappements, c, &TypeEchappement::Brut);
    if (echappement != std::end(Echappements)) {
      ASortie += u'\\';
      ASortie += echappement->Lettre;
      continue;
    }
    // A whole surrogate pair is copied as is; a lone surrogate falls to the escape below, which
    // PointDeCode reads back as that single unit.
    if (EstHaut(c) && i + 1 < ATexte.size() && EstBas(ATexte[i + 1])) {
      ASortie += c;
      ASortie += ATexte[++i];
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || EstHaut(c) || EstBas(c)) {
      AjouterEchappement(ASortie, c);
    } else {
      ASortie += c;
    }
  }
  ASortie += u'"';
}

void AjouterValeur(std::u16string& ASortie, const TValeurNommee& AValeur) {
  AjouterChaine(ASortie, AValeur.Nom);
  switch (AValeur.Valeur.Type) {
    case TypeValeurRegistre::tvChaine:
    case TypeValeurRegistre::tvChaineExtensible:
      ASortie.append(u" = ")
          .append(AValeur.Valeur.Type == TypeValeurRegistre::tvChaine ? MotChaine : MotExtensible)
          .append(u" ");
      AjouterChaine(ASortie, AValeur.Valeur.Texte);
      break;
    case TypeValeurRegistre::tvEntier32:
      ASortie.append(u" = ").append(MotEntier32).append(u" ");
      // Decimal digits only, the form Nombre reads back.
      ASortie += DepuisUtf8(std::to_string(AValeur.Valeur.Nombre));
      break;
  }
  ASortie += u'\n';
}

// A key gets its line when it has values, or when nothing else would keep it:
// a key without values is named by its sub-keys' lines, which come before any
// later sibling's, so the order of the keys is kept too. AChemin is the key's
// path, one buffer for the whole tree: each level appends its name and takes
// it off again, so the memory used does not grow with the square of the depth.
void AjouterCle(std::u16string& ASortie, const TCleRuche& ACle, std::u16string& AChemin,
                bool AEstRacine) {
  // The root's path is empty, so a root with values prints as [""], which reads back as the root
  // itself.
  if (!ACle.Valeurs.empty() || (!AEstRacine && ACle.SousCles.empty())) {
    ASortie += u'[';
    AjouterChaine(ASortie, AChemin);
    ASortie += u"]\n";
    for (const TValeurNommee& valeur : ACle.Valeurs) AjouterValeur(ASortie, valeur);
  }
  const std::size_t longueur = AChemin.size();
  for (const TCleRuche& sousCle : ACle.SousCles) {
    // Children of the root get no leading separator, so printed paths start with a name.
    if (!AEstRacine) AChemin += Separateur;
    AChemin += sousCle.Nom;
    AjouterCle(ASortie, sousCle, AChemin, false);
    // Cuts the buffer back to the parent's path before the next sibling.
    AChemin.resize(longueur);
  }
}

}  // namespace

void TIndexNoms::Oublier() noexcept {
  FPositions.clear();
  FIndexes = 0;
}

void TIndexNoms::Ajouter(std::u16string_view ANom, std::size_t APosition) {
  FPositions.emplace(EnMinuscules(ANom), APosition);
}

std::optional<std::size_t> TIndexNoms::Position(std::u16string_view ANom) const {
  const auto trouvee = FPositions.find(EnMinuscules(ANom));
  if (trouvee == FPositions.end()) return std::nullopt;
  return trouvee->second;
}

const TCleRuche* TCleRuche::SousCle(std::u16string_view ANom) const {
  const auto position = FIndexSousCles.Chercher(SousCles, ANom);
  return position ? &SousCles[*position] : nullptr;
}

TCleRuche* TCleRuche::SousCle(std::u16string_view ANom) {
  // The const_cast is sound because *this is not const here.
  return const_cast<TCleRuche*>(std::as_const(*this).SousCle(ANom));
}

const TValeurRegistre* TCleRuche::Valeur(std::u16string_view ANom) const {
  const auto position = FIndexValeurs.Chercher(Valeurs, ANom);
  return position ? &Valeurs[*position].Valeur : nullptr;
}

bool TCleRuche::Ecrire(std::u16string_view ANom, const TValeurRegistre& AValeur) {
  const TValeurRegistre valeur = Normalisee(AValeur);
  const auto position = FIndexValeurs.Chercher(Valeurs, ANom);
  if (!position) {
    Valeurs.push_back({std::u16string(ANom), valeur});
    return true;
  }
  // Answers false when the normalized value is already stored, so the caller can tell a write that
  // changed nothing.
  if (Valeurs[*position].Valeur == valeur) return false;
  Valeurs[*position].Valeur = valeur;
  return true;
}

bool TCleRuche::Supprimer(std::u16string_view ANom) {
  const auto position = FIndexValeurs.Chercher(Valeurs, ANom);
  if (!position) return false;
  // Every value past the erased one moves down by one, so the positions held by the index no
  // longer hold and are dropped.
  Valeurs.erase(Valeurs.begin() + static_cast<std::ptrdiff_t>(*position));
  FIndexValeurs.Oublier();
  return true;
}

// Examples: "\a\b\" gives {a, b}; "" or a path of separators only gives an empty list, the root;
// "a\\b", with two separators in a row, gives nullopt.
std::optional<std::vector<std::u16string>> DecouperCheminCle(std::u16string_view AChemin) {
  const std::size_t debut = AChemin.find_first_not_of(Separateur);
  if (debut == std::u16string_view::npos) return std::vector<std::u16string>{};
  const std::size_t fin = AChemin.find_last_not_of(Separateur) + 1;
  std::vector<std::u16string> noms;
  std::size_t position = debut;
  while (true) {
    // Bounded by fin, so the last name ends where the trailing separators begin.
    const std::size_t separateur = std::min(AChemin.find(Separateur, position), fin);
    if (separateur == position) return std::nullopt;
    noms.emplace_back(AChemin.substr(position, separateur - position));
    if (separateur == fin) return noms;
    position = separateur + 1;
  }
}

const TCleRuche* TrouverCle(const TCleRuche& ARacine, const std::vector<std::u16string>& AChemin) {
  const TCleRuche* cle = &ARacine;
  for (const std::u16string& nom : AChemin) {
    cle = cle->SousCle(nom);
    if (cle == nullptr) return nullptr;
  }
  return cle;
}

TCleRuche* TrouverCle(TCleRuche& ARacine, const std::vector<std::u16string>& AChemin) {
  return const_cast<TCleRuche*>(TrouverCle(std::as_const(ARacine), AChemin));
}

std::u16string_view DepassementCheminCle(const std::vector<std::u16string>& AChemin) {
  // Depth is checked before any name, so a path that is both too deep and has a long name reports
  // the depth.
  if (AChemin.size() > ProfondeurMaxCle) return CheminTropProfond;
  for (const std::u16string& nom : AChemin) {
    if (nom.size() > LongueurMaxNomCle) return u"nom de clé de plus de 255 caractères";
  }
  return {};
}

std::vector<std::u16string> CheminCleValide(std::u16string_view AChemin) {
  auto noms = DecouperCheminCle(AChemin);
  if (!noms) {
    throw EArgumentInvalide(
        Formater(u"Chemin de clé du registre invalide : « %0:s » a un nom vide entre deux « \\ ».",
                 {AChemin}));
  }
  if (const std::u16string_view depassement = DepassementCheminCle(*noms); !depassement.empty()) {
    throw EArgumentInvalide(Formater(u"Chemin de clé du registre invalide : %0:s.", {depassement}));
  }
  return std::move(*noms);
}

std::u16string TexteCheminCle(const std::vector<std::u16string>& AChemin) {
  std::u16string texte;
  for (const std::u16string& nom : AChemin) {
    if (!texte.empty()) texte += Separateur;
    texte += nom;
  }
  return texte;
}

void VerifierValeurAEcrire(std::u16string_view ANom, const TValeurRegistre& AValeur) {
  if (AValeur.Type != TypeValeurRegistre::tvChaine &&
      AValeur.Type != TypeValeurRegistre::tvChaineExtensible &&
      AValeur.Type != TypeValeurRegistre::tvEntier32) {
    throw EArgumentInvalide(
        Formater(u"Type de valeur du registre inconnu (%0:d).", {static_cast<int>(AValeur.Type)}));
  }
  if (ANom.size() > LongueurMaxNomValeur) {
    throw EArgumentInvalide(Formater(u"Nom de valeur du registre de plus de %0:d caractères.",
                                     {static_cast<long long>(LongueurMaxNomValeur)}));
  }
}

// Always throws, naming the key by its printed path.
void RefuserLectureSeule(const std::vector<std::u16string>& AChemin, std::u16string_view ANom,
                         std::u16string_view AAction) {
  throw EEcritureRegistre(Formater(
      u"La clé du registre « %0:s » est ouverte en lecture seule : la valeur « %1:s » ne peut "
      u"pas %2:s.",
      {TexteCheminCle(AChemin), ANom, AAction}));
}

// Counts the root as well, by recursion over the whole tree.
std::size_t NombreCles(const TCleRuche& ARacine) {
  std::size_t nombre = 1;
  for (const TCleRuche& sousCle : ARacine.SousCles) nombre += NombreCles(sousCle);
  return nombre;
}

TCleRuche& TrouverOuCreerCle(TCleRuche& ARacine, const std::vector<std::u16string>& AChemin,
                             std::size_t& ACrees) {
  TCleRuche* cle = &ARacine;
  for (const std::u16string& nom : AChemin) {
    TCleRuche* sousCle = cle->SousCle(nom);
    if (sousCle == nullptr) {
      // emplace_back may move the existing sub-keys of cle, so sousCle is taken from back() only
      // after it.
      cle->SousCles.emplace_back(nom);
      sousCle = &cle->SousCles.back();
      ++ACrees;
    }
    cle = sousCle;
  }
  return *cle;
}

TCleRuche AnalyserRuche(std::string_view ATexte, std::u16string_view AFichier) {
  TCleRuche racine;
  TCleRuche* courante = nullptr;
  // Starts at 1 for the root, the same way NombreCles counts, so both sides compare against
  // NombreMaxCles alike.
  std::size_t nombreCles = 1;
  std::size_t numero = 0;
  std::size_t debut = 0;
  while (debut < ATexte.size()) {
    // A last line without a newline is still read; text ending in a newline adds no empty line
    // since the loop stops at the end.
    const std::size_t fin = std::min(ATexte.find('\n', debut), ATexte.size());
    std::string_view brute = ATexte.substr(debut, fin - debut);
    debut = fin + 1;
    ++numero;
    // Accepts CRLF line ends as well as LF.
    if (!brute.empty() && brute.back() == '\r') brute.remove_suffix(1);

    const std::optional<std::u16string> ligne = DepuisUtf8Strict(brute);
    // Built even on bad UTF-8, with an empty line, only so the failure can name the file and the
    // line.
    TLecteurLigne lecteur(ligne ? std::u16string_view(*ligne) : std::u16string_view(), AFichier,
                          numero);
    if (!ligne) lecteur.Echouer(u"texte qui n'est pas de l'UTF-8");
    if (numero == 1) {
      if (brute != LigneFormat) lecteur.Echouer(u"la première ligne doit être « kvr 1 »");
      continue;
    }
    lecteur.SauterBlancs();
    // Blank lines and lines whose first non-blank is "#" are skipped.
    if (lecteur.AuBout() || lecteur.Prendre(u'#')) continue;
    if (lecteur.Prendre(u'[')) {
      courante = &LireEnTeteCle(lecteur, racine, nombreCles);
    } else if (courante == nullptr) {
      lecteur.Echouer(u"valeur avant la première clé");
    } else {
      LireValeur(lecteur, *courante);
    }
  }
  return racine;
}

std::string TexteRuche(const TCleRuche& ARacine) {
  std::u16string texte = DepuisUtf8(LigneFormat);
  texte += u'\n';
  std::u16string chemin;
  AjouterCle(texte, ARacine, chemin, true);
  // Only whole pairs are left unescaped, so the conversion loses nothing.
  return VersUtf8(texte);
}

std::optional<std::string> TexteRucheLisible(const TCleRuche& ARacine) {
  // Refuses a tree over the key limit that AnalyserRuche applies, or whose text exceeds
  // TailleMaxRuche, so that only text within those limits is handed back.
  if (NombreCles(ARacine) > NombreMaxCles) return std::nullopt;
  std::string texte = TexteRuche(ARacine);
  if (texte.size() > TailleMaxRuche) return std::nullopt;
  return texte;
}

}  // namespace kv::plateforme
