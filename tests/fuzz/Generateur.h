#pragma once

// The generators of the fuzz targets of persisted formats: shapes that byte
// mutations do not reach in minutes (nesting at the depth limit, long runs of
// characters that escaping inflates, counts at a limit), built from pieces a
// seed chooses, within the size the fuzzer allows. A target defines
// LLVMFuzzerCustomMutator with Generer; the rest of the time its inputs are
// mutated as usual (LLVMFuzzerMutate, from libFuzzer or PiloteFuzz.cpp).

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* AOctets, std::size_t ATaille,
                                        std::size_t ATailleMax);

namespace kv::fuzz {

class TGenerateur {
 public:
  TGenerateur(unsigned int AGraine, std::size_t ATailleMax)
      : FHasard(AGraine), FTailleMax(ATailleMax) {}

  // Uniform enough in [0, ANombre) for ANombre > 0.
  std::size_t Tirer(std::size_t ANombre) { return FHasard() % ANombre; }

  // A count just below, at or just beyond one of the limits, or anywhere up to
  // them: the edges are where faults hide.
  std::size_t Nombre(std::initializer_list<std::size_t> ALimites) {
    const std::size_t limite = *(ALimites.begin() + Tirer(ALimites.size()));
    if (Tirer(2) == 0) return Tirer(limite + 2);
    return limite + Tirer(3) - std::min<std::size_t>(limite, 1);
  }

  // A size skewed small: mostly within 4 KiB, which runs fast; one time in
  // eight anywhere up to the whole size allowed, as likely below 1 KiB as
  // between 1 and 2 MiB.
  std::size_t Taille() {
    const std::size_t plafond = Tirer(8) == 0 ? FTailleMax : std::min<std::size_t>(FTailleMax, 4096);
    const std::size_t bits = std::bit_width(plafond);
    return Tirer(std::min(plafond, std::size_t{1} << Tirer(bits + 1)) + 1);
  }

  std::size_t TailleMax() const { return FTailleMax; }

 private:
  std::mt19937 FHasard;
  std::size_t FTailleMax;
};

// One input in four from AGenerer(TGenerateur&) (a text), the others mutated
// from the input given.
template <class TypeGenerer>
std::size_t Generer(std::uint8_t* AOctets, std::size_t ATaille, std::size_t ATailleMax,
                    unsigned int AGraine, TypeGenerer AGenerer) {
  TGenerateur generateur(AGraine, ATailleMax);
  if (generateur.Tirer(4) != 0) return LLVMFuzzerMutate(AOctets, ATaille, ATailleMax);
  std::string texte = AGenerer(generateur);
  if (texte.size() > ATailleMax) texte.resize(ATailleMax);
  std::memcpy(AOctets, texte.data(), texte.size());
  return texte.size();
}

}  // namespace kv::fuzz
