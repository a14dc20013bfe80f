#include "invocation/InvocationMultiple.h"

#include <new>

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

void TPileInvocationsMultiples::Traiter() noexcept {
  while (auto* invocation = static_cast<TInvocationMultiple*>(Premier())) {
    const std::int32_t indice = invocation->FSuivant++;
    if (invocation->FSuivant >= invocation->FNombre) {
      // The last subscriber: a call made by it must not find the item at the
      // head. The queue's reference passes to this run.
      TObjetEmpilable* tete = nullptr;
      (void)TryDepiler(tete, nullptr);
    } else {
      ++invocation->FReferences;
    }
    if (indice < invocation->FNombre) invocation->Traiter(indice);
    if (--invocation->FReferences == 0) delete invocation;
  }
}

}  // namespace kv
