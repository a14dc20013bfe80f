/*
 * Implements the recording probe: each method of TSondeReelle formats its name and arguments into
 * one line through Ligne, appends it to Journal with KV_FIN, and then writes its own values into
 * var and out parameters or returns a fixed result. Because the same arguments always give the
 * same text, a call made through a concentrator can be compared with a direct one. The helpers
 * turn UTF-16 strings, sets, spans and interface pointers into plain text.
 */
#include "InterfacesSondes.h"

namespace kv::test {
namespace {

std::string Texte(const std::u16string& AValeur) {
  std::string texte;
  // ASCII code units are kept as they are and every other code unit becomes '?', so u"é" is
  // written "?".
  for (char16_t c : AValeur) texte += c < 128 ? static_cast<char>(c) : '?';
  return texte;
}

// Packs a set into a mask where bit i is set when the element of ordinal i is present. Both sets
// used here stay below ordinal 64. For example, l0 and l23 give 0x800001.
template <class E, E P, E D>
unsigned long long Bits(const TEnsemble<E, P, D>& AEnsemble) {
  unsigned long long bits = 0;
  for (int i = static_cast<int>(P); i <= static_cast<int>(D); ++i) {
    if (AEnsemble.Contient(static_cast<E>(i))) bits |= 1ull << i;
  }
  return bits;
}

template <class T>
std::string Liste(std::span<T> AValeurs) {
  std::ostringstream flux;
  // Each value ends with ';', so an empty span gives an empty text and {7, 8, 9} gives "7;8;9;".
  for (const auto& valeur : AValeurs) flux << valeur << ';';
  return flux.str();
}

// A null interface is written as -1, which no target here uses.
i32 NumeroDe(ICible* ACible) { return ACible ? ACible->Numero() : -1; }

}  // namespace

std::ostringstream& TSondeReelle::Ligne(const char* AMethode) {
  // The one stream is reused for every line, so it is emptied first. hexfloat writes floating
  // values exactly, so two doubles that differ only in their last bit never print alike.
  FFlux.str({});
  FFlux << std::hexfloat << AMethode << '(';
  return FFlux;
}

// Every line ends in the journal.
#define KV_FIN Journal += FFlux.str() + ")\n"

void TSondeReelle::Entiers(i8 A, u8 B, i16 C, u16 D, i32 E, u32 F, i64 G, u64 H, bool I,
                           char16_t J) {
  // The unary + promotes the 8-bit integers so they print as numbers, not as characters. char16_t
  // is widened for the same reason.
  Ligne("Entiers") << +A << ',' << +B << ',' << C << ',' << D << ',' << E << ',' << F << ',' << G
                   << ',' << H << ',' << I << ',' << static_cast<unsigned>(J);
  KV_FIN;
}

void TSondeReelle::Enumerations(TypeCouleur A, TypeLettres B, TypeDrapeaux C,
                                const TypeLettres& D) {
  // B and D each holding l0 and l23 print as 8388609.
  Ligne("Enumerations") << static_cast<int>(A) << ',' << Bits(B) << ',' << Bits(C) << ','
                        << Bits(D);
  KV_FIN;
}

void TSondeReelle::Flottants(float A, double B, float C, double D, double E, double F, double G,
                             double H, double I, float J) {
  Ligne("Flottants") << A << ',' << B << ',' << C << ',' << D << ',' << E << ',' << F << ',' << G
                     << ',' << H << ',' << I << ',' << J;
  KV_FIN;
}

void TSondeReelle::Melange(double A, i32 B, float C, i64 D, double E, i8 F, double G, u16 H,
                           double I, i32 J, double K, double L, double M, i32 N) {
  Ligne("Melange") << A << ',' << B << ',' << C << ',' << D << ',' << E << ',' << +F << ',' << G
                   << ',' << H << ',' << I << ',' << J << ',' << K << ',' << L << ',' << M << ','
                   << N;
  KV_FIN;
}

void TSondeReelle::PetitsRecords(TypeR1 A, TypeR3 B, TypeR8 C, TypeR12 D, TypeR16 E) {
  // Fields of a record are joined by '.' and arguments by ',', so B = {1, 2, 3} prints as 1.2.3.
  Ligne("PetitsRecords") << +A.A << ',' << +B.A << '.' << +B.B << '.' << +B.C << ',' << C.A << '.'
                         << C.B << ',' << D.A << '.' << D.B << '.' << D.C << ',' << E.A << '.'
                         << E.B;
  KV_FIN;
}

void TSondeReelle::GrandsRecords(TypeR24 A, const TypeR24& B, TypeR24& C, const TypeR3& D,
                                 const TypeR8& E) {
  Ligne("GrandsRecords") << A.A << '.' << A.B << '.' << A.C << ',' << B.A << '.' << B.B << '.'
                         << B.C << ',' << C.A << '.' << C.B << '.' << C.C << ',' << +D.A << '.'
                         << +D.B << '.' << +D.C << ',' << E.A << '.' << E.B;
  KV_FIN;
  // New values are written into the var record so a test can see whether they reach the caller:
  // {1, 2.5, 3} becomes {2, 5.0, -3}.
  C = {C.A + 1, C.B * 2, -C.C};
}

void TSondeReelle::Deborde(i64 A, i64 B, i64 C, i64 D, TypeR16Entiers E, i32 F) {
  Ligne("Deborde") << A << ',' << B << ',' << C << ',' << D << ',' << E.A << '.' << E.B << ',' << F;
  KV_FIN;
}

void TSondeReelle::Chaines(std::u16string A, const std::u16string& B, std::u16string& C,
                           TSortie<std::u16string> D) {
  Ligne("Chaines") << Texte(A) << ',' << Texte(B) << ',' << Texte(C) << ',' << Texte(*D);
  KV_FIN;
  // The var and out strings change only after the line is written, so the journal shows what came
  // in.
  C += u"+var";
  *D = u"sortie de " + A;
}

void TSondeReelle::Interfaces(ICible* A, const TRef<ICible>& B, TRef<ICible>& C) {
  Ligne("Interfaces") << NumeroDe(A) << ',' << NumeroDe(B.Get()) << ',' << NumeroDe(C.Get());
  KV_FIN;
  // After the call, the var reference C names the same target as B.
  C = B;
}

void TSondeReelle::Tableaux(TTableauOuvert<const i32> A, double B, TTableauDynamique<i32> C,
                            const TTableauDynamique<double>& D, TTableauOuvert<i32> E) {
  Ligne("Tableaux") << Liste(A.Valeurs()) << ',' << B << ',' << Liste(C.Valeurs()) << ','
                    << Liste(D.Valeurs()) << ',' << Liste(E.Valeurs());
  KV_FIN;
  // E's elements are negated in place so a test can see whether the change reaches the caller's
  // array.
  for (i32& valeur : E.Valeurs()) valeur = -valeur;
}

i32 TSondeReelle::ResEntier(i32 A) {
  Ligne("ResEntier") << A;
  KV_FIN;
  return A * 3;
}

bool TSondeReelle::ResBooleen() {
  Ligne("ResBooleen");
  KV_FIN;
  return true;
}

TypeR8 TSondeReelle::ResPetitRecord() {
  Ligne("ResPetitRecord");
  KV_FIN;
  return {5, -6};
}

std::u16string TSondeReelle::ResChaine(i32 A) {
  Ligne("ResChaine") << A;
  KV_FIN;
  // Longer than any small-string buffer, so the result has to come back as an allocated string.
  return u"une chaîne assez longue pour ne pas tenir dans l'objet : " + std::u16string(40, u'x');
}

TypeR24 TSondeReelle::ResGrand() {
  Ligne("ResGrand");
  KV_FIN;
  return {1, 2.5, 3};
}

TRef<ICible> TSondeReelle::ResInterface() {
  Ligne("ResInterface");
  KV_FIN;
  // Returns a new target numbered 99, held by a counted reference.
  return Nouveau<TCible>(99);
}

void TSondeReelle::Enorme(TypeEnorme A, i32 B) {
  Ligne("Enorme") << Liste(std::span<const std::int64_t>(A.Valeurs)) << ',' << B;
  KV_FIN;
}

void TSondeReelle::Alterne(double A, i32 B, float C, i64 D, double E, i16 F, double G, u8 H) {
  Ligne("Alterne") << A << ',' << B << ',' << C << ',' << D << ',' << E << ',' << F << ',' << G
                   << ',' << +H;
  KV_FIN;
}

#undef KV_FIN

}  // namespace kv::test
