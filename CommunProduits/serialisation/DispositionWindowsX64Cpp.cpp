// The Windows x64 layout of a described method as g++ makes a C++ virtual
// call (checked against its code; the host's layout in the Windows build).
// It parts from the framework's rules (DispositionWindowsX64.cpp) where C++
// has rules of its own:
// - a reference (const, var, out) is always an address, a const one of 1,
//   2, 4 or 8 bytes too;
// - a value that is not trivially copyable (a dynamic array, a string, a
//   record holding one) travels by the address of a copy the caller makes,
//   whatever its size;
// - an open array is one 16-byte value: the address of a copy, one position;
// - a hidden result address comes first, in RCX, and the interface in RDX.
// The frame keeps the common shape (interface at 24, a hidden result address
// at 32); Emplacements says where each position arrives.

#include <algorithm>
#include <array>

#include "serialisation/DispositionAppel.h"

namespace kv {
namespace {

using namespace registres_x64;

constexpr std::array<std::int32_t, 4> RegistresEntiers = {RCX, RDX, R8, R9};

bool PasseEnRegistre64(std::int32_t ATaille) {
  return ATaille == 1 || ATaille == 2 || ATaille == 4 || ATaille == 8;
}

// The value itself lies in its position; otherwise its address does.
bool ParValeur(const TypeEntreeDisposition& AParametre) {
  return !ContientMode(AParametre.ModesAPriori, TypeModeParametre::mpParReference) &&
         AParametre.NombreParametres == 1 && AParametre.TrivialementCopiable &&
         PasseEnRegistre64(AParametre.Taille);
}

// Position k: RCX, RDX, R8, R9 or XMM k for the first four, then the stack
// above the 32-byte home area.
TypeEmplacement Emplacement(std::int32_t APosition, bool AFlottant) {
  if (APosition >= 4) return {TypeGenreEmplacement::gePile, 8 * APosition};
  if (AFlottant) return {TypeGenreEmplacement::geRegistreSse, APosition};
  return {TypeGenreEmplacement::geRegistreEntier,
          RegistresEntiers[static_cast<std::size_t>(APosition)]};
}

TypeModesParametre SansRegles32(TypeModesParametre AModes) {
  return static_cast<TypeModesParametre>(AModes & ~mpsRegles32En64);
}

class TDispositionWindowsX64Cpp final : public TDispositionAppel {
 public:
  std::u16string_view Nom() const noexcept override { return u"Windows x64 (C++)"; }

  TypeDispositionMethode Disposer(const TypeEntreeDispositionMethode& AMethode) const override {
    VerifierEntreeDisposition(AMethode);
    TypeDispositionMethode disposition;
    const auto& entrees = AMethode.Parametres;
    disposition.Parametres.resize(entrees.size());
    disposition.OffsetInterface = 24;
    std::size_t premier = 0;
    bool resultatCache = false;
    if (AMethode.AvecValeurRetour) {
      premier = 1;
      resultatCache = !PlacerResultat(entrees[0], disposition);
    }
    disposition.Emplacements.push_back(Emplacement(resultatCache ? 1 : 0, false));
    if (resultatCache) disposition.Emplacements.push_back(Emplacement(0, false));
    std::int32_t position = static_cast<std::int32_t>(disposition.Emplacements.size());
    for (std::size_t i = premier; i < entrees.size(); ++i, ++position) {
      const bool valeur = ParValeur(entrees[i]);
      const bool sse = valeur && entrees[i].Flottant;
      disposition.Parametres[i] = {
          24 + 8 * position,
          SansRegles32(valeur ? entrees[i].ModesAPriori
                              : static_cast<TypeModesParametre>(entrees[i].ModesAPriori |
                                                                mpsParReference))};
      disposition.Emplacements.push_back(Emplacement(position, sse));
      if (sse && position < 4) {
        disposition.MasqueSse = static_cast<std::uint8_t>(disposition.MasqueSse | 1u << position);
      }
    }
    disposition.TailleArguments = 8 * position;
    disposition.TaillePile = std::max(32, (8 * position + 15) / 16 * 16);
    disposition.OctetsPile = 8 * std::max(0, position - 4);
    return disposition;
  }

 private:
  // Lays the result out; false when it comes back through a hidden address.
  static bool PlacerResultat(const TypeEntreeDisposition& AResultat,
                             TypeDispositionMethode& ADisposition) {
    TypeDispositionParametre& sortie = ADisposition.Parametres[0];
    if (!PasseEnRegistre64(AResultat.Taille) || !AResultat.TrivialementCopiable) {
      sortie = {32, SansRegles32(static_cast<TypeModesParametre>(AResultat.ModesAPriori |
                                                                 mpsParReference))};
      return false;
    }
    ADisposition.ResultatDansRegistre = true;
    sortie = {0, SansRegles32(AResultat.ModesAPriori)};
    if (sortie.Modes == (mpsSortant | mpsParReference)) sortie.Modes = mpsSortant;
    ADisposition.EmplacementsResultat.push_back(
        AResultat.Flottant ? TypeEmplacement{TypeGenreEmplacement::geRegistreSse, 0}
                           : TypeEmplacement{TypeGenreEmplacement::geRegistreEntier, RAX});
    return true;
  }
};

}  // namespace

const TDispositionAppel& DispositionWindowsX64Cpp() noexcept {
  static constexpr TDispositionWindowsX64Cpp disposition;
  return disposition;
}

}  // namespace kv
