#include "application/ServicesApplication.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "commun/Exception.h"
#include "objets/Reference.h"

namespace kv {
namespace {

constexpr int NombreDeclenchements = 2;
constexpr int NombrePriorites = 3;

using TypeListe = std::vector<TRef<IServiceKorvel>>;
using TypeListesDeclenchement = std::array<TypeListe, NombrePriorites>;
using TypeTable = std::array<TypeListesDeclenchement, NombreDeclenchements>;

// A plain pointer: class state must still be there whenever a phase runs.
TypeTable* GTable = nullptr;

TypeListesDeclenchement& Listes(TypeDeclenchementServiceKorvel ADeclenchement) {
  return (*GTable)[static_cast<int>(ADeclenchement)];
}

// TerminerExecution runs in every case; a kv::Exception leaves the answer true.
bool ExecuterPasse(IServiceKorvel& AService) {
  bool termine = true;
  try {
    termine = AService.Executer();
  } catch (const Exception&) {
  } catch (...) {
    AService.TerminerExecution();
    throw;
  }
  AService.TerminerExecution();
  return termine;
}

}  // namespace

void TServicesApplication::CreerTable() {
  if (GTable) return;
  auto table = std::make_unique<TypeTable>();
  RecenserFinalisation<TServicesApplication>(TypeGenreClasseFinalisable::cfFinalisationPrecoce);
  GTable = table.release();
}

bool TServicesApplication::Ajouter(IServiceKorvel* AService,
                                   TypeDeclenchementServiceKorvel ADeclenchement,
                                   TypePrioriteServiceKorvel APriorite, bool AActiverService) {
  if (!AService) throw EArgumentInvalide(u"Erreur interne : tâche nulle.");
  CreerTable();
  // Held here, since the list it leaves may hold its only reference.
  TRef<IServiceKorvel> service(AService);
  const bool trouve = Enlever(AService);
  Listes(ADeclenchement)[static_cast<int>(APriorite)].push_back(service);
  if (AActiverService) AService->Activer(true);
  return !trouve;
}

bool TServicesApplication::Enlever(IServiceKorvel* AService) {
  if (!GTable) return false;
  bool trouve = false;
  for (TypeListesDeclenchement& listes : *GTable) {
    for (TypeListe& liste : listes) {
      // By address: a reference taken just to compare would free a job that
      // nobody holds yet.
      const auto position = std::find_if(
          liste.begin(), liste.end(),
          [AService](const TRef<IServiceKorvel>& AEntree) { return AEntree.Get() == AService; });
      if (position == liste.end()) continue;
      liste.erase(position);
      trouve = true;
      break;  // at most one per trigger
    }
  }
  return trouve;
}

bool TServicesApplication::Invoquer(TypeDeclenchementServiceKorvel ADeclenchement) {
  CreerTable();
  bool termine = true;
  for (int priorite = 0; priorite < NombrePriorites; ++priorite) {
    // A copy: a job may change the lists, or finalise the table, while it runs.
    const TypeListe instantane = Listes(ADeclenchement)[priorite];
    for (const TRef<IServiceKorvel>& service : instantane) {
      if (service->EstActif() && service->DebuterExecution()) {
        termine = ExecuterPasse(*service) && termine;
      }
    }
    if (!GTable) break;
  }
  return termine;
}

void TServicesApplication::Arreter() {
  CreerTable();
  for (int declenchement = 0; declenchement < NombreDeclenchements; ++declenchement) {
    for (int priorite = 0; priorite < NombrePriorites; ++priorite) {
      // A copy: a job may change the lists, or finalise the table, while it
      // is deactivated; the table is looked up again after each list.
      const TypeListe services = (*GTable)[declenchement][priorite];
      for (const TRef<IServiceKorvel>& service : services) service->Activer(false);
      if (!GTable) return;  // finalised: its jobs were released with it
      (*GTable)[declenchement][priorite].clear();
    }
  }
}

void TServicesApplication::FinaliserClasse() { delete std::exchange(GTable, nullptr); }

}  // namespace kv
