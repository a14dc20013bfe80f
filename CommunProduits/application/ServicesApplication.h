#pragma once

// The process's registry of small periodic jobs, sorted by trigger and
// priority; invoking a trigger runs one pass of each of its active jobs.
//
// Errors: Invoquer swallows a kv::Exception raised by a job's Executer (the
// other jobs still run); any other exception leaves Invoquer once the job's
// TerminerExecution has run. What the jobs' other methods raise passes on.
// std::bad_alloc when the table or a snapshot cannot be made.
// Threads: the registry and its jobs belong to the main thread.
// Lifetime: the table is made on first use and freed, releasing the jobs, by
// the early finalisation phase; a later use makes it again.

#include "application/I_ServiceKorvel.h"
#include "objets/ClasseFinalisable.h"

namespace kv {

class TServicesApplication : public TClasseFinalisable {
 public:
  // Registers AService under (ADeclenchement, APriorite), moving it there when
  // it is registered elsewhere; activates it when AActiverService. True when it
  // was not registered before. A null job raises EArgumentInvalide.
  static bool Ajouter(IServiceKorvel* AService, TypeDeclenchementServiceKorvel ADeclenchement,
                      TypePrioriteServiceKorvel APriorite, bool AActiverService);
  // True when AService was registered (found by identity).
  static bool Enlever(IServiceKorvel* AService);
  // One pass of each active job of ADeclenchement, first priority first, over
  // the lists as they were when each priority began: a job may add or remove
  // jobs while it runs. True when every job that ran has nothing more to do.
  static bool Invoquer(TypeDeclenchementServiceKorvel ADeclenchement);
  // Deactivates every job and empties every list. A job that finalises the
  // table while it is deactivated ends the stop after the jobs of its list;
  // the finalisation released the others.
  static void Arreter();

  static void FinaliserClasse();

 private:
  static void CreerTable();
};

}  // namespace kv
