#pragma once

// Errors: as ApplicationKorvel.h; Initialiser also raises kv::Exception when
// the console wait's event cannot be created (ImplAttente.h). The reporters
// write one line on standard error, which never raises, and set the exit code
// (PointEntree.h). Ownership: as ApplicationKorvel.h; the dictionary holds the
// wait. Threads: the main thread, as ApplicationKorvel.h.

#include <string_view>

#include "application/ApplicationKorvel.h"

namespace kv {

// Base of the console programs: each phase failure is one line on standard
// error and its own exit code (1 initialisation, 2 processing, 3 finalisation;
// the last failure sets it).
class TApplicationKorvelConsole : public TApplicationKorvel {
 public:
  using TApplicationKorvel::TApplicationKorvel;

 protected:
  // One line on standard output, written whole as UTF-8; raises EInOutError
  // when it cannot be written. The output of console programs, which do not
  // reach the platform layer themselves.
  static void EcrireLigne(std::u16string_view ALigne);

  // The inherited services, then the console wait under IAttente (also the
  // main-thread wake-up hook), whose event cannot be created raises.
  void Initialiser() override;
  // Removes IAttente first, then the inherited services.
  void Finaliser() override;

  void EchecInitialisation(std::u16string_view AClasseException,
                           std::u16string_view AMessage) override;
  void EchecTraitement(std::u16string_view AClasseException, std::u16string_view AMessage) override;
  void EchecFinalisation(std::u16string_view AClasseException,
                         std::u16string_view AMessage) override;
};

}  // namespace kv
