#include "outils/SurveillanceAllocations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#ifdef _WIN32
#include <malloc.h>
#endif
#include <exception>
#include <new>
#include <string>

#include "commun/Exception.h"

namespace kv::test {
namespace {

std::atomic<std::size_t> GPlusGrande{0};
std::atomic<std::int64_t> GBlocsVivants{0};
std::atomic<std::int64_t> GAllocations{0};
// Allocations left before the planned failure; 0: none planned.
std::atomic<std::size_t> GAvantEchec{0};
std::atomic<bool> GEchecSurvenu{false};

// Notes a request; false when it is the one planned to fail.
bool Accepter(std::size_t ATaille) noexcept {
  std::size_t connue = GPlusGrande.load(std::memory_order_relaxed);
  while (ATaille > connue && !GPlusGrande.compare_exchange_weak(connue, ATaille)) {
  }
  std::size_t avant = GAvantEchec.load(std::memory_order_relaxed);
  if (avant != 0 && GAvantEchec.compare_exchange_strong(avant, avant - 1) && avant == 1) {
    GEchecSurvenu = true;
    return false;
  }
  return true;
}

void* Allouer(std::size_t ATaille, std::size_t AAlignement) noexcept {
  if (!Accepter(ATaille)) return nullptr;
  const std::size_t taille =
      ((ATaille == 0 ? 1 : ATaille) + AAlignement - 1) / AAlignement * AAlignement;
  void* bloc = AAlignement <= alignof(std::max_align_t) ? std::malloc(taille)
#ifdef _WIN32
                                                        // no aligned_alloc in the C runtime
                                                        : _aligned_malloc(taille, AAlignement);
#else
                                                        : std::aligned_alloc(AAlignement, taille);
#endif
  if (bloc) {
    ++GBlocsVivants;
    ++GAllocations;
  }
  return bloc;
}

// AAlignement: the one the block was asked with (0: the ordinary one).
void Liberer(void* ABloc, std::size_t AAlignement = 0) noexcept {
  if (!ABloc) return;
  --GBlocsVivants;
#ifdef _WIN32
  // Over-aligned blocks come from _aligned_malloc, which has its own release.
  if (AAlignement > alignof(std::max_align_t)) return _aligned_free(ABloc);
#endif
  static_cast<void>(AAlignement);
  std::free(ABloc);
}

// One run with its ANieme allocation failing; true when the failure came.
bool Executer(const std::function<void()>& ACorps, std::size_t ANieme) {
  const std::int64_t avant = TSurveillanceAllocations::BlocsVivants();
  std::string erreur;
  TSurveillanceAllocations::FaireEchouer(ANieme);
  try {
    ACorps();
  } catch (const std::bad_alloc&) {
  } catch (const Exception&) {
  } catch (...) {
    erreur = "an exception that is neither kv::Exception nor std::bad_alloc";
  }
  const bool survenu = TSurveillanceAllocations::EchecSurvenu();
  TSurveillanceAllocations::FaireEchouer(0);
  const std::int64_t fuite = TSurveillanceAllocations::BlocsVivants() - avant;
  if (!erreur.empty()) ADD_FAILURE() << erreur << " with allocation " << ANieme << " failing";
  EXPECT_EQ(fuite, 0) << "blocks leaked with allocation " << ANieme << " failing";
  return survenu;
}

}  // namespace

TSurveillanceAllocations::TSurveillanceAllocations() noexcept { GPlusGrande = 0; }

TSurveillanceAllocations::~TSurveillanceAllocations() { FaireEchouer(0); }

std::size_t TSurveillanceAllocations::PlusGrande() const noexcept { return GPlusGrande; }

std::int64_t TSurveillanceAllocations::BlocsVivants() noexcept { return GBlocsVivants; }

std::int64_t TSurveillanceAllocations::Allocations() noexcept { return GAllocations; }

void TSurveillanceAllocations::FaireEchouer(std::size_t ANieme) noexcept {
  GEchecSurvenu = false;
  GAvantEchec = ANieme;
}

bool TSurveillanceAllocations::EchecSurvenu() noexcept { return GEchecSurvenu; }

std::size_t SimulerEchecsAllocation(const std::function<void()>& ACorps) {
  ACorps();
  std::size_t nieme = 1;
  // Bounded all the same: a body that allocates without end is a fault too.
  constexpr std::size_t Limite = 100000;
  while (Executer(ACorps, nieme) && nieme < Limite) ++nieme;
  EXPECT_LT(nieme, Limite) << "the body never ran to its end";
  return nieme - 1;
}

}  // namespace kv::test

// The replaceable global forms; the array forms reach these through their
// default definitions. The no-throw forms are written out: a sanitizer's own
// versions would not reach the replacements, and their blocks would come back
// through the deletes below.
void* operator new(std::size_t ATaille) {
  if (void* bloc = kv::test::Allouer(ATaille, alignof(std::max_align_t))) return bloc;
  throw std::bad_alloc();
}
void* operator new(std::size_t ATaille, std::align_val_t AAlignement) {
  if (void* bloc = kv::test::Allouer(ATaille, static_cast<std::size_t>(AAlignement))) return bloc;
  throw std::bad_alloc();
}
void* operator new(std::size_t ATaille, const std::nothrow_t&) noexcept {
  return kv::test::Allouer(ATaille, alignof(std::max_align_t));
}
void* operator new(std::size_t ATaille, std::align_val_t AAlignement,
                   const std::nothrow_t&) noexcept {
  return kv::test::Allouer(ATaille, static_cast<std::size_t>(AAlignement));
}
void operator delete(void* ABloc) noexcept { kv::test::Liberer(ABloc); }
void operator delete(void* ABloc, std::size_t) noexcept { kv::test::Liberer(ABloc); }
void operator delete(void* ABloc, std::align_val_t AAlignement) noexcept {
  kv::test::Liberer(ABloc, static_cast<std::size_t>(AAlignement));
}
void operator delete(void* ABloc, std::size_t, std::align_val_t AAlignement) noexcept {
  kv::test::Liberer(ABloc, static_cast<std::size_t>(AAlignement));
}
void operator delete(void* ABloc, const std::nothrow_t&) noexcept { kv::test::Liberer(ABloc); }
void operator delete(void* ABloc, std::align_val_t AAlignement, const std::nothrow_t&) noexcept {
  kv::test::Liberer(ABloc, static_cast<std::size_t>(AAlignement));
}
