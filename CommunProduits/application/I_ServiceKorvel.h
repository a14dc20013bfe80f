#pragma once

// The small periodic jobs that TServicesApplication runs (ServicesApplication.h).
// Errors: a job may raise from any method; ServicesApplication.h says what
// the registry does with it.
// Ownership: the registry holds a counted reference to each job registered,
// released when it is removed or when the early finalisation phase frees the
// registry. Threads: a job belongs to the main thread.

#include <cstdint>

#include "objets/Guid.h"
#include "objets/Interface.h"

namespace kv {

// What triggers a job.
enum class TypeDeclenchementServiceKorvel : std::uint8_t {
  dskBouclePrincApp = 0,  // the application's main loop
  dskIdle = 1,            // idle time: the blocking wait runs these
};

// The order of invocation within a trigger.
enum class TypePrioriteServiceKorvel : std::uint8_t {
  pskEnPremier = 0,
  pskIndifferent = 1,
  pskEnDernier = 2,
};

class IServiceKorvel : public IInterface {
 public:
  static constexpr TGUID IID = GuidLitteral("{1C4FC6CA-13B2-43DA-896D-A8534D13CB79}");

  virtual bool EstActif() = 0;
  virtual void Activer(bool AActif) = 0;
  // One pass of work; true when the job has nothing more to do for now.
  virtual bool Executer() = 0;
  // Asked before a pass; false skips it, TerminerExecution included.
  virtual bool DebuterExecution() = 0;
  // After every pass that DebuterExecution allowed, even one that failed.
  virtual void TerminerExecution() = 0;

 protected:
  ~IServiceKorvel() = default;
};

}  // namespace kv
