#include "invocation/SingletonInjecteurCode.h"

#include <utility>

namespace kv {
namespace {

// Plain pointers: they must still be readable whatever runs at process exit.
TInjecteurCode* GInstance = nullptr;
// A finalised heap that still had arrays in use; at most one, since a heap
// made after the finalisation is itself finalised only by a later phase.
TInjecteurCode* GEnSursis = nullptr;

bool Possede(const TInjecteurCode* AInjecteur, const TypeTableauPtrCodesInjectes& ATableau) {
  return AInjecteur && ATableau.Proprietaire() == AInjecteur;
}

}  // namespace

TypeTableauPtrCodesInjectes TSingletonInjecteurCode::AllouerMemoire(std::int32_t ANombreMethodes) {
  if (!GInstance) {
    RecenserFinalisation<TSingletonInjecteurCode>(
        TypeGenreClasseFinalisable::cfFinalisationPrecoce);
    GInstance = new TInjecteurCode();
  }
  return GInstance->AllouerMemoire(ANombreMethodes);
}

void TSingletonInjecteurCode::LibererMemoire(const TypeTableauPtrCodesInjectes& ATableau) {
  if (Possede(GInstance, ATableau)) {
    GInstance->LibererMemoire(ATableau);
  } else if (Possede(GEnSursis, ATableau)) {
    GEnSursis->LibererMemoire(ATableau);
    if (GEnSursis->NombreEnService() == 0) delete std::exchange(GEnSursis, nullptr);
  }
}

void TSingletonInjecteurCode::FinaliserClasse() {
  TInjecteurCode* instance = std::exchange(GInstance, nullptr);
  if (!instance) return;
  if (instance->NombreEnService() == 0) {
    delete instance;
  } else {
    delete std::exchange(GEnSursis, instance);
  }
}

TInjecteurCode* TSingletonInjecteurCode::Instance() noexcept { return GInstance; }

}  // namespace kv
