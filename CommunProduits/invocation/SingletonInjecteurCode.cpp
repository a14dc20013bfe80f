#include "invocation/SingletonInjecteurCode.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace kv {
namespace {

using TypeTasGardes = std::vector<TInjecteurCode*>;

// Plain pointers: they must still be readable whatever runs at process exit.
TInjecteurCode* GInstance = nullptr;
// Finalised heaps that still had arrays in use, each kept until its last one
// is released: every application of the process that ends with a generated
// interface still alive adds one.
TypeTasGardes* GGardes = nullptr;

bool Possede(const TInjecteurCode* AInjecteur, const TypeTableauPtrCodesInjectes& ATableau) {
  return AInjecteur && ATableau.Proprietaire() == AInjecteur;
}

// Keeps AInjecteur until its last array goes. Without memory to note it, the
// heap is left alive for good rather than ending code that is still called.
void Garder(TInjecteurCode* AInjecteur) noexcept {
  try {
    if (!GGardes) GGardes = new TypeTasGardes();
    GGardes->push_back(AInjecteur);
  } catch (...) {
  }
}

void LibererGarde(const TypeTableauPtrCodesInjectes& ATableau) {
  if (!GGardes) return;
  const auto garde = std::find_if(GGardes->begin(), GGardes->end(),
                                  [&](const TInjecteurCode* A) { return Possede(A, ATableau); });
  if (garde == GGardes->end()) return;
  TInjecteurCode* injecteur = *garde;
  // The array is parked even when the purge fails, so the count is right.
  const auto oterSiVide = [&] {
    if (injecteur->NombreEnService() > 0) return;
    GGardes->erase(garde);
    if (GGardes->empty()) delete std::exchange(GGardes, nullptr);
    delete injecteur;
  };
  try {
    injecteur->LibererMemoire(ATableau);
  } catch (...) {
    oterSiVide();
    throw;
  }
  oterSiVide();
}

}  // namespace

TypeTableauPtrCodesInjectes TSingletonInjecteurCode::AllouerMemoire(std::int32_t ANombreMethodes) {
  if (!GInstance) {
    // Registered once the heap exists: a failed creation leaves nothing behind.
    auto instance = std::make_unique<TInjecteurCode>();
    RecenserFinalisation<TSingletonInjecteurCode>(
        TypeGenreClasseFinalisable::cfFinalisationPrecoce);
    GInstance = instance.release();
  }
  return GInstance->AllouerMemoire(ANombreMethodes);
}

void TSingletonInjecteurCode::LibererMemoire(const TypeTableauPtrCodesInjectes& ATableau) {
  if (Possede(GInstance, ATableau)) {
    GInstance->LibererMemoire(ATableau);
  } else {
    LibererGarde(ATableau);
  }
}

void TSingletonInjecteurCode::FinaliserClasse() {
  TInjecteurCode* instance = std::exchange(GInstance, nullptr);
  if (!instance) return;
  if (instance->NombreEnService() == 0) {
    delete instance;
  } else {
    Garder(instance);
  }
}

TInjecteurCode* TSingletonInjecteurCode::Instance() noexcept { return GInstance; }

}  // namespace kv
