// The smallest console application on the framework: the base lifecycle
// (initialise, process, finalise) with nothing of its own registered, and one
// line written in its processing step.

#include <memory>

#include "application/ApplicationKorvelConsole.h"
#include "application/PointEntree.h"

namespace {

class TApplicationMinimale final : public kv::TApplicationKorvelConsole {
 protected:
  void Traiter() override { EcrireLigne(u"Bonjour depuis une application du cadriciel."); }
};

// Without application information, nothing is registered beyond the base
// services: no special folders, so no registry is written.
std::unique_ptr<kv::TApplicationKorvel> CreerApplication() {
  return std::make_unique<TApplicationMinimale>();
}

}  // namespace

int main() { return kv::TPointEntree::Executer(&CreerApplication); }
