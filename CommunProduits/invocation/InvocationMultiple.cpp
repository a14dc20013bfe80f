#include "invocation/InvocationMultiple.h"

#include <new>
#include <utility>

namespace kv {
namespace {

// Every recycled block has this size, that of the largest item.
constexpr std::size_t TailleBloc = 96;

// The freed items of one thread, linked through their own memory. Plain data,
// so that it stays usable while the thread's other objects are destroyed; the
// guard below frees the blocks when the thread ends and closes the list.
struct TypeBlocLibre {
  TypeBlocLibre* Suivant;
};

struct TypeReserveInvocations {
  TypeBlocLibre* Libres;
  std::int32_t Nombre;
  bool Fermee;
};

// One per call running at once on the thread, nested through subscribers;
// beyond it blocks go back to the heap.
constexpr std::int32_t NombreMaximalLibres = 64;

thread_local TypeReserveInvocations reserve{nullptr, 0, false};

struct TGardeReserve {
  ~TGardeReserve() {
    reserve.Fermee = true;
    while (TypeBlocLibre* bloc = reserve.Libres) {
      reserve.Libres = bloc->Suivant;
      ::operator delete(bloc);
    }
    reserve.Nombre = 0;
  }
};

thread_local TGardeReserve garde;

}  // namespace

void* TInvocationMultiple::operator new(std::size_t ATaille) {
  if (ATaille > TailleBloc) return ::operator new(ATaille);
  (void)&garde;  // the guard exists on every thread that allocates items
  if (TypeBlocLibre* bloc = reserve.Libres) {
    reserve.Libres = bloc->Suivant;
    --reserve.Nombre;
    return bloc;
  }
  return ::operator new(TailleBloc);
}

void TInvocationMultiple::operator delete(void* AMemoire, std::size_t ATaille) noexcept {
  if (!AMemoire) return;
  if (ATaille > TailleBloc || reserve.Fermee || reserve.Nombre >= NombreMaximalLibres) {
    ::operator delete(AMemoire);
    return;
  }
  reserve.Libres = ::new (AMemoire) TypeBlocLibre{reserve.Libres};
  ++reserve.Nombre;
}

TPileInvocationsMultiples::~TPileInvocationsMultiples() { Traiter(); }

void TInvocationMultiple::Quitter(TPileInvocationsMultiples& APile) noexcept {
  TObjetEmpilable* tete = nullptr;
  if (APile.Premier() == this) (void)APile.TryDepiler(tete, nullptr);
  --FReferences;  // the run that took the item out holds one still
}

bool TInvocationMultiple::Garder(TPileInvocationsMultiples& APile) noexcept {
  std::exception_ptr exception = std::current_exception();
  if (!exception) {
    // Not a C++ exception: a thread being cancelled. Every item queued
    // belongs to a call on this thread's stack (a call runs the queue until
    // it is empty), so all of them end; the runs still on the stack let
    // theirs go as the unwinding reaches them.
    FSuivant = FNombre;
    TObjetEmpilable* objet = nullptr;
    while (APile.TryDepiler(objet, nullptr)) {
      auto* invocation = static_cast<TInvocationMultiple*>(objet);
      invocation->FSuivant = invocation->FNombre;
      invocation->Lacher();  // the queue's hold
    }
    return false;
  }
  if (!FPtrException) return true;
  if (!*FPtrException) *FPtrException = std::move(exception);
  // No one runs the rest of the call: it leaves the queue at once.
  if (FSuivant < FNombre) {
    FSuivant = FNombre;
    Quitter(APile);
  }
  return true;
}

}  // namespace kv
