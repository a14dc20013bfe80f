#include "invocation/InvocationMultiplePtrMethode.h"

#include <new>

namespace kv {
namespace {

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

void* TInvocationMultiplePtrMethode::operator new(std::size_t ATaille) {
  static_assert(sizeof(TypeBlocLibre) <= sizeof(TInvocationMultiplePtrMethode));
  (void)&garde;  // the guard exists on every thread that allocates items
  if (TypeBlocLibre* bloc = reserve.Libres;
      bloc && ATaille == sizeof(TInvocationMultiplePtrMethode)) {
    reserve.Libres = bloc->Suivant;
    --reserve.Nombre;
    return bloc;
  }
  return ::operator new(ATaille);
}

void TInvocationMultiplePtrMethode::operator delete(void* AMemoire) noexcept {
  if (!AMemoire) return;
  if (reserve.Fermee || reserve.Nombre >= NombreMaximalLibres) {
    ::operator delete(AMemoire);
    return;
  }
  reserve.Libres = ::new (AMemoire) TypeBlocLibre{reserve.Libres};
  ++reserve.Nombre;
}

}  // namespace kv
