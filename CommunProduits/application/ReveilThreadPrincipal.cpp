/*
 * Keeps one wake-up hook, a function and its object, in a slot guarded by one mutex. Installer
 * replaces it, Retirer clears it only for the same object, and Reveiller runs it under the lock.
 */
#include "application/ReveilThreadPrincipal.h"

#include <mutex>

namespace kv {
namespace {

// Constant-initialised and trivially destructible: a worker may still call
// at process exit.
std::mutex GVerrou;
TReveilThreadPrincipal::TypeFonctionReveil GFonction = nullptr;
void* GObjet = nullptr;

}  // namespace

void TReveilThreadPrincipal::Installer(TypeFonctionReveil AFonction, void* AObjet) noexcept {
  const std::lock_guard verrou(GVerrou);
  GFonction = AFonction;
  GObjet = AObjet;
}

bool TReveilThreadPrincipal::Retirer(const void* AObjet) noexcept {
  const std::lock_guard verrou(GVerrou);
  if (!GFonction || GObjet != AObjet) return false;
  GFonction = nullptr;
  GObjet = nullptr;
  return true;
}

bool TReveilThreadPrincipal::Reveiller() noexcept {
  const std::lock_guard verrou(GVerrou);
  if (!GFonction) return false;
  // Runs under the lock, so the hook must not call these functions again: std::mutex is not
  // recursive.
  GFonction(GObjet);
  return true;
}

}  // namespace kv
